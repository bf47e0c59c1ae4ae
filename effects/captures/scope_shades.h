// The wave scope of story module 6 (kind 69) and two screen shades: the pulsing darkness with the
// actors drawn above it (kind 70) and the vignette round a bright centre (kind 87).
#pragma once

#include <cstdint>

void fx_run_wave_scope();      // kind 69
void fx_run_pulse_darkness();  // kind 70
void fx_run_vignette();        // kind 87

// The scope's box corner on the screen.
constexpr int16_t FX_SCOPE_X = 130;
constexpr int16_t FX_SCOPE_Y = 10;
constexpr int FX_SCOPE_POINTS = 36;

// One point of the trace; the 36 of them lie newest first at the start of g_effect_scratch.
struct FxScopePoint {
    int16_t x;
    int16_t y;
};
static_assert(sizeof(FxScopePoint) == 4);
// The trace as the scratch area holds it; null when the area could not be reserved.
FxScopePoint* fx_scope_trace();

// The colour of the scope's lines and boxes, in the order blue, green, red.
extern uint8_t g_fx_scope_colour[3];

// The scope's packets, all on layer 1: a draw-mode packet for the page at (960, 0) with `blend`
// (1 add, 2 subtract), undithered; a semi-transparent line and box in g_fx_scope_colour; a
// semi-transparent pixel in grey.
void fx_scope_draw_mode(int blend);
void fx_scope_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void fx_scope_box(int16_t x, int16_t y, int16_t w, int16_t h);
void fx_scope_pixel(const FxScopePoint& point, uint8_t grey);
// The box with its bevels, grid and centre marks; lowers the current object's mark flash.
void fx_draw_scope();
// Moves the 35 newest points back one place and stores the point of (phase, frequency,
// amplitude, crest shift) as point 0.
void fx_scope_add_point(int16_t phase, int16_t frequency, uint16_t amplitude, uint16_t shift);
// The newest point and up to 35 older ones joined by one-pixel lines, fading from the head,
// inside the band of x from X + 4 to X + 68.
void fx_scope_draw_trace();

// Kind 70's packets: the darkening rectangle over the screen on layer 5, and every active field
// actor and the leader queued again on layer 5, drawn above it.
void fx_draw_tint_tile();
void fx_requeue_actors_layer5();
// Kind 87's draw-mode packet and 16 quads round the screen centre, on layer 1.
void fx_draw_vignette();
