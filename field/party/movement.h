// Movement primitives of field objects: half-cell steps, the view following the leader, the cells
// a footprint covers, spot tests, special floors, the per-step status counters, colour flashes
// and fades, the climbing steps and the party mode resets. Almost every routine works on
// g_current_object; those that touch a member's record use g_party_member_current.
#pragma once

#include <cstdint>

#include "field/script/move_script_state.h"

// Begins one half-cell step of g_current_object in `facing` as a move-script step of `state`:
// its speed index picks the frames, and the velocity (and, unless the state keeps its height,
// the vertical speed toward the ground there) is set; the object is marked moving.
void fld_begin_script_step(MoveScriptState* state, uint8_t facing);

// Distance units per frame by speed index; 0 begins no step.
constexpr int SPEED_STEP_COUNT = 9;
extern const uint8_t g_speed_steps[SPEED_STEP_COUNT];
// Unit step and half-cell offset by facing (x, z).
extern const int32_t g_facing_steps[8][2];
extern const int32_t g_facing_half_cells[8][2];
// How far below the ledge a climbing member hangs, and its climb speed, by character id.
constexpr int CLIMB_CHARACTER_COUNT = 11;
extern const int16_t g_climb_heights[CLIMB_CHARACTER_COUNT];
extern const uint8_t g_climb_speeds[CLIMB_CHARACTER_COUNT];

// g_player_flags bits the walking code reads.
enum : uint16_t {
    PLAYER_LOCKED = 0x100,
    PLAYER_KEEP_SPEED = 0x200,
    PLAYER_NO_TERRAIN = 0x400,
    PLAYER_WHOLE_CELL_STEPS = 0x1000,
};
constexpr uint16_t FIELD_VIEW_STILL = 0x08;  // in g_field_flags | g_player_flags

// Steps: the velocity of one step with the speed of g_party_member_current, the same with the
// view following the leader, one frame of movement, a stop, and the steep-climb slow-down.
void fld_compute_step_velocity();
void fld_step_current_actor();
void fld_set_view_target_to_step();
void fld_apply_velocity();
void fld_stop_actor();
void fld_slow_on_steep_climb();

// Footprint tests of the point (x, z) for a one-cell (size 0) or two-cell actor; `class_only`
// compares the high nibbles.
bool fld_footprint_all_cells(int32_t x, int32_t z, uint8_t size, uint8_t code, bool class_only);
bool fld_footprint_lacks_code(int32_t x, int32_t z, uint8_t size, uint8_t code, bool class_only);
// Calls `fn(cx, cz)` for every cell the footprint covers (at most nine).
template <typename Fn>
void fld_for_footprint_cells(int32_t x, int32_t z, uint8_t size, Fn fn) {
    const int32_t cx = x >> 16, cz = z >> 16;
    const bool fx = (x & 0xFFFF) != 0, fz = (z & 0xFFFF) != 0;
    int32_t x0 = cx, x1 = cx, z0 = cz, z1 = cz;
    if (size == 0) {
        if (fx) x1 = cx + 1;
        if (fz) z1 = cz + 1;
        for (int32_t j = z0; j <= z1; j++)
            for (int32_t i = x0; i <= x1; i++) fn(i, j);
        return;
    }
    // A two-cell actor: its 2 x 2 cells, with the column before them on a cell boundary in x,
    // the row before them on one in z, and the corner cell when on both.
    x1 = cx + 1;
    z1 = cz + 1;
    if (!fx) x0 = cx - 1;
    if (!fz) z0 = cz - 1;
    for (int32_t j = z0; j <= z1; j++)
        for (int32_t i = x0; i <= x1; i++) fn(i, j);
}
// True when the spot can't take the current object at `height` (cells, slopes, ground, actors).
bool fld_is_spot_blocked(int32_t x, int32_t z, uint8_t size, int16_t height);

// Floors and counters of the member being run.
void fld_check_floor_damage();
void fld_apply_floor_damage(uint8_t kind);
void fld_flash_actor_colour(uint8_t n);
void fld_end_actor_flash();
void fld_init_status_counters();
void fld_tick_poison();
void fld_tick_status_timer();
void fld_apply_regen_items();
int fld_count_equipped_item(uint8_t character_id, uint8_t item_class, uint8_t item);
bool fld_check_slide_floor();
bool fld_check_pit_floor();
bool fld_check_trap_floor_strong(bool search);
bool fld_check_trap_floor_weak(bool search);

// Colour routines of the current object's party palette slot.
void fld_make_actor_translucent();
bool fld_raise_actor_colour(uint8_t step);
bool fld_restore_actor_colour(uint8_t step);
bool fld_fade_actor_colour_down(uint8_t step);
void fld_load_actor_palette(uint16_t* slot, uint8_t n);

// Climbing steps; each answers true when it is done.
bool fld_climb_set_hang_pose();
bool fld_climb_begin_step();
bool fld_climb_step_in();
bool fld_climb_turn_around();
bool fld_climb_wait_anim_end();
bool fld_climb_lower_to_hang();
bool fld_climb_set_edge_pose();
bool fld_climb_rise_to_ledge();
bool fld_climb_begin_step_after_anim();
bool fld_climb_step_out();
bool fld_climb_jump_to_hang();
bool fld_climb_drop_to_ground();
bool fld_climb_drop_back();

// Party mode resets.
void fld_reset_party_actor_mode(uint8_t slot);
void fld_clear_party_actors();
void fld_reset_party_modes();

// The party step test: what a half-cell step of g_current_object in its facing means. It may
// turn the facing.
enum : uint8_t {
    STEP_BLOCKED = 0,
    STEP_FREE = 1,         // slopes dealt with
    STEP_DOOR_EXIT = 2,
    STEP_FREE_CHECK = 3,   // the caller checks the slope of the destination
    STEP_WALL_EXIT = 4,
    STEP_EDGE_EXIT = 5,
    STEP_LEDGE = 6,
    STEP_CLIMB = 7,
};
uint8_t fld_party_step_test();
uint8_t fld_step_pair_code(int32_t xa, int32_t za, int32_t xb, int32_t zb);
// The parts of the test: samples 1 to 5 (one-cell) or 1 to 7 (two-cell) of the cells ahead, the
// combinations of up to three or five samples by index (0 ends the list), the exit answer of a
// combined code, and the two facing turns.
void fld_sample_step_cells(int32_t cx, int32_t cz, int32_t dx, int32_t dz);
void fld_sample_step_cells_large(int32_t cx, int32_t cz, int32_t x1, int32_t z1, int32_t x2, int32_t z2);
uint8_t fld_combine_step_codes(uint8_t i, uint8_t j, uint8_t k);
uint8_t fld_combine_step_codes5(uint8_t i, uint8_t j, uint8_t k, uint8_t l, uint8_t m);
uint8_t fld_step_exit_kind(uint8_t code);
void fld_turn_to_axis(uint8_t a, uint8_t b, uint8_t c);
bool fld_side_step(uint8_t i, uint8_t j, uint8_t f, uint8_t value);
constexpr int SPEED_INDEX_COUNT = SPEED_STEP_COUNT;
// Frames of one step of length d in `facing`: 0 when d is 0, else at least 1.
int fld_step_frames(uint8_t facing, int d);
