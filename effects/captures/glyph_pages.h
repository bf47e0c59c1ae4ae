// The frame-glyph pages lent to the writers that borrow video memory at (832, 256): the capture
// copies, the screen lens, the actor glow, the whirlpool's grab and the fishing strip all write
// over the pages the menus' window frames are drawn from (set 1 at (832, 256), set 0 at
// (896, 256)). What the pages held is kept at the first borrow and put back when the last
// holder gives them back, so a window drawn afterwards is framed.
#pragma once

#include <cstdint>

// A holder is an effect slot (0..19) or one of these.
enum : uint8_t {
    FX_PAGES_WHIRLPOOL = 20,
    FX_PAGES_FISHING = 21,
    FX_PAGES_HOLDERS,
};

// Columns kept from x 832: the pages themselves, and at most the rest of the row for a grab
// that reaches past them.
constexpr int16_t FX_PAGES_X = 832;
constexpr int16_t FX_PAGES_Y = 256;
constexpr int16_t FX_PAGES_W = 128;
constexpr int16_t FX_PAGES_MAX_W = 192;
constexpr int16_t FX_PAGES_H = 256;

// Keeps the w columns from x 832 (rows 256 to 511) unless they are kept already: a copy taken
// while another holder has them would keep that holder's wiped pages as what they held. The
// caller writes over them only after this call in the same frame.
void fx_borrow_glyph_pages(uint8_t holder, int16_t w = FX_PAGES_W);
// The current object's effect slot as the holder; nothing for an object outside the pool.
void fx_borrow_glyph_pages_for_current(int16_t w = FX_PAGES_W);
// Puts back what was kept once no holder is left. Nothing drawn in this frame may still read
// what the holder wrote there: the pages are back before this frame's packets are drawn.
void fx_give_back_glyph_pages(uint8_t holder);
void fx_give_back_glyph_pages_for_current();
// Every effect slot's hold ended at once (the pool cleared).
void fx_give_back_effect_glyph_pages();
