// Set pieces that rewrite the loaded map under them: area 86's raised strips (6), area 109's
// floor-level controller (9), area 77's sliding block (26), area 112's lift strips (34) and
// area 111's sliding wall panel (35). Every map write goes through the bounded cell writers, so
// a map smaller than the cells these pieces name is left whole.
#pragma once

#include <cstdint>

#include "effects/fx_draw.h"

void fx_set_piece_raised_strips();
void fx_set_piece_level_controller();
void fx_set_piece_sliding_block();
void fx_set_piece_34();
void fx_set_piece_35();

// Sub-kind 6's map write and picture for the current object's strip.
void fx_apply_strip_cells();
void fx_draw_strip();
void fx_draw_sliding_block();
// Sub-kind 34's.
void fx_lift_apply_map();
void fx_lift_draw();

// A block face of cell (cx, cz): the four corners of `shape` (0 the top, 1 and 2 the sides facing
// x and z, 3 and 4 the same sides a tier lower), stepped back from the cell's centre by 128 per
// step in x and z and down from `height` by 128 per step.
void fx_draw_block_face(const FxTarget& target, int32_t cx, int32_t cz, uint8_t shape, int16_t height,
                        uint32_t code);
// A raised floor's height-base byte at cell (cx, cz) for a floor at `height`: (-2 height - G) / 32
// toward zero, G the ground at the cell's corner read just before the write.
void fx_write_floor_height(int32_t cx, int32_t cz, int16_t height);
// The 16.16 word of cell c's low corner.
inline int32_t fx_cell_word(int32_t c) { return static_cast<int32_t>(static_cast<uint32_t>(c) << 16); }
