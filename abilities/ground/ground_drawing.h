// Drawing pieces the crescent, dome and bolt modules share.
#pragma once

#include <cstdint>

#include "platform/geometry.h"

// A point of the sphere of radius r about the current matrix's origin at latitude `lat` (3072 the
// top, 2048 the rim) and longitude `lon`: (cos lat x r x sin lon, cos lat x r x cos lon,
// sin lat x r), every product shifted right by 12.
SVector abl_sphere_point(int32_t lat, int32_t lon, int32_t r);

// A crescent band of half a turn in the ground plane of the current matrix: point k (0..31) at
// angle ((phase + k) & 63) x 64, on the outside at base + (sin(64 k) x bulge >> 12), so widest in
// its middle, on the inside at `inner`. Quad k (1..31) joins points k - 1 and k: its outer
// vertices in grey outer[k], its inner ones in `inner_grey`; depths stored. Each quad is linked
// at the current task's map row + 2 (layer ABL_AT_ROW) or committed to `layer`; no draw modes.
void abl_draw_crescent(int phase, int base, int bulge, int inner, const uint8_t outer[32], uint8_t inner_grey,
                       int layer);

// A flat ring of `segments` quads, `step` angle units each, between an additive draw mode (53)
// and the standard one (21) on layer 5: its outer edge at `outer` in `grey`, its inner edge at
// `inner` dark.
void abl_draw_glow_ring(int segments, int32_t step, int outer, int inner, uint8_t grey);
