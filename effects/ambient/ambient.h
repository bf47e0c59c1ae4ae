// Ambient and scene set pieces: backdrops, glows, mists, light shafts, braziers, the dome, jets,
// banners and the fountain. Each sub-kind runs on g_current_object under fx_run_set_piece.
#pragma once

#include <cstdint>

#include "effects/fx_draw.h"

// A semi-transparent one-pixel tile at a screen point, with the depth its world point had.
void fx_draw_pixel_at_depth(const FxTarget& target, float x, float y, float depth, FxColour colour);

// ---------------------------------------------------------------------------------------------
// Area 199's scene (97): a handler chosen by g_set_piece_signal each frame, then the footprint
// trail of field actors 1 and 2 and the mist.

constexpr int TRAIL_PRINTS = 32;
// Per record: bytes 0..2 field actor 1's print, 3..5 field actor 2's: cell x (255 no print),
// cell z, alternate foot.
extern uint8_t g_trail_records[TRAIL_PRINTS][6];
// Each actor's newest print, 0..31.
extern uint8_t g_trail_heads[2];
constexpr uint8_t TRAIL_NO_PRINT = 255;

void fx_set_piece_97();
// The screen backdrop on layer 7, shifted down by `scroll` pixels.
void fx_scene_backdrop(int32_t scroll);
void fx_trail_update();
// All prints off, both heads 0, signal 0.
void fx_trail_clear();
void fx_scene_flash();
// Screen-space glows in layer 4 (brightness is the grey at the centre or the band's middle).
void fx_glow_disc(int32_t cx, int32_t cy, int32_t radius, int32_t brightness);
void fx_glow_ring(int32_t cx, int32_t cy, int32_t radius, int32_t brightness);
// One frame of 97's mist while its phase (substate) runs; steps the phase.
void fx_scene_mist();

// The mist both scenes lay over the screen: per layer n (0, 1) a 64 x 64 texture window, a
// grid of 256-pixel squares whose corner moves with the layer's offset o (o0 = phase & 63,
// o1 = 2 x (phase & 31)), in the layer's grey, on layer 4.
struct FxMistLayout {
    int columns, rows;
    int x_sign, x_base;   // the grid's left edge: x_sign x o + x_base
    int y_sign, y_base;
};
void fx_draw_mist(uint8_t phase, const FxMistLayout& layout);

// ---------------------------------------------------------------------------------------------
// Dome of light (89) and the mist of area 196 (102).

constexpr int DOME_LEVELS = 12;
// Brightness of the tier edges; drained by 89's last stages.
extern uint8_t g_dome_levels[DOME_LEVELS];

void fx_set_piece_89();
void fx_dome_draw(int32_t sparkle);
void fx_dome_scroll();
// One step of the drain: the first non-zero level and up to three below it lose 2 each.
void fx_dome_drain();
void fx_set_piece_102();

// ---------------------------------------------------------------------------------------------
// Whirlwind (24), geysers (28), steam jets (29) and the growing opening (67).

void fx_set_piece_24();
void fx_whirl_funnel(int32_t size);
void fx_whirl_ring(int32_t radius);
void fx_set_piece_28();
void fx_geyser_column(int32_t size);
bool fx_on_screen();
void fx_set_piece_29();
void fx_jet_column(int32_t size);
void fx_set_piece_67();
void fx_opening_quad(int32_t size);

// ---------------------------------------------------------------------------------------------
// Light shafts (99) and the battle braziers (100).

void fx_set_piece_99();
void fx_set_piece_100();
void fx_brazier_draw(int32_t brightness, int32_t size, int32_t speed, int32_t lean);

// ---------------------------------------------------------------------------------------------
// Swirl backdrop (33) and sparkle rings (82, 83).

void fx_set_piece_33();
void fx_swirl_draw(uint8_t phase);
void fx_set_piece_82();
void fx_set_piece_83();

// ---------------------------------------------------------------------------------------------
// Banners (22, 25) and the fountain (104).

void fx_set_piece_22();
void fx_banner_draw_22();
void fx_set_piece_25();
void fx_banner_draw_25();
void fx_set_piece_104();
