#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "field/actions/carry_actions.h"
#include "field/actions/party_action_routines.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/effect_slots.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"

namespace {

constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }
constexpr uint8_t SWING_PAIRS = 6;
constexpr uint8_t CELL_CUTTABLE = 253;

// A composition holding the character, and its slot there (0 when none is given).
struct Place {
    uint8_t composition;
    uint16_t slot;
};
Place place_of(uint8_t character) {
    switch (character) {
    case 1: return {0, 1};  // 0 1 2
    case 2: return {0, 2};
    case 5: return {1, 2};  // 0 1 5
    case 8: return {10, 2};  // 2 7 8
    default: return {0, 0};
    }
}

class CarryActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        starts.clear();
        g_fx_kit = EffectsKit{};
        plat_rand_reset();
        g_player_flags = g_field_flags = 0;
        g_mode_request = 0;
        g_party_count = 1;
        g_money = 0;
        g_party_file = 0;
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        std::memset(g_extra_actors, 0, sizeof g_extra_actors);
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) fx_kit_dirty_slot(i);
        // Models 0-2 (the members' slots): every animation one one-frame pair, the swings six.
        ObjectDataBuilder models;
        for (int m = 0; m < 3; m++)
            for (int a = 0; a < 80; a++) {
                KitSequence s;
                const int pairs = a >= 66 && a < 70 ? SWING_PAIRS : 1;
                for (int i = 0; i < pairs; i++) s.pairs.push_back({1, 0});
                s.frames.push_back(kit_frame({}));
                models.model(m).push_back(s);
            }
        const KitBytes b = models.bytes();
        std::memcpy(g_data_image + DATA_MODEL_TABLE, b.data(), b.size());
    }
    void TearDown() override {
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_player_flags = 0;
        g_mode_request = 0;
        g_party_file = 0;
    }

    void open(const FieldMapBuilder& map) { ASSERT_TRUE(kit_open_map(map)); }

    // The leader in its character action, state 0, at (x, z) cells.
    // The leader in its character action, state 0, at (x, z) cells, in a composition that gives
    // its character these routines.
    PartyActor& leader(uint8_t character, double x, double z, uint8_t facing) {
        PartyActor& p = kit_party_member(0, x, z, facing);
        p.character.character_id = character;
        const Place at = place_of(character);
        g_party_file = at.composition;
        p.head.model_id = at.slot;
        p.head.mode = 10;
        p.head.animation = 255;
        p.walk.action = PARTY_ACTION_CHARACTER;
        return p;
    }
    PartyActor& follower(int slot, double x, double z, int16_t height = 0) {
        PartyActor& p = g_party_actors[slot];
        p.head.flags = OBJ_ACTIVE;
        p.head.x = cells(x);
        p.head.z = cells(z);
        p.head.height = height << 16;
        if (g_party_count <= slot) g_party_count = static_cast<uint8_t>(slot + 1);
        return p;
    }
    FieldActor& actor(int i, double x, double z) {
        FieldActor& a = g_field_actors[i];
        a.head.flags = OBJ_ACTIVE;
        a.head.x = cells(x);
        a.head.z = cells(z);
        return a;
    }
    // A pushable model object resting in slot n (as its first frame leaves it).
    EffectObject& pushable(int n, double x, double z) {
        EffectObject& e = g_effect_objects[n];
        e.flags = OBJ_ACTIVE;
        e.slot = EFFECT_BOULDER;
        e.mode = 1;
        e.parameter = 0;
        e.size = 1;
        e.step_frames = 0;
        e.x = cells(x);
        e.z = cells(z);
        e.height = 0;
        return e;
    }

    // One field frame: the leader's action (while its action byte is set), then the effects.
    void frame() {
        PartyActor& p = g_party_actors[0];
        if (p.walk.action != PARTY_ACTION_NONE) {
            g_current_object = &p.head;
            g_party_member_current = &p;
            g_character_action_units[g_party_file & 127]();
        }
        run_effects();
    }
    // The effect pass of the field frame, over the kinds these actions start (the runner itself
    // is the effects' own); each object is recorded as its starter left it.
    struct Start {
        int slot;
        ObjectHead head;
    };
    std::vector<Start> starts;
    void run_effects() {
        for (EffectObject& e : g_effect_objects) {
            if (!(e.flags & OBJ_ACTIVE)) continue;
            g_current_object = &e;
            const bool ours = e.slot == EFFECT_LEADER_THROW || e.slot == EFFECT_BOULDER || e.slot == EFFECT_LEADER_STRIKE;
            if (ours && e.mode == 0) starts.push_back({static_cast<int>(&e - g_effect_objects), e});
            if (e.slot == EFFECT_LEADER_THROW) fx_run_leader_throw();
            if (e.slot == EFFECT_BOULDER) fx_run_boulder();
            if (e.slot == EFFECT_LEADER_STRIKE) fx_run_leader_strike();
        }
    }
    // Frames until the action byte is 0; -1 past `limit`.
    int frames_to_end(int limit = 100) {
        for (int n = 1; n <= limit; n++) {
            frame();
            if (g_party_actors[0].walk.action == PARTY_ACTION_NONE) return n;
        }
        return -1;
    }
    static PartyActor& lead() { return g_party_actors[0]; }
};

// ---- push ----

TEST_F(CarryActionsTest, APushMovesTheObjectAndTheLeaderOneCellIn16Frames) {
    open(FieldMapBuilder(20, 20));
    leader(2, 8, 8, 3);
    EffectObject& rock = pushable(4, 9, 8);
    SoundEffectProbe own(256 + 2);  // its slot in the composition
    frame();
    EXPECT_TRUE(own.played());
    EXPECT_EQ(lead().head.animation, 8 + 3);
    EXPECT_EQ(lead().walk.action, PARTY_ACTION_WALK);
    EXPECT_EQ(lead().state.script.speed_index, 2);
    EXPECT_TRUE(g_player_flags & PLAYER_WHOLE_CELL_STEPS);
    EXPECT_EQ(rock.mode, 2);  // it took the request
    for (int i = 1; i < 16; i++) frame();
    EXPECT_EQ(lead().head.x, cells(9));
    EXPECT_EQ(lead().head.z, cells(8));
    EXPECT_EQ(lead().walk.action, PARTY_ACTION_WALK);
    EXPECT_EQ(rock.x, cells(10));
    EXPECT_EQ(rock.mode, 1);
    EXPECT_EQ(rock.parameter, 0);
    frame();
    EXPECT_EQ(lead().walk.action, PARTY_ACTION_NONE);
    EXPECT_EQ(lead().head.x, cells(9));
    EXPECT_FALSE(g_player_flags & PLAYER_WHOLE_CELL_STEPS);
}

// What stops a push: the object ends the action in its first frame, unmoved and unasked.
TEST_F(CarryActionsTest, APushNeedsTheObjectLinedUpFreeOfFollowersAndTheFloor) {
    struct Case {
        const char* what;
        bool pushes;
        double rock_z;
        uint8_t character;
        bool raised_floor;
        double fx, fz;      // a follower (0: none)
        int16_t fheight;
    };
    const Case cases[] = {
        {"lined up", true, 8, 2, false, 0, 0, 0},
        {"off the leader's line", false, 8.5, 2, false, 0, 0, 0},
        {"another character", false, 8, 0, false, 0, 0, 0},
        {"raised floor", false, 8, 2, true, 0, 0, 0},
        {"a follower on it", false, 8, 2, false, 9, 8, 512},
        {"a follower where it goes", false, 8, 2, false, 10, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        open(FieldMapBuilder(20, 20));
        PartyActor& p = leader(c.character, 8, 8, 3);
        p.head.model_id = 2;  // the push's slot of composition 0, whoever leads
        if (c.raised_floor) p.party_flags |= PARTY_ON_RAISED_FLOOR;
        if (c.fx) follower(1, c.fx, c.fz, c.fheight);
        EffectObject& rock = pushable(0, 9, c.rock_z);
        EXPECT_EQ(fld_find_pushable_ahead(), c.rock_z == 8 && c.character == 2 && !c.raised_floor ? 0 : 255);
        frame();
        EXPECT_EQ(rock.mode, c.pushes ? 2 : 1);
        EXPECT_EQ(lead().walk.action, c.pushes ? PARTY_ACTION_WALK : PARTY_ACTION_NONE);
        EXPECT_EQ(lead().head.x, c.pushes ? cells(8) + 0x1000 : cells(8));
    }
}

// With nothing to push, the point one whole cell ahead (margin 1) finds the actor to wake.
TEST_F(CarryActionsTest, WithoutAnObjectAPushOnlyWakesTheActorACellAhead) {
    struct Case {
        double ax;
        bool raised_floor;
        bool woken;
    };
    for (const Case& c : {Case{10.4, false, true}, Case{10.4, true, false}, Case{10.6, false, false}}) {
        SCOPED_TRACE(c.ax);
        SetUp();
        open(FieldMapBuilder(20, 20));
        PartyActor& p = leader(2, 8, 8, 3);
        if (c.raised_floor) p.party_flags |= PARTY_ON_RAISED_FLOOR;
        FieldActor& a = actor(3, c.ax, 8);
        EXPECT_EQ(frames_to_end(), 1);
        EXPECT_EQ((a.script.flags & SCRIPT_BEHAVIOUR) != 0, c.woken);
        EXPECT_EQ(lead().head.x, cells(8));
    }
}

// ---- shot ----

// The shot goes along facing - 1 from a diagonal, starts with only its kind set, and the action
// lasts as long as it flies (10 frames for character 1, 18 for character 8) and plays its end.
TEST_F(CarryActionsTest, TheShotLeavesAlongAnAxisAndTheActionWaitsForItToEnd) {
    struct Case {
        uint8_t character;
        uint8_t facing;
        uint8_t axis;
        int frames;
    };
    for (const Case& c : {Case{1, 4, 3, 13}, Case{8, 4, 3, 21}, Case{1, 0, 7, 13}, Case{8, 5, 5, 21}}) {
        SCOPED_TRACE(testing::Message() << int(c.character) << " facing " << int(c.facing));
        SetUp();
        open(FieldMapBuilder(40, 40));
        leader(c.character, 20, 20, c.facing);
        SoundEffectProbe own(static_cast<uint16_t>(256 + place_of(c.character).slot));
        frame();
        EXPECT_TRUE(own.played());
        EXPECT_EQ(lead().head.facing, c.axis);
        EXPECT_EQ(lead().head.animation, 66 + (c.axis - 1) / 2);
        ASSERT_EQ(starts.size(), 1u);
        const Start& s = starts[0];
        EXPECT_EQ(s.slot, 0);
        EXPECT_EQ(lead().head.parameter, 0);
        EXPECT_EQ(s.head.flags, OBJ_ACTIVE);
        EXPECT_EQ(s.head.slot, EFFECT_LEADER_THROW);
        EXPECT_EQ(s.head.mode | s.head.state | s.head.sub_state | s.head.sub_sub_state, 0);
        EXPECT_EQ(s.head.parameter, 0xCD);  // nothing else written
        EXPECT_EQ(g_effect_objects[0].facing, c.axis);
        EXPECT_EQ(frames_to_end() + 1, c.frames);
        EXPECT_EQ(g_effect_objects[0].flags, 0);
    }
}

TEST_F(CarryActionsTest, AShotThatMeetsAnActorWakesItAndEndsTheActionEarly) {
    open(FieldMapBuilder(20, 20));
    leader(1, 8, 8, 3);
    FieldActor& a = actor(5, 10, 8);
    EXPECT_EQ(frames_to_end(), 6);  // the flight to it, then its hit animation
    EXPECT_TRUE(a.script.flags & SCRIPT_BEHAVIOUR);
}

// ---- throw ----

TEST_F(CarryActionsTest, TheThrowReleasesAtTheFifthPairAlongFacingMinusOne) {
    open(FieldMapBuilder(20, 20));
    leader(5, 8, 8, 2);
    frame();
    EXPECT_EQ(lead().head.facing, 1);
    EXPECT_EQ(lead().head.animation, 66);
    EXPECT_EQ(lead().head.depth_bias, 1);
    EXPECT_EQ(lead().head.state, 1);
    for (int i = 0; i < 3; i++) frame();
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(lead().head.state, 1);
    frame();  // the swing reaches sequence position 10
    EXPECT_EQ(lead().head.state, 2);
    ASSERT_EQ(starts.size(), 1u);
    const Start& s = starts[0];
    EXPECT_EQ(s.head.flags, OBJ_ACTIVE);
    EXPECT_EQ(s.head.slot, EFFECT_LEADER_STRIKE);
    EXPECT_EQ(s.head.mode, 0);
    EXPECT_EQ(lead().head.parameter, s.slot);
    // It flies its 14 frames over plain ground; the swing has long played out by then.
    const int rest = frames_to_end();
    EXPECT_EQ(rest, 15);
    EXPECT_EQ(g_effect_objects[s.slot].flags, 0);
    EXPECT_EQ(lead().head.depth_bias, 0);
}

// A cut cell with a money roll: the object marks the run counter, the leader shows its standing
// pose after the swing and waits until the message has closed and the object is gone.
TEST_F(CarryActionsTest, ThrowOutcomesByTheRollAfterACut) {
    struct Case {
        int roll;        // rand() & 15 after the cut
        uint32_t money;
    };
    for (const Case& c : {Case{15, 10}, Case{13, 5}, Case{12, 0}}) {
        SCOPED_TRACE(c.roll);
        SetUp();
        open(FieldMapBuilder(20, 20).attribute(8, 5, CELL_CUTTABLE));
        leader(5, 8, 8, 1);
        // The next roll gives c.roll.
        uint32_t state = 0;
        while ((((state * 214013u + 2531011u) >> 16) & 15) != static_cast<uint32_t>(c.roll)) state++;
        g_rand_state = state;
        bool saw_standing = false;
        int n = 0;
        while (g_mode_request == 0 && n < 30) {
            frame();
            n++;
        }
        EXPECT_EQ(fld_read_attr_grid(8, 5), 0);
        if (c.money == 0) {
            EXPECT_EQ(g_mode_request, 0);
            EXPECT_EQ(lead().walk.action, PARTY_ACTION_NONE);
            EXPECT_EQ(g_money, 0u);
            continue;
        }
        ASSERT_EQ(g_mode_request, REQUEST_MESSAGE);
        EXPECT_EQ(g_money, c.money);
        EXPECT_EQ(lead().head.behaviour_flags, 1);
        // The message stays up for a while: the pose shows and the action waits.
        for (int i = 0; i < 10; i++) {
            frame();
            saw_standing |= lead().head.animation == 1;
        }
        EXPECT_TRUE(saw_standing);
        EXPECT_EQ(lead().head.behaviour_flags, 0);
        EXPECT_EQ(lead().walk.action, PARTY_ACTION_CHARACTER);
        g_mode_request = 0;  // the message closed
        EXPECT_EQ(frames_to_end(), 2);
        EXPECT_EQ(lead().head.depth_bias, 0);
    }
}

// ---- a full pool ----

TEST_F(CarryActionsTest, WithNoFreeEffectNothingFliesAndTheActionsEnd) {
    open(FieldMapBuilder(20, 20));
    for (EffectObject& e : g_effect_objects) {
        e.flags = OBJ_ACTIVE;
        e.slot = 89;  // the shared no-op kind
    }
    leader(8, 8, 8, 3);
    EXPECT_EQ(frames_to_end(), 2);
    EXPECT_EQ(lead().head.parameter, 255);

    leader(5, 8, 8, 3);
    EXPECT_EQ(frames_to_end(), 7);  // aim, 4 frames to the release, the swing's last pair, its end
    EXPECT_EQ(lead().head.parameter, 255);
    EXPECT_TRUE(starts.empty());
}

}  // namespace
