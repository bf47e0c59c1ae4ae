/*
 * Drives field actors through their movement modes a frame at a time and checks position, facing,
 * mode and step counters against exact expected values. A test places actors in the global actor
 * arrays, may load one move script, and then either calls frame() or calls a single routine
 * directly. The fixture owns the area record, script bytes and map behind those globals, so map
 * edits take effect after open(), and a script must be loaded before the frames that run it.
 * Positions are fixed point with 0x10000 to a cell, and a step covers half a cell.
 */
#include "field/actors/actor_modes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "field/script/move_script_internal.h"
#include "core/party/characters.h"
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/map/map.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/script/move_script.h"
#include "platform/random.h"
#include "support/builders/move_script_assembler.h"
#include "support/kits/field_kit.h"

namespace {

using Asm = MoveScriptAssembler;

constexpr int32_t CELL = 0x10000;
// Halves convert exactly: cells(8.5) is 0x88000. That is why the tests can compare positions for
// equality instead of allowing a tolerance.
constexpr int32_t cells(double c) { return static_cast<int32_t>(c * CELL); }

// The cell a one-cell actor at a cell corner tests for each axis facing.
constexpr std::pair<int, int> k_cell_ahead[8] = {{}, {8, 7}, {}, {9, 8}, {}, {8, 9}, {}, {7, 8}};

// Global area record 0 points at a member of this fixture while a test runs, and the script
// pointers lead on to the other members. Anything that reads the area must therefore run between
// SetUp and TearDown.
class ActorModesTest : public ::testing::Test {
protected:
    const AreaRecord* saved_area = nullptr;
    AreaRecord area{};
    // Backing store for the script. AreaScript keeps a raw pointer into this vector, so the bytes
    // have to stay in place for as long as an actor may run them.
    std::vector<uint8_t> bytes;
    AreaScript script{};
    FieldMapBuilder map{24, 24};

    void SetUp() override {
        saved_area = g_area_records[0];
        g_area_records[0] = &area;
        g_area_number = 0;
        g_mode_request = 0;
        g_field_flags = 0;
        g_player_flags = 0;
        g_leader_step_count = 0;
        g_leader_step_mark = 0;
        // The actor arrays are global and keep what the previous test left in them. A leftover
        // active actor would be updated by frame() and could stand in another actor's way.
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        std::memset(g_extra_actors, 0, sizeof g_extra_actors);
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        std::memset(g_model_turn_states, 0, sizeof g_model_turn_states);
        std::memset(g_data_image + DATA_MODEL_TABLE, 0, 64);
        g_party_count = 1;
        kit_party_member(0, 2, 2, 3);  // the leader, out of the way
        // Wanderers draw random directions, so the generator is reset to keep a test's outcome
        // from depending on the tests run before it.
        plat_rand_reset();
        open();
    }
    // The area member is about to be destroyed, so the saved pointer goes back first. The current
    // pointers are cleared so that no later code works on this test's actors.
    void TearDown() override {
        g_area_records[0] = saved_area;
        g_current_object = nullptr;
        g_current_field_actor = nullptr;
        g_party_member_current = nullptr;
    }
    // Has to follow each change to the builder, since tests act on the opened map. A failed
    // assertion here returns from this helper, not from the calling test.
    void open() { ASSERT_TRUE(kit_open_map(map)); }
    void wall(int x, int z) {
        map.attribute(x, z, 0x10);
        open();
    }
    // Field actor n, active at (x, z) cells, in `mode`, current.
    FieldActor& actor(int n, double x, double z, uint8_t mode, uint8_t facing, uint8_t speed_index = 3) {
        FieldActor& a = g_field_actors[n];
        // Resets the whole slot, so a second call with the same n reuses the storage: references
        // from an earlier call now show the new actor. Script position, ranges and counters start
        // again at zero.
        a = FieldActor{};
        a.head.flags = OBJ_ACTIVE;
        a.head.x = cells(x);
        a.head.z = cells(z);
        a.head.mode = mode;
        a.head.facing = facing;
        a.script.speed_index = speed_index;
        a.script.talk_id = TALK_ID_NONE;
        a.script.talk_handler = TALK_HANDLER_NONE;
        a.behaviour = ACTOR_BEHAVIOUR_DEFAULT;
        a.walk_start_position = 255;
        current(a);
        return a;
    }
    // Both pointers must name the same actor, one through its head and the other through the full
    // record. Routines called directly, outside frame(), have no update loop to set them.
    static void current(FieldActor& a) {
        g_current_object = &a.head;
        g_current_field_actor = &a;
    }
    // Replaces the area's single script. The copy into bytes comes first because AreaScript takes
    // its address and size; a second call invalidates the pointer held from the first.
    void move_script(const Asm& s) {
        bytes = s.bytes();
        script = AreaScript{bytes.data(), static_cast<uint32_t>(bytes.size())};
        area.move_scripts = &script;
        area.move_script_count = 1;
    }
    // Advances the field actors and nothing else: the leader does not move, so tests change the
    // leader's position or step count by hand.
    static void frame() { fld_update_field_actors(); }
};

TEST_F(ActorModesTest, ASurroundedWandererStandsStill) {
    for (uint8_t f : {1, 3, 5, 7}) map.attribute(k_cell_ahead[f].first, k_cell_ahead[f].second, 0x10);
    open();
    FieldActor& a = actor(0, 8, 8, 0, 3);
    // The wanderer picks directions at random, so many frames are needed before each of the four
    // walled sides has had a fair chance of being tried.
    for (int i = 0; i < 300; i++) {
        frame();
        ASSERT_EQ(a.head.x, cells(8)) << i;
        ASSERT_EQ(a.head.z, cells(8)) << i;
        ASSERT_EQ(a.head.step_frames, 0) << i;
        ASSERT_EQ(a.head.mode, 0) << i;  // no turn pending
        ASSERT_EQ(a.head.facing, 3) << i;
    }
}

TEST_F(ActorModesTest, AHomeWandererStaysInItsRangeAndAWandererRoams) {
    FieldActor& h = actor(0, 10, 10, 3, 3);
    // Home is the centre of the allowed area: ranges 2 and 1 around (10, 10) permit cells 8 to 12
    // in x and 9 to 11 in z.
    h.home_x = h.head.x;
    h.home_z = h.head.z;
    h.range_x = 2;
    h.range_z = 1;
    FieldActor& w = actor(1, 10, 16, 0, 1);
    std::set<std::pair<int, int>> seen, roamed;
    for (int i = 0; i < 3000; i++) {
        frame();
        // The shift rounds down to the cell, so the limits are uneven in half cells: x = 12.5
        // still counts as cell 12, while x = 7.5 is cell 7 and fails.
        const int cx = h.head.x >> 16, cz = h.head.z >> 16;
        ASSERT_LE(std::abs(cx - 10), 2) << i;
        ASSERT_LE(std::abs(cz - 10), 1) << i;
        // Counted in half cells, because the home range holds just 15 whole cells; the free
        // wanderer below is counted in whole cells.
        seen.insert({h.head.x >> 15, h.head.z >> 15});
        roamed.insert({w.head.x >> 16, w.head.z >> 16});
        if (w.head.step_frames == 0) {  // between steps on the half-cell lattice: axis steps only
            ASSERT_EQ(w.head.x & 0x7FFF, 0) << i;
            ASSERT_EQ(w.head.z & 0x7FFF, 0) << i;
        }
    }
    EXPECT_GT(seen.size(), 10u);  // it did wander
    EXPECT_GT(roamed.size(), 10u);
}

TEST_F(ActorModesTest, LeaderRhythmsCountTheLeadersSteps) {
    struct Case {
        uint8_t state;
        int pending;  // after the leader's count goes from 0 to 5
    };
    // Five leader steps give state 4 one pending step each, state 5 two each, and state 6 one for
    // every two, hence 5, 10 and 2.
    for (const Case c : {Case{4, 5}, Case{5, 10}, Case{6, 2}}) {
        FieldActor& a = actor(0, 8, 8, 0, 3);
        a.head.state = c.state;
        for (int i = 0; i < 5; i++) {
            g_leader_step_count++;
            fld_run_step_rhythm(&a, 0, 1);
            // The rhythm looks at how far the count is ahead of the mark. Moving the mark up after
            // each call makes the next call see one new step instead of the whole total again.
            g_leader_step_mark = g_leader_step_count;
        }
        EXPECT_EQ(a.script.steps_left, c.pending) << int(c.state);
        g_leader_step_count = g_leader_step_mark = 0;
    }
    FieldActor& a = actor(0, 8, 8, 0, 3);
    a.head.state = 5;
    // State 5 adds two for the leader's step, which would take 249 to 251; the count has to end
    // exactly on the limit.
    a.script.steps_left = 249;
    g_leader_step_count = 1;
    fld_run_step_rhythm(&a, 0, 1);
    EXPECT_EQ(a.script.steps_left, ACTOR_STEPS_LEFT_MAX);
    // Without pending steps no step may begin, and phase 2 never asks for a new direction.
    a.script.steps_left = 0;
    // The result is false whether or not a step begins, so step_frames is what tells the two calls
    // apart. With one step pending, the argument 4 gives a step of 8 frames with its half mark at
    // 4.
    EXPECT_FALSE(fld_run_step_rhythm(&a, 4, 2));
    EXPECT_EQ(a.head.step_frames, 0);
    a.script.steps_left = 1;
    EXPECT_FALSE(fld_run_step_rhythm(&a, 4, 2));
    EXPECT_EQ(a.head.step_frames, 8);
    EXPECT_EQ(a.head.half_mark, 4);
}

TEST_F(ActorModesTest, AnActorInStepWithTheLeaderWalksItsStepsWithoutTurning) {
    FieldActor& a = actor(0, 8, 8, 0, 3);
    a.head.state = 4;
    for (int i = 0; i < 120; i++) {
        // The count rises at frames 0, 12, 24, 36 and 48, which leaves time to walk each half step
        // before the next. Five half cells take x from 8 to 10.5, and the long tail shows that no
        // extra step follows.
        if (i % 12 == 0 && i < 60) g_leader_step_count++;  // five leader half-steps
        frame();
        // The mask drops the walking bit 0x08, which is set in the same byte as the facing while
        // the actor steps.
        ASSERT_EQ(a.head.facing & 7, 3) << i;
        ASSERT_NE(a.head.mode, 10) << i;
    }
    EXPECT_EQ(a.head.x, cells(10.5));
    EXPECT_EQ(a.head.z, cells(8));
    EXPECT_EQ(a.script.steps_left, 0);
}

TEST_F(ActorModesTest, TheTurnModeTurnsAnEighthEveryFourFramesThenSteps) {
    FieldActor& a = actor(0, 8, 8, 10, 1);
    a.head.sub_state = 0;
    // saved_facing is the target of the turn and sub_state the mode to return to. Facing 5 is
    // directly opposite facing 1, and the turn runs downwards through 0, 7 and 6.
    a.script.saved_facing = 5;
    std::vector<int> facings{a.head.facing & 7};
    int first_turn = -1, step_frame = -1;
    for (int i = 1; i <= 30 && step_frame < 0; i++) {
        frame();
        if ((a.head.facing & 7) != facings.back()) {
            facings.push_back(a.head.facing & 7);
            if (first_turn < 0) first_turn = i;
        }
        if (a.head.step_frames) step_frame = i;
    }
    EXPECT_EQ(facings, (std::vector<int>{1, 0, 7, 6, 5}));
    // The four turns fall on frames 0, 4, 8 and 12 counted from the first, so the last facing is
    // also held for four frames before the step begins at 16.
    EXPECT_EQ(step_frame - first_turn, 16);
    EXPECT_EQ(a.head.mode, 0);  // back to the saved mode
    EXPECT_TRUE(a.head.facing & 0x08);  // walking
    EXPECT_EQ(a.head.velocity_z, g_facing_steps[5][1] * 4);
    // Blocked at the end of the turn: it stops where it is.
    wall(8, 9);
    // Already faces its target, so one frame is enough to reach the end of the turn, where cell
    // (8, 9) ahead is now walled. The mode still returns to 0, without a step or the walking bit.
    FieldActor& b = actor(0, 8, 8, 10, 5);
    b.script.saved_facing = 5;
    frame();
    EXPECT_EQ(b.head.mode, 0);
    EXPECT_EQ(b.head.step_frames, 0);
    EXPECT_EQ(b.head.facing, 5);
}

TEST_F(ActorModesTest, AScriptedStepWaitsForAnActorAheadAndRetriesTheCommand) {
    move_script(Asm().op(0xF2, {3, 2}).halt());
    FieldActor& a = actor(0, 8, 8, 4, 3);
    // Stands half a cell ahead in mode 6, exactly where the first scripted step would end.
    FieldActor& b = actor(1, 8.5, 8, 6, 1);
    for (int i = 0; i < 10; i++) {
        frame();
        ASSERT_EQ(a.head.x, cells(8)) << i;
        ASSERT_EQ(a.script.program_counter, 0) << i;  // the command runs again
        ASSERT_EQ(a.script.steps_left, 0) << i;
        ASSERT_TRUE(a.script.flags & SCRIPT_READY_TO_TALK) << i;
    }
    b.head.x = cells(14);
    for (int i = 0; i < 20; i++) frame();
    EXPECT_EQ(a.head.x, cells(9));  // both half steps
    // The opcode and its two operands take three bytes, so the counter passes the command only
    // once the step has been accepted.
    EXPECT_EQ(a.script.program_counter, 3);
    // Mid-way through a multi-step command the actor waits as well, and an actor that collides
    // with nothing walks on.
    for (bool collidable : {true, false}) {
        // Three half steps at four frames each. The other actor is placed at 9.0 after the first,
        // when this one stands at 8.5: a collidable actor stays there, the other finishes at 9.5.
        move_script(Asm().op(0xF2, {3, 3}).halt());
        FieldActor& c = actor(0, 8, 8, 4, 3);
        if (!collidable) c.head.behaviour_flags = ACTOR_NOT_COLLIDABLE;
        for (int i = 0; i < 4; i++) frame();  // the first step is done
        actor(1, 9.0, 8, 6, 1);
        for (int i = 0; i < 20; i++) frame();
        EXPECT_EQ(c.head.x, collidable ? cells(8.5) : cells(9.5)) << collidable;
    }
}

// 0xE7 runs a movement mode once; run from the script mode it would run the same script again,
// and a script whose first command is that call would recurse until the stack runs out.
TEST_F(ActorModesTest, AScriptRunningItsOwnModeFromInsideItIsHalted) {
    move_script(Asm().op(0xE7, {4}).pause(1));
    FieldActor& a = actor(0, 8, 8, 4, 3);
    frame();
    EXPECT_EQ(a.script.program_counter, MOVE_SCRIPT_HALTED);
    // A mode run once from the script is still run.
    move_script(Asm().op(0xE7, {1}).halt());
    FieldActor& b = actor(1, 12, 12, 4, 3);
    frame();
    EXPECT_NE(b.script.program_counter, MOVE_SCRIPT_HALTED);
}

TEST_F(ActorModesTest, PauseAfterEachStepInStatesOneToThree) {
    FieldActor& a = actor(0, 8, 8, 0, 3, 4);
    a.head.state = 2;
    int pause_frame = -1;
    for (int i = 0; i < 60 && pause_frame < 0; i++) {
        frame();
        if (a.head.mode == 5) pause_frame = i;
    }
    ASSERT_GE(pause_frame, 0);
    EXPECT_EQ(a.script.pause, 60);
    // During a pause sub_state holds the mode to resume, here 0.
    EXPECT_EQ(a.head.sub_state, 0);
    EXPECT_EQ(a.head.facing & 0x08, 0);
    // The pause of 60 lasts 60 full frames in mode 5; the mode changes back on the frame after
    // them.
    for (int i = 0; i < 60; i++) {
        frame();
        ASSERT_EQ(a.head.mode, 5) << i;
        ASSERT_TRUE(a.script.flags & SCRIPT_READY_TO_TALK);
    }
    frame();
    EXPECT_EQ(a.head.mode, 0);
}

TEST_F(ActorModesTest, ASlowStepLastsSixteenFramesAndIsReadyToTalkInItsSecondHalf) {
    FieldActor& a = actor(0, 8, 8, 0, 3, 1);
    a.head.sub_state = 0;
    a.head.mode = 10;
    // The target equals the current facing, so mode 10 has nothing to turn and begins the step on
    // its first frame. That frame sets up the 16 frames without moving; the loop then counts 16
    // moves.
    a.script.saved_facing = 3;
    frame();  // the step begins
    ASSERT_EQ(a.head.step_frames, 16);
    int moving = 0;
    while (a.head.step_frames) {
        const int32_t x = a.head.x;
        frame();
        if (a.head.x != x) moving++;
        EXPECT_EQ(bool(a.script.flags & SCRIPT_READY_TO_TALK), a.head.step_frames <= 8) << int(a.head.step_frames);
    }
    EXPECT_EQ(moving, 16);
    EXPECT_EQ(a.head.x, cells(8.5));
}

TEST_F(ActorModesTest, FleeingAndApproachingTakeTheDirectionByTheLeader) {
    auto distance = [](const FieldActor& a) {
        const ObjectHead& l = g_party_actors[0].head;
        return std::abs(a.head.x - l.x) + std::abs(a.head.z - l.z);
    };
    for (uint8_t mode : {1, 2}) {
        SCOPED_TRACE(int(mode));
        kit_party_member(0, 12, 8, 3);
        FieldActor& a = actor(0, 8, 8, mode, 1);
        // The leader is 4 cells away, so a range of 8 makes both modes go by the leader's position
        // instead of a random direction.
        a.range_x = a.range_z = 8;
        const int32_t before = distance(a);
        for (int i = 0; i < 21; i++) frame();  // a turn of two eighths, then three steps
        if (mode == 1) EXPECT_GT(distance(a), before);
        else EXPECT_EQ(distance(a), before - cells(1.5));  // straight at the leader
    }
    // The ranking: the free destination farthest from or nearest to the leader's step end,
    // the first of equals winning; an even facing is made odd first.
    kit_party_member(0, 12, 8, 3);
    FieldActor& a = actor(0, 8, 8, 1, 2);
    // Facing 2 becomes 3, so the order is 3, 5, 7, 1. Distance is the sum of both axes: a half
    // step towards 3 leaves 3.5 cells, while each of the others leaves 4.5, and 5 is met first.
    EXPECT_EQ(fld_rank_directions_by_leader(&a, true), 5);  // 3, 5, 7, 1: 5 first of the three equals
    EXPECT_EQ(fld_rank_directions_by_leader(&a, false), 3);
    wall(9, 8);
    EXPECT_EQ(fld_rank_directions_by_leader(&a, false), 5);
    for (uint8_t f : {1, 5, 7}) map.attribute(k_cell_ahead[f].first, k_cell_ahead[f].second, 0x10);
    open();
    // 255 means that no direction is free, so callers must check for it before using the result as
    // a facing.
    EXPECT_EQ(fld_rank_directions_by_leader(&a, true), 255);
    // Out of range: a random direction, then the first free one from there.
    a.range_x = a.range_z = 2;
    map = FieldMapBuilder(24, 24);
    open();
    const uint8_t f = fld_choose_approach_direction(&a);
    EXPECT_EQ(f & 1, 1);
    EXPECT_EQ(f, a.head.facing);
}

TEST_F(ActorModesTest, PushesTryTheDirectionsOfTheLeadersFacing) {
    for (uint8_t leader = 0; leader < 8; leader++) {
        for (int blocked = 0; blocked <= 4; blocked++) {
            SCOPED_TRACE(testing::Message() << "leader facing " << int(leader) << ", " << blocked << " blocked");
            map = FieldMapBuilder(24, 24);
            // Walls off the first entries of the leader's row in the order they are tried. With
            // two blocked, the actor must take the third entry.
            for (int k = 0; k < blocked; k++) {
                const auto [x, z] = k_cell_ahead[g_push_directions[leader][k]];
                map.attribute(x, z, 0x10);
            }
            open();
            g_party_actors[0].head.facing = leader;
            FieldActor& a = actor(0, 8, 8, 0, 1);
            a.push_counter = 31;
            fld_move_pushed_actor(&a);
            EXPECT_EQ(a.push_counter, 0);
            // With no free direction the actor keeps its old facing, yet the push count is still
            // cleared, so pushing has to build up again.
            if (blocked == 4) {
                EXPECT_EQ(a.head.facing, 1);
                EXPECT_EQ(a.head.step_frames, 0);
            } else {
                EXPECT_EQ(a.head.facing, g_push_directions[leader][blocked] | 0x08);
                EXPECT_EQ(a.head.step_frames, 4);
            }
        }
    }
}

TEST_F(ActorModesTest, SomeActorsOnlyLoseTheirPushCount) {
    struct Case {
        const char* name;
        uint8_t mode, sub_state, speed_index;
    };
    // Modes 4 and 6 refuse the push, and so does a pause whose saved mode is 4. An actor with
    // speed index 0 could not walk, so it must not turn either.
    for (const Case& c : {Case{"script", 4, 0, 3}, Case{"idle", 6, 0, 3}, Case{"paused script", 5, 4, 3},
                          Case{"no speed", 0, 0, 0}}) {
        FieldActor& a = actor(0, 8, 8, c.mode, 3, c.speed_index);
        a.head.sub_state = c.sub_state;
        a.push_counter = 40;
        fld_move_pushed_actor(&a);
        EXPECT_EQ(a.push_counter, 0) << c.name;
        EXPECT_EQ(a.head.step_frames, 0) << c.name;
        EXPECT_EQ(a.head.facing, 3) << c.name;
    }
    // A home wanderer, also when paused, is pushed only within its range: facing 1 would leave it.
    for (uint8_t mode : {3, 5}) {
        g_party_actors[0].head.facing = 6;  // tries 1, 3, 5, 7
        FieldActor& a = actor(0, 8, 8, mode, 7);
        a.head.sub_state = 3;
        a.script.pause = 20;
        // The ranges stay zero, so just the home cell is allowed. Facing 1 would end at z = 7.5,
        // in cell 7; facing 3 ends at x = 8.5, still in cell 8, and is taken.
        a.home_x = a.head.x;
        a.home_z = a.head.z;
        fld_move_pushed_actor(&a);
        EXPECT_EQ(a.head.facing & 7, 3) << int(mode);
        EXPECT_EQ(a.head.mode, 3) << int(mode);  // a paused actor leaves the pause
        EXPECT_EQ(a.script.pause, 0);
    }
}

TEST_F(ActorModesTest, FootprintsAndEvenFacings) {
    FieldActor& a = actor(0, 8, 8, 0, 1);
    // Even facings are the diagonals. They count as blocked even on this open map, so callers have
    // to make a facing odd before testing a path.
    for (uint8_t f : {0, 2, 4, 6}) {
        a.head.facing = f;
        EXPECT_TRUE(fld_is_actor_path_blocked(&a)) << int(f);
        EXPECT_TRUE(fld_test_small_footprint(cells(3.5), cells(4), f));
        EXPECT_TRUE(fld_test_large_footprint(cells(3), cells(4.5), f));
    }
    for (uint8_t f : {1, 3, 5, 7}) {
        a.head.facing = f;
        EXPECT_FALSE(fld_is_actor_path_blocked(&a)) << int(f);
    }
    struct Case {
        const char* name;
        bool large;
        double x, z;
        uint8_t facing;
        int wall_x, wall_z;
        bool blocked;
    };
    // Coordinates are where a step ends. Along the facing, a half cell rounds up for a positive
    // direction and down for a negative one: 9.5 tests column 10 for +x, 7.5 tests column 7 for
    // -x. Across the facing it rounds up, so z = 8.5 tests row 9.
    const Case cases[] = {
        {"small +x: the next column", false, 9.5, 8.5, 3, 10, 9, true},
        {"small +x: not its own column", false, 9.5, 8.5, 3, 9, 9, false},
        {"small +x on a line: its column", false, 9.0, 8.0, 3, 9, 8, true},
        {"small +x on a line: one row", false, 9.0, 8.0, 3, 9, 9, false},
        {"small -z: its row", false, 8.5, 7.5, 1, 9, 7, true},
        {"small +z: the next row", false, 8.0, 8.5, 5, 8, 9, true},
        {"small -x: its column", false, 7.5, 8.0, 7, 7, 8, true},
        {"large -z on a line: the cell before", true, 8.0, 7.0, 1, 7, 7, true},
        {"large -z off a line: not the cell before", true, 8.5, 7.0, 1, 7, 7, false},
        {"large -z: the cell after", true, 8.5, 7.0, 1, 9, 7, true},
    };
    for (const Case& c : cases) {
        // A fresh map for each case keeps the wall of the previous one from deciding the result.
        map = FieldMapBuilder(24, 24);
        map.attribute(c.wall_x, c.wall_z, 0x10);
        open();
        const int32_t x = cells(c.x), z = cells(c.z);
        EXPECT_EQ(c.large ? fld_test_large_footprint(x, z, c.facing) : fld_test_small_footprint(x, z, c.facing), c.blocked)
            << c.name;
    }
    // Blocking classes.
    for (auto [code, blocks] : {std::pair{0x10, true}, {0x2F, true}, {0x55, true}, {0x60, false}, {0x80, false},
                                {0xA4, true}, {0xB0, true}, {0xC0, false}, {0xF0, true}}) {
        map = FieldMapBuilder(24, 24);
        map.attribute(5, 5, static_cast<uint8_t>(code));
        open();
        EXPECT_EQ(fld_is_cell_blocked(5, 5), blocks) << code;
    }
    // Cells outside the map count as blocked, so actors stop at the edge without walls being
    // placed there.
    EXPECT_TRUE(fld_is_cell_blocked(-1, 5));  // off the map
}

TEST_F(ActorModesTest, SpeedsWithoutAStepLengthBeginNoStep) {
    move_script(Asm().op(0xF2, {3, 2}).halt());
    for (uint8_t speed : {6, 7}) {
        for (uint8_t mode : {0, 1, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "speed " << int(speed) << " mode " << int(mode));
            FieldActor& a = actor(0, 8, 8, mode, 3, speed);
            // Pending steps, a range and a home give each mode a reason to move, leaving the speed
            // as what holds the actor back.
            a.script.steps_left = 2;
            a.range_x = a.range_z = 4;
            a.home_x = a.head.x;
            a.home_z = a.head.z;
            for (int i = 0; i < 20; i++) frame();
            a.push_counter = 31;
            fld_move_pushed_actor(&a);
            // A step begun by the push would show up as movement in these frames.
            for (int i = 0; i < 5; i++) frame();
            EXPECT_EQ(a.head.x, cells(8));
            EXPECT_EQ(a.head.z, cells(8));
        }
    }
}

TEST_F(ActorModesTest, ModelsTurnAndTiltThroughTheirTurnStates) {
    FieldActor& m = actor(0, 8, 8, 4, 3);
    m.head.kind = ACTOR_KIND_MODEL;
    m.head.half_mark = 2;
    m.head.velocity_x = 0x2000;
    fld_start_model_turn(&m, 3);
    // Models in the ordinary pool share the one record that follows those of the extra actors, so
    // starting a turn for one overwrites the turn of another.
    const ModelTurnState& shared = g_model_turn_states[EXTRA_ACTOR_COUNT];
    // Both lengths come from half_mark: 2 gives 4 tilt frames and 8 yaw frames. From yaw 0 the
    // model climbs to 3072 in 8 steps of 384.
    EXPECT_EQ(shared.yaw_frames, 8);
    EXPECT_EQ(shared.tilt_frames, 4);
    EXPECT_EQ(shared.yaw_step, 3072 / 8);
    // Two calls more than the yaw needs, to show that the turn stops on its target instead of
    // running past it.
    for (int i = 0; i < 10; i++) fld_advance_model_turn(&m);
    EXPECT_EQ(m.head.yaw, 3072);
    EXPECT_EQ(m.head.angle_x, 0);  // flat ground: no tilt
    // Another pool model takes over the shared record; an extra actor has its own.
    FieldActor& n = actor(1, 12, 8, 4, 5);
    n.head.kind = ACTOR_KIND_MODEL;
    n.head.half_mark = 1;
    n.head.yaw = 3500;  // facing 5 turns the short way, up through 4096
    fld_start_model_turn(&n, 5);
    // A half_mark of 1 gives 4 yaw frames, so the step is 596 / 4 = 149, and the yaw ends at 4096,
    // a full circle.
    EXPECT_EQ(shared.yaw_step, (4096 - 3500) / 4);
    FieldActor& x = g_extra_actors[2];
    x.head.kind = ACTOR_KIND_MODEL;
    x.head.half_mark = 0;  // no frames: the yaw at once
    fld_start_model_turn(&x, 7);
    EXPECT_EQ(x.head.yaw, 1024);
    EXPECT_EQ(&fld_model_turn_state(&x), &g_model_turn_states[2]);
    g_model_turn_states[2].busy = 1;
    fld_start_model_turn(&x, 1);
    EXPECT_EQ(x.head.yaw, 1024);  // busy: no new turn
    // A slope ahead tilts a model stepping along z.
    map.flat(8, 7, 4);
    open();
    FieldActor& s = actor(2, 8, 8.0, 4, 1);
    s.head.kind = ACTOR_KIND_MODEL;
    s.head.half_mark = 2;
    s.head.velocity_z = -0x2000;
    fld_start_model_turn(&s, 1);
    EXPECT_GT(g_model_turn_states[EXTRA_ACTOR_COUNT].x_tilt_step, 0);
    EXPECT_EQ(g_model_turn_states[EXTRA_ACTOR_COUNT].z_tilt_step, 0);
}

TEST_F(ActorModesTest, ScriptsDriveTheModelTurnStates) {
    FieldActor& x = g_extra_actors[1];
    x.head.flags = OBJ_ACTIVE;
    x.head.kind = ACTOR_KIND_MODEL;
    x.script.speed_index = 3;
    current(x);
    // The operands of 0xD4 are three signed 16-bit values, high byte first, then a frame count:
    // 256, -256 and 512 over 4 frames give steps of 64, -64 and 128.
    const std::vector<uint8_t> b = Asm().op(0xD4, {0x01, 0x00, 0xFF, 0x00, 0x02, 0x00, 4}).op(0xD5).op(0xD6).halt().bytes();
    const AreaScript s{b.data(), static_cast<uint32_t>(b.size())};
    fld_run_move_script_step(&x.script, s);
    const ModelTurnState& t = g_model_turn_states[1];
    EXPECT_EQ(t.tilt_frames, 4);
    EXPECT_EQ(t.x_tilt_step, 64);
    EXPECT_EQ(t.z_tilt_step, -64);
    EXPECT_EQ(t.yaw_step, 128);
    fld_run_move_script_step(&x.script, s);  // holds while the turn runs
    // 0xD4 and its seven operand bytes fill offsets 0 to 7, so the counter rests at 8, on 0xD5,
    // which repeats until the turn has run out.
    EXPECT_EQ(x.script.program_counter, 8);
    for (int i = 0; i < 4; i++) fld_advance_model_turn(&x);
    EXPECT_EQ(x.head.angle_x, 256);
    EXPECT_EQ(x.head.angle_z, -256);
    EXPECT_EQ(x.head.yaw, 512);
    fld_run_move_script_step(&x.script, s);
    EXPECT_EQ(x.script.program_counter, 9);
    fld_run_move_script_step(&x.script, s);
    // 0xD6 sets the busy mark, the same one that makes fld_start_model_turn leave a model's yaw
    // alone.
    EXPECT_EQ(t.busy, 1);
}

}  // namespace
