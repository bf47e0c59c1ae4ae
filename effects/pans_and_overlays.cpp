// Camera pans, the switch cool-down, the full-screen overlays of story scenes and the split
// images of the leader and of a field actor.
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/fx_split.h"
#include "effects/scene_effects.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/objects/effect_slots.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

// ---------------------------------------------------------------------------------------------
// Camera pans (kind 19, and kind 49 with the camera distance). The object's timer is the
// frames of the pan; angle_x, angle_z and yaw (`rot_x`, `rot_y`, `rot_z` elsewhere) hold the
// target angles in their low 16 bits; kind 49's velocity_x the distance target, velocity_z its
// 16.16 step.

constexpr uint8_t KIND_CAMERA_PAN_HEIGHT = 49;

int32_t g_pan_angle_acc[3];
int32_t g_pan_angle_step[3];

static int16_t& pan_angle(int i) {
    switch (i) {
    case 0: return g_view_angles.x;
    case 1: return g_view_angles.y;
    default: return g_view_angles.z;
    }
}

static int16_t pan_target(const EffectObject& o, int i) {
    switch (i) {
    case 0: return static_cast<int16_t>(o.angle_x);
    case 1: return static_cast<int16_t>(o.angle_z);
    default: return static_cast<int16_t>(o.yaw);
    }
}

// (target - now) << 16 over the frames, truncated toward zero.
static int32_t pan_step(int32_t target, int32_t now, uint8_t frames) {
    return static_cast<int32_t>((static_cast<int64_t>(target - now) * 65536) / frames);
}

void fx_load_pan_accumulators() {
    for (int i = 0; i < 3; i++) g_pan_angle_acc[i] = static_cast<int32_t>(static_cast<uint32_t>(pan_angle(i)) << 16);
}

static void pan_end(EffectObject& o) {
    for (int i = 0; i < 3; i++) pan_angle(i) = pan_target(o, i);
    if (o.slot == KIND_CAMERA_PAN_HEIGHT) g_view_distance_offset = static_cast<int16_t>(o.velocity_x);
    g_event_scene_flags &= static_cast<uint8_t>(~SCENE_FLAG_CAMERA_PAN);
    fld_deactivate_current();
}

static void pan_start(EffectObject& o) {
    // Its spawners give 2 frames or more; 0 would divide by zero, so such a pan arrives at once.
    if (o.step_frames == 0) {
        pan_end(o);
        return;
    }
    fx_load_pan_accumulators();
    for (int i = 0; i < 3; i++) g_pan_angle_step[i] = pan_step(pan_target(o, i), pan_angle(i), o.step_frames);
    if (o.slot == KIND_CAMERA_PAN_HEIGHT)
        o.velocity_z = pan_step(static_cast<int16_t>(o.velocity_x), g_view_distance_offset, o.step_frames);
    g_event_scene_flags |= SCENE_FLAG_CAMERA_PAN;
    o.mode = 1;
}

// Kind 49's distance moves by the step's integer part rounded down, held at its target.
static void pan_distance(const EffectObject& o) {
    const int32_t target = static_cast<int16_t>(o.velocity_x);
    // A slot found mid-pan holds any step: the sum wraps as the word it is.
    const int32_t moved =
        fx_wrap_add(static_cast<int32_t>(static_cast<uint32_t>(g_view_distance_offset) << 16), o.velocity_z);
    int32_t d = moved >> 16;
    if ((o.velocity_z >= 0 && d > target) || (o.velocity_z < 0 && d < target)) d = target;
    g_view_distance_offset = static_cast<int16_t>(d);
}

static void pan_move(EffectObject& o) {
    if (o.step_frames == 0) {
        o.mode = 2;
        return;
    }
    for (int i = 0; i < 3; i++) {
        g_pan_angle_acc[i] = fx_wrap_add(g_pan_angle_acc[i], g_pan_angle_step[i]);
        pan_angle(i) = static_cast<int16_t>(g_pan_angle_acc[i] >> 16);
    }
    if (o.slot == KIND_CAMERA_PAN_HEIGHT) pan_distance(o);
    o.step_frames--;
}

static void (*const k_pan_states[])(EffectObject&) = {pan_start, pan_move, pan_end};

// The map is rebuilt for the new angles in every frame the pan runs.
void fx_run_camera_pan() {
    dispatch(k_pan_states, g_current_object->mode, *g_current_object);
    g_map_redraw = 2;
}

void fx_run_camera_pan_height() { fx_run_camera_pan(); }

// ---------------------------------------------------------------------------------------------
// Switch cool-down (kind 4): the timer counts down, then global flag 28 is cleared.

constexpr uint8_t KIND_SWITCH_COOLDOWN = 4;

void fx_start_switch_cooldown(uint8_t frames) {
    EffectObject* o = fx_spawn_effect(KIND_SWITCH_COOLDOWN);
    if (!o) return;
    o->step_frames = frames;
    sys_set_flag(g_global_flags, FLAG_SWITCH_COOLDOWN);
}

void fx_run_switch_cooldown() {
    EffectObject& o = *g_current_object;
    if (o.step_frames != 0) {
        o.step_frames--;
        return;
    }
    sys_clear_flag(g_global_flags, FLAG_SWITCH_COOLDOWN);
    fld_deactivate_current();
}

// ---------------------------------------------------------------------------------------------
// Full-screen glow (kind 7): fades in by 2 a frame to 128, holds 2 x 256 frames, fades out.

constexpr uint8_t GLOW_LEVEL = 128;
constexpr uint8_t GLOW_STEP = 2;
constexpr uint8_t GLOW_CUE = 20;  // script scratch byte 0 when the glow is full
// Its spawners (placement records) give no layer: a slot's leftover one would put the glow
// anywhere or nowhere, so it takes the screen washes' layer.
constexpr uint8_t GLOW_LAYER = 2;

static void glow_draw(const EffectObject& o) {
    const FxTarget layer = fx_to_layer(o.layer);
    fx_draw_mode(layer, 1, 2, 832, 256, 0);
    // 1768 lines high: it reaches far past the bottom of the screen.
    fx_draw_sprite(layer, 32, 32, 256, 1768, 0, 32, plat_clut_word(0, 490), {o.colour_r, o.colour_g, o.colour_b},
                   true);
}

static void shift_colour(EffectObject& o, int step) {
    o.colour_r = static_cast<uint8_t>(o.colour_r + step);
    o.colour_g = static_cast<uint8_t>(o.colour_g + step);
    o.colour_b = static_cast<uint8_t>(o.colour_b + step);
}

static void glow_start(EffectObject& o) {
    o.colour_r = o.colour_g = o.colour_b = 0;
    o.layer = GLOW_LAYER;
    o.step_frames = 240;
    o.mode = 1;
}

static void glow_fade_in(EffectObject& o) {
    glow_draw(o);
    shift_colour(o, GLOW_STEP);
    if (o.colour_r == GLOW_LEVEL) {
        g_script_scratch[0] = GLOW_CUE;
        o.step_frames = 255;
        o.mode = 2;
    }
}

static void glow_hold(EffectObject& o) {
    glow_draw(o);
    if (o.step_frames == 0) {
        o.step_frames = 255;
        o.mode++;
    } else {
        o.step_frames--;
    }
}

static void glow_fade_out(EffectObject& o) {
    glow_draw(o);
    shift_colour(o, -GLOW_STEP);
    if (o.colour_r == 0) {
        o.step_frames = 0;
        fld_deactivate_current();
    }
}

static void (*const k_glow_states[])(EffectObject&) = {glow_start, glow_fade_in, glow_hold, glow_hold,
                                                       glow_fade_out};

void fx_run_full_screen_glow() { dispatch(k_glow_states, g_current_object->mode, *g_current_object); }

// ---------------------------------------------------------------------------------------------
// The blend quad (kind 17) and the darkening gradient over the top of the screen (kind 18): the
// scene that starts them together frees them.

void fx_run_blend_quad() { fx_draw_full_screen_tint(3, FX_BLACK); }

void fx_run_top_gradient() {
    const FxTarget layer = fx_to_layer(2);
    fx_draw_mode(layer, 1, 2, 320, 0, 1);
    fx_draw_gouraud_rect(layer, 0, 0, 320, 100, {200, 200, 200}, FX_BLACK, true);
    fx_draw_mode(layer, 2, 3, 320, 320, 0);
}

// ---------------------------------------------------------------------------------------------
// Screen darkening around a message (kind 56): darkens by 6 a frame to 90, opens area message
// 31, and brightens again once the message has closed.

constexpr uint8_t DARKEN_FRAMES = 16;
constexpr uint8_t DARKEN_STEP = 6;
constexpr uint16_t DARKEN_MESSAGE = 31;

static void darken_draw(const EffectObject& o) {
    const FxTarget layer = fx_to_layer(2);
    fx_draw_mode(layer, 0, 2, 960, 0, 0);
    fx_draw_tile(layer, 0, 0, 320, 240, {o.colour_r, o.colour_g, o.colour_b}, true);
}

static void darken_start(EffectObject& o) {
    o.step_frames = DARKEN_FRAMES;
    o.colour_r = o.colour_g = o.colour_b = 0;
    o.mode = 1;
}

static void darken_in(EffectObject& o) {
    if (--o.step_frames != 0) {
        shift_colour(o, DARKEN_STEP);
    } else {
        sys_show_area_message(DARKEN_MESSAGE);
        g_mode_request = REQUEST_MESSAGE;
        o.mode = 2;
    }
    darken_draw(o);
}

static void darken_wait(EffectObject& o) {
    if (g_mode_request != REQUEST_MESSAGE) {
        o.step_frames = DARKEN_FRAMES;
        o.mode = 3;
    }
    darken_draw(o);
}

static void darken_out(EffectObject& o) {
    if (--o.step_frames != 0) {
        shift_colour(o, -DARKEN_STEP);
    } else {
        o.mode = 4;
    }
    darken_draw(o);
}

static void darken_end(EffectObject&) { fld_deactivate_current(); }

static void (*const k_darken_states[])(EffectObject&) = {darken_start, darken_in, darken_wait, darken_out,
                                                         darken_end};

void fx_run_screen_darken() { dispatch(k_darken_states, g_current_object->mode, *g_current_object); }

// ---------------------------------------------------------------------------------------------
// Split images: the leader (kind 20) as two copies of party member 0's model, or field actor
// `parameter` (kind 60, `owner` elsewhere) as two sprite actors.

// Party member 0 with model slot 1 at cell (3, 7), facing 5; animation 97 from position 12.
static const uint8_t k_leader_copy_record[16] = {0x65, 0x00, 0x03, 0x03, 0x00, 0x03, 0x00, 0x07,
                                                 0x06, 0x02, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x01};
static const uint8_t k_actor_copy_record[17] = {0x01, 0x00, 0xED, 0x00, 0x03, 0x03, 0x01, 0x24, 0x01,
                                                0x48, 0x06, 0x02, 0x00, 0x48, 0xFF, 0xFF, 0x00};
constexpr int32_t SPLIT_SHIFT = 0x1000;

static const FxSplitCopies k_leader_copies = {
    fld_create_party_model_actor, k_leader_copy_record, SPLIT_SHIFT, -SPLIT_SHIFT, 97, 12, nullptr,
};
static const FxSplitCopies k_actor_copies = {
    fld_create_sprite_actor, k_actor_copy_record, -SPLIT_SHIFT, SPLIT_SHIFT, FX_SPLIT_KEEP_ANIMATION, 0, nullptr,
};

static ObjectHead* split_actor_source() {
    const uint8_t owner = g_current_object->parameter;
    return owner < FIELD_ACTOR_COUNT ? &g_field_actors[owner].head : nullptr;
}

static void leader_split_start() { fx_split_start(k_leader_copies); }
static void leader_split_hold() { fx_split_hold(&g_party_actors[0].head); }
static void actor_split_start() { fx_split_start(k_actor_copies); }
static void actor_split_hold() { fx_split_hold(split_actor_source()); }

static void (*const k_leader_split_states[])() = {leader_split_start, leader_split_hold, fx_split_end};
static void (*const k_actor_split_states[])() = {actor_split_start, actor_split_hold, fx_split_end};

void fx_run_leader_split() { dispatch(k_leader_split_states, g_current_object->mode); }
void fx_run_actor_split() { dispatch(k_actor_split_states, g_current_object->mode); }
