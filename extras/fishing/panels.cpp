// The panel draw modes and sprites, the shape routines and the glyph wipe of the fishing panels.
#include "extras/fishing/fishing_panels.h"

#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/ui/text.h"
#include "effects/fx_draw.h"
#include "extras/fishing/fishing_hud.h"
#include "platform/frame_loop.h"

// ---------------------------------------------------------------------------------------------
// Tables

struct PanelDrawMode {
    uint8_t colour_mode;
    uint8_t blend_mode;
    uint16_t page_x;
    uint16_t page_y;
};

// Callers pick rows by literal index, so the order is fixed. Rows 6 and 7 share a page and differ
// in blend mode alone, which mini_draw_framed_box uses for its light and dark edges.
static const PanelDrawMode k_panel_draw_modes[PANEL_DRAW_MODE_COUNT] = {
    {1, 0, 576, 256}, {0, 0, 768, 256}, {0, 0, 832, 0},   {1, 0, 320, 256}, {1, 2, 320, 0},
    {2, 0, 832, 256}, {0, 0, 960, 0},   {0, 1, 960, 0},   {0, 0, 896, 256}, {0, 0, 832, 256},
};

struct PanelSprite {
    // Must be a multiple of 16, because mini_add_panel_sprite divides it by 16.
    int32_t clut_x;     // pixels
    uint16_t clut_line;
    uint16_t w, h;
    uint8_t u, v;
};

// Indexed by literal numbers as well: 23 to 27 serve mini_draw_sprite_pair and 28
// mini_draw_gauge_fill, so a row inserted before them would shift those sprites.
static const PanelSprite k_panel_sprites[PANEL_SPRITE_COUNT] = {
    {0, 490, 256, 64, 0, 112},   {0, 490, 48, 64, 0, 184},    {112, 492, 64, 40, 192, 200}, {0, 490, 112, 24, 112, 184},
    {0, 490, 64, 24, 120, 208},  {0, 490, 64, 24, 48, 184},   {0, 490, 88, 56, 168, 0},     {0, 490, 56, 56, 0, 72},
    {0, 490, 96, 16, 56, 72},    {0, 490, 96, 16, 56, 88},    {0, 490, 96, 16, 152, 72},    {0, 490, 96, 16, 152, 88},
    {0, 490, 168, 72, 0, 0},     {0, 486, 50, 32, 0, 40},     {0, 489, 256, 56, 0, 0},      {0, 489, 40, 48, 0, 56},
    {0, 489, 144, 16, 40, 56},   {0, 489, 144, 16, 40, 72},   {0, 490, 72, 24, 48, 208},    {0, 489, 72, 16, 184, 56},
    {0, 489, 40, 48, 80, 0},     {0, 489, 138, 48, 118, 0},   {0, 489, 24, 48, 0, 56},      {0, 489, 80, 24, 56, 88},
    {0, 489, 16, 16, 144, 88},   {0, 489, 16, 16, 160, 88},   {0, 489, 16, 16, 176, 88},    {0, 489, 16, 16, 192, 88},
    {0, 489, 32, 8, 160, 104},   {112, 482, 48, 16, 56, 192}, {112, 482, 8, 8, 24, 208},    {112, 482, 8, 8, 32, 208},
    {112, 482, 8, 8, 40, 208},   {112, 482, 48, 16, 48, 208}, {112, 482, 8, 8, 96, 208},    {112, 482, 8, 8, 104, 208},
    {112, 482, 8, 8, 112, 208},  {112, 482, 32, 24, 88, 128}, {112, 482, 8, 24, 32, 128},   {112, 482, 24, 24, 64, 128},
    {112, 482, 8, 24, 56, 128},  {112, 482, 8, 8, 200, 144},  {112, 482, 8, 16, 48, 152},   {112, 482, 8, 16, 56, 152},
    {112, 482, 8, 16, 64, 152},  {112, 482, 8, 16, 72, 152},  {112, 482, 8, 16, 80, 152},   {112, 482, 16, 16, 160, 152},
    {112, 482, 8, 8, 0, 160},    {112, 482, 8, 8, 8, 160},    {112, 482, 8, 8, 16, 160},    {112, 482, 8, 8, 0, 192},
    {112, 482, 8, 8, 8, 192},    {112, 482, 8, 8, 16, 192},   {112, 482, 8, 8, 0, 208},     {112, 482, 8, 8, 8, 208},
    {112, 482, 8, 8, 16, 208},   {112, 482, 8, 8, 24, 152},   {112, 482, 8, 8, 32, 152},    {112, 482, 8, 8, 40, 152},
    {112, 482, 8, 8, 24, 160},   {112, 482, 8, 8, 32, 160},   {112, 482, 8, 8, 40, 160},    {112, 482, 8, 24, 88, 128},
    {112, 482, 8, 24, 136, 128}, {112, 482, 24, 24, 96, 128}, {112, 482, 16, 24, 64, 128},  {112, 482, 8, 24, 80, 128},
    {112, 482, 16, 24, 144, 128}, {112, 482, 16, 24, 176, 128}, {112, 482, 16, 16, 160, 128}, {0, 490, 80, 16, 56, 104},
    {0, 490, 8, 8, 144, 104},    {0, 490, 96, 16, 152, 104},
};

struct BoxPiece {
    uint16_t u, v;
    uint16_t w;
    uint16_t texture_h;
    uint16_t page_x;
};

static const BoxPiece k_box_pieces[BOX_PIECE_COUNT] = {
    {0, 152, 8, 8, 832}, {16, 152, 8, 8, 832}, {0, 200, 8, 8, 896}, {16, 200, 8, 8, 896}, {160, 144, 16, 8, 832},
};

constexpr uint16_t ICON_CLUT = 0x7A40;
constexpr uint16_t BOX_PIECE_CLUT = 0x7887;
constexpr uint16_t MARKER_TEXTURE_PAGE = 153;
constexpr FxColour GREY = {128, 128, 128};

// ---------------------------------------------------------------------------------------------
// Primitives

void mini_add_panel_draw_mode(uint8_t entry, uint8_t layer) {
    // A panel sprite carries no texture page of its own, so a mode with the right page has to be
    // added before the sprites that rely on it. An entry out of range adds nothing.
    if (entry >= PANEL_DRAW_MODE_COUNT) return;
    const PanelDrawMode& m = k_panel_draw_modes[entry];
    fx_draw_mode(fx_to_layer(layer), m.colour_mode, m.blend_mode, m.page_x, m.page_y, 0);
}

// Returns the sprite so that the caller can still change it, as mini_draw_gauge_fill does with its
// width and u; null for an entry out of range, when nothing is drawn.
PrimSprite* mini_add_panel_sprite(uint8_t entry, uint8_t layer, int16_t x, int16_t y) {
    if (entry >= PANEL_SPRITE_COUNT) return nullptr;
    const PanelSprite& s = k_panel_sprites[entry];
    // Taken before the draw call, while the cursor still points to where the new sprite goes;
    // afterwards it would be too late.
    auto* p = reinterpret_cast<PrimSprite*>(g_prim_cursor);
    const uint16_t clut = static_cast<uint16_t>(s.clut_line * 64 + s.clut_x / 16);
    fx_draw_sprite(fx_to_layer(layer), x, y, s.w, s.h, s.u, s.v, clut, GREY, false);
    return p;
}

// ---------------------------------------------------------------------------------------------
// Shapes

void mini_draw_gradient_box(int16_t x, int16_t y, uint8_t layer) {
    fx_draw_gouraud_rect(fx_to_layer(layer), x, y, x + 16, y + 32, FxColour{100, 100, 128}, FxColour{0, 0, 80}, false);
}

// Each picture stays for 8 frames and the cycle takes 32. 208 is listed twice so that the icon
// swings back through the middle picture: at frame 20 the index is 2, which gives u 224.
void mini_draw_blink_icon(int16_t x, int16_t y, uint8_t layer) {
    static const uint8_t k_u[4] = {192, 208, 224, 208};
    mini_add_panel_draw_mode(0, layer);
    fx_draw_sprite(fx_to_layer(layer), x, y, 16, 16, k_u[(g_frame_counter >> 3) & 3], 72, ICON_CLUT, GREY, false);
}

void mini_draw_icon(int16_t x, int16_t y, uint8_t layer) {
    // Adds no draw mode, unlike mini_draw_blink_icon, so the page depends on the mode already set
    // in this layer.
    fx_draw_sprite(fx_to_layer(layer), x, y, 8, 8, 184, 72, ICON_CLUT, GREY, false);
}

// Two strips of 4 pixels that meet in full green at y + 4 and fade to black at the outer edges, so
// the bar looks rounded.
void mini_draw_gauge_bar(int16_t x, int16_t y, int16_t width, uint8_t layer) {
    const FxColour green = {0, 128, 0};
    fx_draw_gouraud_rect(fx_to_layer(layer), x, y, x + width, y + 4, FX_BLACK, green, false);
    fx_draw_gouraud_rect(fx_to_layer(layer), x, y + 4, x + width, y + 8, green, FX_BLACK, false);
}

// n from 1 to 4 picks one of the 16 by 16 sprites 24 to 27. It lands 40 pixels in, within the
// 80-pixel width of sprite 23.
void mini_draw_sprite_pair(int16_t x, int16_t y, uint8_t layer, uint8_t n) {
    mini_add_panel_draw_mode(0, layer);
    mini_add_panel_sprite(23, layer, x, y);
    mini_add_panel_sprite(static_cast<uint8_t>(23 + n), layer, static_cast<int16_t>(x + 40), y);
}

// x is the middle of the 16-pixel marker and y its top. Mirroring swaps the left and right u, 40
// and 56, and leaves the corners on screen as they are.
void mini_draw_marker_quad(int16_t x, int16_t y, bool mirror, uint8_t layer) {
    fx_draw_textured_rect(fx_to_layer(layer), x - 8, y, x + 8, y + 8, mirror ? 56 : 40, 88, mirror ? 40 : 56, 96,
                          MARKER_TEXTURE_PAGE, ICON_CLUT, GREY, false);
}

void mini_draw_gauge_fill(int16_t x, int16_t y, int16_t width, uint8_t u_offset, uint8_t layer, bool blink) {
    mini_add_panel_draw_mode(0, layer);
    // The table's width of 32 is replaced by the wanted fill, and u_offset moves the start from u
    // 160 to another part of the texture.
    if (PrimSprite* s = mini_add_panel_sprite(28, layer, x, y)) {
        s->w = static_cast<uint16_t>(width);
        s->u = static_cast<uint8_t>(s->u + u_offset);
    }
    // Bit 3 of the counter is clear for 8 frames and set for the next 8, so the red tile is on for
    // half of every 16 frames.
    if (blink && !(g_frame_counter & 8)) {
        mini_add_panel_draw_mode(6, 2);
        fx_draw_tile(fx_to_layer(layer), x, y, width, 8, FxColour{255, 0, 0}, true);
    }
}

void mini_draw_box_piece(int16_t x, int16_t y, int16_t height, uint8_t piece) {
    if (piece >= BOX_PIECE_COUNT) return;
    const BoxPiece& p = k_box_pieces[piece];
    // The 8 texture rows are stretched over the given height, so one piece serves edges of
    // different lengths. The page number is worked out from page_x: 832 / 64 + 16 = 29.
    fx_draw_textured_rect(fx_to_layer(PANEL_LAYER), x, y, x + p.w, y + height, static_cast<uint8_t>(p.u),
                          static_cast<uint8_t>(p.v), static_cast<uint8_t>(p.u + p.w), static_cast<uint8_t>(p.v + p.texture_h),
                          static_cast<uint16_t>(p.page_x / 64 + 16), BOX_PIECE_CLUT, GREY, false);
}

// The window colour's frame shade: entry 20 of its row of the colour-table backup.
static FxColour frame_colour() {
    // The modulo keeps the row inside the table. The entry packs 5 bits a channel with red lowest;
    // times 8, the brightest value is 248, not 255.
    const uint16_t c = g_clut_backup[(8 + g_window_colour) % CLUT_ROWS][20];
    return {static_cast<uint8_t>((c & 31) * 8), static_cast<uint8_t>(((c >> 5) & 31) * 8),
            static_cast<uint8_t>(((c >> 10) & 31) * 8)};
}

// The body is built from three parts, a 2-pixel top, the middle and a 2-pixel bottom, whose outer
// rows are 2 pixels shorter at both ends, which cuts the corners. With h 19 the middle is 15 high,
// so h must be above 4.
void mini_draw_framed_box(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t style) {
    const FxColour c = frame_colour();
    const FxTarget layer = fx_to_layer(2);
    mini_add_panel_draw_mode(6, 2);
    const float top[4][2] = {{x + 2.0f, float(y)}, {float(x + w - 2), float(y)}, {float(x), y + 2.0f}, {float(x + w), y + 2.0f}};
    fx_draw_flat_quad(layer, top, c, true);
    fx_draw_tile(layer, x, y + 2, w, h - 4, c, true);
    const float bottom[4][2] = {
        {float(x), float(y + h - 2)}, {float(x + w), float(y + h - 2)}, {x + 2.0f, float(y + h)}, {float(x + w - 2), float(y + h)}};
    fx_draw_flat_quad(layer, bottom, c, true);
    // The raised (style 0) or sunken edge inside.
    const float ix = x + 2.0f, iy = y + 2.0f, iw = w - 5.0f, ih = h - 5.0f;
    // Both edge lines have the same colour; the blend mode alone makes them differ. Style 0 draws
    // the lower edge with mode 6 and the upper with 7, and another style swaps them. Each mode
    // must therefore be added right before its line.
    mini_add_panel_draw_mode(style ? 7 : 6, 2);
    const float lower[3][2] = {{ix, iy + ih}, {ix + iw, iy + ih}, {ix + iw, iy}};
    fx_draw_polyline3(layer, lower, c, true);
    mini_add_panel_draw_mode(style ? 6 : 7, 2);
    const float upper[3][2] = {{ix, iy + ih}, {ix, iy}, {ix + iw, iy}};
    fx_draw_polyline3(layer, upper, c, true);
}

// Draws part of a 12-pixel glyph. Bit 7 of width selects the right-hand part and the low bits give
// the columns. The tickers type in with plain widths 2 to 10, showing the glyph's left columns
// first, and scroll out with bit 7 set: 0x80 + 10 shows columns 2 to 11.
void mini_draw_glyph_wipe(uint8_t attr, const uint8_t* glyph, uint8_t width, int16_t x) {
    const uint8_t b0 = sys_text_byte(glyph);
    // Also catches the end of a text, which the tickers pass when their offset has run out.
    if (b0 < TEXT_FIRST_GLYPH) return;  // no glyph there
    const uint16_t code = sys_text_glyph(glyph);
    const uint8_t w = width & 127;
    const bool right_hand = (width & 128) != 0;
    // w may be at most 12, or the subtraction would wrap around in the byte.
    const uint8_t u0 = right_hand ? static_cast<uint8_t>(12 - w) : 0;
    fx_draw_glyph(fx_to_layer(1), x, static_cast<int16_t>(mini_banner_y() + 3), w, 12, u0, static_cast<uint8_t>(u0 + w), code,
                  static_cast<uint16_t>(0x7800 + (attr & 15)));
}
