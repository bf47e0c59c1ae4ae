// Kind 48, the pushable boulder: a 3D model of the area's list standing on one to four cells,
// which the leader's push moves one cell at a time; where the way is blocked it shatters. Area
// 84 tells by flag 54 whether it stands on its goal, area 146 by flag 68 that it has shattered.
//
// The object's bytes: owner the model's entry, afterwards the push request; vel_x and vel_z the
// push's speed; timer the frames of a push or of the shatter; vel_y the four saved attributes of
// the occupied cells.
#include "effects/map_gimmicks/map_gimmicks.h"

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "field/map/map.h"
#include "field/objects/effect_slots.h"
#include "field/objects/object_queries.h"
#include "field/objects/sprite_layer.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

namespace {

constexpr uint8_t CELL_BOULDER = 17;
constexpr int8_t BOULDER_RAISE = 16;
constexpr uint8_t PUSH_FRAMES = 16;
constexpr int32_t PUSH_STEP_SCALE = 2;
constexpr uint16_t SOUND_SHATTER = 270;
constexpr uint8_t BOULDER_GREY = 128;

// Area 84's goal, and the flags the two areas keep.
constexpr uint16_t AREA_GOAL = 84;
constexpr int32_t GOAL_X = 0x118000;
constexpr int32_t GOAL_Z = 0x4A8000;
constexpr uint8_t FLAG_ON_GOAL = 54;
constexpr uint16_t AREA_SHATTER_FLAG = 146;
constexpr uint8_t FLAG_SHATTERED = 68;

enum : uint8_t { BOULDER_INIT, BOULDER_RESTING, BOULDER_MOVING, BOULDER_SHATTERING };

EffectObject& self() { return *g_current_object; }
int16_t cell(int32_t p) { return static_cast<int16_t>(p >> 16); }

// The occupied cells in the order cell, x + 1, z + 1, both: the ones a fraction reaches.
struct Occupied {
    int count;
    int16_t x[4], z[4];
    int slot[4];   // byte of vel_y that keeps the cell's attribute
};
Occupied occupied_cells() {
    const EffectObject& o = self();
    const int16_t cx = cell(o.x), cz = cell(o.z);
    const bool fx = (o.x & 0xFFFF) != 0, fz = (o.z & 0xFFFF) != 0;
    const bool reached[4] = {true, fx, fz, fx && fz};
    Occupied c{};
    for (int i = 0; i < 4; i++) {
        if (!reached[i]) continue;
        c.x[c.count] = static_cast<int16_t>(cx + (i & 1));
        c.z[c.count] = static_cast<int16_t>(cz + (i >> 1));
        c.slot[c.count] = i;
        c.count++;
    }
    return c;
}

void queue_unless_battle() {
    if (g_mode_request != REQUEST_BATTLE) fld_queue_model();
}

void boulder_init() {
    EffectObject& o = self();
    o.facing = 1;
    fld_init_model_object(o.parameter);
    o.size = 1;
    o.colour_r = o.colour_g = o.colour_b = BOULDER_GREY;
    o.velocity_x = o.velocity_z = 0;
    o.step_frames = 0;
    fx_boulder_occupy_cells();
    o.parameter = 0;
    o.mode = BOULDER_RESTING;
    fld_queue_model();
}

void boulder_move() {
    EffectObject& o = self();
    o.step_frames--;
    o.x = fx_wrap_add(o.x, o.velocity_x);
    o.z = fx_wrap_add(o.z, o.velocity_z);
    if (o.step_frames == 0) {
        if (g_area_number == AREA_GOAL) {
            if (o.x == GOAL_X && o.z == GOAL_Z) sys_set_flag(g_global_flags, FLAG_ON_GOAL);
            else sys_clear_flag(g_global_flags, FLAG_ON_GOAL);
        }
        fx_boulder_occupy_cells();
        o.parameter = 0;
        o.mode = BOULDER_RESTING;
    }
    fld_queue_model();
}

void boulder_rest() {
    EffectObject& o = self();
    if (g_game_mode != GAME_MODE_LOAD_AREA) {
        if (g_mode_request == REQUEST_AREA_CHANGE) {
            // The map is left clean for the next area; a push now is not taken.
            fx_boulder_release_cells();
        } else if (o.parameter != 0) {
            const uint8_t f = g_party_actors[0].head.facing & 7;
            o.facing = f;
            o.velocity_x = PUSH_STEP_SCALE * g_facing_steps[f][0];
            o.velocity_z = PUSH_STEP_SCALE * g_facing_steps[f][1];
            o.step_frames = PUSH_FRAMES;
            fx_boulder_release_cells();
            const int32_t to_x = fx_wrap_add(o.x, PUSH_FRAMES * o.velocity_x);
            const int32_t to_z = fx_wrap_add(o.z, PUSH_FRAMES * o.velocity_z);
            if (!fx_boulder_path_blocked(to_x, to_z)) {
                o.mode = BOULDER_MOVING;
                boulder_move();
                return;
            }
            fx_start_model_shatter();
            sys_play_sound_effect(SOUND_SHATTER);
            o.mode = BOULDER_SHATTERING;
        }
    }
    queue_unless_battle();
}

void boulder_shatter() {
    EffectObject& o = self();
    if (--o.step_frames != 0) {
        fx_update_model_shatter();
        fld_queue_model();
        return;
    }
    if (g_area_number == AREA_SHATTER_FLAG) sys_set_flag(g_global_flags, FLAG_SHATTERED);
    fld_deactivate_current();
}

const EffectKindFn k_boulder_states[] = {boulder_init, boulder_rest, boulder_move, boulder_shatter};

}  // namespace

bool fx_boulder_cell_blocks(int32_t cx, int32_t cz) {
    const uint8_t a = fld_read_attr_grid(static_cast<int16_t>(cx), static_cast<int16_t>(cz));
    const bool open = a == 0 || a == 32 || a == 192 || (a >= 0x80 && a <= 0x8F) || (a >= 0xA0 && a <= 0xAF);
    return !open;
}

bool fx_boulder_path_blocked(int32_t x, int32_t z) {
    // Whoever stands where it goes is told so; the boulder's way is the cells'.
    const uint8_t a = fld_find_actor_at_point(x, z, 1);
    if (a != OBJECT_NONE) fld_set_hit_mark(a);
    const int32_t cx = x >> 16, cz = z >> 16;
    for (int i = 0; i < 4; i++)
        if (fx_boulder_cell_blocks(cx + (i & 1), cz + (i >> 1))) return true;
    const int16_t h = fld_ground_height(x, z);
    return fld_ground_height(x, fx_wrap_add(z, 0x10000)) != h || fld_ground_height(fx_wrap_add(x, 0x10000), z) != h ||
           fld_ground_height(fx_wrap_add(x, 0x10000), fx_wrap_add(z, 0x10000)) != h;
}

void fx_boulder_occupy_cells() {
    EffectObject& o = self();
    const Occupied c = occupied_cells();
    uint32_t saved = static_cast<uint32_t>(o.vertical_velocity);
    for (int i = 0; i < c.count; i++) {
        fld_set_height_step(c.x[i], c.z[i], BOULDER_RAISE);
        const int shift = 8 * c.slot[i];
        saved = (saved & ~(0xFFu << shift)) | uint32_t{fld_read_attr_grid(c.x[i], c.z[i])} << shift;
        fld_set_attr_grid(c.x[i], c.z[i], CELL_BOULDER);
    }
    o.vertical_velocity = static_cast<int32_t>(saved);
}

void fx_boulder_release_cells() {
    const EffectObject& o = self();
    const Occupied c = occupied_cells();
    const uint32_t saved = static_cast<uint32_t>(o.vertical_velocity);
    for (int i = 0; i < c.count; i++) {
        fld_set_height_step(c.x[i], c.z[i], 0);
        fld_set_attr_grid(c.x[i], c.z[i], static_cast<uint8_t>(saved >> (8 * c.slot[i])));
    }
}

void fx_run_boulder() { dispatch(k_boulder_states, self().mode); }
