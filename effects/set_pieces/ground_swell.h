// Area 103's travelling ground swell (23): a 4 x 4-cell patch of ground that bulges up, travels
// and sinks again; the first swell makes the second.
#pragma once

#include <cstdint>

void fx_set_piece_23();
// The 16 cells with the codes of variant 0 (the ground pattern), 1 or 2 (the swells' images).
void fx_swell_draw_grid(int variant);
// Animation frame f (0..9) into the current swell's texture slot.
void fx_swell_copy_frame(int f);
// The ground pattern, scrolled by the current swell's position.
void fx_swell_scroll_texture();

struct SwellCellRecord {
    uint8_t lift[4];     // corner lift factors: (-x, -z), (+x, -z), (-x, +z), (+x, +z)
    uint8_t fold;        // 1: folded along the other diagonal
    uint8_t code[3];     // cell code byte by variant
};
static_assert(sizeof(SwellCellRecord) == 8);
extern const SwellCellRecord g_swell_cells[16];
