// The sheet sprite of the battle lists and the apprenticeship screen; the framed banner is
// menus/framed_panel.h. Both are drawn in menus/menu_painters.cpp.
#pragma once

#include <cstdint>

#include "menus/framed_panel.h"

// One opaque 8 x 8 cell (8 x column, 8 x row) of the current texture page at (x, y), in grey
// `shade`, on layer 1.
void menu_draw_sheet_sprite(int16_t x, int16_t y, uint8_t column, uint8_t row, uint16_t clut, uint8_t shade);
