// The fishing screens' panels, drawn from one panel texture with two small tables (draw modes
// and panel sprites), the shape routines, the result and summary panels, the quit and
// inventory-full panels and the screen dimmer. The trade screen and the tackle menu draw with
// them too. Coordinates are pixels of the 320 x 240 screen; every routine writes its packets at
// the packet cursor and commits them to a layer.
#pragma once

#include <cstdint>

#include "extras/extras.h"
#include "platform/packets.h"

constexpr int PANEL_DRAW_MODE_COUNT = 10;
constexpr int PANEL_SPRITE_COUNT = 74;
constexpr int BOX_PIECE_COUNT = 5;
constexpr uint8_t PANEL_LAYER = 1;

// A draw-mode packet with the entry's texture page; the panel sprites after it in the layer use
// that page.
void mini_add_panel_draw_mode(uint8_t entry, uint8_t layer);
// A grey (128) panel sprite at (x, y); answers its packet, so that a caller may change its
// width, u or colour table. An entry past the table draws nothing and answers null.
PrimSprite* mini_add_panel_sprite(uint8_t entry, uint8_t layer, int16_t x, int16_t y);

// Shapes.
void mini_draw_gradient_box(int16_t x, int16_t y, uint8_t layer);
void mini_draw_blink_icon(int16_t x, int16_t y, uint8_t layer);
void mini_draw_icon(int16_t x, int16_t y, uint8_t layer);
void mini_draw_gauge_bar(int16_t x, int16_t y, int16_t width, uint8_t layer);
void mini_draw_sprite_pair(int16_t x, int16_t y, uint8_t layer, uint8_t n);
void mini_draw_marker_quad(int16_t x, int16_t y, bool mirror, uint8_t layer);
void mini_draw_gauge_fill(int16_t x, int16_t y, int16_t width, uint8_t u_offset, uint8_t layer, bool blink);
void mini_draw_box_piece(int16_t x, int16_t y, int16_t height, uint8_t piece);
// The banner box: a cut-cornered frame in the window colour and a raised (style 0) or sunken
// edge inside it.
void mini_draw_framed_box(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t style);
// One glyph of game text (its code's first byte and the byte after), 12 pixels high at
// (x, banner y + 3): the left-hand `width` pixels, or with bit 7 of width the right-hand ones.
void mini_draw_glyph_wipe(uint8_t attr, const uint8_t* glyph, uint8_t width, int16_t x);

// Result and summary panels (layer 1).
void mini_draw_result_header(int16_t x, int16_t y);
constexpr uint8_t FISH_KIND_UNKNOWN = 255;  // a kind not caught yet
void mini_draw_fish_portrait(int16_t x, int16_t y, uint8_t kind);
void mini_draw_item_name_count(uint8_t kind, uint16_t size, int16_t slide);
void mini_draw_points_panel(int16_t x, int16_t y);
constexpr uint16_t PANEL_NO_TEXT = 0xFFFF;
void mini_draw_message_strip(int16_t x, int16_t y, uint16_t text);
void mini_draw_record_badge();
void mini_dim_screen();
void mini_draw_quit_panel(int16_t x, int16_t y);
// The panel frame's sprites and side pieces around a w x h window whose top is y + 1.
void mini_draw_panel_frame(int16_t x, int16_t y, int16_t w, int16_t h);
void mini_draw_full_panel(int16_t x, int16_t y);

// The grade the points panel last stored (extras/extras.h): how many of its 12 thresholds the
// fishing points reach; area code reads it under its other name.
inline uint8_t& g_fishing_rank = g_fishing_grade;
