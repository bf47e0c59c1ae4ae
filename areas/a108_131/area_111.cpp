// Area 111: the sliding-block room. Three blocks (extra actors 0..2) and a fixed centre block
// stand on a 7 x 7 grid of 2 x 2 cells; a step onto a boundary line starts routine 17 with the
// block of the leader's grid cell, and the blocks' and party's scripts call the callouts that
// slide a block to the next obstacle, keep the grid and hand a push on to the block ahead.
#include "areas/a108_131/area_111.h"

#include <cstring>

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "events/global_events.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/script/move_script.h"
#include "field/story_names.h"

// One nibble for each cell, the even column in the high half: 0 is free, 1 to 3 is a block's
// number (extra actor index plus 1), 15 the fixed centre. It changes when a block comes to rest,
// not while it slides.
uint8_t area_111_grid[AREA_111_GRID][4];

namespace {

constexpr uint8_t k_routine_17 = 17;
constexpr uint8_t k_flag_exit_open = 40;
constexpr uint8_t k_free_code = 16;
constexpr uint8_t k_block_code = 0;
constexpr uint8_t k_centre = 15;
constexpr int k_origin_x = 11;   // map cell of grid column 0
constexpr int k_origin_z = 177;  // of grid row 0

// Block 1 begins at column 0, row 5, block 2 at (0, 0), block 3 at (6, 5), and the centre is at
// (3, 3). The last low nibble of each row is column 7, outside the grid.
const uint8_t k_initial_grid[AREA_111_GRID][4] = {
    {0x20, 0x00, 0x00, 0x0F}, {0x00, 0x00, 0x00, 0x0F}, {0x00, 0x00, 0x00, 0x0F}, {0x00, 0x0F, 0x00, 0x0F},
    {0x00, 0x00, 0x00, 0x0F}, {0x10, 0x00, 0x00, 0x3F}, {0x00, 0x00, 0x00, 0x0F},
};
// The codes of the grid cells as the room begins: 0 under the blocks and the centre, 16 free.
uint8_t initial_code(int col, int row) {
    const uint8_t b = k_initial_grid[row][col >> 1];
    return ((col & 1) ? (b & 15) : (b >> 4)) ? k_block_code : k_free_code;
}

// Positions are in half cells. came_from is the coordinate one half cell back, which tells from
// which side the line was stepped on.
struct Line {
    bool along_x;  // the position test is on hx (a west or east line), else on hz
    int16_t at;
    int16_t from;
    int16_t to;
    int16_t came_from;
    uint8_t push_facing;
};
// The first four lines are the room's edges, crossed on the way in. The last four surround the
// centre block and are crossed when stepping off it: the leader going from half cell 33 to 32
// pushes towards -x.
const Line k_lines[] = {
    {true, 22, 354, 380, 21, 3},  {true, 48, 354, 380, 49, 7},  {false, 354, 22, 48, 353, 5},
    {false, 380, 22, 48, 381, 1}, {true, 32, 366, 368, 33, 7},  {true, 38, 366, 368, 37, 3},
    {false, 364, 34, 36, 365, 1}, {false, 370, 34, 36, 369, 5},
};

// The table holds 16.16 offsets of half a cell, so the shift leaves -1, 0 or 1.
int unit_dx(uint8_t facing) { return g_facing_half_cells[facing & 7][0] >> 15; }
int unit_dz(uint8_t facing) { return g_facing_half_cells[facing & 7][1] >> 15; }

bool inside(int col, int row) { return col >= 0 && col < AREA_111_GRID && row >= 0 && row < AREA_111_GRID; }

// The grid cell of a 16.16 position, by whole cells as the room counts them (toward zero).
void grid_cell(int32_t x, int32_t z, int* col, int* row) {
    *col = ((x >> 16) - k_origin_x) / 2;
    *row = ((z >> 16) - k_origin_z) / 2;
}

// The other column's half of the byte is kept, since two cells share it.
void set_nibble(int col, int row, uint8_t v) {
    uint8_t& b = area_111_grid[row][col >> 1];
    b = (col & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 15)) : static_cast<uint8_t>((b & 0x0F) | (v << 4));
}

// Only the low three bits are the direction; the upper bits of the field are preserved.
void set_facing(ObjectHead& o, uint8_t facing) { o.facing = static_cast<uint8_t>((o.facing & ~7) | (facing & 7)); }

// The block index an object carries in the word after its velocities.
uint8_t block_index(const ObjectHead& o) { return static_cast<uint8_t>(o.carrier); }

// g_current_field_actor's index among the extra actors; 255 when it is none of them.
uint8_t extra_index() {
    const FieldActor* a = g_current_field_actor;
    if (a < g_extra_actors || a >= g_extra_actors + EXTRA_ACTOR_COUNT) return 255;
    return static_cast<uint8_t>(a - g_extra_actors);
}

// Gives 0, the leader's slot, when the current member is not one of the party actors.
uint8_t party_slot_of_current() {
    const PartyActor* p = g_party_member_current;
    if (p < g_party_actors || p >= g_party_actors + PARTY_ACTOR_COUNT) return 0;
    return static_cast<uint8_t>(p - g_party_actors);
}

// The block number (1..) of the leader's grid cell, less 1: 255 when it holds none.
uint8_t leader_block() {
    // A free cell holds 0 and wraps to 255, the centre gives 14. Callers compare the result with
    // EXTRA_ACTOR_COUNT before using it as an index.
    int col, row;
    grid_cell(g_party_actors[0].head.x, g_party_actors[0].head.z, &col, &row);
    if (!inside(col, row)) return 255;
    return static_cast<uint8_t>(area_111_cell(col, row) - 1);
}

// A ride of g_current_object on block `b` set up without moving the script on: the move mode's
// own advance over its three argument bytes is taken back.
void ride_block(uint8_t b, int8_t frames) {
    MoveScriptState* s = g_script_context;
    if (!s || !g_current_object) return;
    const uint16_t pc = s->program_counter;
    // Blocks are counted from 0 here, party slots from 1.
    fld_set_actor_move_mode(s, 7, b, static_cast<uint8_t>(party_slot_of_current() + 1), frames);
    s->program_counter = pc;
}

void set_exit_cells(uint8_t upper, uint8_t lower) {
    fld_set_attr_grid(17, 173, upper);
    fld_set_attr_grid(18, 173, upper);
    fld_set_attr_grid(17, 174, lower);
    fld_set_attr_grid(18, 174, lower);
}

void view_to(int32_t x, int32_t z) {
    g_view_target_x = x;
    g_view_target_z = z;
    g_view_scroll_speed = static_cast<int16_t>(g_speed_steps[4] * 8);
    g_view_height_step = 0;
}

bool timer_ran_out() { return --g_event_routine_timer == 0; }

}  // namespace

uint8_t area_111_cell(int col, int row) {
    // Everything outside the grid reads like the centre, so it counts as an obstacle.
    if (!inside(col, row)) return k_centre;
    const uint8_t b = area_111_grid[row][col >> 1];
    return (col & 1) ? (b & 15) : (b >> 4);
}

// Writes the map, not the grid: one grid cell covers two by two map cells, so (3, 3) becomes x 17
// to 18 and z 183 to 184.
void area_111_set_cell_attr(int col, int row, uint8_t code) {
    const int x = k_origin_x + 2 * col, z = k_origin_z + 2 * row;
    for (int dz = 0; dz < 2; dz++)
        for (int dx = 0; dx < 2; dx++) fld_set_attr_grid(static_cast<int16_t>(x + dx), static_cast<int16_t>(z + dz), code);
}

void area_111_entry() {
    if (g_area_entry_zone == 0) sys_clear_flag(g_global_flags, k_flag_exit_open);
    // Coming in through zone 1 puts the blocks back to their first places, in the map's attributes
    // and in the grid together. An exit that is already open stays open, as flag 40 is kept.
    if (g_area_entry_zone == 1) {
        for (int row = 0; row < AREA_111_GRID; row++)
            for (int col = 0; col < AREA_111_GRID; col++) area_111_set_cell_attr(col, row, initial_code(col, row));
        std::memcpy(area_111_grid, k_initial_grid, sizeof area_111_grid);
        if (sys_test_flag(g_global_flags, k_flag_exit_open)) set_exit_cells(161, 192);
        else set_exit_cells(80, 0);
    }
    if (g_area_entry_zone == 5) {
        fld_set_attr_grid(10, 8, 80);
        fld_set_attr_grid(11, 8, 80);
    }
}

int8_t area_111_arrival_trigger(int32_t x, int32_t z) {
    if (g_area_entry_zone == 0) sys_clear_flag(g_global_flags, k_flag_exit_open);
    if (g_area_entry_zone != 1) return 0;
    // Half cells, the unit of k_lines; 11.0 becomes 22.
    const int hx = x >> 15, hz = z >> 15;
    const uint8_t facing = area_leader_facing();
    const int dx = unit_dx(facing), dz = unit_dz(facing);
    for (const Line& l : k_lines) {
        const int on = l.along_x ? hx : hz, across = l.along_x ? hz : hx;
        const int before = l.along_x ? hx - dx : hz - dz;
        if (on != l.at || across < l.from || across > l.to) continue;
        // A line reached from its own side only; a step along it from the other lets the later
        // lines be tried.
        if (before != l.came_from) continue;
        area_111_start_push(l.push_facing);
        return 0;
    }
    // Whole cells again. These four are the centre block, and stepping on it starts the opening of
    // the exit at state 20, once only, because the flag is set on the way.
    const int tx = x >> 16, tz = z >> 16;
    if ((tx == 17 || tx == 18) && (tz == 183 || tz == 184) && !sys_test_flag(g_global_flags, k_flag_exit_open)) {
        fld_lock_player();
        g_event_routine = k_routine_17;
        g_event_routine_state = 20;
    }
    return 0;
}

// The facing doubles as the routine's first state, 1, 3, 5 or 7. It is also stored in the block,
// where area_111_hand_push_to_block() picks it up for the party and the view.
void area_111_start_push(uint8_t facing) {
    const uint8_t b = leader_block();
    g_event_routine_param = b;
    g_event_routine = k_routine_17;
    g_event_routine_state = static_cast<int8_t>(facing);
    // A free cell names no block: no extra actor is written.
    if (b < EXTRA_ACTOR_COUNT) set_facing(g_extra_actors[b].head, facing);
    fld_lock_player();
}

// Two sequences share the routine. States 1, 3, 5 and 7 run the cast script and end through state
// 10; states 20 to 24 show the exit opening and then join state 10 as well.
void area_111_event_routine_17() {
    switch (g_event_routine_state) {
    case 1:
    case 3:
    case 5:
    case 7:
        fld_run_cast_script(0);
        g_event_routine_timer = 10;
        g_event_routine_state = 10;
        return;
    case 10:
        if (timer_ran_out()) area_finish_event_routine();
        return;
    case 20:
        fld_cell_state_on(17, 183);
        g_event_routine_timer = 30;
        g_event_routine_state = 21;
        return;
    case 21:
        if (!timer_ran_out()) return;
        // Cell (17.5, 175.0), just beyond the exit cells that state 22 opens.
        view_to(0x118000, 0xaf0000);
        g_event_routine_state = 22;
        return;
    case 22:
        if (g_view_scrolling) return;
        fld_cell_state_on(17, 173);
        set_exit_cells(161, 192);
        sys_play_sound_effect(517);
        sys_set_flag(g_global_flags, k_flag_exit_open);
        g_event_routine_timer = 30;
        g_event_routine_state = 23;
        return;
    case 23:
        if (!timer_ran_out()) return;
        view_to(g_party_actors[0].head.x, g_party_actors[0].head.z);
        g_event_routine_state = 24;
        return;
    case 24:
        if (g_view_scrolling) return;
        // State 10 finishes on its next call, as the countdown goes straight from 1 to 0.
        g_event_routine_timer = 1;
        g_event_routine_state = 10;
        return;
    default: return;
    }
}

void area_111_choice_00() { g_message_id = g_message_choice == 0 ? 2 : 3; }
void area_111_choice_01() {
    g_message_id = MESSAGE_NONE;
    if (g_message_choice != 0) return;
    fld_lock_player();
    g_scene_step = 5;
    g_scene_substep = 0;
}

void area_111_callout_00() { g_extra_actors[0].head.yaw = g_extra_actors[1].head.yaw; }

// Works out how far the block slides and gives its move script the length. The map cell it leaves
// is freed at once, but the grid keeps the old place until area_111_commit_block().
void area_111_slide_block() {
    ObjectHead* o = g_current_object;
    MoveScriptState* s = g_script_context;
    if (!o || !s) return;
    int col, row;
    grid_cell(o->x, o->z, &col, &row);
    if (inside(col, row)) area_111_set_cell_attr(col, row, k_free_code);
    const int dx = unit_dx(o->facing), dz = unit_dz(o->facing);
    int steps = 0;
    // Each free grid cell is two map cells, so four half-cell steps. Block 2 pushed from (0, 0)
    // towards +x passes six free cells: 24 steps, and steps_left becomes 25.
    while (inside(col + dx, row + dz) && area_111_cell(col + dx, row + dz) == 0) {
        col += dx;
        row += dz;
        steps += 4;
    }
    // A block that cannot move leaves the script's step count untouched.
    if (steps) s->steps_left = static_cast<uint8_t>(steps + 1);
    o->vertical_velocity = 0;
    // Past the grid's edge lies the map outside the room: only a cell of the grid is written.
    if (inside(col + dx, row + dz)) area_111_set_cell_attr(col + dx, row + dz, k_block_code);
    sys_play_sound_effect(515);
}

// Ends a slide: the cell where the block now stands is closed on the map, and its number moves to
// that cell in the grid.
void area_111_commit_block() {
    const uint8_t k = extra_index();
    if (k >= EXTRA_ACTOR_COUNT) return;
    const uint8_t b = static_cast<uint8_t>(k + 1);
    int col, row;
    grid_cell(g_extra_actors[k].head.x, g_extra_actors[k].head.z, &col, &row);
    if (inside(col, row)) area_111_set_cell_attr(col, row, k_block_code);
    for (int r = 0; r < AREA_111_GRID; r++)
        for (int c = 0; c < AREA_111_GRID; c++)
            if (area_111_cell(c, r) == b) set_nibble(c, r, 0);
    // Written after the old entries are erased; the other way round the loop would wipe the new
    // one too.
    if (inside(col, row)) set_nibble(col, row, b);
    sys_play_sound_effect(516);
}

// The block is found from the leader's cell, whoever is the current object, so all riders join the
// same block and turn the way it was pushed.
void area_111_hand_push_to_block() {
    const uint8_t b = leader_block();
    if (b >= EXTRA_ACTOR_COUNT || !g_current_object) return;
    ride_block(b, 16);
    const uint8_t facing = g_extra_actors[b].head.facing & 7;
    set_facing(*g_current_object, facing);
    set_facing(g_view_actor.head, facing);
}

// Signals one block by a single bit: index 0 gives 16, index 1 gives 32, index 2 gives 64. The
// matching actor is waiting for it in area_111_callout_04().
void area_111_callout_03() {
    if (g_current_object) g_script_scratch[3] = static_cast<uint8_t>(16 << block_index(*g_current_object));
}
void area_111_callout_04() {
    const uint8_t k = extra_index();
    if (k >= EXTRA_ACTOR_COUNT || g_script_scratch[3] != static_cast<uint8_t>(16 << k)) area_callout_repeat();
}

// When the block just pushed has stopped against another one, the rider changes over to that
// block, turns it the same way and sets its script back by 6 to go through the push again. With a
// free cell, the centre or the edge ahead, the script simply goes on.
void area_111_pass_push_on() {
    ObjectHead* o = g_current_object;
    if (!o || !g_script_context) return;
    const uint8_t k = block_index(*o);
    if (k >= EXTRA_ACTOR_COUNT) return;
    int col, row;
    grid_cell(g_extra_actors[k].head.x, g_extra_actors[k].head.z, &col, &row);
    col += unit_dx(o->facing);
    row += unit_dz(o->facing);
    if (!inside(col, row)) return;
    const uint8_t ahead = area_111_cell(col, row);
    // Cell values count from 1, actors from 0, hence the less 1 below.
    if (ahead < 1 || ahead > EXTRA_ACTOR_COUNT) return;
    ride_block(static_cast<uint8_t>(ahead - 1), 12);
    set_facing(g_extra_actors[ahead - 1].head, o->facing);
    area_callout_advance(-6);
}

void area_111_slide_view() {
    FieldActor& v = g_view_actor;
    int col, row;
    grid_cell(v.head.x, v.head.z, &col, &row);
    const uint8_t facing = v.head.facing & 7;
    const int dx = unit_dx(facing), dz = unit_dz(facing);
    int steps = 0;
    // Unlike the slide of a block, this runs past other blocks and stops only at the centre or the
    // edge, so the view can go on while the push is handed from block to block.
    while (inside(col + dx, row + dz) && area_111_cell(col + dx, row + dz) != k_centre) {
        col += dx;
        row += dz;
        steps += 4;
    }
    if (!steps) return;
    v.script.steps_left = static_cast<uint8_t>(steps + 1);
    fld_view_step(facing);
    g_view_height_step = 0;
    v.script.flags |= VIEW_HEIGHT_BY_SCRIPT;
    v.head.vertical_velocity = 0;
    // A fixed height of -1280 in 16.16; with the vertical velocity at 0 and the script flag set,
    // the ground does not steer it.
    v.head.height = -1280 * 65536;
}

void area_111_move_beside_block() {
    ObjectHead* o = g_current_object;
    MoveScriptState* s = g_script_context;
    if (!o || !s) return;
    const uint8_t k = block_index(*o);
    if (k >= EXTRA_ACTOR_COUNT) return;
    const uint8_t f = o->facing & 7;
    // Four half cells make one grid cell: the target lies that far from the block in the object's
    // own facing.
    const int32_t tx = fx_wrap_add(g_extra_actors[k].head.x, g_facing_half_cells[f][0] * 4);
    const int32_t tz = fx_wrap_add(g_extra_actors[k].head.z, g_facing_half_cells[f][1] * 4);
    // The state's fourth byte.
    if (reinterpret_cast<const uint8_t*>(s)[3] == 0) return;
    o->step_frames = 32;
    // The distance is spread over 32 frames: two cells, 0x20000, give 0x1000 a frame. The
    // subtraction is done in 64 bits so that it cannot overflow, and the division drops any
    // remainder.
    o->velocity_x = static_cast<int32_t>((static_cast<int64_t>(tx) - o->x) / 32);
    o->velocity_z = static_cast<int32_t>((static_cast<int64_t>(tz) - o->z) / 32);
    const int64_t ground = static_cast<int64_t>(fld_ground_height(tx, tz)) * 65536;
    o->vertical_velocity = static_cast<int32_t>((ground - o->height) / 32);
}

namespace {

const AreaRoutine k_111_choices[] = {area_111_choice_00, area_111_choice_01};
// The scripts name these by position, so 1 starts a slide, 5 commits it and 6 passes the push on.
const AreaRoutine k_111_callouts[] = {area_111_callout_00,    area_111_slide_block,  area_111_hand_push_to_block,
                                      area_111_callout_03,    area_111_callout_04,   area_111_commit_block,
                                      area_111_pass_push_on,  area_111_slide_view,   area_111_move_beside_block};

}  // namespace

const AreaCodeTables g_area_111_code = {k_111_choices, area_count(k_111_choices), k_111_callouts,
                                        area_count(k_111_callouts), area_111_entry, nullptr,
                                        area_111_arrival_trigger};
