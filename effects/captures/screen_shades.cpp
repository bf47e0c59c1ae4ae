// Kind 70: the screen darkens and brightens in five phases of 12 frames, the field actors and
// the leader drawn above the darkness, and stays darkened by 44 for as long as it lives. Kind 87:
// the screen edges darkened round a bright central ellipse, kept only in area 2.
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "effects/captures/scope_shades.h"
#include "effects/captures/scene_darkening.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "field/actors/field_actor.h"
#include "field/objects/draw_pass.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"

namespace {

// Runs two screen-wide shades as small state machines, each dispatched on the current object's
// mode. Kind 70 keeps its brightness in the object's own colour: the states only change that
// colour, and the run function then draws the subtracting tile and queues the actors again, in
// that order, so that the actors stay bright. Kind 87 has no animation and draws a fixed ring
// until the area number changes.
EffectObject& self() { return *g_current_object; }

// ---- kind 70 ----

constexpr uint8_t PHASE_FRAMES = 12;
constexpr int8_t PHASE_STEP = 4;
constexpr uint8_t PHASES = 5;
constexpr uint16_t SUBTRACT_PAGE = 79;  // blend 2 at (960, 0)

// Entered with step_frames at 12, it changes the colour on eleven calls and spends the twelfth
// reloading the counter and passing to pulse_count. One phase therefore moves each channel by 11 *
// 4 = 44, and a brighten phase brings 44 back to exactly 0.
void shade_by(int8_t d) {
    EffectObject& o = self();
    if (--o.step_frames != 0) {
        o.colour_r = static_cast<uint8_t>(o.colour_r + d);
        o.colour_g = static_cast<uint8_t>(o.colour_g + d);
        o.colour_b = static_cast<uint8_t>(o.colour_b + d);
        return;
    }
    o.step_frames = PHASE_FRAMES;
    o.mode = 3;
}

void pulse_start() {
    EffectObject& o = self();
    o.step_frames = PHASE_FRAMES;
    o.mode = 1;
    o.state = 0;
    o.colour_r = o.colour_g = o.colour_b = 0;
}
void pulse_darken() { shade_by(PHASE_STEP); }
void pulse_brighten() { shade_by(-PHASE_STEP); }
// The number of finished phases picks the next one: odd counts go to mode 2 (brighten), even ones
// to mode 1 (darken). The fifth finished phase is a darken, which is why 44 is left standing;
// g_script_scratch[0] is raised once at that point.
void pulse_count() {
    EffectObject& o = self();
    if (++o.state == PHASES) {
        g_script_scratch[0]++;
        o.mode = 4;
        return;
    }
    o.mode = static_cast<uint8_t>((o.state & 1) + 1);
}

// The fifth phase leaves the darkness standing: only the drawing goes on.
void pulse_hold() {}

void (*const k_pulse_states[])() = {pulse_start, pulse_darken, pulse_brighten, pulse_count, pulse_hold};

// ---- kind 87 ----

constexpr int32_t CENTRE_X = 160, CENTRE_Y = 120;
constexpr int VIGNETTE_QUADS = 16;
constexpr uint16_t AREA_KEPT = 2;

void vignette_show() {
    fx_draw_vignette();
    // The test follows the drawing, so the ring is still drawn on the frame the area changes and
    // the object ends on its next run.
    if (g_area_number != AREA_KEPT) fx_next_state();
}
void vignette_end() { fld_deactivate_current(); }

void (*const k_vignette_states[])() = {vignette_show, vignette_end};

}  // namespace

void fx_draw_tint_tile() {
    const FxTarget layer = fx_to_layer(5);
    fx_draw_mode_page(layer, SUBTRACT_PAGE, 0);
    const EffectObject& o = self();
    fx_draw_tile(layer, 0, 0, 320, 240, {o.colour_r, o.colour_g, o.colour_b}, true);
}

void fx_requeue_actors_layer5() {
    for (FieldActor& a : g_field_actors) fx_light_actor(a.head, 5);
    fx_light_actor(g_party_actors[0].head, 5);
}

void fx_run_pulse_darkness() {
    dispatch(k_pulse_states, g_current_object->mode);
    fx_draw_tint_tile();
    fx_requeue_actors_layer5();
}

void fx_draw_vignette() {
    const FxTarget layer = fx_to_layer(1);
    fx_draw_mode(layer, 0, 2, 960, 256, 1);
    constexpr FxColour white = {255, 255, 255};
    // These are the ellipse points at angle 0: 160 + 80 and 160 + 240. Each quad starts from the
    // points where the last one ended.
    float inner[2] = {240, 120}, outer[2] = {400, 120};
    for (int k = 1; k <= VIGNETTE_QUADS; k++) {
        // A full turn is 4096, so 16 steps of 256 close the ring. At k = 4 the sine is 4096 and
        // the cosine 0, giving the inner point (160, 180) and the outer point (160, 300).
        const int32_t a = 256 * k;
        const int32_t c = plat_geo_cos(a), s = plat_geo_sin(a);
        const float in[2] = {static_cast<float>(CENTRE_X + ((c * 80) >> 12)), static_cast<float>(CENTRE_Y + ((s * 60) >> 12))};
        const float out[2] = {static_cast<float>(CENTRE_X + ((c * 240) >> 12)),
                              static_cast<float>(CENTRE_Y + ((s * 180) >> 12))};
        // Under subtraction the black inner edge takes nothing away and the white outer edge takes
        // the most, so the shade deepens outwards.
        const FxVertex v[4] = {{inner[0], inner[1], 0, FX_BLACK, 0, 0},
                               {outer[0], outer[1], 0, white, 0, 0},
                               {in[0], in[1], 0, FX_BLACK, 0, 0},
                               {out[0], out[1], 0, white, 0, 0}};
        fx_draw_gouraud_quad(layer, v, true);
        inner[0] = in[0];
        inner[1] = in[1];
        outer[0] = out[0];
        outer[1] = out[1];
    }
}

void fx_run_vignette() { dispatch(k_vignette_states, g_current_object->mode); }
