// Kind 69: a small oscilloscope whose trace settles into a slow wave while module flag 37 is
// set; the player confirms while the marked crest (the sweep with shift 8) passes the centre,
// and the result goes to module flag 38. Without flag 37 the trace stays flat and only a press
// ends it.
#include <algorithm>
#include <cstdlib>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/captures/scope_shades.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/input.h"

// Draws a small oscilloscope and judges a timed button press on it. Each running frame draws the
// box, advances the phase twice, storing a trace point each time, and then draws the trace over
// the box. The phase, frequency, amplitude and sweep shift live in borrowed fields of the current
// object, the points in the effect scratch area. Lines and boxes take their colour from this
// array, so it must be set before they are drawn. The states run from start through settling and
// sweeping to the end, and a press can jump straight to the end.
uint8_t g_fx_scope_colour[3];

namespace {

constexpr int16_t X = FX_SCOPE_X, Y = FX_SCOPE_Y;
constexpr int16_t PHASES = 72;
constexpr int16_t FREQUENCY_START = 2560, FREQUENCY_END = 512, FREQUENCY_STEP = 16;
constexpr uint16_t AMPLITUDE_END = 24;
constexpr uint16_t MARKED_SHIFT = 8;
constexpr int16_t CENTRE = 32, CENTRE_REACH = 4;
constexpr uint8_t FLAG_SETTLES = 37, FLAG_HIT = 38, FLAG_RUNNING = 45;
constexpr int BUTTON_CONFIRM = 7, BUTTON_CANCEL = 8;
constexpr uint16_t PLAYER_LOCK_BIT = 0x100;
constexpr uint16_t SOUND_START = 515, SOUND_MISS = 516, SOUND_SWEEP = 517, SOUND_HIT = 518;
// The trace's history is 36 points, of which the newest 33 have a grey above 0.
constexpr int TRACE_LAST = FX_SCOPE_POINTS - 1;

EffectObject& self() { return *g_current_object; }

// The kind's fields under the head's names.
int16_t& phase() { return self().screen_x; }
int16_t& frequency() { return self().screen_y; }
uint16_t& amplitude() { return self().depth_key; }
// The shift occupies the upper 16 bits of x; set_shift leaves the lower 16 as they were.
uint16_t shift() { return static_cast<uint16_t>(static_cast<uint32_t>(self().x) >> 16); }
void set_shift(uint16_t s) {
    self().x = static_cast<int32_t>((static_cast<uint32_t>(s) << 16) | (static_cast<uint32_t>(self().x) & 0xFFFF));
}

bool settles() { return sys_test_flag(g_module_flags, FLAG_SETTLES) != 0; }
bool pressed(int button) { return (g_pad1.pressed & g_button_map[button]) != 0; }

void set_colour(uint8_t r, uint8_t g, uint8_t b) {
    g_fx_scope_colour[0] = b;
    g_fx_scope_colour[1] = g;
    g_fx_scope_colour[2] = r;
}
FxColour scope_colour() { return {g_fx_scope_colour[2], g_fx_scope_colour[1], g_fx_scope_colour[0]}; }
const FxTarget& layer1() {
    static const FxTarget t = fx_to_layer(1);
    return t;
}

// A point of phase p lies at X + 4 + p, so phases 0 to 63 show and 64 to 71 run out of sight.
// Points cleared to (0, 0) are outside as well, so an unfilled history draws nothing.
bool in_band(const FxScopePoint& p) { return p.x >= X + 4 && p.x < X + 68; }

// One-pixel tiles from a to b, one per step along the longer axis, both ends drawn.
void trace_line(const FxScopePoint& a, const FxScopePoint& b, uint8_t grey) {
    const int dx = b.x - a.x, dy = b.y - a.y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int x = a.x, y = a.y, error = 0;
    const bool along_x = std::abs(dx) >= std::abs(dy);
    // The error sum decides when the shorter axis steps. From (0, 0) to (4, 2) the pixels are (0,
    // 0), (1, 1), (2, 1), (3, 2) and (4, 2). Equal ends give a single pixel.
    for (int i = 0; i <= steps; i++) {
        fx_scope_pixel({static_cast<int16_t>(x), static_cast<int16_t>(y)}, grey);
        if (along_x) {
            x += sx;
            error += std::abs(dy);
            if (2 * error >= std::abs(dx)) {
                y += sy;
                error -= std::abs(dx);
            }
        } else {
            y += sy;
            error += std::abs(dx);
            if (2 * error >= std::abs(dy)) {
                x += sx;
                error -= std::abs(dy);
            }
        }
    }
}

void next_phase() { phase() = static_cast<int16_t>(phase() + 1 >= PHASES ? 0 : phase() + 1); }

void scope_start() {
    if (FxScopePoint* t = fx_scope_trace())
        for (int i = 0; i < FX_SCOPE_POINTS; i++) t[i] = {0, 0};
    g_player_flags |= PLAYER_LOCK_BIT;
    phase() = 0;
    frequency() = FREQUENCY_START;
    // With amplitude 0 the wave term is 0 whatever the frequency and shift, which keeps the trace
    // flat until flag 37 lets it grow.
    amplitude() = 0;
    self().colour_r = 0;
    fx_next_state();
    if (settles()) {
        sys_fade_out_music(10);
        sys_play_sound_effect(SOUND_START);
    }
}

void scope_settling() {
    fx_draw_scope();
    for (int i = 0; i < 2; i++) {
        next_phase();
        if (settles()) {
            // From 2560 to 512 takes 128 steps of 16, which is 64 frames at two steps each. The +
            // 0 turns the constant into an int, since std::max needs both arguments of one type.
            if (frequency() > FREQUENCY_END) frequency() = static_cast<int16_t>(std::max(FREQUENCY_END + 0, frequency() - FREQUENCY_STEP));
            // Both passes of the loop see the same frame counter, so the amplitude rises by 2 on a
            // frame that qualifies, up to 24.
            if ((g_frame_counter & 3) == 0 && amplitude() < AMPLITUDE_END) amplitude()++;
            set_shift(0);
        }
        fx_scope_add_point(phase(), frequency(), amplitude(), shift());
    }
    fx_scope_draw_trace();
    // Both values stop exactly at their ends, so testing for equality is enough. Without flag 37
    // neither moves, and only a button leaves this state.
    if (amplitude() == AMPLITUDE_END && frequency() == FREQUENCY_END) {
        fx_next_state();
    } else if (pressed(BUTTON_CANCEL) || pressed(BUTTON_CONFIRM)) {
        // Mode 3 is scope_end, so the sweeping state is skipped.
        self().mode = 3;
    }
}

void scope_sweeping() {
    // The phase moves by two a frame from 0 and wraps at 72, so it is even here and does not step
    // over 32. Testing before fx_draw_scope lights the marks in this same frame.
    if (shift() == MARKED_SHIFT && phase() == CENTRE) self().colour_r = 128;
    fx_draw_scope();
    for (int i = 0; i < 2; i++) {
        phase() = static_cast<int16_t>(phase() + 1);
        if (phase() >= PHASES) {
            phase() = 0;
            // The shift goes 0, 24, 16, 8 and back to 0, so one sweep in four is the marked one.
            set_shift(static_cast<uint16_t>((shift() - MARKED_SHIFT) & 31));
        }
        fx_scope_add_point(phase(), frequency(), amplitude(), shift());
        // Inside the loop each phase value is seen, so the sound plays once per sweep.
        if (phase() == 2) sys_play_sound_effect(SOUND_SWEEP);
    }
    fx_scope_draw_trace();
    if (pressed(BUTTON_CONFIRM)) {
        // Uses the phase after both steps, that of the newest point drawn. Phases 28 to 36 count,
        // both ends included.
        const bool hit = shift() == MARKED_SHIFT && phase() >= CENTRE - CENTRE_REACH && phase() <= CENTRE + CENTRE_REACH;
        if (hit) sys_set_flag(g_module_flags, FLAG_HIT);
        else sys_clear_flag(g_module_flags, FLAG_HIT);
        self().mode = 3;
    } else if (pressed(BUTTON_CANCEL)) {
        self().mode = 3;
    }
}

void scope_end() {
    // The result is heard only when flag 37 is set; otherwise the scope closes without a sound.
    if (settles()) sys_play_sound_effect(sys_test_flag(g_module_flags, FLAG_HIT) ? SOUND_HIT : SOUND_MISS);
    sys_clear_flag(g_module_flags, FLAG_RUNNING);
    fld_deactivate_current();
}

void (*const k_scope_states[])() = {scope_start, scope_settling, scope_sweeping, scope_end};

}  // namespace

FxScopePoint* fx_scope_trace() { return reinterpret_cast<FxScopePoint*>(fx_effect_scratch()); }

void fx_scope_draw_mode(int blend) { fx_draw_mode(layer1(), 0, blend, 960, 0, 0); }

void fx_scope_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    fx_draw_line(layer1(), x0, y0, x1, y1, scope_colour(), true);
}

void fx_scope_box(int16_t x, int16_t y, int16_t w, int16_t h) { fx_draw_tile(layer1(), x, y, w, h, scope_colour(), true); }

void fx_scope_pixel(const FxScopePoint& point, uint8_t grey) {
    fx_draw_pixel(layer1(), point.x, point.y, {grey, grey, grey}, true);
}

void fx_draw_scope() {
    // A draw-mode packet governs the shapes queued after it, so the order matters: the background
    // is first darkened by 64 and then given its green.
    fx_scope_draw_mode(2);
    set_colour(64, 64, 64);
    fx_scope_box(X, Y, 72, 72);
    fx_scope_draw_mode(1);
    set_colour(0, 64, 0);
    fx_scope_box(X, Y, 72, 72);
    fx_scope_line(X, Y, X + 71, Y);
    fx_scope_line(X, Y, X, Y + 71);
    fx_scope_line(X + 3, Y + 68, X + 68, Y + 68);
    fx_scope_line(X + 68, Y + 3, X + 68, Y + 68);
    // The edges opposite the lit ones are subtracted, which makes the outer frame look raised and
    // the inner one sunken.
    fx_scope_draw_mode(2);
    fx_scope_line(X, Y + 71, X + 71, Y + 71);
    fx_scope_line(X + 71, Y, X + 71, Y + 71);
    fx_scope_line(X + 3, Y + 3, X + 68, Y + 3);
    fx_scope_line(X + 3, Y + 3, X + 3, Y + 68);
    fx_scope_draw_mode(1);
    for (int16_t v = 12; v <= 60; v = static_cast<int16_t>(v + 8)) {
        set_colour(0, 64, 0);
        fx_scope_line(X + 4, static_cast<int16_t>(Y + v), X + 68, static_cast<int16_t>(Y + v));
        // Set after the horizontal line is drawn, so only the vertical centre line is red; the
        // next pass sets green again.
        if (v == 36) set_colour(64, 0, 0);
        fx_scope_line(static_cast<int16_t>(X + v), Y + 4, static_cast<int16_t>(X + v), Y + 68);
    }
    // colour_r is the flash level: at 0 the centre marks are blue, at 128 they are grey. It loses
    // 16 per draw and is gone after eight, so a starting level must be a multiple of 16 or the
    // byte would wrap past 0.
    const uint8_t m = self().colour_r;
    set_colour(m, m, 128);
    fx_scope_line(X + 4, Y + 36, X + 10, Y + 36);
    fx_scope_line(X + 62, Y + 36, X + 68, Y + 36);
    fx_scope_line(X + 33, Y + 12, X + 39, Y + 12);
    fx_scope_line(X + 33, Y + 60, X + 39, Y + 60);
    if (m != 0) self().colour_r = static_cast<uint8_t>(m - 16);
}

void fx_scope_add_point(int16_t phase, int16_t frequency, uint16_t amplitude, uint16_t shift) {
    FxScopePoint* t = fx_scope_trace();
    if (!t) return;
    // Copies from the oldest end, so that no point is overwritten before it has moved.
    for (int i = FX_SCOPE_POINTS - 1; i > 0; i--) t[i] = t[i - 1];
    // Bytes left by another kind may hold anything: the product is taken in 64 bits.
    const int64_t step = (static_cast<int64_t>(frequency) * 4096) >> 8;
    // At frequency 512 step is 8192, or 128 angle units per phase. At phase 32 with shift 8 the
    // angle is -1024, a quarter turn back, so amplitude 24 puts the point at Y + 12, on the upper
    // centre mark.
    const int64_t a = (static_cast<int64_t>(phase) - shift - 32) * step / 64;
    // A full turn of 4096 divides 65536, so cutting the angle to 16 bits does not change its sine.
    const int16_t angle = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(a)));
    const int64_t wave = (static_cast<int64_t>(plat_geo_sin(angle)) * amplitude) >> 12;
    t[0].x = static_cast<int16_t>(X + phase + 4);
    t[0].y = static_cast<int16_t>(Y + 36 + wave);
}

void fx_scope_draw_trace() {
    const FxScopePoint* t = fx_scope_trace();
    if (!t) return;
    fx_scope_draw_mode(1);
    if (in_band(t[0])) fx_scope_pixel(t[0], 128);
    int grey = 64;
    for (int k = 1; k <= TRACE_LAST; k++, grey = std::max(grey - 2, 0)) {
        if (!in_band(t[k])) continue;
        const uint8_t g = static_cast<uint8_t>(grey);
        // When the sweep wraps, the newer point is left of the older one; joining them would draw
        // a line back across the scope, so the older one is drawn as a single pixel.
        if (t[k - 1].x >= t[k].x) trace_line(t[k - 1], t[k], g);
        else fx_scope_pixel(t[k], g);
    }
}

void fx_run_wave_scope() { dispatch(k_scope_states, g_current_object->mode); }
