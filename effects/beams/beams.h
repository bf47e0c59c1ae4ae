// Beams, discs, spirals and gates of light of the story scenes and a few areas: the light gate
// (kind 41), the spiral trails (47), the dark fan (51), the flash disc (57), the falling ribbons
// (59), the electric fence (62), the flash beam (63), the vortex (64) and the fixed light pillar
// (66 and 90), the scrolling strip (91), and area 135's sky beam (83), drop marker (86),
// picture window (102) and sliding gate (set-piece sub-kind 32), and the hopping blot (95) and
// light streak (96), and the spotlight (68).
//
// Scenes wait on them by a fixed time or by the object's flags byte, or steer them through
// g_script_scratch. Records that outlive a frame lie in g_effect_scratch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/effects.h"

void fx_run_light_gate();             // kind 41
void fx_run_spiral_trails();          // kind 47
void fx_run_dark_fan();               // kind 51
void fx_run_screen_flash();           // kind 57
void fx_run_falling_ribbons();        // kind 59
void fx_run_electric_fence();         // kind 62
void fx_run_flash_beam();             // kind 63
void fx_run_vortex();                 // kind 64
void fx_run_fixed_light_pillar();     // kinds 66 and 90: the pillar at cell (10, 99)
constexpr EffectKindFn fx_run_placed_light_pillar = fx_run_fixed_light_pillar;  // kind 66's name
void fx_run_scrolling_strip();        // kind 91
void fx_run_sky_beam();               // kind 83
void fx_run_drop_marker();            // kind 86
void fx_run_picture_window();         // kind 102
void fx_run_slide_gate();             // set-piece sub-kind 32
void fx_run_hopping_blot();           // kind 95: path A from state 0, B from 6, C from 8
void fx_run_light_streak();           // kind 96

// Kind 95's blot: 2r + 1 black lines round the projected point (x, z, height word), r the
// depth-scaled 80 held to the screen's width, rows pushed `side_shift` pixels alternately right
// and left and shaken by a random wobble; linked by the point's map row plus `row_offset`.
void fx_draw_blot(const int32_t point[3], int32_t side_shift, int row_offset);
// Kind 96's streak: an additive Gouraud line from the head (grey 64) to the tail (black).
void fx_draw_streak_line(const int32_t head[3], const int32_t tail[3]);

// Kind 91's band: `length` half cells from the object's point toward smaller x, linked at its
// map row behind a 16 x 16 texture window, its pattern shifted by the counter's low three bits.
void fx_draw_scrolling_strip(const EffectObject& o, uint8_t length, bool semi);

// Kind 41's far square lies in the three words from draw_flags (x, z, height in height units);
// its half width and square height take the object's x and z words.
struct GateFarSquare {
    int32_t x, z, height;
};
static_assert(offsetof(ObjectHead, draw_flags) == 36);
static_assert(offsetof(ObjectHead, colour_mode) == 40);
static_assert(offsetof(ObjectHead, model_id) == 44);
static_assert(offsetof(ObjectHead, screen_y) == 48);  // the view ends before it
GateFarSquare fx_gate_far_square(const EffectObject& o);
void fx_set_gate_far_square(EffectObject& o, const GateFarSquare& far);

// Kind 41's five edge lines: (x, z in 16.16, height in height units) pairs.
struct GateLine {
    int32_t from[3], to[3];
};
constexpr int GATE_LINE_COUNT = 5;
extern const GateLine g_gate_lines[GATE_LINE_COUNT];

// Kind 47's trail records laid over g_effect_scratch; the height in 1/256 height units.
constexpr int TRAIL_COUNT = 3;
constexpr int TRAIL_HISTORY = 32;
struct FxTrail {
    int32_t x, z, height, radius, angle;
    float head[3];
    float history[TRAIL_HISTORY][3];
};

// Kind 59's ribbon records laid over g_effect_scratch.
constexpr int RIBBON_COUNT = 3;
struct FxFallingRibbon {
    int32_t x, z, height;
    uint16_t angle, radius, brightness;
};
void fx_draw_falling_ribbon(const FxFallingRibbon& r);

// Kind 62's jagged line from A to B (x, z, height word).
void fx_draw_jagged_line(const int32_t a[3], const int32_t b[3]);

// Kind 64's sparks, and the 32 projected rim points after them in g_effect_scratch.
constexpr int VORTEX_SPARKS = 32;
constexpr int VORTEX_RIM = 32;
struct FxVortexSpark {
    uint8_t active;
    int16_t dir_x, dir_y;
    int16_t distance;
    float x, y, depth;
};

// Kind 68, the spotlight on field actor 1: the beam record at the start of g_effect_scratch and
// its eight streaks right after it. Points are x, z, height word; projected ones screen x, y and
// depth.
void fx_run_spotlight();
constexpr int SPOT_RING_POINTS = 16;
constexpr int SPOT_STREAKS = 8;
struct FxBeam {
    int32_t top[3];
    int32_t bottom[3];
    int16_t radius;       // a ring point lies radius x 256 from the bottom point
    uint8_t cone_grey;
    uint8_t shade;        // the strength of the darkening
    float projected_top[3];
    float projected_bottom[3];
    float ring[SPOT_RING_POINTS][3];
};
struct FxStreak {
    uint8_t active, timer;
    uint8_t r, g, b;
    int32_t velocity_x, velocity_z;
    int32_t unused;
    int32_t top[3];
    int32_t bottom[3];
    float projected_top[4][3];     // 0 the newest
    float projected_bottom[4][3];
};
extern FxBeam* g_fx_beam_current;
extern FxStreak* g_fx_streak_current;
// Projects the top, the bottom and the ring round the bottom.
void fx_update_beam(FxBeam& b);
// Darkens the screen outside the projected ring: a quad from each ring segment to the screen
// edge on its side, and tiles above and below the ring.
void fx_draw_beam_shadow(const FxBeam& b);
// The cone's front-facing triangles from the top to the ring, additive.
void fx_draw_beam_cone(const FxBeam& b);
void fx_clear_streaks();
FxStreak* fx_find_free_streak();
// A streak from 16 cells round `o` rushing back toward it, when one is free.
void fx_spawn_streak(const EffectObject& o);
void fx_run_streaks();
void fx_draw_streak(FxStreak& s);
