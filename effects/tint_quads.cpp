// Full-screen tint quads: plain darkening, and red and magenta pulses, drawn every frame until
// a cue or their owner ends them.
#include "core/data/game_state.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/scene_effects.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"

constexpr int TINT_SUBTRACT = 2;
constexpr int TINT_AVERAGE = 0;

uint8_t g_tint_level;
uint8_t g_tint_index;
uint8_t g_pulse_level;
uint8_t g_pulse_index;

// The red levels kinds 123 and 124 alternate between, and kind 150's pulse.
static const uint8_t g_tint_levels_red[2] = {79, 127};
static const uint8_t g_pulse_levels[8] = {47, 63, 79, 95, 111, 95, 79, 63};

constexpr uint8_t TINT_START_LEVEL = 15;
constexpr uint8_t TINT_HOLD_FRAMES = 15;  // a level holds 17 frames: the timer passes 15 first

// Kinds 121 and 124 end after drawing in the frame their cue stands in script scratch byte 0.
static void end_on_cue(uint8_t cue) {
    if (g_script_scratch[0] == cue) fld_deactivate_current();
}

void fx_run_tint_118() { fx_draw_full_screen_tint(TINT_SUBTRACT, FX_BLACK); }

void fx_run_tint_121() {
    fx_draw_full_screen_tint(TINT_SUBTRACT, FX_BLACK);
    end_on_cue(1);
}

void fx_run_tint_122() { fx_draw_full_screen_tint(TINT_AVERAGE, FX_BLACK); }

// One frame of a stepped level: after the hold the level takes the table's next entry.
template <size_t N>
static void step_level(EffectObject& o, uint8_t& level, uint8_t& index, const uint8_t (&levels)[N]) {
    const uint8_t t = o.step_frames++;
    if (t <= TINT_HOLD_FRAMES) return;
    level = levels[index % N];
    o.step_frames = 0;
    index = static_cast<uint8_t>((index + 1) % N);
}

static void red_pulse_start(EffectObject& o) {
    o.step_frames = 0;
    g_tint_level = TINT_START_LEVEL;
    g_tint_index = 0;
    o.mode = 1;
}

static void red_pulse_step(EffectObject& o) { step_level(o, g_tint_level, g_tint_index, g_tint_levels_red); }

static void (*const k_red_pulse_states[])(EffectObject&) = {red_pulse_start, red_pulse_step};

static void red_pulse() {
    dispatch(k_red_pulse_states, g_current_object->mode, *g_current_object);
    fx_draw_full_screen_tint(TINT_SUBTRACT, {g_tint_level, 0, 0});
}

void fx_run_red_tint_pulse() { red_pulse(); }

void fx_run_red_pulse_until() {
    red_pulse();
    end_on_cue(4);
}

static void magenta_pulse_start(EffectObject& o) {
    o.step_frames = 0;
    g_pulse_level = TINT_START_LEVEL;
    g_pulse_index = 0;
    o.mode = 1;
}

static void magenta_pulse_step(EffectObject& o) { step_level(o, g_pulse_level, g_pulse_index, g_pulse_levels); }

static void (*const k_magenta_pulse_states[])(EffectObject&) = {magenta_pulse_start, magenta_pulse_step};

void fx_run_magenta_pulse() {
    dispatch(k_magenta_pulse_states, g_current_object->mode, *g_current_object);
    fx_draw_full_screen_tint(TINT_SUBTRACT, {g_pulse_level, 0, g_pulse_level});
}
