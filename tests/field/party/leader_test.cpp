#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "events/event_core.h"
#include "field/map/area_record.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/movement.h"
#include "field/party/encounter_setup.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/actors/view.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "support/kits/encounter_kit.h"
#include "support/kits/field_kit.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/doubles/party_doubles.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/pad_kit.h"

namespace {

constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

constexpr uint16_t PAD_ACTION = 0x0020;
constexpr uint16_t PAD_DASH = 0x0040;

// The story module's step and arrival entries answer what the test says.
int8_t s_step_answer;
int8_t s_arrival_answer;
int8_t test_step(int32_t, int32_t) { return s_step_answer; }
int8_t test_arrival(int32_t, int32_t) { return s_arrival_answer; }
void test_run() {}
int8_t test_talk(FieldActor*) { return 0; }
const EventModule k_test_module = {test_run, test_talk, test_step, test_arrival, nullptr, 0};

// The exit search is the real one: area 2 either has an exit to area 7 (door kind 1) on every
// cell of the maps here or none.
struct ExitRows {
    AreaExitRecord rows[64];
    ExitRows() {
        for (uint8_t z = 0; z < 64; z++) rows[z] = AreaExitRecord{0, z, 7, 0x0100, 0x0100, 0, 255, 0x10, 0};
    }
};
const ExitRows k_everywhere;
AreaRecord make_area(bool exits) {
    AreaRecord r{};
    if (exits) {
        r.exits = k_everywhere.rows;
        r.exit_count = 64;
    }
    return r;
}
const AreaRecord k_area_with_exits = make_area(true);
const AreaRecord k_area_without_exits = make_area(false);
const AreaRecord* s_area_before;

void answer_exits(int found) {
    g_area_records[2] = found == 0 ? &k_area_with_exits : &k_area_without_exits;
}

class LeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_area_before = g_area_records[2];
        answer_exits(1);
        party_doubles_reset();
        gameloop_doubles_reset();
        g_player_flags = g_field_flags = 0;
        g_area_flags = 0;
        g_area_number = 2;
        g_mode_request = 0;
        g_input_delay = 0;
        g_party_count = 1;
        g_auto_run = 0;
        g_leader_step_count = 0;
        g_button_map[0] = PAD_ACTION;
        g_button_map[1] = PAD_DASH;
        g_pad1 = PadState{};
        g_return_point = ReturnPoint{};
        for (CharacterRecord& r : g_character_records) r = CharacterRecord{};
        saved_module_ = g_event_modules[0];
        g_event_module = 0;
        g_event_modules[0] = &k_test_module;
        s_step_answer = s_arrival_answer = 0;
        use_map(FieldMapBuilder(10, 10));
        kit_party_member(0, 4, 4, 3);
    }
    void TearDown() override {
        g_area_records[2] = s_area_before;
        g_event_modules[0] = saved_module_;
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_player_flags = g_field_flags = 0;
        g_area_flags = 0;
        g_mode_request = 0;
        g_pad1 = PadState{};
    }
    void use_map(const FieldMapBuilder& m) { ASSERT_TRUE(kit_open_map(m)); }
    // One field frame of the party pass with `held` on the pad.
    void frame(uint16_t held) {
        kit_hold_pad(held);
        fld_update_party_actors();
    }
    void frames(int n, uint16_t held) {
        for (int i = 0; i < n; i++) frame(held);
    }
    PartyActor& leader() { return g_party_actors[0]; }
    const EventModule* saved_module_ = nullptr;
};

TEST_F(LeaderTest, InitPutsTheLeaderIntoFreeWalk) {
    FieldMapBuilder m(10, 10);
    m.flat(4, 4, 3);
    use_map(m);
    kit_party_member(0, 4, 4, 5).head.mode = 0;
    leader().head.animation = 7;
    frame(0);
    EXPECT_EQ(leader().head.mode, 1);
    EXPECT_EQ(leader().head.state, 0);
    EXPECT_EQ(leader().head.height >> 16, 3 * 32);
    EXPECT_EQ(leader().head.animation, 5);  // the standing pose, forced by the reset id
    // Hidden leaders: areas with flag 0x20 and area 189.
    g_area_flags = AREA_FLAG_HIDDEN_LEADER;
    kit_party_member(0, 4, 4, 5);
    frame(0);
    EXPECT_EQ(leader().head.mode, 12);
    EXPECT_TRUE(leader().head.flags & OBJ_HIDDEN);
    g_area_flags = 0;
    g_area_number = 189;
    kit_party_member(0, 4, 4, 5);
    frame(0);
    EXPECT_EQ(leader().head.mode, 13);
    frame(0);
    EXPECT_EQ(leader().head.state, 1);  // area 189's mode began
}

TEST_F(LeaderTest, ATapOnlyTurns) {
    leader().head.mode = 1;
    frame(0x2000);  // right: facing 2
    frames(2, 0);
    frames(5, 0);
    EXPECT_EQ(leader().head.facing & 7, 2);
    EXPECT_EQ(leader().head.x, cells(4));
    EXPECT_EQ(leader().head.state, 0);
}

TEST_F(LeaderTest, WalkingAndRunningFrames) {
    struct Case {
        const char* what;
        uint16_t pad;
        uint8_t auto_run;
        uint16_t slowed_status;
        int frames_per_step;
        int counted_per_step;
    };
    const Case cases[] = {
        {"walk facing 3", 0x6000, 0, 0, 4, 1},
        {"walk facing 2", 0x2000, 0, 0, 8, 2},
        {"run facing 3", 0x6000 | PAD_DASH, 0, 0, 2, 1},
        {"run facing 6", 0x8000 | PAD_DASH, 0, 0, 4, 2},
        {"auto-run, nothing held", 0x6000, 1, 0, 2, 1},
        {"auto-run, dash held", 0x6000 | PAD_DASH, 1, 0, 4, 1},
        {"a slowed member walks", 0x6000 | PAD_DASH, 0, 0x80, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use_map(FieldMapBuilder(30, 30));
        kit_party_member(0, 10, 10, 3).head.mode = 1;
        g_auto_run = c.auto_run;
        g_character_records[0].status = c.slowed_status;
        g_leader_step_count = 0;
        frames(3, c.pad);  // the start delay
        const int32_t x0 = leader().head.x, z0 = leader().head.z;
        // Four steps without a break: the position is on the half-cell lattice every
        // frames_per_step frames and only then.
        const uint8_t f = leader().head.facing & 7;
        for (int step = 1; step <= 4; step++) {
            for (int i = 0; i < c.frames_per_step; i++) {
                const bool on_lattice = ((leader().head.x | leader().head.z) & 0x7FFF) == 0;
                EXPECT_EQ(on_lattice, i == 0) << "step " << step << " frame " << i;
                frame(c.pad);
            }
            EXPECT_EQ(leader().head.x, x0 + step * g_facing_half_cells[f][0]);
            EXPECT_EQ(leader().head.z, z0 + step * g_facing_half_cells[f][1]);
        }
        // Releasing at a boundary stops the leader there.
        frame(c.pad & PAD_DASH);
        frames(c.frames_per_step + 2, 0);
        EXPECT_EQ(leader().head.x, x0 + 4 * g_facing_half_cells[f][0]);
        EXPECT_EQ(leader().head.state, 0);
        EXPECT_EQ(g_leader_step_count, 4 * c.counted_per_step);
        EXPECT_EQ(g_view_scroll_speed, 0);
    }
}

TEST_F(LeaderTest, ConfusedControls) {
    struct Case {
        uint16_t held, seen;
    };
    const Case cases[] = {
        {0x1000, 0x4000}, {0x4000, 0x1000}, {0x2000, 0x8000}, {0x8000, 0x2000},
        {0x3000, 0xC000}, {0x6000, 0x9000}, {0x0600 | 0x0100, 0x0100},
    };
    g_character_records[0].status = 0x20;
    for (const Case& c : cases) {
        g_pad1.now = c.held;
        fld_read_leader_input();
        EXPECT_EQ(g_leader_input, c.seen) << std::hex << c.held;
    }
    // On world-map style areas any member's confusion counts.
    g_character_records[0].status = 0;
    g_party_count = 2;
    kit_party_member(1, 4, 4, 3);
    g_character_records[1].status = 0x20;
    kit_party_member(0, 4, 4, 3);
    g_pad1.now = 0x1000;
    fld_read_leader_input();
    EXPECT_EQ(g_leader_input, 0x1000);
    g_area_flags = AREA_FLAG_WORLD_MAP;
    fld_read_leader_input();
    EXPECT_EQ(g_leader_input, 0x4000);
}

// Step codes: one map each; the leader at (4, 4) starts a step in facing 3 (+x).
TEST_F(LeaderTest, StepCodes) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::pair<int, int>, uint8_t>> cells;
        int find_exit;
        uint8_t mode, state, sub_state, action;
        uint16_t field_flags;
        int32_t x_after;
    };
    const Case cases[] = {
        {"wall", {{{5, 4}, 0x10}}, 1, 1, 1, 0, PARTY_ACTION_NONE, 0, cells(4)},
        {"wall exit", {{{4, 4}, 0xC0}, {{5, 4}, 0xA5}}, 0, 2, 4, 1, PARTY_ACTION_CLIMB, 0xC0 | 0x80, cells(4)},
        {"wall exit without an exit", {{{4, 4}, 0xC0}, {{5, 4}, 0xA5}}, 1, 1, 1, 0, PARTY_ACTION_NONE, 0, cells(4)},
        {"edge exit", {{{4, 4}, 0xC0}, {{5, 4}, 0xA2}}, 0, 2, 5, 0, PARTY_ACTION_EDGE_EXIT, 0x140 | 0x100, cells(4)},
        {"ledge", {{{4, 4}, 0xB3}}, 1, 2, 3, 0, PARTY_ACTION_LEDGE_JUMP, 0, cells(4)},
        {"free", {}, 1, 1, 2, 0, PARTY_ACTION_WALK, 0, cells(4) + 0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldMapBuilder m(10, 10);
        for (const auto& [cell, code] : c.cells) m.attribute(cell.first, cell.second, code);
        use_map(m);
        party_doubles_reset();
        answer_exits(c.find_exit);
        g_field_flags = 0;
        PartyActor& p = kit_party_member(0, 4, 4, 3);
        p.head.mode = 1;
        p.head.state = 1;
        frame(0x6000);
        EXPECT_EQ(p.head.mode, c.mode);
        EXPECT_EQ(p.head.state, c.state);
        EXPECT_EQ(p.head.sub_state, c.sub_state);
        EXPECT_EQ(p.walk.action, c.action);
        EXPECT_EQ(g_field_flags, c.field_flags);
        EXPECT_EQ(p.head.x, c.x_after);
    }
}

// A position far off the map (a damaged save, a script's slip) walks into cells that are not
// there: every step and test on the way is defined arithmetic, and the leader never lands on a
// cell of the map by wrapping round.
TEST_F(LeaderTest, PositionsFarOffTheMapStepWithoutOverflow) {
    const int32_t far[] = {INT32_MAX, INT32_MIN, INT32_MAX - 0x8000, INT32_MIN + 0x8000, 0x7FFF8000, 0x00FF0000};
    const uint16_t pads[] = {0x1000, 0x2000, 0x4000, 0x8000, 0x3000, 0x6000, 0xC000, 0x9000};
    for (int32_t x : far) {
        for (int32_t z : {x, int32_t{0x40000}}) {
            for (uint16_t pad : pads) {
                SCOPED_TRACE(testing::Message() << std::hex << x << " " << z << " pad " << pad);
                PartyActor& p = kit_party_member(0, 4, 4, 3);
                p.head.x = x;
                p.head.z = z;
                p.head.mode = 1;
                p.head.state = 1;
                frames(12, pad);
                EXPECT_FALSE(fld_cell_on_map(p.head.x >> 16, p.head.z >> 16));
            }
        }
    }
}

// Character 2 pushing against a wall for 16 frames starts its character action; others only
// stand.
TEST_F(LeaderTest, BlockedStepsStartTheBumpActionOfCharacter2) {
    for (uint8_t id : {0, 2}) {
        SCOPED_TRACE(static_cast<int>(id));
        use_map(FieldMapBuilder(10, 10).attribute(5, 4, 0x10));
        PartyActor& p = kit_party_member(0, 4, 4, 3);
        p.character.character_id = id;
        p.head.mode = 1;
        p.head.state = 1;
        frames(15, 0x6000);
        EXPECT_EQ(p.head.mode, 1);
        EXPECT_EQ(p.head.x, cells(4));
        frame(0x6000);
        EXPECT_EQ(p.head.mode, id == 2 ? 10 : 1);
        EXPECT_EQ(p.walk.action, id == 2 ? PARTY_ACTION_CHARACTER : PARTY_ACTION_NONE);
    }
}

TEST_F(LeaderTest, ClimbableWallStartsTheClimbMode) {
    FieldMapBuilder m(10, 10);
    for (int x = 0; x < 10; x++) m.flat(x, 2, 8).flat(x, 3, 8);
    m.attribute(4, 3, 0x70).attribute(5, 3, 0x70).attribute(4, 4, 0x70).attribute(5, 4, 0x70);
    use_map(m);
    PartyActor& p = kit_party_member(0, 4.5, 4, 1);
    p.head.mode = 1;
    p.head.state = 1;
    frame(0x3000);
    EXPECT_EQ(p.head.mode, 8);
    EXPECT_EQ(p.head.state, 0);
    EXPECT_EQ(p.walk.action, PARTY_ACTION_CLIMB);
}

TEST_F(LeaderTest, DoorExitStopsAndRequestsTheAreaChange) {
    // The door cell is 128 height units up: a steep door step.
    FieldMapBuilder m(10, 10);
    m.attribute(4, 4, 0xC0).attribute(5, 4, 0xA1).flat(5, 4, 4);
    use_map(m);
    answer_exits(0);
    PartyActor& p = kit_party_member(0, 4, 4, 3);
    p.head.mode = 1;
    p.head.state = 1;
    g_view_scroll_speed = 5;
    frame(0x6000);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
    EXPECT_EQ(p.head.x, cells(4));
    EXPECT_EQ(p.head.animation, 3);  // no door opened here: the facing pose
    EXPECT_EQ(g_view_scroll_speed, 0);
    EXPECT_EQ(g_next_area, 7);  // the exit found
}

// A door whose cell switches on as the leader reaches it: the door sound of its kind and the
// reaching pose, then the area change.
TEST_F(LeaderTest, DoorThatOpensPlaysItsSound) {
    plat_geo_init();
    g_cur_frame = &g_frame_buffers[0];
    g_view_target_x = g_view_target_z = 32 << 16;
    FieldMapBuilder m(64, 64);
    m.ground_everywhere(0x00F80023);
    m.attribute(33, 32, 0xC0).attribute(34, 32, 0xA1).flat(34, 32, 4);
    m.cell_changes = {0x8000 | 2u << 16, 3u << 24 | 40u << 8 | 40, 0x00200010};  // switches a far cell
    m.cell_objects = {FieldMapBuilder::cell_record(33, 32, 2), FieldMapBuilder::record_head(35, 1, 0)};
    use_map(m);
    fld_init_map();
    fld_scroll_map();  // the window holds the door cell
    answer_exits(0);
    g_exit_door_kind = 1;
    PartyActor& p = kit_party_member(0, 33, 32, 3);
    p.head.mode = 1;
    p.head.state = 1;
    SoundEffectProbe door(265);
    frame(0x6000);
    EXPECT_TRUE(door.played());
    EXPECT_EQ(p.head.animation, 3 / 2 + 16);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
    EXPECT_EQ(p.head.x, cells(33));
}

TEST_F(LeaderTest, StepHook) {
    leader().head.mode = 1;
    leader().head.state = 1;
    s_step_answer = 1;
    frame(0x6000);
    EXPECT_EQ(leader().head.x, cells(4));  // taken as a wall
    EXPECT_EQ(leader().head.state, 1);
    // In a scripted move the hook's answer is the step code 255.
    leader().head.mode = 2;
    EXPECT_EQ(fld_begin_party_step(), STEP_CODE_HOOK_TOOK);
    // The marker request skips the hook.
    g_mode_request = REQUEST_MARKER;
    EXPECT_EQ(fld_begin_party_step(), STEP_CODE_WALK);
    EXPECT_EQ(g_step_dest_x, cells(4.5));
}

TEST_F(LeaderTest, ExitOnArrivalCellNeedsAnExit) {
    use_map(FieldMapBuilder(10, 10).attribute(5, 4, 167));
    leader().head.mode = 1;
    frames(3, 0x6000);
    frames(5, 0x6000);  // onto the border of the 167 cell: only half on it
    frames(4, 0x6000);  // wholly on it: no exit there, walking goes on
    EXPECT_EQ(g_mode_request, 0);
    EXPECT_EQ(leader().head.state, 2);

    kit_party_member(0, 4, 4, 3).head.mode = 1;
    answer_exits(0);
    frames(12, 0x6000);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
    EXPECT_EQ(leader().head.x, cells(5));
    EXPECT_EQ(leader().head.state, 1);
}

TEST_F(LeaderTest, ReturnWarpAndEdgeExits) {
    use_map(FieldMapBuilder(10, 10).attribute(5, 4, 166));
    g_return_point = {cells(7), cells(8), 40, 1, 0};
    leader().head.mode = 1;
    frames(8, 0x6000);  // half onto the warp cell is enough
    EXPECT_EQ(g_return_point.stored, 0);
    EXPECT_EQ(g_next_area, 40);
    EXPECT_EQ(g_next_area_x, cells(7));
    EXPECT_EQ(g_area_entry_index, 4);

    // Edge exits: the second cell from the map's edge leads back to the area left.
    use_map(FieldMapBuilder(10, 10));
    g_area_flags = AREA_FLAG_EDGE_EXITS;
    g_prev_area = 11;
    g_prev_view_x = cells(3);
    g_prev_view_z = cells(9);
    g_mode_request = 0;
    kit_party_member(0, 3, 4, 7).head.mode = 1;
    frames(3 + 4 + 4 + 1, 0x9000);
    EXPECT_EQ(leader().head.x, cells(2));
    EXPECT_EQ(g_next_area, 11);
    EXPECT_EQ(g_next_area_z, cells(9));
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
}

TEST_F(LeaderTest, RandomEncounterBecomesBattleMode) {
    // Random battles everywhere, and ground around the party where one can be set up.
    ASSERT_TRUE(kit_load_areas(kit_areas_with_encounters(1)));
    s_area_before = g_area_records[2];
    answer_exits(1);
    use_map(FieldMapBuilder(30, 30));
    kit_party_member(0, 10, 10, 3).head.mode = 1;
    kit_placement_grid(5);
    kit_clear_encounter_table();
    kit_encounter_group(0, {0}, 16);
    kit_enemy_record(0, 0, 0);
    kit_battle_camera();
    g_battle_members[0] = 0;
    g_battle_members[1] = g_battle_members[2] = 0xFF;
    leader().walk.encounter_counter = 10;
    g_leader_step_count = 100;
    frames(3 + 4 + 1, 0x6000);
    EXPECT_EQ(leader().head.mode, 5);
    EXPECT_TRUE(g_field_flags & 0x1000);
    EXPECT_EQ(leader().head.x, cells(10.5));
    EXPECT_EQ(g_battle_party_spots[0].x, cells(10.5));
    // The gathering (the awareness roll, then no follower to wait for) requests the battle; the
    // field mode makes it game mode 5.
    frame(0);
    EXPECT_EQ(g_mode_request, 0);
    frame(0);
    EXPECT_EQ(g_mode_request, REQUEST_BATTLE);
    g_cur_frame = &g_frame_buffers[0];  // the field frame draws
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    g_game_mode = GAME_MODE_FIELD;
    g_mode_request = REQUEST_BATTLE;
    leader().head.mode = 1;  // the gathering is done
    leader().walk.encounter_counter = 0;
    sys_mode_field();
    EXPECT_EQ(g_game_mode, GAME_MODE_BATTLE);
    EXPECT_EQ(leader().head.parameter, 0);
}

// On a world map a random battle opens the encounter window toward the area's encounter area;
// the window closes after its steps or on a marked cell, and the steps are counted afresh.
TEST_F(LeaderTest, WorldMapEncounterWindow) {
    ASSERT_TRUE(kit_load_areas(kit_areas_with_encounters(1)));
    s_area_before = g_area_records[2];
    answer_exits(1);
    use_map(FieldMapBuilder(20, 20).attribute(6, 4, 0x60));
    g_area_flags = AREA_FLAG_WORLD_MAP;
    g_area_number = 16;
    leader().head.mode = 1;
    leader().walk.encounter_counter = 1;
    g_leader_step_count = 10;
    frames(4, 0x6000);  // the start delay, then the first step
    EXPECT_EQ(g_next_area, 20);
    EXPECT_EQ(g_next_area_x, cells(25));
    EXPECT_EQ(g_area_entry_index, 4);
    EXPECT_EQ(leader().head.kind, 4);
    EXPECT_TRUE(g_field_flags & 0x1000);
    frames(3 * 4, 0x6000);  // steps to 5, 5.5 and 6: the last one heads for the marked cell
    EXPECT_FALSE(g_field_flags & 0x1000);
    EXPECT_EQ(g_leader_step_count, 0);
    EXPECT_GE(leader().walk.encounter_counter, 120);
    EXPECT_LE(leader().walk.encounter_counter, 151);
    EXPECT_EQ(leader().head.kind, 1);
}

TEST_F(LeaderTest, ArrivalHookStopsTheWalk) {
    leader().head.mode = 1;
    s_arrival_answer = 1;
    frames(3 + 4 + 1, 0x6000);
    // The finishing frame begins no next step; the step start runs again next frame.
    EXPECT_EQ(leader().head.state, 1);
    EXPECT_EQ(leader().head.x, cells(4.5));
    EXPECT_EQ(leader().head.velocity_x, 0);
    frame(0x6000);
    EXPECT_EQ(leader().head.state, 2);
}

TEST_F(LeaderTest, WorldMapPoses) {
    g_area_flags = AREA_FLAG_WORLD_MAP;
    kit_party_member(0, 4, 4, 6);
    fld_set_leader_pose(6);
    EXPECT_EQ(leader().head.animation, 2);
    EXPECT_EQ(leader().head.variant, 1);
    fld_set_leader_pose(6 + 8);
    EXPECT_EQ(leader().head.animation, 7);
    g_area_flags = 0;
    fld_set_leader_pose(6 + 8);
    EXPECT_EQ(leader().head.animation, 14);
}

TEST_F(LeaderTest, PartyPassAndQueries) {
    g_party_count = 3;
    for (int i = 2; i >= 0; i--) kit_party_member(i, 1 + i, 2, 3).head.parameter = 9;
    leader().head.mode = 13;
    g_player_flags = 0x02;  // member 1 masked
    g_party_entrance = {};  // no entrance runs
    fld_update_party_actors();
    EXPECT_EQ(leader().head.state, 1);  // area 189's mode began
    EXPECT_EQ(g_party_actors[1].head.mode, 0);
    EXPECT_EQ(g_party_actors[2].head.mode, 1);  // follower 2's set-up ran
    int32_t x, z;
    fld_party_actor_position(2, &x, &z);
    EXPECT_EQ(x, cells(3));
    EXPECT_EQ(z, cells(2));
    fld_party_actor_position(3, &x, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(fld_party_actor_record(1), &g_party_actors[1].character);
    EXPECT_EQ(fld_party_actor_record(3), nullptr);
    fld_clear_party_battle_turns();
    for (const PartyActor& p : g_party_actors) EXPECT_EQ(p.head.parameter, 0);
    g_party_members[0] = 4;
    g_party_members[1] = 255;
    EXPECT_EQ(fld_count_group_members(0), 1);
}

}  // namespace
