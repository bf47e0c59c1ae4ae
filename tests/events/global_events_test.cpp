// The global event routines as the story core runs them, one step each frame after the module
// (module 18, which does nothing, is current).
#include "events/global_events.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "events/event_core.h"
#include "menus/services/service_mode.h"
#include "support/kits/story_harness.h"

namespace {

constexpr uint8_t k_quiet_module = 18;
constexpr uint16_t k_area = 5;

// Every test begins with the quiet module in area 5, so the module itself adds nothing to what the
// frames show. Tests drive a routine from outside: they write its bytes, run frames, and play the
// part of whatever it waits for, such as a closed message, an ended stream or a script's cue.
class GlobalEventsTest : public ::testing::Test {
protected:
    void SetUp() override { world_.start(k_quiet_module, k_area); }

    // Writes the routine, its state and its parameter directly, so a test can enter at a state of
    // its choice; nothing runs until the next frame.
    static void start(uint8_t routine, uint8_t state, uint8_t param) {
        g_event_routine = static_cast<int8_t>(routine);
        g_event_routine_state = static_cast<int8_t>(state);
        g_event_routine_param = param;
    }
    // An ended routine has all three back at 0, so a parameter left behind counts as not ended.
    static bool routine_ended() {
        return g_event_routine == 0 && g_event_routine_state == 0 && g_event_routine_param == 0;
    }
    static bool locked() { return g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED; }
    bool run_until_ended(int limit = 200) { return world_.run_until(routine_ended, limit); }

    StoryHarness world_;
};

TEST_F(GlobalEventsTest, ANewGameSetsFlags3And25And27AndClearsOnlyTheRestOf0To127) {
    // With every bit set, cleared flags show up: bytes 0 to 15 hold flags 0 to 127 and are checked
    // flag by flag, and the bytes from 16 on must keep 0xFF.
    std::memset(g_global_flags, 0xFF, sizeof g_global_flags);
    g_game_state.global_events = {7, 7, 0, 12, 3, 9, 500, 77};
    evt_run_global_events();
    EXPECT_EQ(g_event_boot_state, 1);
    EXPECT_TRUE(routine_ended());
    EXPECT_EQ(g_event_routine_timer, 0);
    EXPECT_EQ(g_game_state.global_events.reserved_10, 0);
    EXPECT_EQ(g_game_state.global_events.reserved_11, 0);
    EXPECT_EQ(g_game_state.global_events.reserved_18, 0);
    for (int n = 0; n < 128; ++n) {
        const bool set = n == 3 || n == 25 || n == 27;
        EXPECT_EQ(sys_test_flag(g_global_flags, static_cast<uint8_t>(n)), set ? 1 : 0) << n;
    }
    for (size_t byte = 16; byte < sizeof g_global_flags; ++byte) EXPECT_EQ(g_global_flags[byte], 0xFF) << byte;
    // Once running, a step runs the routine and initialises nothing.
    g_global_flags[0] = 0;
    // Flag 3 lies in byte 0, so a second initialisation would turn the 0 just written into 0x08.
    evt_run_global_events();
    EXPECT_EQ(g_global_flags[0], 0);
}

TEST_F(GlobalEventsTest, HandlerOneWrites240AndHandlersPastTheTableAnswer0) {
    FieldActor actor{};
    actor.script.talk_id = TALK_ID_GLOBAL_HANDLER;
    actor.script.talk_handler = 1;
    EXPECT_EQ(evt_call_object_handler(&actor), 0);
    EXPECT_EQ(g_script_scratch[0], 240);
    // Byte 0 is zeroed so that the check after the loop shows that a handler number past the table
    // leaves it alone as well as answering 0.
    g_script_scratch[0] = 0;
    for (uint8_t h : {66, 70, 254}) {
        actor.script.talk_handler = h;
        EXPECT_EQ(evt_call_object_handler(&actor), 0) << int(h);
    }
    EXPECT_EQ(g_script_scratch[0], 0);
}

TEST_F(GlobalEventsTest, RestAndInnByEntryState) {
    struct Case {
        uint8_t entry;
        uint8_t message;  // at the end; 255 none
        bool rests;
        bool opens_inn;
    } cases[] = {
        {REST_STATE_REST, 7, true, false},
        {REST_STATE_SERVICES, 7, false, true},
        {REST_STATE_REST_THEN_SERVICES, 7, true, true},
        {REST_STATE_REST, REST_PARAM_NO_MESSAGE, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.entry) * 1000 + c.message);
        // Three cases use message 7, so the record must be emptied or an earlier case's message
        // would satisfy the check.
        world_.clear_record();
        g_field_draw_flags = FIELD_DRAW_ALL;
        g_character_records[0].roster |= ROSTER_PRESENT;
        g_character_records[0].hp = 1;
        start(EVENT_ROUTINE_REST, c.entry, c.message);
        world_.frames(1);
        EXPECT_TRUE(locked());
        if (c.rests) {
            // Faded out: the field is not drawn and the party has rested.
            ASSERT_TRUE(world_.run_until([] { return g_field_draw_flags == 0; }, 100));
            EXPECT_EQ(g_character_records[0].hp, g_character_records[0].current.max_hp);
            world_.end_stream();
            ASSERT_TRUE(world_.run_until([] { return g_field_draw_flags == FIELD_DRAW_ALL; }, 20));
        }
        if (c.opens_inn) {
            ASSERT_TRUE(world_.run_until([] { return g_game_mode == GAME_MODE_SERVICES; }, 100));
            EXPECT_EQ(g_service_object, SERVICE_OBJECT_EVENT);
            EXPECT_EQ(g_service_kind_default, SERVICE_KIND_INN);
            EXPECT_EQ(g_shop_number, 0);
            // The service mode stands the routine still until the field comes back.
            world_.frames(5);
            EXPECT_EQ(g_event_routine_state, 7);
            // Putting the field mode back plays the part of leaving the inn, after which the
            // routine goes on to its message.
            g_game_mode = GAME_MODE_FIELD;
        }
        if (c.message == REST_PARAM_NO_MESSAGE) {
            ASSERT_TRUE(run_until_ended());
            EXPECT_FALSE(world_.recorded("message 255"));
        } else {
            ASSERT_TRUE(world_.run_until([] { return g_mode_request == REQUEST_MESSAGE; }, 100));
            EXPECT_TRUE(world_.recorded("message 7"));
            world_.frames(3);
            EXPECT_FALSE(routine_ended());
            world_.close_message();
            ASSERT_TRUE(run_until_ended(10));
        }
        EXPECT_FALSE(locked());
    }
}

// The destination is 175 plus the distance of the highest set flag above 245: 246 gives 176, 252
// gives 182 even with 250 also set, and 255 gives 185. With none set it is 175.
TEST_F(GlobalEventsTest, TheWarpGateGoesToTheCommunityAreaOfTheHighestGateFlag) {
    struct Case {
        std::vector<uint8_t> flags;
        uint16_t area;
    } cases[] = {{{}, 175}, {{250, 252}, 182}, {{255}, 185}, {{246}, 176}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        world_.clear_record();
        for (int f = 246; f <= 255; ++f) sys_clear_flag(g_global_flags, static_cast<uint8_t>(f));
        for (uint8_t f : c.flags) sys_set_flag(g_global_flags, f);
        g_party_actors[0].head.x = 0x58000;
        g_party_actors[0].head.z = 0x30000;
        const uint16_t from = g_area_number;  // the last case's destination after the first
        start(EVENT_ROUTINE_WARP_GATE, 0, 0);
        world_.frames(1);
        EXPECT_TRUE(locked());
        EXPECT_TRUE(world_.recorded("message 32"));
        // The question's choice handler asks for the warp.
        g_event_routine_state = WARP_GATE_STATE_WARP;
        // The warp is chosen but the message is still open, so no area change may be asked for
        // yet.
        world_.frames(2);
        EXPECT_FALSE(world_.recorded("area " + std::to_string(c.area) + " 4390912 1441792 4"));
        world_.close_message();
        ASSERT_TRUE(world_.run_until([] { return g_mode_request == REQUEST_AREA_CHANGE; }, 5));
        EXPECT_TRUE(world_.recorded("area " + std::to_string(c.area) + " 4390912 1441792 4"));
        EXPECT_EQ(g_return_point.x, 0x58000);
        EXPECT_EQ(g_return_point.z, 0x30000);
        EXPECT_EQ(g_return_point.area, from);
        EXPECT_TRUE(routine_ended());
        EXPECT_FALSE(locked());
        // Lets the load finish, so the next case starts with g_area_number at this destination and
        // expects that area in its return point.
        world_.frames(3);  // the change is made
    }
}

TEST_F(GlobalEventsTest, TheWarpGateWithTheGatePassAsksOtherwiseAndACancelEndsIt) {
    ASSERT_TRUE(sys_add_item(0, 87, 1));
    start(EVENT_ROUTINE_WARP_GATE, 0, 0);
    world_.frames(1);
    EXPECT_TRUE(world_.recorded("message 33"));
    // Closing the question without writing the warp state is the cancel.
    world_.close_message();
    ASSERT_TRUE(run_until_ended(5));
    EXPECT_FALSE(locked());
    EXPECT_NE(g_mode_request, REQUEST_AREA_CHANGE);
}

// The routine waits twice on scratch byte 3, which the test writes for the scripts: 0x20 lets the
// journey go on to the area change and 0x31 lets the arrival end. Parameter 6 has no journey; the
// routine is over within two frames, with flag 30 cleared.
TEST_F(GlobalEventsTest, TravelRunsItsCastScriptAndChangesAreaForEachKnownJourney) {
    struct Case {
        uint8_t p;
        int cast;  // -1: the routine ends at once
        const char* area;
    } cases[] = {
        {0, 0, "area 108 1114112 5832704 133"}, {1, 0, "area 34 3407872 4390912 129"},
        {2, 4, "area 34 3407872 4390912 129"},  {3, 4, "area 4 4063232 327680 129"},
        {4, 0, "area 108 1114112 5832704 133"}, {5, 0, "area 4 4063232 327680 129"},
        {6, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.p));
        // Journeys 1 and 2 ask for the same area, so a record left over from 1 would fail the
        // check in 2 that the change has not been asked for yet.
        world_.clear_record();
        sys_set_flag(g_global_flags, 30);
        start(EVENT_ROUTINE_TRAVEL, 0, c.p);
        world_.frames(2);
        if (c.cast < 0) {
            EXPECT_TRUE(routine_ended());
            EXPECT_FALSE(locked());
            EXPECT_FALSE(sys_test_flag(g_global_flags, 30));
            continue;
        }
        EXPECT_TRUE(locked());
        EXPECT_TRUE(world_.recorded("cast " + std::to_string(c.cast)));
        world_.frames(5);
        EXPECT_EQ(g_event_routine_state, 2);  // until the script has finished
        world_.script_writes(3, 0x20);
        world_.frames(16);
        EXPECT_FALSE(world_.recorded(c.area));
        world_.frames(1);
        EXPECT_TRUE(world_.recorded(c.area));
        world_.frames(10);
        EXPECT_EQ(g_event_routine_state, 4);  // until the arrival's script has finished
        world_.script_writes(3, 0x31);
        ASSERT_TRUE(run_until_ended(3));
        // The byte is back at 0 when the routine ends, so this cue does not linger into the next
        // journey.
        EXPECT_EQ(g_script_scratch[3], 0);
        EXPECT_FALSE(sys_test_flag(g_global_flags, 30));
        EXPECT_FALSE(locked());
    }
}

TEST_F(GlobalEventsTest, AGeneAlreadyOwnedIsPickedUpAgainAndItsObjectLeaves) {
    for (bool talked : {true, false}) {
        SCOPED_TRACE(talked);
        // Owned genes are a bit mask indexed by the routine's parameter: 9 stands for bit 9, and
        // 17 further down for bit 17.
        g_owned_genes = 1u << 9;
        FieldActor& gene = g_field_actors[3];
        gene.head.flags = OBJ_ACTIVE;
        g_talked_actor = talked ? &gene : nullptr;
        start(EVENT_ROUTINE_GENE_PICKUP, 0, 9);
        fld_lock_player();
        world_.frames(1);
        EXPECT_TRUE(world_.message_open());
        EXPECT_EQ(g_owned_genes, 1u << 9);
        world_.end_stream();
        world_.frames(3);
        EXPECT_FALSE(routine_ended());  // the message is still open
        world_.close_message();
        ASSERT_TRUE(run_until_ended(5));
        // Only the actor the player talked to is removed; with no talked actor, the active object
        // in slot 3 is left as it was.
        EXPECT_EQ(gene.head.flags, talked ? 0 : OBJ_ACTIVE);
        EXPECT_FALSE(locked());
    }
    // A gene not owned yet becomes owned.
    g_owned_genes = 0;
    start(EVENT_ROUTINE_GENE_PICKUP, 0, 17);
    world_.frames(1);
    EXPECT_EQ(g_owned_genes, 1u << 17);
    g_talked_actor = nullptr;
}

TEST_F(GlobalEventsTest, TheApprenticeshipRunsTheScreenThenPutsThePartysSoundsBack) {
    g_party_file = 11;
    g_field_flags = 0;
    fld_lock_player();
    start(EVENT_ROUTINE_APPRENTICE, 0, 17);  // no such teacher: the screen hands back at once
    world_.frames(1);
    EXPECT_EQ(g_field_flags & 7, 7);  // the party stands still meanwhile
    ASSERT_TRUE(run_until_ended(10));
    // The party file keeps its number 11 and gains the field bit.
    EXPECT_EQ(g_party_file, 11 | PARTY_FILE_FIELD);
    EXPECT_EQ(g_field_flags & 7, 0);
    EXPECT_FALSE(locked());

    // Entered at its waiting state, it starts once the area's screen is ready.
    start(EVENT_ROUTINE_APPRENTICE, APPRENTICE_STATE_WAIT_AREA, 17);
    g_area_effect_step = 1;
    world_.frames(5);
    EXPECT_EQ(g_event_routine_state, APPRENTICE_STATE_WAIT_AREA);
    // The area's screen counts as ready at step 2; step 1 held the routine through five frames.
    // The next frame only sets the state to 0, and the start shows in the frame after that, when
    // the party's three bits are set.
    g_area_effect_step = 2;
    world_.frames(1);
    EXPECT_EQ(g_event_routine_state, 0);
    world_.frames(1);
    EXPECT_EQ(g_field_flags & 7, 7);
    ASSERT_TRUE(run_until_ended(10));
}

// One frame locks the player and shows the message; the unlock has to come once the message is
// closed.
TEST_F(GlobalEventsTest, MessageTwoHundredSixteen) {
    start(EVENT_ROUTINE_MESSAGE_216, 0, 0);
    world_.frames(1);
    EXPECT_TRUE(locked());
    EXPECT_TRUE(world_.recorded("message 216"));
    world_.close_message();
    ASSERT_TRUE(run_until_ended(5));
    EXPECT_FALSE(locked());
}

}  // namespace
