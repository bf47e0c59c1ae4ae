// Screen-space packet writers of the beam, spark and bolt modules: points in screen pixels; "k px
// along a" is (sin a x k >> 12, cos a x k >> 12) added to a point.
#pragma once

#include <cstdint>

#include "abilities/ability_helpers.h"
#include "abilities/screen_beams/beam_start.h"

inline AblScreenPoint abl_screen_xy(int x, int y) { return {static_cast<int16_t>(x), static_cast<int16_t>(y)}; }
AblScreenPoint abl_screen_along(AblScreenPoint p, int32_t angle, int distance);

// Semi-transparent gouraud packets, each committed to layer 3 (dropped when the packet area is
// full).
void abl_screen_triangle(const AblScreenPoint (&p)[3], const AblRgb (&c)[3]);
void abl_screen_quad(const AblScreenPoint (&p)[4], const AblRgb (&c)[4]);
// The same textured: texels (u, v) per vertex, the colour-table and texture-page words.
void abl_screen_textured_quad(const AblScreenPoint (&p)[4], const AblRgb (&c)[4], const uint8_t (&uv)[4][2],
                              uint16_t clut, uint16_t page);
// A glow about `centre` in `count` steps of 4096 / count: a fan of triangles from `centre_colour`
// to `rim_colour` at `radius`, or a ring of quads from `inner` to `outer`.
void abl_screen_glow_fan(AblScreenPoint centre, int count, int radius, AblRgb centre_colour, AblRgb rim_colour);
void abl_screen_glow_ring(AblScreenPoint centre, int count, int inner, AblRgb inner_colour, int outer,
                          AblRgb outer_colour);
