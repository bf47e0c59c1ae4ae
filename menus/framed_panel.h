// The framed banner panel that the apprenticeship and community screens and some effect kinds
// draw: an edged, half-transparent grey panel in one of the window colours with its border.
#pragma once

#include <cstdint>

// The panel at (x, y) of w x h pixels in colour `colour_index` (0..3), on layer 1.
void menu_draw_framed_panel(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour_index);
