// Kind 52, what a broken or searched cell leaves: falling rubble with a camera jolt, a coin, a
// shower of sparkles, a falling sprite and a sprite that drifts away. The sub-kind is the kind's
// state byte, its step the second state byte.
#include "effects/map_gimmicks/map_gimmicks.h"

#include "core/data/area_state.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/objects/effect_slots.h"
#include "field/objects/sprite_layer.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

namespace {

constexpr uint16_t SHEET_BALLOONS = 24;   // the coin, sparkles and falling sprite
constexpr uint16_t SHEET_DRIFTING = 70;
constexpr uint16_t SHEET_RUBBLE = 27;
constexpr uint16_t SHEET_RUBBLE_STONE = 530;
// The areas whose rubble is of the other stone.
constexpr uint16_t k_stone_areas[] = {7, 8, 9, 10, 14, 17, 19, 29, 96};

constexpr uint16_t SOUND_RUBBLE = 268;
constexpr int16_t JOLT_DISTANCE = 128;
constexpr uint8_t JOLT_REDRAW = 3;
constexpr int32_t RUBBLE_FALL = -0x80000;
constexpr int32_t RUBBLE_SLOW = 2048;   // a piece this slow on an axis drifts little along it
constexpr uint8_t RUBBLE_SHOWN = 16;
constexpr uint8_t RUBBLE_BLINKING = 8;
constexpr int32_t GRAVITY = -8;
constexpr int16_t COIN_HIGH = 256;
constexpr uint8_t SPARKLES = 5;
constexpr uint8_t ANIM_COIN = 8;
constexpr uint8_t ANIM_FALLING = 9;
constexpr uint8_t ANIM_SPARKLE = 11;    // + 0, 1 or 2

EffectObject& self() { return *g_current_object; }
int16_t ground() { return fld_ground_height(self().x, self().z); }
void next_step() { self().state++; }
bool odd_frame() { return (g_frame_counter & 1) != 0; }

// The plain sprite look of the pieces; `anim_mode` 1 scales it by depth.
void plain_sprite(uint8_t anim_mode) {
    EffectObject& o = self();
    o.draw_flags = 0;
    o.variant = 0;
    o.depth_bias++;
    o.model_flag = anim_mode;
    o.blend_mode = 0;
    o.colour_r = o.colour_g = o.colour_b = 0;
}

// A child of this kind in `sub_kind`, step `step`, at the parent's point; null when the pool is full.
EffectObject* spawn_child(uint8_t sub_kind, uint8_t step) {
    const EffectObject& o = self();
    EffectObject* c = fx_spawn_effect(EFFECT_TILE);
    if (!c) return nullptr;
    c->mode = sub_kind;
    c->state = step;
    c->x = o.x;
    c->z = o.z;
    c->height = o.height;
    return c;
}

// ---- rubble ----

void rubble_burst() {
    EffectObject& o = self();
    for (uint8_t i = 0; i < TILE_RUBBLE_PIECES; i++)
        if (EffectObject* piece = spawn_child(TILE_RUBBLE, 2)) piece->kind = i;
    sys_play_sound_effect(SOUND_RUBBLE);
    if (o.parameter == 0) {
        fld_deactivate_current();
        return;
    }
    // The jolt: the camera a little closer for one frame.
    g_view_distance_offset = static_cast<int16_t>(g_view_distance_offset - JOLT_DISTANCE);
    g_map_redraw = JOLT_REDRAW;
    next_step();
}

void rubble_jolt_back() {
    g_view_distance_offset = 0;
    fld_deactivate_current();
}

void rubble_piece_start() {
    EffectObject& o = self();
    if (fld_set_sprite_sheet(fx_rubble_sheet())) {
        fld_deactivate_current();
        return;
    }
    fx_set_height_units(fx_height_units() + (plat_rand() & 127));
    o.x = fx_wrap_add(o.x, plat_rand() & 0x7FFF);
    o.z = fx_wrap_add(o.z, plat_rand() & 0x7FFF);
    o.velocity_x = plat_rand() & 0xFFF;
    o.velocity_z = plat_rand() & 0xFFF;
    o.vertical_velocity = RUBBLE_FALL;
    plain_sprite(0);
    const bool slow_x = o.velocity_x <= RUBBLE_SLOW, slow_z = o.velocity_z <= RUBBLE_SLOW;
    o.variant = slow_x && !slow_z ? 1 : 0;
    fld_set_animation(slow_x && slow_z ? 0 : 1);
    o.step_frames = RUBBLE_SHOWN;
    o.half_mark = RUBBLE_BLINKING;
    next_step();
}

// Shown for 16 frames, then blinking for 8.
void rubble_piece_fall() {
    EffectObject& o = self();
    o.x = fx_wrap_add(o.x, o.velocity_x);
    o.z = fx_wrap_add(o.z, o.velocity_z);
    o.height = fx_wrap_add(o.height, o.vertical_velocity);
    fld_advance_animation();
    if (o.step_frames != 0) {
        o.step_frames--;
        fld_queue_sprite();
    } else if (o.half_mark != 0) {
        o.half_mark--;
        if (odd_frame()) fld_queue_sprite();
    } else {
        fld_deactivate_current();
    }
}

const EffectKindFn k_rubble[] = {rubble_burst, rubble_jolt_back, rubble_piece_start, rubble_piece_fall};

// ---- coin ----

void coin_start() {
    EffectObject& o = self();
    fld_set_sprite_sheet(SHEET_BALLOONS);
    plain_sprite(0);
    o.vertical_velocity = 64;
    o.work_word = GRAVITY;
    fld_set_animation(ANIM_COIN);
    next_step();
}

// Up and back down to the ground; blinking on the way down near it.
void coin_fly() {
    fx_fall();
    fld_advance_animation();
    const int16_t g = ground();
    if (fx_height_units() <= g) {
        fld_deactivate_current();
        return;
    }
    if (fx_height_units() > g + COIN_HIGH || odd_frame()) fld_queue_sprite();
}

const EffectKindFn k_coin[] = {coin_start, coin_fly};

// ---- sparkles ----

void sparkles_start() {
    EffectObject& o = self();
    o.step_frames = 0;
    o.half_mark = SPARKLES;
    next_step();
}

// One sparkle every fourth frame, five in all.
void sparkles_emit() {
    EffectObject& o = self();
    if ((++o.step_frames & 3) != 0) return;
    spawn_child(TILE_SPARKLES, 2);
    if (--o.half_mark == 0) fld_deactivate_current();
}

void sparkle_start() {
    EffectObject& o = self();
    fld_set_sprite_sheet(SHEET_BALLOONS);
    plain_sprite(0);
    o.x = fx_wrap_add(o.x, plat_rand());
    o.z = fx_wrap_add(o.z, plat_rand());
    o.vertical_velocity = 0;
    o.work_word = GRAVITY;
    const int pick = plat_rand() & 3;
    fld_set_animation(static_cast<uint8_t>(ANIM_SPARKLE + (pick == 3 ? 2 : pick)));
    next_step();
}

void sparkle_fall() {
    fld_advance_animation();
    fx_fall();
    if (fx_height_units() > ground()) fld_queue_sprite();
    else fld_deactivate_current();
}

const EffectKindFn k_sparkles[] = {sparkles_start, sparkles_emit, sparkle_start, sparkle_fall};

// ---- falling sprite ----

void falling_start() {
    EffectObject& o = self();
    fld_set_sprite_sheet(SHEET_BALLOONS);
    plain_sprite(0);
    o.vertical_velocity = 0;
    o.work_word = GRAVITY;
    fld_set_animation(ANIM_FALLING);
    next_step();
}

void falling_fall() {
    fx_fall();
    fld_advance_animation();
    if (fx_height_units() >= ground()) fld_queue_sprite();
    else fld_deactivate_current();
}

const EffectKindFn k_falling[] = {falling_start, falling_fall};

// ---- drifting sprite ----

void drifting_start() {
    EffectObject& o = self();
    if (fld_set_sprite_sheet(SHEET_DRIFTING)) {
        fld_deactivate_current();
        return;
    }
    o.layer++;
    plain_sprite(1);
    o.velocity_x = 0;
    o.velocity_z = -8192;
    o.vertical_velocity = 64;
    fld_set_animation(0);
    next_step();
}

// Away until the queue pass finds it off the screen.
void drifting_fly() {
    EffectObject& o = self();
    o.x = fx_wrap_add(o.x, o.velocity_x);
    o.z = fx_wrap_add(o.z, o.velocity_z);
    fx_set_height_units(fx_height_units() + o.vertical_velocity);
    fld_queue_sprite();
    if (o.flags & OBJ_OFF_SCREEN) fld_deactivate_current();
}

const EffectKindFn k_drifting[] = {drifting_start, drifting_fly};

void rubble() { dispatch(k_rubble, self().state); }
void coin() { dispatch(k_coin, self().state); }
void sparkles() { dispatch(k_sparkles, self().state); }
void falling() { dispatch(k_falling, self().state); }
void drifting() { dispatch(k_drifting, self().state); }
void end() { fld_deactivate_current(); }

const EffectKindFn k_tile_effects[] = {rubble, coin, sparkles, falling, drifting, end};

}  // namespace

uint16_t fx_rubble_sheet() {
    for (const uint16_t a : k_stone_areas)
        if (g_area_number == a) return SHEET_RUBBLE_STONE;
    return SHEET_RUBBLE;
}

void fx_run_tile_effect() { dispatch(k_tile_effects, self().mode); }
