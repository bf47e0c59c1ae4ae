// The screen lens (kind 81): the screen round a point copied to spare video memory and drawn back
// over it as a rippling water drop or a magnifying lens. Three variants by the first state the
// spawner writes: 0 the ripple that swells, holds until cue 11, calms and bursts out as a lens;
// 6 the same up to the hold, then shrinking to nothing; 10 a full-screen lens collapsing.
//
// Object bytes: model_id the wobble's amplitude in pixels, depth_key the radius in pixels,
// sequence_position the wobble's phase, frame the frames of the state, and the projected point in
// float_screen_x, _y, _z.
#include <algorithm>

#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/captures/glyph_pages.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/lights/lights.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/random.h"

uint16_t g_fx_wobble[FX_WOBBLE_ROWS];

namespace {

constexpr uint8_t LENS_LAYER = 2;
constexpr int PATCH_HALF = 64;      // half the captured square's side
constexpr int PATCH_HEIGHT = 128;
constexpr uint8_t CUE_CALM = 11;
constexpr uint8_t GIVE_BACK = 12;
constexpr FxColour BLUE_RIM = {64, 64, 128};
constexpr FxColour MIDDLE = {96, 96, 96};
constexpr FxColour RED_RIM = {128, 64, 64};

uint16_t patch_page() { return plat_texture_page_word(2, 0, FX_PATCH_X, FX_PATCH_Y); }

FxVertex at(float x, float y, float z, FxColour c, int u, int v) {
    return {x, y, z, c, static_cast<uint8_t>(u), static_cast<uint8_t>(v)};
}

// One of the square's halves from (x, y) of the screen to (dest_x, dest_y), shrunk to the part
// inside the draw area, so that a point near the edge copies nothing from outside the frame.
void copy_half(int x, int y, uint32_t dest_x, uint32_t dest_y) {
    const RectI16& area = g_cur_frame->draw.clip;
    const int x0 = std::max(x, static_cast<int>(area.x));
    const int y0 = std::max(y, static_cast<int>(area.y));
    const int x1 = std::min(x + PATCH_HALF, area.x + area.w);
    const int y1 = std::min(y + PATCH_HEIGHT, area.y + area.h);
    if (x1 <= x0 || y1 <= y0) return;
    const RectI16 source = {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1 - x0),
                            static_cast<int16_t>(y1 - y0)};
    fx_draw_move_image(fx_to_layer(LENS_LAYER), source, dest_x + static_cast<uint32_t>(x0 - x),
                       dest_y + static_cast<uint32_t>(y0 - y));
}

}  // namespace

void fx_push_wobble(uint16_t phase) {
    std::copy_backward(g_fx_wobble, g_fx_wobble + FX_WOBBLE_ROWS - 1, g_fx_wobble + FX_WOBBLE_ROWS);
    g_fx_wobble[0] = phase;
}

void fx_capture_screen_patch() {
    const EffectObject& o = *g_current_object;
    // The patch lies over the frame-glyph pages; the lens holds them until its last frame is
    // drawn.
    fx_borrow_glyph_pages_for_current();
    const int y = fx_screen_int(o.float_screen_y - PATCH_HALF) + 240 * g_frame_index;
    copy_half(fx_screen_int(o.float_screen_x - PATCH_HALF), y, FX_PATCH_X, FX_PATCH_Y);
    copy_half(fx_screen_int(o.float_screen_x), y, FX_PATCH_X, FX_PATCH_Y + PATCH_HEIGHT);
}

void fx_draw_wavy_disc(uint16_t radius, uint16_t amplitude) {
    const EffectObject& o = *g_current_object;
    const float fx = o.float_screen_x, fy = o.float_screen_y, fz = o.float_screen_z;
    const int r = radius;
    const FxTarget layer = fx_to_layer(LENS_LAYER);
    for (int i = 0; i < 2 * r; i++) {
        const int k = r - 1 - i;
        const int w = plat_geo_isqrt(fx_wrap_sub(fx_wrap_mul(r, r), fx_wrap_mul(k, k)));
        const int d = (plat_geo_sin(g_fx_wobble[std::min(i, FX_WOBBLE_ROWS - 1)]) * amplitude) >> 12;
        const float y0 = fy - static_cast<float>(r) + static_cast<float>(i), y1 = y0 + 1;
        const float left = fx - static_cast<float>(w) + static_cast<float>(d), mid = fx + static_cast<float>(d);
        const float right = mid + static_cast<float>(w);
        const int v0 = i - r + 64, v1 = i - r - 64;  // the left half's rows, then the right half's
        const FxVertex l[4] = {at(left, y0, fz, BLUE_RIM, 64 - w, v0), at(mid, y0, fz, MIDDLE, 64, v0),
                               at(left, y1, fz, BLUE_RIM, 64 - w, v0 + 1), at(mid, y1, fz, MIDDLE, 64, v0 + 1)};
        fx_draw_gouraud_textured_quad(layer, l, 0, patch_page(), false);
        const FxVertex rq[4] = {at(mid, y0, fz, MIDDLE, 0, v1), at(right, y0, fz, RED_RIM, w, v1),
                                at(mid, y1, fz, MIDDLE, 0, v1 + 1), at(right, y1, fz, RED_RIM, w, v1 + 1)};
        fx_draw_gouraud_textured_quad(layer, rq, 0, patch_page(), false);
    }
}

void fx_draw_lens(uint16_t radius) {
    const EffectObject& o = *g_current_object;
    const float fx = o.float_screen_x, fy = o.float_screen_y, fz = o.float_screen_z;
    const int32_t r = radius;
    const FxTarget layer = fx_to_layer(LENS_LAYER);
    for (int j = 0; j < 16; j++) {
        const uint16_t a = static_cast<uint16_t>(3072 + 128 * j), b = static_cast<uint16_t>(a + 128);
        const float ya = fy + static_cast<float>((plat_geo_sin(a) * r) >> 12);
        const float yb = fy + static_cast<float>((plat_geo_sin(b) * r) >> 12);
        const float xa = static_cast<float>((plat_geo_cos(a) * r) >> 12);
        const float xb = static_cast<float>((plat_geo_cos(b) * r) >> 12);
        const int ua = (plat_geo_cos(a) * 32) >> 12, ub = (plat_geo_cos(b) * 32) >> 12;
        const int va = (plat_geo_sin(a) * 32) >> 12, vb = (plat_geo_sin(b) * 32) >> 12;
        const FxVertex l[4] = {at(fx - xa, ya, fz, BLUE_RIM, 63 - ua, 64 + va), at(fx, ya, fz, MIDDLE, 63, 64 + va),
                               at(fx - xb, yb, fz, BLUE_RIM, 63 - ub, 64 + vb), at(fx, yb, fz, MIDDLE, 63, 64 + vb)};
        fx_draw_gouraud_textured_quad(layer, l, 0, patch_page(), false);
        const FxVertex rq[4] = {at(fx, ya, fz, MIDDLE, 0, va - 64), at(fx + xa, ya, fz, RED_RIM, ua, va - 64),
                                at(fx, yb, fz, MIDDLE, 0, vb - 64), at(fx + xb, yb, fz, RED_RIM, ub, vb - 64)};
        fx_draw_gouraud_textured_quad(layer, rq, 0, patch_page(), false);
    }
}

namespace {

void project_point(EffectObject& o) {
    sys_load_camera_view();
    const int32_t position[3] = {o.x, o.z, o.height};
    VertXYZ p = {};
    sys_project_world_point(position, &p);
    o.float_screen_x = p.x;
    o.float_screen_y = p.y;
    o.float_screen_z = p.z;
}

}  // namespace

void fx_draw_ripple() {
    EffectObject& o = *g_current_object;
    project_point(o);
    fx_capture_screen_patch();
    fx_push_wobble(o.sequence_position);
    fx_draw_wavy_disc(o.depth_key, o.model_id);
}

namespace {

void stir(EffectObject& o) { o.sequence_position = static_cast<uint16_t>(o.sequence_position + (plat_rand() & 255)); }

// States 0 and 6: a calm history of 64 phases, then the ripple swells.
void ripple_start(EffectObject& o, uint16_t sound) {
    o.frame = 32;
    o.depth_key = 0;
    o.sequence_position = 0;
    for (int i = 0; i < 64; i++) {
        stir(o);
        fx_push_wobble(o.sequence_position);
    }
    o.model_id = 0;
    sys_play_sound_effect(sound);
    o.mode++;
}

// States 1 and 7: 32 frames to radius 32, the amplitude one more every fourth frame.
void ripple_swell(EffectObject& o, uint16_t next_frames) {
    fx_draw_ripple();
    stir(o);
    if ((o.frame & 3) == 0) o.model_id++;
    o.depth_key++;
    if (--o.frame != 0) return;
    o.frame = next_frames;
    o.mode++;
}

// States 2 and 8: the ripple until the scene's cue; the next state runs 32 frames.
void ripple_hold(EffectObject& o) {
    fx_draw_ripple();
    stir(o);
    if (g_script_scratch[0] != CUE_CALM) return;
    o.frame = 32;
    o.mode++;
}

void state0(EffectObject& o) { ripple_start(o, 520); }
void state1(EffectObject& o) { ripple_swell(o, 150); }

void state3_calm(EffectObject& o) {
    fx_draw_ripple();
    stir(o);
    if ((o.frame & 3) == 0) o.model_id--;
    if (o.frame == 2) sys_play_sound_effect(524);
    if (--o.frame != 0) return;
    o.frame = 64;
    o.mode = 4;
}

// The last ripple frame's patch, magnified: shrinking to radius 16 over 64 frames...
void state4_shrink(EffectObject& o) {
    fx_draw_lens(o.depth_key);
    if ((o.frame & 3) == 0) o.depth_key--;
    if (--o.frame != 0) return;
    sys_play_sound_effect(521);
    o.frame = 20;
    o.mode = 5;
}

// ...then bursting out by 16 a frame.
void state5_burst(EffectObject& o) {
    fx_draw_lens(o.depth_key);
    o.depth_key = static_cast<uint16_t>(o.depth_key + 16);
    if (--o.frame == 0) o.mode = GIVE_BACK;
}

void state6(EffectObject& o) { ripple_start(o, 514); }
void state7(EffectObject& o) { ripple_swell(o, 45); }

// The second variant's lens shrinks from radius 32 and amplitude 8 to nothing in the 32 frames
// its hold gave it.
void state9_vanish(EffectObject& o) {
    fx_draw_lens(o.depth_key);
    stir(o);
    if ((o.frame & 3) == 0) o.model_id--;
    o.depth_key--;
    if (--o.frame == 0) o.mode = GIVE_BACK;
}

void state10_full_screen(EffectObject& o) {
    project_point(o);
    o.depth_key = 320;
    o.frame = 20;
    o.mode = 11;
    fx_capture_screen_patch();
    fx_draw_lens(320);
}

void state11_collapse(EffectObject& o) {
    fx_draw_lens(o.depth_key);
    o.depth_key = static_cast<uint16_t>(o.depth_key - 16);
    if (--o.frame == 0) o.mode = GIVE_BACK;
}

// A frame after the last lens, whose packets read the patch when that frame is drawn, the
// frame-glyph pages are given back and the object ends.
void state12_give_back(EffectObject&) {
    fx_give_back_glyph_pages_for_current();
    fld_deactivate_current();
}

void (*const k_lens_states[])(EffectObject&) = {
    state0, state1, ripple_hold, state3_calm, state4_shrink, state5_burst,
    state6, state7, ripple_hold, state9_vanish, state10_full_screen, state11_collapse,
    state12_give_back,
};

}  // namespace

void fx_run_screen_lens() { dispatch(k_lens_states, g_current_object->mode, *g_current_object); }
