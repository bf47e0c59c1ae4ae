// Game text drawing (the frame loop's view).
#pragma once

#include <cstdint>

// Draws game text in the glyph code with 12 x 12 cells; returns the byte after the text.
const uint8_t* sys_draw_text(uint16_t x, uint16_t y, uint8_t attribute, uint8_t limit,
                             const uint8_t* text);
