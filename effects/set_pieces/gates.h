// Gates and sliding blocks built from the doors' drawing pieces: the door along z of area 171
// (43), the translucent gate of area 168 that any party member opens (58), the wall block of
// area 170 that slides away on flag 103 (60) and the split block of area 148 that parts on flag
// 90 (57).
#pragma once

#include <cstdint>

#include "effects/fx_draw.h"

void fx_set_piece_43();
void fx_set_piece_57();
void fx_set_piece_58();
void fx_set_piece_60();
// Ground flag 1: the leaves stand on the ground under them; 0: on the base kept in depth_key.
void fx_set_piece_43_draw(int ground_flag);
// `part` 0 is the half toward -x, 1 the half toward +x, 2 the picture left once open.
void fx_set_piece_57_draw(int part, int row_offset);
void fx_set_piece_58_draw(int leaf, int row_offset);
void fx_set_piece_60_draw(int ground_flag);

// Area 173's double door of two box leaves (92), and one leaf's three faces linked `row_offset`
// rows from the door's, each after its own draw mode.
void fx_set_piece_92();
void fx_double_door_leaf(int leaf, int row_offset);

// The sliding doors of areas 117 (14), 118 (15, and 79 that opens on g_area_effect_state alone)
// and 119 (16), and their drawers, which draw only while the field draws its set-piece doors.
void fx_set_piece_door_117();
void fx_set_piece_area_doors();
void fx_set_piece_door_119();
void fx_set_piece_locked_doors();
void fx_draw_door_117();
void fx_draw_door_119();
void fx_draw_area_door();

// Area 27's swinging door leaves (4), area 41's sliding wall gates (7) and falling bridge (8),
// area 48's double gate (10), and their drawers.
void fx_set_piece_swing_doors();
void fx_set_piece_sliding_gates();
void fx_set_piece_falling_bridge();
void fx_set_piece_double_gate();
// One leaf a cell wide along z and 382 high, hinged at `position` (geometry units) and turned by
// `angle` about the height axis.
void fx_draw_door_leaf(const SVector& position, int32_t angle, uint32_t code, const FxTarget& target);
// The standing panel and its plate, at the object's x and z (geometry units).
void fx_draw_gate_panel();
void fx_draw_gate_plate();
// The panel tipped by `angle` about map z at its pivot, and the six tiles of the fallen bridge.
void fx_draw_tilted_panel(int32_t angle);
void fx_draw_fallen_bridge();
// A leaf of the double gate at x (16.16) turned by `angle`; variant bit 0 the second leaf, 16
// the late row offsets.
void fx_draw_gate_leaf(int32_t angle, int32_t x, uint8_t variant);

// Area 106's bridge that falls into the water (65), its slab (order 1 draws the far face first,
// `angle` its tip), the splash's two curtains and its three ripple rings.
void fx_set_piece_65();
void fx_draw_bridge_slab(int order, int32_t angle);
void fx_draw_splash_curtains(int32_t height, int32_t level);
void fx_draw_ripples(int frame);
