// The glow over a field actor (kind 157). While it is attached, the actor's draw flag bit 3
// makes the draw pass put the actor's sprite into the capture area at its image position rather
// than on the screen; the glow is that image laid back over the actor additively, pulsing green
// or at a level that fades in or out. A battle or the camp menu takes the flag off until it is
// over, when the glow attaches again; the end of the fade-out takes it off for good.
#include <cstdint>

#include "core/data/mode_state.h"
#include "core/media/camera.h"
#include "effects/captures/glyph_pages.h"
#include "effects/captures/glowing_box.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "field/actors/field_actor.h"
#include "field/objects/draw_pass.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"

namespace {

constexpr uint8_t GLOW_FULL_TOP = 112;
constexpr uint8_t GLOW_FULL_BOTTOM = 48;
constexpr uint8_t PULSE_STEP = 8;
constexpr int16_t IMAGE_WIDTH = 24;
constexpr int16_t IMAGE_HEIGHT = 48;
constexpr int16_t IMAGE_LEFT = 12;   // of the image's centre column
constexpr int16_t IMAGE_ABOVE = 37;  // of its base row

bool field_paused() { return g_mode_request == REQUEST_BATTLE || g_mode_request == REQUEST_CAMP_MENU; }

ObjectHead& actor_of(const EffectObject& o) { return g_field_actors[o.parameter].head; }

void take_flag_off(EffectObject& o) {
    if (o.parameter < FIELD_ACTOR_COUNT) actor_of(o).draw_flags &= static_cast<uint8_t>(~DRAW_CAPTURE);
}

// Paused by a battle or the camp menu, whose windows are drawn from the frame-glyph pages the
// capture wrote over: they are given back at once (nothing drawn in this frame reads them).
void detach(EffectObject& o) {
    take_flag_off(o);
    fx_give_back_glyph_pages_for_current();
    o.mode = 0;
}

FxColour grey(uint8_t v) { return {v, v, v}; }

void draw_glow(int16_t x, int16_t y, const FxColour (&c)[4]) {
    const EffectObject& o = *g_current_object;
    const float z = o.float_screen_z;
    auto u = [&](int dx) { return static_cast<uint8_t>(o.screen_x + dx); };
    auto v = [&](int dy) { return static_cast<uint8_t>(o.screen_y + dy); };
    const float x0 = x, y0 = y, x1 = static_cast<float>(x + IMAGE_WIDTH), y1 = static_cast<float>(y + IMAGE_HEIGHT);
    const int16_t below = IMAGE_HEIGHT - IMAGE_ABOVE;
    const FxVertex q[4] = {{x0, y0, z, c[0], u(-IMAGE_LEFT), v(-IMAGE_ABOVE)},
                           {x1, y0, z, c[1], u(IMAGE_LEFT), v(-IMAGE_ABOVE)},
                           {x0, y1, z, c[2], u(-IMAGE_LEFT), v(below)},
                           {x1, y1, z, c[3], u(IMAGE_LEFT), v(below)}};
    fx_draw_gouraud_textured_quad(fx_at_row(o.x, o.z, 1), q, 0,
                                  plat_texture_page_word(2, 1, CAPTURE_AREA_X, CAPTURE_AREA_Y), true);
}

using StateFn = void (*)(EffectObject&);

void pulse_step(EffectObject& o) {
    int16_t at[2];
    fx_project_actor_glow(at);
    o.step_frames = static_cast<uint8_t>(o.step_frames + PULSE_STEP);
    o.colour_r = static_cast<uint8_t>(plat_geo_sin(o.step_frames * 16) >> 7);
    o.colour_g = static_cast<uint8_t>(plat_geo_cos(o.step_frames * 16) >> 7);
    fx_draw_actor_glow_pulse(at[0], at[1]);
}

void glow_attach(EffectObject& o) {
    if (field_paused()) return;
    if (o.parameter >= FIELD_ACTOR_COUNT) {
        fld_deactivate_current();
        return;
    }
    ObjectHead& a = actor_of(o);
    // The actor's picture is drawn over the frame-glyph pages from this frame on.
    fx_borrow_glyph_pages_for_current(FX_PAGES_MAX_W);
    a.draw_flags |= DRAW_CAPTURE;
    a.screen_x = o.screen_x;
    a.screen_y = o.screen_y;
    o.x = a.x;
    o.z = a.z;
    o.height = a.height;
    o.colour_r = o.colour_g = o.colour_b = 0;
    if (o.kind == 0) {
        pulse_step(o);
        o.mode = 1;
    } else {
        o.mode = 2;
    }
}

void glow_pulse(EffectObject& o) {
    if (field_paused()) detach(o);
    else pulse_step(o);
}

void glow_fade_in(EffectObject& o) {
    // Paused, the glow draws nothing more: a quad drawn now would read the pages given back.
    // The attach starts the fade again from 0 in any case.
    if (field_paused()) {
        detach(o);
        return;
    }
    int16_t at[2];
    fx_project_actor_glow(at);
    if (o.colour_r < GLOW_FULL_TOP) o.colour_r = static_cast<uint8_t>(o.colour_r + 2);
    if (o.colour_g < GLOW_FULL_BOTTOM) o.colour_g++;
    fx_draw_actor_glow_level(at[0], at[1]);
    if (o.colour_r == GLOW_FULL_TOP && o.colour_g == GLOW_FULL_BOTTOM) {
        o.kind = 0;
        o.mode = 1;
    }
}

void glow_fade_out(EffectObject& o) {
    // A battle or the camp menu opening on a fading glow ends it at once: held through the
    // menu, the pages would leave its windows unframed.
    if (field_paused()) {
        take_flag_off(o);
        fx_give_back_glyph_pages_for_current();
        fld_deactivate_current();
        return;
    }
    int16_t at[2];
    fx_project_actor_glow(at);
    if (o.colour_r != 0) o.colour_r = static_cast<uint8_t>(o.colour_r - 2);
    if (o.colour_g != 0) o.colour_g--;
    fx_draw_actor_glow_level(at[0], at[1]);
    // Faded out, the glow gives the actor back to the screen: left marked, it would go on being
    // drawn only into the capture area, out of sight until it is made again.
    if (o.colour_r == 0 && o.colour_g == 0) {
        take_flag_off(o);
        o.mode = 4;
    }
}

// A frame after the last glow, whose quad reads the pages when that frame is drawn, they are
// given back and the object ends.
void glow_give_back(EffectObject&) {
    fx_give_back_glyph_pages_for_current();
    fld_deactivate_current();
}

const StateFn k_glow_states[] = {glow_attach, glow_pulse, glow_fade_in, glow_fade_out, glow_give_back};

}  // namespace

void fx_project_actor_glow(int16_t out[2]) {
    EffectObject& o = *g_current_object;
    if (o.parameter < FIELD_ACTOR_COUNT) {
        ObjectHead& a = actor_of(o);
        a.screen_x = o.screen_x;
        a.screen_y = o.screen_y;
    }
    sys_load_camera_view();
    const int32_t p[3] = {o.x, o.z, o.height};
    const SVector v = sys_world_to_model(p);
    float xy[2] = {};
    int32_t dq = 0;
    o.depth = plat_geo_project(&v, xy, &dq);
    plat_geo_store_z1(&o.float_screen_z);
    out[0] = static_cast<int16_t>(fx_screen_int(xy[0]) - IMAGE_LEFT);
    out[1] = static_cast<int16_t>(fx_screen_int(xy[1]) - IMAGE_ABOVE);
}

void fx_draw_actor_glow_pulse(int16_t x, int16_t y) {
    const EffectObject& o = *g_current_object;
    const FxColour c[4] = {grey(144), grey(144), {0, static_cast<uint8_t>(o.colour_r + 32), 0},
                           {0, static_cast<uint8_t>(o.colour_g + 32), 0}};
    draw_glow(x, y, c);
}

void fx_draw_actor_glow_level(int16_t x, int16_t y) {
    const EffectObject& o = *g_current_object;
    const FxColour c[4] = {grey(o.colour_r), grey(o.colour_r), grey(o.colour_g), grey(o.colour_g)};
    draw_glow(x, y, c);
}

void fx_run_actor_glow() { dispatch(k_glow_states, g_current_object->mode, *g_current_object); }
