// Red screen washes of story scenes: rising bands, the glow from the bottom edge, the middle
// band flashes and the pulse; the sparks rising from fixed cells; the camera's roll swing.
// Cues are values of script scratch byte 0; the field is drawn while g_field_draw_flags is not 0.
#include <algorithm>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/motes.h"
#include "effects/scene_effects.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

static bool field_drawn() { return g_field_draw_flags != 0; }

// The additive page of the washes at (896, 256), dithered, on layer 7 (drawn before everything).
static void wash_draw_mode() { fx_draw_mode(fx_to_layer(7), 0, 1, 896, 256, 1); }

constexpr FxColour WASH_RED = {128, 0, 0};

// ---------------------------------------------------------------------------------------------
// Bands rising from the bottom edge (kinds 168 and 176): one every 24 to 39 frames, 8 rows a frame.

constexpr int BAND_COUNT = 16;
constexpr int16_t BAND_START_ROW = 240;
constexpr int16_t BAND_RISE = 8;
constexpr uint8_t BAND_EDGE = 4;
constexpr uint8_t BANDS_STOP_CUE = 14;

struct FxBand {
    uint8_t active;
    uint8_t edge;        // rows from the centre to the black edge
    uint8_t phase;       // 0 new, 1 shown, 2 rising
    uint8_t edge_again;
    int16_t y;           // screen row of the centre
};
static_assert(sizeof(FxBand) == 6);

// Kind 176's own; kind 168's lie at the start of the scratch area.
static FxBand g_bands_b[BAND_COUNT];

static FxBand* bands_of_kind_168() { return reinterpret_cast<FxBand*>(fx_effect_scratch()); }

static void fx_clear_bands(FxBand* bands) {
    for (int i = 0; i < BAND_COUNT; i++) bands[i] = {};
}

static void fx_spawn_band(FxBand* bands) {
    for (int i = 0; i < BAND_COUNT; i++) {
        if (bands[i].active) continue;
        bands[i].active = 1;
        bands[i].phase = 0;
        return;
    }
}

// Black above, red at the centre row, black below; the edges breathe by a row every other frame.
static void fx_draw_band(const FxBand& b) {
    const int f = static_cast<int>(g_frame_counter & 1);
    const FxTarget layer = fx_to_layer(7);
    fx_draw_gouraud_rect(layer, 0, static_cast<float>(b.y - b.edge - f), 320, b.y, FX_BLACK, WASH_RED, false);
    fx_draw_gouraud_rect(layer, 0, b.y, 320, static_cast<float>(b.y + b.edge_again + f), WASH_RED, FX_BLACK, false);
}

static bool fx_run_bands_over(FxBand* bands, int16_t start_row) {
    wash_draw_mode();
    bool any = false;
    for (int i = 0; i < BAND_COUNT; i++) {
        FxBand& b = bands[i];
        if (!b.active) continue;
        any = true;
        switch (b.phase) {
        case 0:
            b.edge = b.edge_again = BAND_EDGE;
            b.y = start_row;
            b.phase = 1;
            break;
        case 1: b.phase = 2; break;
        default:
            b.y = static_cast<int16_t>(b.y - BAND_RISE);
            if (b.y < 0) b.active = 0;
            break;
        }
        if (b.phase != 0) fx_draw_band(b);
    }
    return any;
}

static bool fx_run_bands(int16_t start_row) { return fx_run_bands_over(bands_of_kind_168(), start_row); }
static bool fx_run_bands_b(int16_t start_row) { return fx_run_bands_over(g_bands_b, start_row); }

static void bands_spawn_in_time(EffectObject& o, FxBand* bands) {
    if (o.step_frames == 0) {
        fx_spawn_band(bands);
        o.step_frames = static_cast<uint8_t>((plat_rand() & 15) + 24);
    } else {
        o.step_frames--;
    }
}

static void bands_start(EffectObject& o, FxBand* bands) {
    o.screen_x = 300;
    o.step_frames = 0;
    fx_clear_bands(bands);
    o.mode = 1;
}

static void red_bands_start(EffectObject& o) {
    if (!fx_claim_effect_scratch(168)) {
        fld_deactivate_current();
        return;
    }
    bands_start(o, bands_of_kind_168());
}

static void red_bands_run(EffectObject& o) {
    bands_spawn_in_time(o, bands_of_kind_168());
    fx_run_bands(BAND_START_ROW);
    if (g_script_scratch[0] == BANDS_STOP_CUE) o.mode = 2;
}

static void red_bands_die_out(EffectObject&) {
    if (!fx_run_bands(BAND_START_ROW)) fld_deactivate_current();
}

static void (*const k_red_bands_states[])(EffectObject&) = {red_bands_start, red_bands_run, red_bands_die_out};

void fx_run_red_bands() { dispatch(k_red_bands_states, g_current_object->mode, *g_current_object); }

static void red_bands_b_start(EffectObject& o) { bands_start(o, g_bands_b); }

static void red_bands_b_run(EffectObject& o) {
    bands_spawn_in_time(o, g_bands_b);
    if (field_drawn()) {
        fx_run_bands_b(BAND_START_ROW);
    } else {
        o.mode = 2;
    }
}

static void free_current(EffectObject&) { fld_deactivate_current(); }

static void (*const k_red_bands_b_states[])(EffectObject&) = {red_bands_b_start, red_bands_b_run, free_current};

void fx_run_red_bands_b() { dispatch(k_red_bands_b_states, g_current_object->mode, *g_current_object); }

// ---------------------------------------------------------------------------------------------
// Red half-ellipse glow from the bottom edge (kind 169): swells for 10 frames to radii 210 and 90,
// holds until cue 9 and sinks back over 30 frames. The radii are screen_x and screen_y.

constexpr uint8_t GLOW_HOLD_CUE = 9;

// 32 triangles fanned from the bottom centre over the upper half of the ellipse; the rim shakes
// by 4 pixels on odd frames.
static void fx_draw_bottom_glow(int16_t rx, int16_t ry, uint8_t c) {
    wash_draw_mode();
    const float j = (g_frame_counter & 1) ? 4.0f : 0.0f;
    auto rim = [&](int a, float out[2]) {
        out[0] = 160 + j + static_cast<float>((rx * plat_geo_cos(a)) >> 12);
        out[1] = 240 + j + static_cast<float>((ry * plat_geo_sin(a)) >> 12);
    };
    const FxColour centre = {c, static_cast<uint8_t>(c / 4), static_cast<uint8_t>(c / 4)};
    for (int a = 2048; a < 4096; a += 64) {
        float points[3][2] = {{160, 240}, {0, 0}, {0, 0}};
        rim(a, points[1]);
        rim(a + 64, points[2]);
        fx_draw_gouraud_triangle(fx_to_layer(7), points, centre, FX_BLACK, true);
    }
}

static void glow_start(EffectObject& o) {
    o.screen_x = o.screen_y = 0;
    o.step_frames = 10;
    o.mode = 1;
}

static void glow_swell(EffectObject& o) {
    o.screen_x = static_cast<int16_t>(o.screen_x + 21);
    o.screen_y = static_cast<int16_t>(o.screen_y + 9);
    if (--o.step_frames == 0) o.mode = 2;
}

static void glow_hold(EffectObject& o) {
    if (g_script_scratch[0] != GLOW_HOLD_CUE) return;
    o.step_frames = 30;
    o.mode = 3;
}

static void glow_sink(EffectObject& o) {
    o.screen_x = static_cast<int16_t>(o.screen_x - 7);
    o.screen_y = static_cast<int16_t>(o.screen_y - 3);
    if (--o.step_frames == 0) fld_deactivate_current();
}

static void (*const k_red_glow_states[])(EffectObject&) = {glow_start, glow_swell, glow_hold, glow_sink};

void fx_run_red_glow() {
    EffectObject& o = *g_current_object;
    dispatch(k_red_glow_states, o.mode, o);
    if (o.mode != 0) fx_draw_bottom_glow(o.screen_x, o.screen_y, 128);
}

// ---------------------------------------------------------------------------------------------
// Red band across the middle of the screen (kinds 170 and 172): brightens, then fades.

static void fx_draw_red_band(uint8_t c) {
    wash_draw_mode();
    const FxColour red = {c, 0, 0};
    fx_draw_gouraud_rect(fx_to_layer(7), 0, 0, 320, 120, FX_BLACK, red, false);
    fx_draw_gouraud_rect(fx_to_layer(7), 0, 120, 320, 240, red, FX_BLACK, false);
}

// Kind 170: 16 frames per phase in steps of 16; kind 172: 8 frames in steps of 32.
static void red_flash(uint8_t frames, int step) {
    EffectObject& o = *g_current_object;
    switch (o.mode) {
    case 0:
        o.step_frames = frames;
        o.mode = 1;
        break;
    case 1:
        fx_draw_red_band(static_cast<uint8_t>(-step * o.step_frames));
        if (--o.step_frames == 0) {
            o.step_frames = frames;
            o.mode = 2;
        }
        break;
    case 2:
        fx_draw_red_band(static_cast<uint8_t>(std::min(255, step * o.step_frames)));
        if (--o.step_frames == 0) fld_deactivate_current();
        break;
    default: break;
    }
}

void fx_run_red_flash() { red_flash(16, 16); }
void fx_run_red_flash_short() { red_flash(8, 32); }

// ---------------------------------------------------------------------------------------------
// Red pulse over the whole screen (kind 175): up in 16 frames, down in 16, again while the field
// is drawn. The timer is the level.

static void fx_draw_screen_red(uint8_t c) { fx_draw_tile(fx_to_layer(1), 0, 0, 320, 240, {c, 0, 0}, true); }

static void pulse_start(EffectObject& o) {
    o.step_frames = 0;
    o.parameter = 16;
    o.mode = 1;
}

// The way up is drawn only while the field is too, as the way down: a scene that blanks the
// field sees the tint go at once, whichever way it was moving.
static void pulse_up(EffectObject& o) {
    o.step_frames = static_cast<uint8_t>(o.step_frames + 16);
    if (o.step_frames == 0) o.mode = 2;
    if (field_drawn()) fx_draw_screen_red(o.step_frames != 0 ? o.step_frames : 255);
}

static void pulse_down(EffectObject& o) {
    o.step_frames = static_cast<uint8_t>(o.step_frames - 16);
    if (field_drawn()) fx_draw_screen_red(o.step_frames);
    if (o.step_frames != 0) return;
    if (field_drawn()) {
        o.mode = 1;
    } else {
        fld_deactivate_current();
    }
}

static void (*const k_red_pulse_states[])(EffectObject&) = {pulse_start, pulse_up, pulse_down};

void fx_run_red_pulse() { dispatch(k_red_pulse_states, g_current_object->mode, *g_current_object); }

// ---------------------------------------------------------------------------------------------
// Sparks rising from eight fixed cells (kind 171) while the field is drawn. The sparks are mote
// records; the emitters lie after the dark motes' emitters, so that the two kinds can run
// together without one overwriting the other's emitters.

constexpr int SPARK_EMITTER_COUNT = 8;

struct FxSparkEmitter {
    uint8_t active;
    uint8_t spare;
    uint8_t countdown;
    uint8_t phase;
    int32_t point[3];   // a cell corner and the ground height word there
    int32_t unused_16;
};
static_assert(sizeof(FxSparkEmitter) == 20);

static const uint8_t k_spark_emitter_cells[SPARK_EMITTER_COUNT][2] = {
    {23, 18}, {25, 19}, {25, 17}, {22, 17}, {22, 20}, {21, 17}, {24, 20}, {22, 20},
};

static FxSparkEmitter* spark_emitters() {
    return reinterpret_cast<FxSparkEmitter*>(reinterpret_cast<uint8_t*>(fx_mote_table()) + FX_MOTE_EMITTERS_END);
}

static void fx_init_spark_emitters() {
    FxSparkEmitter* e = spark_emitters();
    for (int i = 0; i < SPARK_EMITTER_COUNT; i++) {
        e[i].active = 1;
        e[i].countdown = static_cast<uint8_t>((plat_rand() & 15) + 240);
        e[i].phase = static_cast<uint8_t>(plat_rand() & 31);
        fx_emitter_point(k_spark_emitter_cells[i][0], k_spark_emitter_cells[i][1], e[i].point);
    }
}

static void fx_run_spark_emitters() {
    FxSparkEmitter* e = spark_emitters();
    for (int i = 0; i < SPARK_EMITTER_COUNT; i++)
        if (e[i].active) fx_emit_mote_pair(e[i].countdown, e[i].point);
}

// A red or grey pixel with a faint square around it, by the blink.
static void fx_draw_spark_mote(const FxMote& m) {
    const VertXYZ p = fx_project_point(m.point[0], m.point[1], m.point[2]);
    const FxTarget row = fx_at_row(m.point[0], m.point[1]);
    const bool grey = m.blink != 0;
    fx_draw_mode(row, 0, 1, 960, 0, 0);
    fx_draw_pixel(row, p.x, p.y, grey ? FxColour{128, 128, 128} : FxColour{128, 0, 0}, true);
    fx_draw_tile(row, p.x - 1, p.y - 1, 3, 3, grey ? FxColour{32, 32, 32} : FxColour{32, 0, 0}, true);
}

static void fx_run_spark_motes() { fx_run_motes(fx_draw_spark_mote); }

static void sparks_start(EffectObject& o) {
    if (!fx_claim_motes()) {
        fld_deactivate_current();
        return;
    }
    const ObjectHead& leader = g_party_actors[0].head;
    o.x = leader.x;
    o.z = leader.z;
    o.height = leader.height;
    fx_clear_motes();
    fx_init_spark_emitters();
    o.step_frames = 120;
    o.mode = 1;
}

static void sparks_run(EffectObject& o) {
    if (!field_drawn()) {
        o.mode = 2;
        return;
    }
    fx_run_spark_emitters();
    fx_run_spark_motes();
}

static void (*const k_sparks_states[])(EffectObject&) = {sparks_start, sparks_run, free_current};

void fx_run_rising_sparks() { dispatch(k_sparks_states, g_current_object->mode, *g_current_object); }

// ---------------------------------------------------------------------------------------------
// The camera swing (kind 177): the middle angle (the roll) swings between +240 and -240 by 4 a
// frame with the view height, sound 515 at each turn unless a mode is asked for. It never ends by
// itself.

constexpr uint16_t SWING_SOUND = 515;

static void swing_turn_sound() {
    if (g_mode_request == REQUEST_NONE) sys_play_sound_effect(SWING_SOUND);
}

static void swing_start(EffectObject& o) {
    fx_load_pan_accumulators();
    for (int32_t& step : g_pan_angle_step) step = 0;
    g_map_redraw = o.step_frames;
    o.mode = 1;
}

static void swing_move(EffectObject& o, int step) {
    g_view_angles.y = static_cast<int16_t>(g_view_angles.y + step);
    fld_set_view_height(g_view_angles.y + 240);
    if (step > 0 && g_view_angles.y >= 241) {
        swing_turn_sound();
        o.mode = 2;
    } else if (step < 0 && g_view_angles.y < -240) {
        swing_turn_sound();
        o.mode = 1;
    }
}

static void swing_up(EffectObject& o) { swing_move(o, 4); }
static void swing_down(EffectObject& o) { swing_move(o, -4); }

static void (*const k_swing_states[])(EffectObject&) = {swing_start, swing_up, swing_down};

void fx_run_camera_swing() {
    dispatch(k_swing_states, g_current_object->mode, *g_current_object);
    g_map_redraw = 2;
}
