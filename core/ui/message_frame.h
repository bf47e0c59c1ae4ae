// The message window frame: menu window type 0. Slot 0 is the message box, slot 1 the choice
// box (a centred list or a short box beside the message). The handler places a box by the
// message's window style, grows it and shrinks it over a few frames, draws it, runs the message
// logic while the message box is up, and lays out and draws a choice's options and cursor.
#pragma once

#include <cstdint>

// Window states of type 0.
enum : uint8_t {
    BOX_MESSAGE = 0,
    BOX_LIST_CHOICE = 1,
    BOX_SHORT_CHOICE = 2,
};

// Sub-states: the message logic writes 1 to (re)open and 3 to close; this handler advances
// the others.
enum : uint8_t {
    BOX_SET_UP = 0,
    BOX_GROWING = 1,
    BOX_SHOWN = 2,
    BOX_SHRINKING = 3,
    BOX_CLOSED = 4,
};

// Box flags (the window's MW_BOX_FLAGS byte).
enum : uint8_t {
    BOX_FLAG_NO_BOX = 0x01,
    BOX_FLAG_NARROW = 0x02,
};

// The type-0 handler; the window is g_current_window.
void sys_message_window_type();
// A box at (x, y) of w x h pixels: darkened background, pattern in the window colour, frame.
void sys_draw_message_box(int16_t x, int16_t y, int16_t w, int16_t h);
// The outline alone, drawn while a box grows or shrinks.
void sys_draw_box_outline(int16_t x, int16_t y, int16_t w, int16_t h);
// One line in grey `level` on layer 1.
void sys_draw_grey_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t level);
// Draws one option of a choice glyph by glyph; answers the byte after its zero.
const uint8_t* sys_draw_option_text(int16_t x, int16_t y, const uint8_t* text);
