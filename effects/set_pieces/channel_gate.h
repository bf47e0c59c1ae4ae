// Area 173's channel fill (90) and split gate (91), both started by signal 2 and kept finished
// across visits by global flags 128 and 129.
#pragma once

#include <cstdint>

void fx_set_piece_90();
void fx_set_piece_91();
// Row 71 + f of the channel in phase p (0 or 1): the tile numbers of cells (13..21, 71 + f),
// their visible quads refilled in both frame copies.
void fx_channel_rows(int f, int p);
// The channel's animation frame at video-memory row sy + 256 copied to row dy + 256 (88 x 48 at
// x 576), on layer 2.
void fx_channel_copy(int sy, int dy);
// Part n (0 the left half, 1 the right half, 2 the back row) of the gate at the offsets set now.
void fx_gate_draw_part(int n);
extern float g_gate_offset_x;  // world units along x
extern float g_gate_offset_h;  // height units, positive down

// The gate's quads, read from the split gate table: each a cell and four corners in half cells
// (dx, dz along the map, dh 0..6 down from three cells up), with its map-sprite cell code.
constexpr const char* SPLIT_GATE_TABLE_FILE = "TABLES\\SPLITGAT.TBL";
constexpr int SPLIT_GATE_QUADS = 49;
constexpr uint32_t SPLIT_GATE_RECORD_SIZE = 20;
struct SplitGateQuad {
    uint8_t x, z;
    uint8_t corner[4][3];  // dx, dz, dh
    uint32_t code;
};
extern SplitGateQuad g_split_gate_quads[SPLIT_GATE_QUADS];
// Records 0..14 are part 0, 15..27 part 1, 28..48 part 2; 0 until the table has loaded.
extern int g_split_gate_quad_count;
// Null when loaded, else the file name. A record off its part's cells or with dh above 6 refuses
// the file, and the quads loaded before stay.
const char* fx_load_split_gate_table();
