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

// A pulsing level: its byte, its place in its table, and the table.
struct TintPulse {
    uint8_t& level;
    uint8_t& index;
    const uint8_t* levels;
    uint8_t count;
};
static const TintPulse k_red_pulse = {g_tint_level, g_tint_index, g_tint_levels_red, 2};
static const TintPulse k_magenta_pulse = {g_pulse_level, g_pulse_index, g_pulse_levels, 8};

static void pulse_start(EffectObject& o, const TintPulse& p) {
    o.step_frames = 0;
    p.level = TINT_START_LEVEL;
    p.index = 0;
    o.mode = 1;
}

// After the hold the level takes the table's next entry.
static void pulse_step(EffectObject& o, const TintPulse& p) {
    const uint8_t t = o.step_frames++;
    if (t <= TINT_HOLD_FRAMES) return;
    p.level = p.levels[p.index % p.count];
    o.step_frames = 0;
    p.index = static_cast<uint8_t>((p.index + 1) % p.count);
}

static void (*const k_pulse_states[])(EffectObject&, const TintPulse&) = {pulse_start, pulse_step};

// One frame of a pulse; answers the level to draw.
static uint8_t run_pulse(const TintPulse& p) {
    dispatch(k_pulse_states, g_current_object->mode, *g_current_object, p);
    return p.level;
}

void fx_run_red_tint_pulse() { fx_draw_full_screen_tint(TINT_SUBTRACT, {run_pulse(k_red_pulse), 0, 0}); }

void fx_run_red_pulse_until() {
    fx_run_red_tint_pulse();
    end_on_cue(4);
}

void fx_run_magenta_pulse() {
    const uint8_t level = run_pulse(k_magenta_pulse);
    fx_draw_full_screen_tint(TINT_SUBTRACT, {level, 0, level});
}
