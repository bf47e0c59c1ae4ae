// Kind 23, the sliding block: the leader's heavy strikes (and running into it) push it along an
// axis; it slows down, settles on a cell boundary and marks its cell, or swells and vanishes when
// it meets a wall, an actor or a place it cannot rest. The view follows a long slide and returns.
//
// The object's bytes: owner the sprite id, then the saved attribute of its cell; facing and
// counter the push (facing, strength); param 1 asks the slide to stop, options why (0 coasting, 1
// blocked ahead, 2 blocked where it stands); work0 and work1 the decelerations, in the last move
// work0 the target; vel_y and work2 its fall; timer the view follow.
#include "effects/map_gimmicks/map_gimmicks.h"

#include <cstdlib>

#include "core/data/mode_state.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/objects/effect_slots.h"
#include "field/objects/object_queries.h"
#include "field/objects/sprite_layer.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

namespace {

constexpr uint8_t CELL_RESTING_BLOCK = 16;
constexpr int16_t SOLID_REACH = 256;
constexpr int32_t PUSH_STEP_SCALE = 4;
constexpr int32_t STRENGTH_SPEED = 0xC00;
constexpr int32_t DECELERATION = 0x400;
constexpr int32_t SLOWEST = 0x1000;
constexpr int32_t SETTLING_LIMIT = 0x4000;   // faster than this, the last move crashes it
constexpr int32_t GRAVITY = -8;
constexpr int32_t SWELL = 0x4000;
constexpr int32_t SWELL_GONE = 0x20000;
constexpr int32_t FOLLOW_DISTANCE = 4 << 16;
constexpr int32_t FOLLOW_AHEAD = 5 << 16;
constexpr int16_t VIEW_SPEED = 64;
constexpr int16_t VIEW_HEIGHT_FRAMES = 20;
constexpr uint8_t VIEW_FOLLOW_FRAMES = 20;

enum : uint8_t { STOP_COASTING = 0, STOP_BLOCKED_AHEAD = 1, STOP_BLOCKED_HERE = 2 };
enum : uint8_t { BLOCK_INIT, BLOCK_WAITING, BLOCK_SLIDING, BLOCK_LAST_MOVE, BLOCK_VANISHING, BLOCK_RESTING };

EffectObject& self() { return *g_current_object; }
const ObjectHead& leader() { return g_party_actors[0].head; }
int16_t cell(int32_t p) { return static_cast<int16_t>(p >> 16); }
bool along_x() { return self().velocity_x != 0; }
int32_t whole(int32_t p) { return static_cast<int32_t>(static_cast<uint32_t>(p) & 0xFFFF0000u); }

void restore_cell() { fld_set_attr_grid(cell(self().x), cell(self().z), self().parameter); }
void mark_cell() {
    EffectObject& o = self();
    o.parameter = fld_read_attr_grid(cell(o.x), cell(o.z));
    fld_set_attr_grid(cell(o.x), cell(o.z), CELL_RESTING_BLOCK);
}

bool ahead_blocked() {
    const EffectObject& o = self();
    const uint8_t f = o.facing & 7;
    return fx_block_path_blocked(fx_wrap_add(o.x, 2 * g_facing_half_cells[f][0]),
                                 fx_wrap_add(o.z, 2 * g_facing_half_cells[f][1]));
}

void show() {
    fld_advance_animation();
    fld_queue_sprite_default_layer();
}

// The block falls to the ground and rests on it.
void settle_on_ground() {
    EffectObject& o = self();
    const int16_t g = fld_ground_height(o.x, o.z);
    if (fx_height_units() > g) {
        o.work_word = GRAVITY;
    } else {
        o.vertical_velocity = o.work_word = 0;
        fx_set_height_units(g);
    }
}

// While the view rests on the leader and the block slides far from him, the view goes on ahead.
void view_follow() {
    EffectObject& o = self();
    const ObjectHead& l = leader();
    if (g_view_scrolling || g_view_target_x != l.x || g_view_target_z != l.z) return;
    const int64_t apart = along_x() ? int64_t{o.x} - l.x : int64_t{o.z} - l.z;
    if (std::llabs(apart) <= FOLLOW_DISTANCE) return;
    const int32_t ahead = (along_x() ? o.velocity_x : o.velocity_z) > 0 ? FOLLOW_AHEAD : -FOLLOW_AHEAD;
    if (along_x()) g_view_target_x = fx_wrap_add(g_view_target_x, ahead);
    else g_view_target_z = fx_wrap_add(g_view_target_z, ahead);
    const int16_t g = fld_ground_height(g_view_target_x, g_view_target_z);
    g_view_height_step = static_cast<int16_t>(g < g_view_height ? (g - g_view_height) / VIEW_HEIGHT_FRAMES : 0);
    g_view_scroll_speed = VIEW_SPEED;
    o.step_frames = VIEW_FOLLOW_FRAMES;
}

void view_return() {
    g_view_target_x = leader().x;
    g_view_target_z = leader().z;
    g_view_height_step = static_cast<int16_t>(-g_view_height_step);
    g_view_scroll_speed = VIEW_SPEED;
    g_view_scrolling = 1;
}

// Starting speed and deceleration of one axis from the step's component.
void push_axis(int32_t step, int32_t strength, int32_t* speed, int32_t* deceleration) {
    *speed = step * PUSH_STEP_SCALE;
    *deceleration = 0;
    if (step == 0) return;
    const int32_t more = strength * STRENGTH_SPEED - STRENGTH_SPEED;
    *speed += step > 0 ? more : -more;
    *deceleration = step > 0 ? -DECELERATION : DECELERATION;
}

void block_init() {
    EffectObject& o = self();
    fld_set_sprite_sheet(o.parameter);
    mark_cell();
    o.layer = 6;
    o.model_flag = 1;
    o.draw_flags = 0;
    o.variant = 0;
    o.blend_mode = 0;
    o.colour_r = o.colour_g = o.colour_b = 0;
    o.velocity_x = o.velocity_z = o.vertical_velocity = 0;
    o.carrier = o.carrier_offset = o.work_word = 0;
    o.behaviour_flags = 0;
    o.half_mark = 0;
    fld_set_animation(0);
    o.mode = BLOCK_WAITING;
}

void block_wait() {
    EffectObject& o = self();
    if (g_game_mode == GAME_MODE_LOAD_AREA) {
        fld_queue_sprite();
        return;
    }
    if (o.half_mark == 0) {
        // The map is left as it was for the next area.
        if (g_mode_request == REQUEST_AREA_CHANGE) restore_cell();
        fld_queue_sprite();
        return;
    }
    restore_cell();
    if (ahead_blocked()) {
        o.step_frames = 0;
        o.mode = BLOCK_VANISHING;
        return;
    }
    const uint8_t f = o.facing & 7;
    const int32_t strength = (o.half_mark + 1) >> 1;
    push_axis(g_facing_steps[f][0], strength, &o.velocity_x, &o.carrier);
    push_axis(g_facing_steps[f][1], strength, &o.velocity_z, &o.carrier_offset);
    o.vertical_velocity = o.work_word = 0;
    fld_set_animation(1);
    o.step_frames = 0;
    o.mode = BLOCK_SLIDING;
}

// Slows the speed by the deceleration until it would drop below the slowest, then keeps it.
void decelerate(int32_t* speed, int32_t* deceleration) {
    const int32_t next = fx_wrap_add(*speed, *deceleration);
    if (std::abs(static_cast<int64_t>(next)) < SLOWEST) *deceleration = 0;
    else *speed = next;
}

void block_slide() {
    EffectObject& o = self();
    o.kind = 0;
    o.behaviour_flags = STOP_COASTING;
    if (along_x()) {
        decelerate(&o.velocity_x, &o.carrier);
        o.x = fx_wrap_add(o.x, o.velocity_x);
    } else {
        decelerate(&o.velocity_z, &o.carrier_offset);
        o.z = fx_wrap_add(o.z, o.velocity_z);
    }
    if (o.carrier == 0 && o.carrier_offset == 0) o.kind = 1;
    fx_fall();
    view_follow();
    settle_on_ground();
    if (fx_block_hit_actor()) return;
    if (fx_block_path_blocked(o.x, o.z)) {
        o.kind = 1;
        o.behaviour_flags = STOP_BLOCKED_HERE;
    } else if (ahead_blocked()) {
        o.kind = 1;
        o.behaviour_flags = STOP_BLOCKED_AHEAD;
    }
    if (o.kind) {
        if (o.behaviour_flags == STOP_COASTING && fld_on_cell_centre(o.x, o.z)) {
            o.half_mark = 0;
            fld_set_animation(0);
            o.mode = BLOCK_RESTING;
        } else {
            fx_block_set_target(o.behaviour_flags == STOP_BLOCKED_HERE);
        }
    }
    show();
}

// Toward the target by the speed, exactly onto it.
int32_t approach(int32_t at, int32_t target, int32_t speed) {
    const int64_t step = std::llabs(int64_t{speed});
    const int64_t left = int64_t{target} - at;
    if (std::llabs(left) <= step) return target;
    return static_cast<int32_t>(at + (left > 0 ? step : -step));
}

void block_last_move() {
    EffectObject& o = self();
    const int32_t before_x = o.x, before_z = o.z;
    if (o.carrier != 0) {
        int32_t& at = along_x() ? o.x : o.z;
        at = approach(at, o.carrier, along_x() ? o.velocity_x : o.velocity_z);
        if (at == o.carrier) o.carrier = 0;
    }
    fx_fall();
    if (fld_ground_height(o.x, o.z) > fx_height_units()) {
        // Up against a step: it stays at the height it had.
        fx_set_height_units(fld_ground_height(before_x, before_z));
        o.vertical_velocity = o.work_word = 0;
    } else {
        settle_on_ground();
    }
    if (fx_block_hit_actor()) return;
    if (o.carrier == 0 && o.vertical_velocity == 0) {
        if (std::abs(o.velocity_x) <= SETTLING_LIMIT && std::abs(o.velocity_z) <= SETTLING_LIMIT &&
            !fx_block_cell_blocked(cell(o.x), cell(o.z))) {
            o.behaviour_flags = 0;
            o.half_mark = 0;
            mark_cell();
            fld_set_animation(0);
            o.mode = BLOCK_RESTING;
        } else {
            o.mode = BLOCK_VANISHING;
        }
    }
    show();
}

void block_vanish() {
    EffectObject& o = self();
    o.model_flag = 2;
    o.scale_x = fx_wrap_add(o.scale_x, SWELL);
    o.scale_y = fx_wrap_add(o.scale_y, SWELL);
    if (!g_view_scrolling && o.step_frames) o.step_frames--;
    if (o.scale_x < SWELL_GONE) fld_queue_sprite();
    if (!g_view_scrolling && o.step_frames == 0) {
        view_return();
        fld_deactivate_current();
    }
}

void block_rest() {
    EffectObject& o = self();
    if (o.step_frames) o.step_frames--;
    if (!g_view_scrolling && o.step_frames == 0) {
        view_return();
        o.mode = BLOCK_WAITING;
    }
    show();
}

const EffectKindFn k_block_states[] = {block_init, block_wait, block_slide, block_last_move, block_vanish, block_rest};

}  // namespace

bool fx_block_cell_blocked(int32_t cx, int32_t cz) {
    if (!fld_cell_on_map(cx, cz)) return true;
    const int16_t h = fx_height_units();
    const int16_t g = fld_ground_height(static_cast<int32_t>(static_cast<uint32_t>(cx) << 16),
                                        static_cast<int32_t>(static_cast<uint32_t>(cz) << 16));
    const uint8_t a = fld_read_attr_grid(static_cast<int16_t>(cx), static_cast<int16_t>(cz));
    if (h - g <= SOLID_REACH && a >= ATTR_SOLID) return true;
    const bool resting_place = a == CELL_RESTING_BLOCK || (a >= 0x20 && a <= 0x2F) || (a >= 0xA0 && a <= 0xAF);
    if (h == g && resting_place) return true;
    return g > h;
}

bool fx_block_path_blocked(int32_t x, int32_t z) {
    if (fx_block_cell_blocked(x >> 16, z >> 16)) return true;
    const EffectObject& o = self();
    const bool x_axis = along_x();
    const int32_t along = x_axis ? x : z;
    if ((along & 0xFFFF) == 0) return false;
    // Between two cells: a step up on the border stops it.
    const int32_t mx = x_axis ? whole(x) | 0x8000 : x, mz = x_axis ? z : whole(z) | 0x8000;
    fld_ground_height_slope(mx, mz, o.facing & 7);
    if (g_slope_flag && fld_ground_height(mx, mz) > fx_height_units()) return true;
    if ((x_axis ? o.velocity_x : o.velocity_z) < 0) return false;
    return x_axis ? fx_block_cell_blocked((x >> 16) + 1, z >> 16) : fx_block_cell_blocked(x >> 16, (z >> 16) + 1);
}

bool fx_block_hit_actor() {
    EffectObject& o = self();
    const uint8_t a = fld_find_actor_at_point(o.x, o.z, 0);
    if (a != OBJECT_NONE) {
        fld_set_hit_mark(a);
    } else {
        const uint8_t p = fld_find_party_actor_at_point(o.x, o.z, 0);
        if (p == OBJECT_NONE) return false;
        // A follower it reaches answers with its state byte; the leader only stops it.
        if (p != 0) g_party_actors[p].head.state = 1;
    }
    o.mode = BLOCK_VANISHING;
    show();
    return true;
}

void fx_block_set_target(bool back) {
    EffectObject& o = self();
    o.carrier = 0;
    if (o.x & 0xFFFF) {
        o.carrier = whole(o.x) + (o.velocity_x > 0 && !back ? 0x10000 : 0);
    } else if (o.z & 0xFFFF) {
        o.carrier = whole(o.z) + (o.velocity_z > 0 && !back ? 0x10000 : 0);
    }
    o.mode = BLOCK_LAST_MOVE;
}

void fx_run_sliding_block() { dispatch(k_block_states, self().mode); }
