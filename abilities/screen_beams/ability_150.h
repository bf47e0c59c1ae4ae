// Ability 150: red motes spiral into a point beside the caster, then a red tube opens along the
// battlefield's x axis with a yellow spiral ribbon winding through it. The launcher draws it all
// itself from one state record, with the camera transform, straight into layer 1.
#pragma once

#include <cstdint>

#include "platform/packets.h"

struct AbilityVortexMote {
    uint16_t active;
    uint16_t radius;
    uint16_t angle;  // 4096 units a turn
    uint16_t size;
};

// A point of the spiral and its projections moved half a cell back along x, at x and half a cell
// on: the ribbon's two edges and its centre line.
struct AbilitySpiralPoint {
    int32_t x, z;
    int32_t height;  // the height in the upper half
    VertXYZ back, centre, ahead;
};

struct AbilityVortexState {
    int32_t centre_x, centre_z;  // 16.16
    int32_t centre_height;       // the height in the upper half
    int16_t tube_radius;
    int16_t spiral_radius;
    int16_t spiral_angle;
    AbilityVortexMote motes[8];
    int32_t mote_cursor;  // the mote being scanned
    AbilitySpiralPoint previous, current;
};

extern AbilityVortexState g_abl_vortex_150;

// Sixteen semi-transparent gouraud triangles about the projected point, out to `size` pixels,
// centre (inner_red, 0, 0), rim (outer_red, 0, 0), every vertex at the point's depth; layer 1.
void abl_vortex_mote_draw(const VertXYZ& point, int size, uint8_t inner_red, uint8_t outer_red);
// The tube: sixteen flat quads round the x axis, sixteen cells long from the centre, radius A;
// a quad whose first three screen points do not wind negatively faces away and is left out.
void abl_vortex_tube_draw();
// The spiral ribbon: 128 steps along x from the centre at radius B, each a band of two gouraud
// quads and a line on its centre.
void abl_vortex_spiral_draw();
