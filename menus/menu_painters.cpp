/*
 * Draws the patterned panel with its border, narrowing the texture window to the pattern for the
 * strips and opening it again afterwards, and passes sheet sprites on to the cell painter.
 */
#include "menus/menu_painters.h"

#include "core/media/commit.h"
#include "core/ui/panel_painters.h"
#include "core/ui/window_toolkit.h"
#include "platform/packets.h"

constexpr uint8_t FRAMED_PANEL_SHADE = 172;
constexpr int FRAMED_PANEL_EDGE = 2;

// Texels are the screen position modulo 256, as in the window boxes, so the pattern runs on.
static void pattern_strip(int x0, int x1, int y0, int y1, uint16_t clut) {
    sys_commit_textured_rect(WINDOW_LAYER, x0, y0, x1, y1, x0 & 255, y0 & 255, x1 & 255, y1 & 255,
                             FRAMED_PANEL_SHADE, clut, WINDOW_PATTERN_PAGE, true);
}

void menu_draw_framed_panel(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour) {
    const RectI16 pattern{WINDOW_PATTERN_U, WINDOW_PATTERN_V, WINDOW_PATTERN_SIZE, WINDOW_PATTERN_SIZE};
    sys_commit_draw_mode(WINDOW_LAYER, WINDOW_PATTERN_PAGE, 1, &pattern);
    // Only the low two bits of the colour count, giving four palettes 32 entries apart: colour 2
    // selects x 80, and so does colour 6.
    const uint16_t clut = plat_clut_word(32 * (colour & 3) + 16, WINDOW_CLUT_ROW);
    const int top = y, bottom = y + h;
    // With x 20 and w 280 the strips run 20..22, 22..160, 160..298 and 298..300.
    const int left = x + FRAMED_PANEL_EDGE, right = x + w - FRAMED_PANEL_EDGE, middle = x + w / 2;
    pattern_strip(x, left, top, bottom, clut);
    pattern_strip(left, middle, top, bottom, clut);
    pattern_strip(middle, right, top, bottom, clut);
    pattern_strip(right, x + w, top, bottom, clut);
    const RectI16 whole{0, 0, 256, 256};
    // Without this, later drawing from the page would stay confined to the pattern's rectangle.
    sys_commit_draw_mode(WINDOW_LAYER, WINDOW_PATTERN_PAGE, 0, &whole);
    sys_draw_window_border(static_cast<int16_t>(x + 2), static_cast<int16_t>(y + 2), static_cast<int16_t>(w - 4),
                           static_cast<int16_t>(h - 4), false);
}

void menu_draw_sheet_sprite(int16_t x, int16_t y, uint8_t column, uint8_t row, uint16_t clut, uint8_t shade) {
    sys_draw_cell_sprite8(x, y, column, row, clut, shade);
}
