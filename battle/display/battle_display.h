// The battle sprite page's painters that the sprite tasks draw with (the battle status display
// owns them).
#pragma once

#include <cstdint>

// "%3d" of the value, each character but a space an 8 x 8 glyph, 8 pixels apart.
void btl_draw_number(int16_t x, int16_t y, int32_t value, uint8_t colour);
// One glyph of a rolling digit 0..9.
void btl_draw_digit(int16_t x, int16_t y, uint8_t digit, uint8_t colour);
// A 24 x 8 word sprite of the battle page (0 the miss word, 1 the full word, ...).
void btl_draw_word(int16_t x, int16_t y, uint8_t word);
// Full-screen rectangles, 321 x 241: subtractive grey and semi-transparent 15-bit colour.
void btl_draw_screen_subtract(uint8_t grey);
void btl_draw_screen_blend(uint16_t colour15);
// The command menu's help view: the seven command icons, the cursor command's caption box and
// the party status.
void btl_draw_command_help();
