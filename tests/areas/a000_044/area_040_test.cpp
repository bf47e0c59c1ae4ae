// Area 40: the barrier switches and the floor-panel puzzle. The puzzle runs on the story harness
// with the area's own tables over a map of the 4 x 4 panel square, the leader walked with the
// pad: routine 16 turns the pad, the arrivals toggle the panels, stepping off checks them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "areas/a000_044/area_040_044.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/ui/message_window.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "support/kits/area_cases.h"
#include "support/kits/area_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/story_harness.h"

namespace {

using C = AreaCase;
using Map = FieldMapBuilder;

constexpr uint32_t k_ground = 0x00F80023;
// Turns cells into 16.16 fixed point, 65536 to a cell: cells(147.5) is 9666560, the middle of cell
// 147. The halves used here convert exactly, so the truncating cast loses nothing.
constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

// All 28 cells of the barrier (x 65 to 68, z 3 to 9) must hold `code`; a barrier half changed
// matches neither 0 nor 164.
bool barrier_is(uint8_t code) {
    for (int z = 3; z <= 9; z++)
        for (int x = 65; x <= 68; x++)
            if (fld_read_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z)) != code) return false;
    return true;
}

// Flags 8 to 11 of block 4 are bits 0 to 3 of its byte 1, so flags 8 and 10 read as 5. The mask
// keeps the upper four bits out of the comparison.
uint8_t switches() { return g_module_flag_blocks[4][1] & 15; }

void barrier_closed() {
    for (int z = 3; z <= 9; z++)
        for (int x = 65; x <= 68; x++) fld_set_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z), 164);
}

// Each row gives the area, the kind of entry, its index, the answer, an optional setup and the
// trace expected. Some rows add a sound number or a last check of state that the trace does not
// show.
TEST(Area40, TheChoices) {
    area_case_check({
        {"scene answer 0", 40, C::CHOICE, 0, 0,
         [] {
             // 0x0089 has bits 0, 3 and 7; the expected 0x0001 shows that the unlock takes away
             // bits 3 and 7 and leaves bit 0 alone.
             g_player_flags = 0x0089;
             g_event_scene_flags = SCENE_FLAG_PLAYER_LOCKED;
         },
         {"close", "flag 0.5 set", "unlock", "player flags 0x0001", "scene 0.28"}},
        {"scene other answer", 40, C::CHOICE, 0, 2, nullptr, {"close", "flag 0.5 set", "scene 0.30"}},
        {"switch flag 11", 40, C::CHOICE, 1, 0, barrier_closed, {"close", "flag 4.11 set", "sound 515"}, 515},
        {"switch flag 8", 40, C::CHOICE, 4, 0, barrier_closed, {"close", "flag 4.8 set", "sound 515"}, 515},
        {"switch declined", 40, C::CHOICE, 3, 1, nullptr, {"close"}},
        {"the walk starts", 40, C::CHOICE, 5, 0, nullptr, {"close", "routine 16 state 0 param 0", "lock"}},
        {"the walk waits for a running routine", 40, C::CHOICE, 5, 0, [] { g_event_routine = 3; }, {"close"}},
        {"leader 2 is told", 40, C::CHOICE, 5, 0, [] { g_party_actors[0].character.character_id = 2; }, {"message 60"}},
        {"cancelled", 40, C::CHOICE, 5, 1,
         [] {
             // Cancelling must clear just the walk's bits, 0x1006: from 0x1007 the unrelated bit 0
             // survives as 0x0001.
             g_player_flags = 0x1007;
             g_event_routine = 16;
             g_event_routine_state = 2;
         },
         {"close", "routine 0 state 0 param 0", "player flags 0x0001"}},
        {"rest", 40, C::CHOICE, 6, 0, nullptr, {"close", "routine 10 state 0 param 255"}},
        {"a person when an actor is free", 40, C::CALLOUT, 0, 0, nullptr, {}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[1].head.flags & OBJ_ACTIVE, OBJ_ACTIVE); }},
        {"member 2 half a cell on", 40, C::CALLOUT, 1, 0,
         [] {
             // The callout looks at the current member, so both the character id and the pointer
             // are set. The actor's x then goes to 0x8000, half of the 0x10000 that makes a cell;
             // the next row leaves the id alone and expects 0.
             g_party_actors[0].character.character_id = 2;
             g_party_member_current = &g_party_actors[0];
         },
         {}, 0, nullptr, [] { EXPECT_EQ(g_field_actors[0].head.x, 0x8000); }},
        {"another member stays", 40, C::CALLOUT, 1, 0, [] { g_party_member_current = &g_party_actors[0]; }, {}, 0,
         nullptr, [] { EXPECT_EQ(g_field_actors[0].head.x, 0); }},
        {"retried when none is", 40, C::CALLOUT, 0, 0,
         [] {
             // With every actor slot taken there is no room for the person, and the script
             // position is expected to go back by 2, so that the callout comes up again.
             for (FieldActor& a : g_field_actors) a.head.flags = OBJ_ACTIVE;
         },
         {"pc -2"}},
    });
}

// The barrier opens only with flags 8 and 10 set and 9 and 11 clear.
TEST(Area40, TheBarrierReadsExactlyFive) {
    area_case_reset(40);
    struct Case {
        uint8_t nibble;
        // The closed cases each spoil the pattern in another way: 7 adds flag 9, 13 adds flag 11,
        // 15 adds both and 4 lacks flag 8. The open case comes first, so the 0 after it also
        // proves that an open barrier is shut again.
        bool open;
    } cases[] = {{5, true}, {0, false}, {7, false}, {13, false}, {15, false}, {4, false}};
    for (const Case& c : cases) {
        g_module_flag_blocks[4][1] = c.nibble;
        EXPECT_EQ(area_040_update_barrier(), c.open ? 1 : 0) << int(c.nibble);
        EXPECT_TRUE(barrier_is(c.open ? 0 : 164)) << int(c.nibble);
    }
}

// The entry rules by the zone entered and the zone the party came from.
TEST(Area40, TheEntryRulesByZone) {
    area_case_reset(40);
    Map m(160, 48);
    ASSERT_TRUE(kit_open_map(m));
    g_module_flag_blocks[4][1] = 5;
    g_area_entry_zone = 1;
    // The zone before stays 0 for the first three entries, which keeps the rule for coming back
    // from zone 6 out of them.
    g_prev_area_zone = 0;
    area_040_entry();
    EXPECT_EQ(switches(), 5);  // entered in zone 1: the switches stay
    EXPECT_TRUE(barrier_is(0));
    g_area_entry_zone = 3;
    area_040_entry();
    // The barrier has to be worked out after the switches are cleared; worked out before, it would
    // still follow the old 5 and stay open.
    EXPECT_EQ(switches(), 0);
    EXPECT_TRUE(barrier_is(164));
    // Zone 6, unsolved: the way out shut, its inner row free.
    g_area_entry_zone = 6;
    area_040_entry();
    EXPECT_EQ(fld_read_attr_grid(146, 28), 80);
    EXPECT_EQ(fld_read_attr_grid(147, 28), 80);
    EXPECT_EQ(fld_read_attr_grid(146, 29), 0);
    // Back in zone 2 from zone 6: the walk's state forgotten.
    g_area_entry_zone = 2;
    g_prev_area_zone = 6;
    // The flag bit, flag 39 and the scratch value are all made non-zero first, so the zeros below
    // can only come from the entry.
    g_player_flags = 0x1000;
    sys_set_flag(g_global_flags, 39);
    g_script_scratch[0] = 99;
    area_040_entry();
    EXPECT_EQ(g_player_flags, 0);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 39));
    EXPECT_EQ(g_script_scratch[0], 0);
}

// ---- the puzzle on the harness ----

int16_t s_zone;
// Stands in for the area's entry hook: it forces the zone chosen in s_zone and then runs the real
// entry. s_zone must therefore be set before the area change that calls the hook.
void entry_in_zone() {
    g_area_entry_zone = static_cast<uint8_t>(s_zone);
    g_area_transition = 255;
    area_040_entry();
}

// The panel square: a switch on every panel cell (its own cell-change record) and one on the way
// out; panel (150, 34), which the solution leaves off and the walk never steps on, has no ground.
Map puzzle_map() {
    Map m(160, 48);
    m.ground_everywhere(k_ground);
    // Must follow ground_everywhere, which would otherwise give this cell ground again. Index 0
    // means the cell has no packet to draw.
    m.cell_index(150, 34, 0);
    uint16_t record = 0;
    // One cell change is added for each record number, so the two stay in step: the 16 panels take
    // records 0 to 15 and the way out takes 16. Sharing a record would make cells toggle together.
    auto add_switch = [&](int x, int z) {
        m.cell_changes.push_back(0x8000);
        m.cell_objects.push_back(Map::cell_record(x, z, 2));
        m.cell_objects.push_back(Map::record_head(35, 1, record++));
    };
    for (int z = AREA_040_PANEL_Z; z < AREA_040_PANEL_Z + AREA_040_PANELS; z++)
        for (int x = AREA_040_PANEL_X; x < AREA_040_PANEL_X + AREA_040_PANELS; x++) add_switch(x, z);
    add_switch(146, 29);
    return m;
}

class Area40Puzzle : public ::testing::Test {
protected:
    StoryHarness world;
    AreaKit kit{40};

    void SetUp() override {
        // A copy of the area's code is taken, so changing the entry hook leaves the shared table
        // as it was for other tests.
        kit.code = *g_area_code[40];
        kit.code.entry_hook = entry_in_zone;
        kit.install();
        world.use_map(puzzle_map());
        world.watch_sound(259);
        world.watch_sound(517);
        s_zone = 6;
        world.start(18, 40, 6);
        // The leader starts on cell 147, just left of the square's first column 148, so no panel
        // is toggled before the first step.
        enter(cells(147.5), cells(32.5));
    }
    // The held pad outlives the fixture; releasing it keeps the next test from starting with a
    // direction pressed.
    void TearDown() override { kit_hold_pad(0); }

    // Waits up to 120 frames until the field runs, no mode request is pending and the fade is
    // over, then lets two more frames pass before the test looks at anything.
    void enter(int32_t x, int32_t z) {
        sys_request_area_change(40, x, z, 3);
        ASSERT_TRUE(world.run_until(
            [] { return g_game_mode == GAME_MODE_FIELD && g_mode_request == REQUEST_NONE && g_fade_busy == 0; }, 120));
        world.frames(2);
    }
    static const ObjectHead& leader() { return g_party_actors[0].head; }
    bool step(uint16_t pad, double x, double z) { return harness_leader_step(world, pad, cells(x), cells(z)); }
    // Counts only the quads traced in the last frame, so a test has to run a frame after changing
    // a cell.
    int quads() const {
        const auto& t = world.last_trace();
        return static_cast<int>(std::count_if(t.begin(), t.end(),
                                              [](const std::string& l) { return l.find("flat_quad semi") != std::string::npos; }));
    }
    static bool panel(int x, int z) { return area_040_panel_is_on(x, z); }
    // Covers the 16 cells of the square only; the switch at (146, 29) on the way out is not
    // counted.
    static int panels_on() {
        int n = 0;
        for (int z = 32; z < 36; z++)
            for (int x = 148; x < 152; x++) n += panel(x, z);
        return n;
    }
    // Brings the walk to state 2, where the leader can be moved: the first frame takes routine 16
    // from state 0 to 1 and the second to 2. Bit 0x1000 is there from the start, bits 0x0006 by
    // state 2.
    void start_walk() {
        g_message_choice = 0;
        area_040_choice_05();
        world.frames(1);
        ASSERT_EQ(g_event_routine, 16);
        ASSERT_EQ(g_event_routine_state, 1);
        EXPECT_TRUE(g_player_flags & 0x1000);
        // Scratch 0 is made 99 between the two frames, so the 0 checked below shows that the
        // routine cleared it.
        world.script_writes(0, 99);
        world.frames(1);
        ASSERT_EQ(g_event_routine_state, 2);
        EXPECT_EQ(g_player_flags & 0x0006, 0x0006);
        EXPECT_EQ(g_script_scratch[0], 0);
    }
};

TEST_F(Area40Puzzle, TheTurnedPadWalksAlongTheSquareAndLeavingItUnsolvedDarkensEveryPanel) {
    EXPECT_EQ(fld_read_attr_grid(146, 28), 80);
    start_walk();
    // Right alone walks +x along the row (untouched it would be facing 2, a diagonal of the map).
    ASSERT_TRUE(step(PAD_RIGHT, 148.5, 32.5));
    EXPECT_EQ(leader().facing & 7, 3);
    EXPECT_TRUE(panel(148, 32));
    EXPECT_TRUE(world.recorded("sound 517"));
    ASSERT_TRUE(step(PAD_DOWN, 148.5, 33.5));
    EXPECT_TRUE(panel(148, 33));
    EXPECT_EQ(fld_read_attr_grid(148, 32), 80);  // the cell behind
    world.frames(1);
    // Only the cell just left, (148, 32), is drawn. The way out also holds 80 at this point but
    // lies outside the square and gets no quad.
    EXPECT_EQ(quads(), 1);
    ASSERT_TRUE(step(PAD_LEFT, 147.5, 33.5));
    EXPECT_EQ(panels_on(), 0);
    // Leaving unsolved resets the panels without ending the routine, so the player can walk on and
    // try again.
    EXPECT_EQ(g_event_routine_state, 2);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 39));
}

TEST_F(Area40Puzzle, ThePulsingQuadsOnlyOverMarkedCellsWithAPacket) {
    start_walk();
    world.frames(1);
    EXPECT_EQ(quads(), 0);
    fld_set_attr_grid(151, 35, 80);
    fld_set_attr_grid(150, 34, 80);  // no ground: no packet
    ASSERT_NE(fld_cell_prim_index(151, 35), 0);
    ASSERT_EQ(fld_cell_prim_index(150, 34), 0);
    world.frames(1);
    ASSERT_EQ(quads(), 1);
    const auto& t = world.last_trace();
    const auto q = std::find_if(t.begin(), t.end(), [](const std::string& l) { return l.find("flat_quad semi") != std::string::npos; });
    // The grey of the frame: |((frame >> 1) & 15) - 8| x 31, the same in all three channels.
    int r = -1, g = -2, b = -3;
    // By the formula above, a step of 0 gives 8 x 31 = 248, the brightest, 8 gives 0 and 15 gives
    // 217; hence the multiple of 31 and the limit of 248 below.
    ASSERT_EQ(std::sscanf(q->substr(q->find("rgb=")).c_str(), "rgb=%d,%d,%d", &r, &g, &b), 3);
    EXPECT_EQ(r, g);
    EXPECT_EQ(g, b);
    EXPECT_EQ(r % 31, 0);
    EXPECT_LE(r, 248);
    // Over the corners of the cell's quad of the frame.
    const uint16_t index = fld_cell_prim_index(151, 35);
    // Each cell keeps a quad for both frame buffers, and the test does not know which one was
    // drawn last, so a match with either will do.
    bool corners = false;
    for (int frame = 0; frame < 2; frame++) {
        std::string want;
        for (const VertXYZUV& v : g_cell_prims[index][frame].v) {
            char b[64];
            std::snprintf(b, sizeof b, " (%g,%g,%g)", v.x, v.y, v.z);
            want += b;
        }
        corners |= q->find(want) != std::string::npos;
    }
    EXPECT_TRUE(corners) << *q;
    // Back to 0: nothing drawn.
    fld_set_attr_grid(151, 35, 0);
    world.frames(1);
    EXPECT_EQ(quads(), 0);
}

TEST_F(Area40Puzzle, WalkingTheSolutionOpensTheWayOut) {
    start_walk();
    // A panel toggles on each arrival, so one crossed twice ends dark. The 17 steps cross (149,
    // 33) and (151, 33) twice and never touch (150, 34), which leaves 16 - 3 = 13 panels on.
    struct Step {
        uint16_t pad;
        double x, z;
    } path[] = {
        {PAD_RIGHT, 148.5, 32.5}, {PAD_RIGHT, 149.5, 32.5}, {PAD_RIGHT, 150.5, 32.5}, {PAD_RIGHT, 151.5, 32.5},
        {PAD_DOWN, 151.5, 33.5},  {PAD_DOWN, 151.5, 34.5},  {PAD_DOWN, 151.5, 35.5},  {PAD_LEFT, 150.5, 35.5},
        {PAD_LEFT, 149.5, 35.5},  {PAD_LEFT, 148.5, 35.5},  {PAD_UP, 148.5, 34.5},    {PAD_UP, 148.5, 33.5},
        {PAD_RIGHT, 149.5, 33.5}, {PAD_DOWN, 149.5, 34.5},  {PAD_UP, 149.5, 33.5},    {PAD_RIGHT, 150.5, 33.5},
        {PAD_RIGHT, 151.5, 33.5},
    };
    for (const Step& s : path) ASSERT_TRUE(step(s.pad, s.x, s.z)) << s.x << "," << s.z;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_EQ(panel(148 + c, 32 + r), g_area_040_solution[r][c] != 0) << c << "," << r;
    // Completing the pattern is not enough: the check comes only when the leader steps off the
    // square, so the sound must not have played yet.
    EXPECT_FALSE(world.recorded("sound 259"));
    ASSERT_TRUE(step(PAD_RIGHT, 152.5, 33.5));  // off the square
    EXPECT_TRUE(sys_test_flag(g_global_flags, 39));
    EXPECT_EQ(g_event_routine_state, 10);
    EXPECT_EQ(fld_read_attr_grid(146, 28), 161);
    EXPECT_EQ(fld_read_attr_grid(147, 28), 161);
    EXPECT_EQ(fld_read_attr_grid(146, 29), 192);
    EXPECT_EQ(fld_read_attr_grid(147, 29), 192);
    // The way out's own switch is turned on too, which is why the map gives that cell a record.
    EXPECT_TRUE(panel(146, 29));
    EXPECT_TRUE(world.recorded("sound 259"));
    // Unlike an unsolved exit, a solved one leaves the panels lit.
    EXPECT_EQ(panels_on(), 13);
    // Solved, the walk ends by itself in the next frame.
    world.frames(1);
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_EQ(g_player_flags & 0x1006, 0);
}

TEST_F(Area40Puzzle, TheWalkEndsOutsideZone6AndReEnteringResetsTheSwitches) {
    start_walk();
    g_module_flag_blocks[4][1] = 5;
    // Both entries below use the same position, so the different results come from the zone alone.
    s_zone = 2;
    enter(cells(147.5), cells(32.5));
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_EQ(g_player_flags & 0x1006, 0);
    // The 5 set above would have opened the barrier; entering zone 2 clears it, and the barrier is
    // shut to match.
    EXPECT_EQ(switches(), 0);
    EXPECT_TRUE(barrier_is(164));
    // Entered in zone 1 the switches stay as they were thrown.
    g_module_flag_blocks[4][1] = 5;
    s_zone = 1;
    enter(cells(147.5), cells(32.5));
    EXPECT_EQ(switches(), 5);
}

}  // namespace
