// Game text drawing: the glyph-code printers, the ASCII printers and two small text helpers.
//
// Game text is a zero-terminated byte string: one-byte glyphs 0x26..0x7F (glyph = byte - 38),
// two-byte glyphs 0x80..0xFF followed by a byte (glyph = (first & 0x7F) x 256 + second, at
// most 2560), and control codes below 0x26. The attribute byte's low nibble picks the colour
// table (CLUT word 0x7800 | n), its high nibble a row of the vertical clip table. Every glyph is
// one PrimGlyphQuad and every ASCII character one sprite, all committed to layer 1.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t GLYPH_LAST = 2560;
constexpr uint8_t TEXT_LAYER = 1;

// Text codes the printers know.
enum : uint8_t {
    TEXT_END = 0,
    TEXT_NEW_LINE = 1,
    TEXT_SET_ATTRIBUTE = 5,
    TEXT_PREVIOUS_ATTRIBUTE = 6,
    TEXT_NAME = 7,
    TEXT_SPACE = 32,
    TEXT_FIRST_GLYPH = 0x26,
};

// Colours of the attribute's low nibble that callers use.
enum : uint8_t {
    TEXT_NORMAL = 0,
    TEXT_HIGHLIGHT = 2,
    TEXT_WARNING = 4,
    TEXT_GREYED = 7,
};

// Printer state of the large printer; global so that an inserted name continues where the text
// stands and the text continues after it.
extern uint16_t g_text_x;
extern uint16_t g_text_y;
extern uint16_t g_text_line_x;

// Draws game text with 12 x 12 cells, one pixel below y, at most `limit` steps (a code with its
// operand, a glyph and a name insertion are one step each). Returns the byte after the
// terminating zero, or when the limit stops the text first, two bytes after the last one drawn.
const uint8_t* sys_draw_text(uint16_t x, uint16_t y, uint8_t attribute, uint8_t limit,
                             const uint8_t* text);
// The walker behind sys_draw_text: draws at the printer state.
const uint8_t* sys_draw_text_run(uint8_t attribute, uint8_t limit, const uint8_t* text);
// 8 x 8 cells and 9-pixel lines; knows only new lines, spaces and glyphs.
const uint8_t* sys_draw_small_text(uint16_t x, uint16_t y, uint8_t attribute, uint8_t limit,
                                   const uint8_t* text);
// Completes the PrimGlyphQuad at the packet cursor, whose glyph number (corner 1's word) the
// caller has set, and commits it to layer 1.
void sys_draw_glyph(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t top, uint8_t cut,
                    uint16_t clut);

// Plain ASCII strings in the 12 x 12 or 8 x 8 font of the texture page at (960, 0).
void sys_draw_ascii_large(int16_t x, int16_t y, uint8_t palette, const char* text);
void sys_draw_ascii_small(int16_t x, int16_t y, uint8_t palette, const char* text);

// Copies at most n bytes of a text, whole characters only (a two-byte glyph that does not fit is
// left out), writes a zero after them and returns the address of that zero. n stays below the
// destination's size.
uint8_t* sys_copy_text(uint8_t* destination, const uint8_t* source, int n);
// Characters of a text: a byte with bit 7 and the byte after it count one, every other byte one.
int sys_count_text_chars(const uint8_t* text);

// The same printers and helpers for a text in a buffer of the caller's own (a name put
// together from a save's bytes): no byte at or past text + size is read, whatever the bytes
// are, so a text without its zero byte ends with the buffer. A returned address past the buffer
// is k_text_end.
const uint8_t* sys_draw_text(uint16_t x, uint16_t y, uint8_t attribute, uint8_t limit, const uint8_t* text,
                             size_t size);
const uint8_t* sys_draw_small_text(uint16_t x, uint16_t y, uint8_t attribute, uint8_t limit, const uint8_t* text,
                                   size_t size);
uint8_t* sys_copy_text(uint8_t* destination, const uint8_t* source, int n, size_t size);
int sys_count_text_chars(const uint8_t* text, size_t size);

// Reading text. Texts in the data image, the name strings and the game state end at the latest
// where that storage ends, so a text without its zero byte never leads a walk out of it; the
// program's own texts are always terminated. Every text walk reads through these.

// The empty text every walk ends on once it has run past its storage.
extern const uint8_t k_text_end[1];
// Byte k of the text at s; 0 (the end of the text) past the end of its storage.
uint8_t sys_text_byte(const uint8_t* s, int k = 0);
// s moved on by n bytes; past the end of its storage, an empty text.
const uint8_t* sys_text_skip(const uint8_t* s, int n);
// Bytes of the character at s: a byte with bit 7 set and the byte after it are one character
// (whatever that byte is, zero included), any other byte is one; 0 at the end of the text (its
// zero byte, or the end of its storage, also when that end cuts a two-byte glyph).
int sys_text_char_bytes(const uint8_t* s);
// The glyph number of the one- or two-byte glyph at s.
uint16_t sys_text_glyph(const uint8_t* s);
