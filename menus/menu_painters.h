// Painters of the menus that other screens use too: the framed banner of the apprenticeship
// screen (the community screens and some effect kinds draw it as well) and the sheet sprite of
// the battle lists.
#pragma once

#include <cstdint>

// A semi-transparent banner in window colour `colour` (0..3): the window pattern in four strips
// (2-pixel edges and the two halves between them), then the window border 2 pixels inside. All
// on layer 1.
void menu_draw_framed_panel(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour);

// One opaque 8 x 8 cell (8 x column, 8 x row) of the current texture page at (x, y), in grey
// `shade`, on layer 1.
void menu_draw_sheet_sprite(int16_t x, int16_t y, uint8_t column, uint8_t row, uint16_t clut, uint8_t shade);
