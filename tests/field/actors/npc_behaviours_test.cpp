/*
 * Plays out how a field actor reacts to a leader's action, frame by frame, and checks effects,
 * money, messages and the player lock. The leader number selects the reaction and the low bits of
 * the next random draw select its outcome. A test calls reset(), struck() and arrange_rand() in
 * that order, then frame() for each step. Between frames it ends effects and closes messages
 * itself, since the reaction waits on both. Actors, effects, money and the generator are globals
 * shared by the tests, so they are put back to a known state for each case.
 */
#include "field/actors/npc_behaviours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/actor_modes.h"
#include "field/map/area_tables.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/doubles/area_code_doubles.h"

namespace {

// The bit of g_player_flags that a reaction holds from its first frame until it ends.
constexpr uint16_t k_locked = 0x100;

class NpcBehavioursTest : public ::testing::Test {
protected:
    const AreaRecord* saved_area = nullptr;
    AreaRecord area{};

    // Area 0 is pointed at an empty record owned by the fixture, so there are no area routines
    // unless a test adds them. TearDown must restore the old pointer because the record dies with
    // the fixture.
    void SetUp() override {
        reset();
        g_area_number = 0;
        saved_area = g_area_records[0];
        g_area_records[0] = &area;
    }
    // The pools and the money as a fresh visit has them.
    static void reset() {
        // Kept apart from SetUp because the table tests need a fresh start for each case. Zeroing
        // the actors also drops the mark that the one-time part of a reaction has been used.
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        for (EffectObject& e : g_effect_objects) e = EffectObject{};
        g_money = 100;
        g_money_earned = 0;
        g_player_flags = 0;
        g_mode_request = 0;
    }
    void TearDown() override {
        g_area_records[0] = saved_area;
        g_current_field_actor = nullptr;
        g_current_object = nullptr;
        g_mode_request = 0;
        g_player_flags = 0;
    }

    // Field actor 4 with its behaviour flag set, as a character action leaves it.
    static FieldActor& struck(uint8_t behaviour = ACTOR_BEHAVIOUR_DEFAULT) {
        // The slot number shows up in the expected effects: "50:4" is the coins effect with this
        // actor's index as its kind.
        FieldActor& a = g_field_actors[4];
        a.head.flags = OBJ_ACTIVE;
        a.head.x = 0x40000;
        a.head.z = 0x50000;
        a.head.height = 3 << 16;
        a.script.flags = SCRIPT_BEHAVIOUR;
        a.behaviour = behaviour;
        return a;
    }
    static void frame(uint16_t leader) {
        // Both pointers must name the actor before the call, one as a field actor and the other as
        // its object head. The behaviour receives only the leader number.
        g_current_field_actor = &g_field_actors[4];
        g_current_object = &g_field_actors[4].head;
        fld_run_npc_behaviour(leader);
    }
    static bool running() { return g_field_actors[4].script.flags & SCRIPT_BEHAVIOUR; }

    // The next draw of the generator will give r (0..15) in its low bits.
    static void arrange_rand(int r) {
        // Counts the draws that come before the wanted one, restarts the sequence and discards
        // that many. If the low bits ran 9, 2, 5, asking for 5 gives k = 2, and the next draw is
        // the 5. Nothing may draw between this and the frame under test.
        plat_rand_reset();
        int k = 0;
        while ((plat_rand() & 15) != r) ++k;
        plat_rand_reset();
        for (int i = 0; i < k; i++) plat_rand();
    }
    // The effect the actor's parameter byte names, ended by its owner.
    static void end_effect() {
        // The parameter byte is 255 when no effect could be started, so the range check keeps that
        // value from indexing the pool.
        const uint8_t slot = g_field_actors[4].head.parameter;
        if (slot < EFFECT_OBJECT_COUNT) g_effect_objects[slot].flags = 0;
    }
    // Kind and type of every active effect object.
    static std::vector<std::string> effects() {
        // Entries come out in pool order, so a comparison with {"25:1", "50:4"} also requires the
        // emote to sit before the coins.
        std::vector<std::string> out;
        for (const EffectObject& e : g_effect_objects)
            if (e.flags & OBJ_ACTIVE) out.push_back(std::to_string(e.slot) + ":" + std::to_string(e.kind));
        return out;
    }
    static std::string name0() { return reinterpret_cast<const char*>(g_name_strings[0]); }
    // Runs frames, ending each effect as it appears and closing messages, until the behaviour ends.
    static int run_to_end(uint16_t leader) {
        // The limit of 40 keeps a behaviour that does not end from hanging the test. The count
        // returned lets the caller check the length.
        int frames = 0;
        while (running() && frames < 40) {
            frame(leader);
            ++frames;
            end_effect();
            if (g_mode_request == REQUEST_MESSAGE) g_mode_request = 0;
        }
        return frames;
    }
};

TEST_F(NpcBehavioursTest, TheCoinsReactionGivesMoneyOncePerVisit) {
    struct Case {
        uint16_t leader;
        int r;
        std::vector<std::string> first;  // the effects of state 0: emote (25:type), coins (50:actor)
        uint32_t money;
        const char* said;                // name string 0 of the money message, "" for none
    };
    // The money column is the starting 100 plus the gift, and the message names the gift alone:
    // 102 goes with "2", 105 with "5".
    const Case cases[] = {
        {0, 2, {"25:1"}, 100, ""},
        {0, 5, {"25:1", "50:4"}, 102, "2"},
        {7, 7, {"25:1", "50:4"}, 105, "5"},
        {9, 12, {"25:3"}, 100, ""},
        {3, 12, {"25:5"}, 100, ""},   // the other coins reaction: emote 5 for 3
        {6, 6, {"25:1", "50:4"}, 102, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "leader " << c.leader << " r " << c.r);
        reset();
        std::memset(g_name_strings[0], 0, NAME_STRING_SIZE);
        struck();
        arrange_rand(c.r);
        frame(c.leader);
        EXPECT_EQ(effects(), c.first);
        EXPECT_EQ(g_player_flags & k_locked, k_locked);
        // The money is added in the first frame, together with the coins effect and before the
        // message appears.
        EXPECT_EQ(g_money, c.money);
        // Bit 7 of the behaviour byte marks the one-time part as used. It is set even where the
        // draw gave no money.
        EXPECT_TRUE(g_field_actors[4].behaviour & 0x80);
        // The wait holds while the effect runs.
        frame(c.leader);
        EXPECT_TRUE(running());
        EXPECT_EQ(g_mode_request, 0);
        end_effect();
        frame(c.leader);
        if (*c.said) {
            EXPECT_EQ(name0(), c.said);
            EXPECT_EQ(g_message_id, 5);
            EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
            frame(c.leader);
            EXPECT_TRUE(running());  // until the message closes
            g_mode_request = 0;
            frame(c.leader);
        }
        // Without a gift the reaction ends in the very frame that finds the effect over. With one
        // it needs the message opened and closed first.
        EXPECT_FALSE(running());
        EXPECT_EQ(g_player_flags & k_locked, 0);
        EXPECT_EQ(g_field_actors[4].head.sub_sub_state, 0);
        EXPECT_EQ(g_money_earned, c.money - 100);

        // Again in the same visit: an emote only, never money.
        for (int r : {3, 9}) {
            for (EffectObject& e : g_effect_objects) e = EffectObject{};
            // Only the flag is raised again. Calling struck() would rewrite the behaviour byte,
            // lose bit 7 and allow a second gift.
            g_field_actors[4].script.flags = SCRIPT_BEHAVIOUR;
            arrange_rand(r);
            frame(c.leader);
            const std::string plain = c.leader == 3 || c.leader == 6 ? "25:5" : "25:3";
            EXPECT_EQ(effects(), (std::vector<std::string>{r > 7 ? "25:1" : plain})) << r;
            run_to_end(c.leader);
            EXPECT_EQ(g_money, c.money) << r;
        }
    }
}

TEST_F(NpcBehavioursTest, TheEmoteReactionHasNoOneTimePart) {
    // 6 and 7 sit on either side of the threshold that changes the emote from 3 to 2.
    for (int r : {6, 7}) {
        reset();
        struck();
        arrange_rand(r);
        frame(8);
        EXPECT_EQ(effects(), (std::vector<std::string>{r > 6 ? "25:2" : "25:3"}));
        // The behaviour byte stays as it was, without bit 7, so this reaction can repeat in full.
        EXPECT_EQ(g_field_actors[4].behaviour, ACTOR_BEHAVIOUR_DEFAULT);
        // The first of the two frames still finds the effect active and waits; the second finds it
        // ended and finishes.
        EXPECT_EQ(run_to_end(8), 2);
        EXPECT_EQ(g_player_flags & k_locked, 0);
    }
}

TEST_F(NpcBehavioursTest, TheDarkeningFadesBackInFiveFrames) {
    struct Case {
        int r;
        uint32_t money;
        const char* said;
    };
    for (const Case& c : {Case{1, 100, ""}, Case{5, 101, "1"}, Case{7, 110, "10"}, Case{9, 100, ""}}) {
        SCOPED_TRACE(c.r);
        reset();
        FieldActor& a = struck();
        arrange_rand(c.r);
        frame(5);
        // The colour bytes are read as signed, so -80 darkens. Going back to 0 in five frames
        // averages 16 a frame.
        EXPECT_EQ(static_cast<int8_t>(a.head.colour_r), -80);
        EXPECT_EQ(static_cast<int8_t>(a.head.colour_b), -80);
        EXPECT_EQ(g_money, c.money);
        end_effect();
        frame(5);
        if (*c.said) {
            EXPECT_EQ(name0(), c.said);
            EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
            g_mode_request = 0;
            frame(5);
        }
        // State 5: no message for an amount of 0, straight to the fade back.
        int frames = 0;
        while (a.head.colour_r != 0) {
            frame(5);
            ASSERT_LE(++frames, 5);
        }
        EXPECT_EQ(frames, 5);
        EXPECT_EQ(a.head.colour_g, 0);
        // Reaching colour 0 does not yet end the behaviour. It takes one more frame to drop the
        // flag.
        EXPECT_TRUE(running());
        frame(5);
        EXPECT_FALSE(running());
    }
}

TEST_F(NpcBehavioursTest, LeadersWithoutAReactionLockNothing) {
    for (uint16_t leader : {2, 4, 10, 11, 15}) {
        reset();
        struck();
        frame(leader);
        EXPECT_FALSE(running()) << leader;
        EXPECT_EQ(g_player_flags & k_locked, 0) << leader;
        EXPECT_TRUE(effects().empty()) << leader;
    }
}

TEST_F(NpcBehavioursTest, WaitsEndAtOnceWhenNoEffectObjectIsFree) {
    // With the whole pool marked active no effect can start. The wait then has nothing to wait for
    // and must pass, or the player would stay locked.
    for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE;
    struck();
    arrange_rand(5);
    frame(0);
    EXPECT_EQ(g_field_actors[4].head.parameter, 255);
    EXPECT_EQ(g_money, 102);
    frame(0);
    EXPECT_EQ(name0(), "2");  // the coins could not be shown, the money still comes with its message
}

// The area's routine of index 1 ends its behaviour on the third frame.
int g_area_routine_frames;
void area_routine_one() {
    if (++g_area_routine_frames == 3) area_end_npc_behaviour();
}

TEST_F(NpcBehavioursTest, AreaBehavioursRunByIndexAndAMissingOneEnds) {
    const AreaRoutine routines[2] = {nullptr, area_routine_one};
    area.area_routines = routines;
    area.area_routine_count = 2;
    g_area_routine_frames = 0;
    struck(1);
    for (int i = 0; i < 3; i++) frame(0);
    EXPECT_EQ(g_area_routine_frames, 3);
    EXPECT_FALSE(running());
    // Index 0 has a null routine, 2 is just past the two entries and 126 is far past them. Each
    // must end in one frame, and the routine's count must stay at 3.
    for (uint8_t index : {0, 2, 126}) {
        struck(index);
        frame(0);
        EXPECT_FALSE(running()) << int(index);
    }
    EXPECT_EQ(g_area_routine_frames, 3);
}

TEST_F(NpcBehavioursTest, TheEmoteStartsAboveTheActor) {
    struck();
    g_field_actors[4].head.screen_y = 10;
    // Integer division drops the fraction toward zero, so -60 / 28 is -2. Only a negative result
    // is multiplied by 4: the same distance below the leader gives plain 2.
    g_party_actors[0].head.screen_y = 70;  // 60 rows above the leader: -60 / 28 = -2, times 4
    g_current_field_actor = &g_field_actors[4];
    EXPECT_EQ(fld_emote_height_offset(), -8);
    fld_spawn_npc_emote(2);
    const EffectObject& e = g_effect_objects[g_field_actors[4].head.parameter];
    EXPECT_EQ(e.slot, 25);
    EXPECT_EQ(e.kind, 2);
    EXPECT_EQ(e.velocity_z, 32);
    EXPECT_EQ(e.x, 0x40000);
    EXPECT_EQ(e.height, 3 << 16);
    g_field_actors[4].head.screen_y = 130;  // below: 60 / 28 = 2
    EXPECT_EQ(fld_emote_height_offset(), 2);
}

}  // namespace
