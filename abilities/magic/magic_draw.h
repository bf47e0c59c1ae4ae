// What the spell modules of abilities 105 on share: their drawing conventions as helpers, and
// the few task chores they all do.
//
// Angles are 4096 units a turn, sin and cos those of the geometry library (4096 = 1.0). A point
// on a circle is (sin a x r >> 12, cos a x r >> 12). Vertices are in the matrix space of the
// drawing task: x and y span the ground (128 units a cell, so one unit is 512 map units), z is
// the height axis, positive down, one unit two height units. `height` in a module is the high
// half of pos_h: "height + n" adds n << 16. Draw modes are named by their texture-page word (53
// add, 21 average, 85 subtract, 149 and 181 the 8-bit forms of 21 and 53). A packet "linked at
// the row" goes into the map-row list of a 16.16 point with row offset 2, after its draw mode
// linked at the same point.
#pragma once

#include <cstdint>

#include "abilities/ability_helpers.h"
#include "battle/flow/battle_tasks.h"
#include "platform/geometry.h"
#include "platform/packets.h"

constexpr uint16_t ABL_WORD_ADD = 53;
constexpr uint16_t ABL_WORD_AVERAGE = 21;
constexpr uint16_t ABL_WORD_SUBTRACT = 85;
constexpr uint16_t ABL_WORD_AVERAGE8 = 149;
constexpr uint16_t ABL_WORD_ADD8 = 181;
constexpr int ABL_ROW_OFFSET = 2;

inline SVector abl_vec(int x, int y, int z) {
    return SVector{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z), 0};
}
// pos_h moved by n height units (its high half), wrapping as the 32-bit word does.
inline void abl_add_height(int32_t& pos_h, int n) {
    pos_h = static_cast<int32_t>(static_cast<uint32_t>(pos_h) + (static_cast<uint32_t>(n) << 16));
}
inline int16_t abl_height(int32_t pos_h) { return static_cast<int16_t>(pos_h >> 16); }

// The point at `angle` on the circle of `radius` about the matrix origin, at depth z.
SVector abl_circle_point(int32_t angle, int radius, int z);
// The matrix point of a 16.16 map point and height (its view point).
SVector abl_view_point(int32_t x, int32_t z, int32_t pos_h);

// A draw-mode packet with the word (dither on), committed to the layer (abl_draw_mode_at_row
// links one at a map row).
void abl_layer_mode(uint8_t layer, uint16_t word);
// The packet at the cursor, committed to the layer or linked at the map row.
void abl_commit_layer(uint8_t layer, uint32_t size);
void abl_commit_row(int32_t x, int32_t z, int row_offset, uint32_t size);

// Packet writers: each initialises its packet at the cursor, projects the vertices through the
// current matrix, stores their depths, sets the colours and answers the packet (the caller
// commits it). Gouraud kinds take a colour per vertex.
PrimFlatTriangle* abl_put_flat_triangle(const SVector (&v)[3], AblRgb c, bool semi);
PrimFlatQuad* abl_put_flat_quad(const SVector (&v)[4], AblRgb c, bool semi);
PrimGouraudTriangle* abl_put_gouraud_triangle(const SVector (&v)[3], const AblRgb (&c)[3], bool semi);
PrimGouraudQuad* abl_put_gouraud_quad(const SVector (&v)[4], const AblRgb (&c)[4], bool semi);
PrimFlatLine* abl_put_flat_line(const SVector& a, const SVector& b, AblRgb c, bool semi);
PrimGouraudPolyline3* abl_put_gouraud_polyline3(const SVector (&v)[3], const AblRgb (&c)[3], bool semi);
PrimGouraudPolyline4* abl_put_gouraud_polyline4(const SVector (&v)[4], const AblRgb (&c)[4], bool semi);
// uv per vertex; the page word goes with vertex 1, the colour-table word with vertex 0.
PrimTexturedQuad* abl_put_textured_quad(const SVector (&v)[4], const uint8_t (&uv)[4][2], uint16_t page,
                                        uint16_t clut, AblRgb c, bool semi);
// Depth of the last projected vertex (the key of a depth list).
int32_t abl_last_depth();

// (x, z) turned by a facing quadrant as the battle turns velocities.
struct AblTurned {
    int32_t x, z;
};
AblTurned abl_turned(uint8_t facing, int32_t x, int32_t z);

// The current task takes the single target's x, z and height (and facing when asked); for a
// group code, which names no one record, it is set in the middle of the group instead.
void abl_place_on_target(bool facing);

