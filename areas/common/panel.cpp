// The framed panel that the contest of area 75 and area 42 draw: a box of four quads whose outer
// corners are cut diagonally, over the 16 x 16 window pattern, with the window border inside.
#include "areas/area_helpers.h"
#include "core/media/commit.h"
#include "core/ui/window_toolkit.h"
#include "platform/packets.h"

namespace {

constexpr uint8_t k_panel_layer = 1;
constexpr int k_clut_row = 481;
constexpr uint16_t k_page_plain = 15;   // the 4-bit page at (960, 0)
constexpr uint16_t k_page_bright = 47;  // the same page, blend mode 1
constexpr uint8_t k_grey_plain = 0xAC;
constexpr uint8_t k_grey_bright = 0xFF;

struct Corner {
    int x, y, u, v;
};

void quad(const Corner (&c)[4], uint8_t grey, uint16_t clut, uint16_t page) {
    auto* p = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(p);
    p->head.r = p->head.g = p->head.b = grey;
    plat_set_semi_transparent(p, 1);
    for (int i = 0; i < 4; i++) {
        p->v[i].x = static_cast<float>(c[i].x);
        p->v[i].y = static_cast<float>(c[i].y);
        p->v[i].u = static_cast<uint8_t>(c[i].u);
        p->v[i].v = static_cast<uint8_t>(c[i].v);
    }
    p->v[0].word = clut;
    p->v[1].word = page;
    sys_commit_primitive(k_panel_layer, sizeof(PrimTexturedQuad));
}

}  // namespace

void area_075_draw_panel(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t style) {
    const int W = w + 1, H = h + 1;
    const int half = (W - 4) >> 1, rest = half + (W & 1);
    const uint16_t page = style > 0 ? k_page_bright : k_page_plain;
    const uint8_t grey = style > 0 ? k_grey_bright : k_grey_plain;
    const uint16_t clut = plat_clut_word(style * 32 + 16, k_clut_row);
    const RectI16 pattern{0, 240, 16, 16};
    sys_commit_draw_mode(k_panel_layer, page, 1, &pattern);
    // Corners top-left, top-right, bottom-left, bottom-right as (x, y; u, v).
    quad({{x, y + 2, 0, 2}, {x + 2, y, 2, 0}, {x, y + h - 2, 0, h - 2}, {x + 2, y + H, 2, H}}, grey, clut, page);
    quad({{x + 2, y, 0, 0}, {x + 2 + half, y, half, 0}, {x + 2, y + H, 0, H}, {x + 2 + half, y + H, half, H}}, grey,
         clut, page);
    quad({{x + 2 + half, y, 0, 0}, {x + W - 2, y, rest, 0}, {x + 2 + half, y + H, 0, H}, {x + W - 2, y + H, rest, H}},
         grey, clut, page);
    quad({{x + W - 2, y, 0, 0}, {x + W, y + 2, 2, 2}, {x + W - 2, y + h, 0, h}, {x + W, y + h - 2, 2, h - 2}}, grey,
         clut, page);
    const RectI16 full{0, 0, 256, 256};
    sys_commit_draw_mode(k_panel_layer, page, 0, &full);
    sys_draw_window_border(static_cast<int16_t>(x + 2), static_cast<int16_t>(y + 2), static_cast<int16_t>(w - 4),
                           static_cast<int16_t>(h - 4), style != 0);
}
