// Area 111, the sliding-block room: its tables as cases, then the room on the story harness over
// a map of the 7 x 7 grid, the leader walked with the pad onto the boundary lines and the blocks'
// and party's callouts run as their scripts would run them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a108_131/area_111.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/ui/message_window.h"
#include "events/global_events.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/input.h"
#include "support/kits/area_cases.h"
#include "support/kits/area_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/story_harness.h"

namespace {

using C = AreaCase;

constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }
// The pads of the four facings along the map's axes.
constexpr uint16_t k_east = PAD_RIGHT | PAD_DOWN, k_south = PAD_DOWN | PAD_LEFT, k_west = PAD_UP | PAD_LEFT,
                   k_north = PAD_UP | PAD_RIGHT;

void routine(int8_t state, uint16_t timer = 0) {
    g_event_routine = 17;
    g_event_routine_state = state;
    g_event_routine_timer = timer;
    fld_lock_player();
}
void run17() { g_event_routines[17](); }

TEST(Area111, TheTablesAndRoutine17) {
    area_case_check({
        {"answer 0", 111, C::CHOICE, 0, 0, nullptr, {"message 2"}},
        {"answer 1", 111, C::CHOICE, 0, 1, nullptr, {"message 3"}},
        {"the scene", 111, C::CHOICE, 1, 0, nullptr, {"close", "lock", "scene 5.0"}},
        {"declined", 111, C::CHOICE, 1, 1, nullptr, {"close"}},
        {"the angle", 111, C::CALLOUT, 0, 0, [] { g_extra_actors[1].head.yaw = 1234; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_extra_actors[0].head.yaw, 1234); }},
        {"the block's mark", 111, C::CALLOUT, 3, 0, [] { g_field_actors[0].head.carrier = 2; }, {"scratch 3=64"}},
        {"waits for another block's mark", 111, C::CALLOUT, 4, 0,
         [] {
             g_current_field_actor = &g_extra_actors[1];
             g_script_scratch[3] = 16;
         },
         {"pc -2"}},
        {"goes on at its own", 111, C::CALLOUT, 4, 0,
         [] {
             g_current_field_actor = &g_extra_actors[1];
             g_script_scratch[3] = 32;
         },
         {}},
        {"a push on a free cell names no block", 111, C::CALL, 0, 0,
         [] {
             std::memset(g_extra_actors, 0, sizeof g_extra_actors);
             std::memset(area_111_grid, 0, sizeof area_111_grid);
             g_party_actors[0].head.x = cells(13);
             g_party_actors[0].head.z = cells(180);
         },
         {"routine 17 state 3 param 255", "lock"}, 0, [] { area_111_start_push(3); },
         [] {
             for (const FieldActor& a : g_extra_actors) EXPECT_EQ(a.head.facing, 0);
         }},
        {"the push's cast script", 111, C::CALL, 0, 0, [] { routine(5); }, {"routine 17 state 10 param 0", "timer 10"}, 0,
         run17},
        {"the push ends", 111, C::CALL, 0, 0, [] { routine(10, 1); },
         {"routine 0 state 0 param 0", "timer 0", "unlock"}, 0, run17},
        {"the exit sequence starts", 111, C::CALL, 0, 0, [] { routine(20); },
         {"routine 17 state 21 param 0", "timer 30"}, 0, run17},
        {"the view waits", 111, C::CALL, 0, 0, [] { routine(22); g_view_scrolling = 1; }, {}, 0, run17,
         [] { g_view_scrolling = 0; }},
        {"the exit opens", 111, C::CALL, 0, 0, [] { routine(22); },
         {"flag g.40 set", "routine 17 state 23 param 0", "timer 30", "sound 517"}, 517, run17},
        {"back to the leader", 111, C::CALL, 0, 0, [] { routine(23, 1); }, {"routine 17 state 24 param 0", "timer 0"}, 0,
         run17},
        {"one frame more", 111, C::CALL, 0, 0, [] { routine(24); }, {"routine 17 state 10 param 0", "timer 1"}, 0, run17},
        {"other states do nothing", 111, C::CALL, 0, 0, [] { routine(12); }, {}, 0, run17},
    });
}

// The view slides over blocks but not the centre; the move beside a block divides by 32 toward
// zero and only with the state's fourth byte set.
TEST(Area111, TheViewSlideAndTheMoveBesideABlock) {
    area_case_reset(111);
    std::memset(area_111_grid, 0, sizeof area_111_grid);
    area_111_grid[3][1] = 0x0F;  // the centre, column 3 of row 3
    area_111_grid[0][0] = 0x02;  // a block at column 1 of row 0
    FieldActor& v = g_view_actor;
    v = FieldActor{};
    v.head.x = cells(12);
    v.head.z = cells(178);
    v.head.facing = 3;
    area_111_slide_view();
    EXPECT_EQ(v.script.steps_left, 4 * 6 + 1);
    EXPECT_TRUE(v.script.flags & 0x40);
    EXPECT_EQ(v.head.height, -1280 * 65536);
    v = FieldActor{};
    v.head.x = cells(18);
    v.head.z = cells(178);
    v.head.facing = 5;
    area_111_slide_view();
    EXPECT_EQ(v.script.steps_left, 4 * 2 + 1);
    v = FieldActor{};
    v.head.x = cells(18);
    v.head.z = cells(186);
    v.head.facing = 1;
    area_111_slide_view();  // the centre right ahead: no slide
    EXPECT_EQ(v.script.steps_left, 0);
    EXPECT_EQ(v.head.height, 0);

    FieldActor& a = g_field_actors[0];
    g_extra_actors[2].head.x = cells(20);
    g_extra_actors[2].head.z = cells(180);
    a.head.carrier = 2;
    a.head.facing = 7;
    a.head.x = cells(17) + 31;
    a.head.z = cells(180) - 31;
    a.script.script_index = 0;
    area_111_move_beside_block();
    EXPECT_EQ(a.head.step_frames, 0);
    a.script.script_index = 1;
    area_111_move_beside_block();
    EXPECT_EQ(a.head.step_frames, 32);
    EXPECT_EQ(a.head.velocity_x, (cells(18) - cells(17) - 31) / 32);
    EXPECT_EQ(a.head.velocity_z, 0);  // 31 / 32 toward zero
    EXPECT_EQ(a.head.vertical_velocity, 0);
}

// ---- the room on the harness ----

constexpr uint32_t k_ground = 0x00F80023;

int16_t s_zone;
void entry_in_zone() {
    g_area_entry_zone = static_cast<uint8_t>(s_zone);
    g_area_transition = 255;
    area_111_entry();
}

// The extra actors as the room's blocks on the centres of their grid cells (left inactive: the
// walk does not bump into them).
void place_block(int k, int col, int row) {
    FieldActor& a = g_extra_actors[k];
    a.head.x = cells(12 + 2 * col);
    a.head.z = cells(178 + 2 * row);
}

class Area111Room : public ::testing::Test {
protected:
    StoryHarness world;
    AreaKit kit{111};

    void SetUp() override {
        kit.code = *g_area_code[111];
        kit.code.entry_hook = entry_in_zone;
        kit.install();
        FieldMapBuilder m(32, 200);
        m.ground_everywhere(k_ground);
        world.use_map(m);
        s_zone = 1;
        world.start(18, 111, 1);
    }
    void TearDown() override { kit_hold_pad(0); }

    void enter(uint8_t zone, double x, double z) {
        s_zone = zone;
        sys_request_area_change(111, cells(x), cells(z), 3);
        ASSERT_TRUE(world.run_until(
            [] { return g_game_mode == GAME_MODE_FIELD && g_mode_request == REQUEST_NONE && g_fade_busy == 0; }, 120));
        world.frames(2);
    }
    static const ObjectHead& leader() { return g_party_actors[0].head; }
    bool step(uint16_t pad, double x, double z) { return harness_leader_step(world, pad, cells(x), cells(z)); }
    // A callout of the area's table on extra actor k as its move script runs it.
    static void on_block(int k, uint8_t callout) {
        FieldActor& a = g_extra_actors[k];
        g_current_object = &a.head;
        g_current_field_actor = &a;
        g_script_context = &a.script;
        a.script.program_counter = 100;
        g_area_code[111]->routines[callout]();
    }
    // A callout on the leader's party script.
    static void on_leader(uint8_t callout) {
        PartyActor& p = g_party_actors[0];
        g_current_object = &p.head;
        g_party_member_current = &p;
        g_current_field_actor = nullptr;
        g_script_context = &p.state.script;
        p.state.script.program_counter = 100;
        p.state.script.speed_index = 2;
        g_area_code[111]->routines[callout]();
    }
    // What a block's script does after its slide: it walks its steps, then commits.
    static void slide_and_commit(int k) {
        on_block(k, 1);
        FieldActor& a = g_extra_actors[k];
        const int cells_moved = a.script.steps_left ? (a.script.steps_left - 1) / 2 : 0;
        const int32_t d = cells_moved * 0x10000;
        switch (a.head.facing & 7) {
        case 1: a.head.z -= d; break;
        case 3: a.head.x += d; break;
        case 5: a.head.z += d; break;
        case 7: a.head.x -= d; break;
        }
        a.script.steps_left = 0;
        on_block(k, 5);
    }
    static uint8_t code(int col, int row) {
        return fld_read_attr_grid(static_cast<int16_t>(11 + 2 * col), static_cast<int16_t>(177 + 2 * row));
    }
};

TEST_F(Area111Room, TheEntryLaysOutTheGridAndALineIsTakenOnlyFromOutside) {
    enter(1, 10.5, 187.0);
    EXPECT_EQ(code(0, 5), 0);
    EXPECT_EQ(code(3, 3), 0);
    EXPECT_EQ(code(1, 5), 16);
    EXPECT_EQ(area_111_cell(0, 0), 2);
    EXPECT_EQ(area_111_cell(6, 5), 3);
    EXPECT_EQ(fld_read_attr_grid(17, 173), 80);
    EXPECT_EQ(fld_read_attr_grid(18, 174), 0);
    // Onto the west line from outside: block 1 is pushed east.
    place_block(0, 0, 5);
    ASSERT_TRUE(step(k_east, 11.0, 187.0));
    EXPECT_EQ(g_event_routine, 17);
    EXPECT_EQ(g_event_routine_param, 0);
    EXPECT_EQ(g_extra_actors[0].head.facing & 7, 3);
    ASSERT_TRUE(world.run_until([] { return g_event_routine == 0; }, 30));
    // Back onto it from inside (hx 23 to 22): nothing starts.
    ASSERT_TRUE(step(k_east, 11.5, 187.0));
    ASSERT_TRUE(step(k_west, 11.0, 187.0));
    world.frames(2);
    EXPECT_EQ(g_event_routine, 0);
}

TEST_F(Area111Room, SlidesStopAtTheEdgeAndBeforeTheCentreAndAPushIsHandedOn) {
    enter(1, 10.5, 187.0);
    place_block(0, 0, 5);
    place_block(1, 0, 0);
    place_block(2, 6, 5);
    // Block 1 east along row 5: stops in front of block 3 at column 5.
    g_extra_actors[0].head.facing = 3;
    on_block(0, 1);
    EXPECT_EQ(g_extra_actors[0].script.steps_left, 4 * 5 + 1);
    EXPECT_EQ(code(0, 5), 16);
    // Block 3 toward the east edge: nothing free, no steps, the grid stays.
    g_extra_actors[2].head.facing = 3;
    g_extra_actors[2].script.steps_left = 0;
    on_block(2, 1);
    EXPECT_EQ(g_extra_actors[2].script.steps_left, 0);
    // Block 1 moved to column 3, row 0, sliding south: it stops in front of the centre block.
    std::memcpy(area_111_grid[0], "\x20\x01\x00\x0F", 4);
    area_111_grid[5][0] = 0x00;
    place_block(0, 3, 0);
    g_extra_actors[0].head.facing = 5;
    on_block(0, 1);
    EXPECT_EQ(g_extra_actors[0].script.steps_left, 4 * 2 + 1);
    // Without the centre block it goes on to the last row inside.
    area_111_grid[3][1] = 0x00;
    on_block(0, 1);
    EXPECT_EQ(g_extra_actors[0].script.steps_left, 4 * 6 + 1);
}

TEST_F(Area111Room, ASlideAtTheGridsEdgeLeavesTheMapOutsideAsItWas) {
    enter(1, 10.5, 187.0);
    const struct {
        int col, row;
        uint8_t facing;
        int outside_x, outside_z;  // the first map cell past the edge
        uint8_t steps;
    } cases[] = {
        {6, 5, 3, 25, 187, 0},      // block 3 against the east edge
        {0, 0, 1, 11, 176, 0},      // block 2 against the north edge
        {0, 0, 7, 10, 177, 0},      // and the west edge
        {0, 0, 3, 25, 177, 4 * 6 + 1},  // along row 0 to the east edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row) + " facing " + std::to_string(c.facing));
        const int16_t ox = static_cast<int16_t>(c.outside_x), oz = static_cast<int16_t>(c.outside_z);
        fld_set_attr_grid(ox, oz, 7);
        // The block's move script calls the slide through the real interpreter.
        kit.object = ObjectHead{};
        kit.object.x = cells(12 + 2 * c.col);
        kit.object.z = cells(178 + 2 * c.row);
        kit.object.facing = c.facing;
        kit.script({0xDE, 1, 0xFF});
        kit.interpreter_frame();
        EXPECT_EQ(kit.state.steps_left, c.steps);
        EXPECT_EQ(code(c.col, c.row), 16);
        EXPECT_EQ(fld_read_attr_grid(ox, oz), 7);
        area_111_set_cell_attr(c.col, c.row, 0);
    }
}

TEST_F(Area111Room, APushHandedFromBlockToBlockMovesBoth) {
    enter(1, 11.5, 176.5);
    place_block(0, 0, 5);
    place_block(1, 0, 0);
    place_block(2, 6, 5);
    // Onto the north line facing south: block 2 (extra actor 1) is pushed.
    ASSERT_TRUE(step(k_south, 11.5, 177.0));
    ASSERT_EQ(g_event_routine, 17);
    ASSERT_EQ(g_event_routine_param, 1);
    EXPECT_EQ(g_extra_actors[1].head.facing & 7, 5);
    // The party takes the block, the block slides to row 4 in front of block 1 and commits.
    on_leader(2);
    EXPECT_EQ(g_party_actors[0].head.carrier, 1);
    EXPECT_EQ(g_party_actors[0].state.script.program_counter, 100);
    slide_and_commit(1);
    EXPECT_EQ(area_111_cell(0, 0), 0);
    EXPECT_EQ(area_111_cell(0, 4), 2);
    EXPECT_EQ(code(0, 0), 16);
    EXPECT_EQ(code(0, 4), 0);
    // The party passes the push on to block 1 ahead, which slides to the last row.
    on_leader(6);
    EXPECT_EQ(g_party_actors[0].head.carrier, 0);
    EXPECT_EQ(g_party_actors[0].state.script.program_counter, 100 - 6);
    EXPECT_EQ(g_extra_actors[0].head.facing & 7, 5);
    slide_and_commit(0);
    EXPECT_EQ(area_111_cell(0, 5), 0);
    EXPECT_EQ(area_111_cell(0, 6), 1);
    EXPECT_EQ(code(0, 5), 16);
    EXPECT_EQ(code(0, 6), 0);
    // Nothing ahead of block 1 now: the push is not passed on.
    on_leader(6);
    EXPECT_EQ(g_party_actors[0].state.script.program_counter, 100);
}

TEST_F(Area111Room, TheExitOpensOnceAndReentryThroughZone0ClosesIt) {
    world.watch_sound(517);
    enter(1, 17.5, 182.5);
    ASSERT_TRUE(step(k_south, 17.5, 183.0));
    ASSERT_EQ(g_event_routine, 17);
    ASSERT_TRUE(world.run_until([] { return g_event_routine == 0; }, 400));
    EXPECT_TRUE(world.recorded("sound 517"));
    EXPECT_TRUE(sys_test_flag(g_global_flags, 40));
    EXPECT_EQ(fld_read_attr_grid(17, 173), 161);
    EXPECT_EQ(fld_read_attr_grid(18, 174), 192);
    // On the centre again: nothing more.
    ASSERT_TRUE(step(k_south, 17.5, 183.5));
    world.frames(2);
    EXPECT_EQ(g_event_routine, 0);
    // Entered through zone 0 the flag goes; the next entry through zone 1 closes the exit.
    enter(0, 17.5, 170.0);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 40));
    enter(1, 17.5, 182.5);
    EXPECT_EQ(fld_read_attr_grid(17, 173), 80);
    EXPECT_EQ(fld_read_attr_grid(18, 174), 0);
}

}  // namespace
