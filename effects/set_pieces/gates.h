// Gates and sliding blocks built from the doors' drawing pieces: the door along z of area 171
// (43), the translucent gate of area 168 that any party member opens (58), the wall block of
// area 170 that slides away on flag 103 (60) and the split block of area 148 that parts on flag
// 90 (57).
#pragma once

void fx_set_piece_43();
void fx_set_piece_57();
void fx_set_piece_58();
void fx_set_piece_60();
// Ground flag 1: the leaves stand on the ground under them; 0: on the base kept in depth_key.
void fx_set_piece_43_draw(int ground_flag);
// Part 0 the half toward -x, 1 the half toward +x, 2 the picture left once open.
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
