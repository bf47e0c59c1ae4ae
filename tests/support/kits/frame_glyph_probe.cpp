#include "support/kits/frame_glyph_probe.h"

#include "core/media/palettes.h"
#include "core/ui/window_toolkit.h"
#include "effects/captures/glyph_pages.h"
#include "platform/frame_loop.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"
#include "platform/packets.h"
#include "support/kits/render_scene.h"

namespace {

constexpr int PAGE_X = 832, PAGE_Y = 256, PAGE_END_X = 1024, PAGE_H = 256;
constexpr int16_t AT_X = 40, AT_Y = 60;  // the layout's corner on screen
constexpr int BOX_W = 48, BOX_H = 24;

// The 4-bit texel at (u, v) of the page: never 0 (transparent), so every texel of a piece shows.
int texel(int u, int v) { return 1 + (u * 3 + v * 5) % 15; }

}  // namespace

void frame_glyph_probe_load() {
    // A writer an earlier case stopped mid-way (its fixture reset under it) may still hold the
    // pages: its hold ends first, so that what is loaded below is what the next borrow keeps.
    fx_give_back_effect_glyph_pages();
    fx_give_back_glyph_pages(FX_PAGES_WHIRLPOOL);
    fx_give_back_glyph_pages(FX_PAGES_FISHING);
    // Four 4-bit texels a unit; the columns past the page (the page at (896, 256) and on) take
    // the same pattern, so a writer that reaches past set 1 is seen too.
    std::vector<uint16_t> units((PAGE_END_X - PAGE_X) * PAGE_H);
    for (int y = 0; y < PAGE_H; y++)
        for (int x = 0; x < PAGE_END_X - PAGE_X; x++) {
            const int u = (x % 64) * 4;
            units[y * (PAGE_END_X - PAGE_X) + x] = static_cast<uint16_t>(
                texel(u, y) | texel(u + 1, y) << 4 | texel(u + 2, y) << 8 | texel(u + 3, y) << 12);
        }
    const RectI16 page = {PAGE_X, PAGE_Y, PAGE_END_X - PAGE_X, PAGE_H};
    plat_vram_load_rect_changed(&page, units.data());
    // Sixteen distinct colours, in the colour tables' image too so an upload keeps them.
    std::vector<uint16_t> clut(16);
    for (int i = 0; i < 16; i++) {
        clut[i] = vram_colour(40 + 12 * i, 255 - 10 * i, 30 + 14 * (i % 8));
        g_clut_image[481 - CLUT_VRAM_Y][176 + i] = clut[i];
    }
    const RectI16 row = {176, 481, 16, 1};
    plat_vram_load_rect_changed(&row, clut.data());
    g_frame_glyphs_1[0] = {0, 0, 16, 8};     // the page's corner
    g_frame_glyphs_1[1] = {120, 120, 16, 8};  // its middle
    g_frame_glyphs_1[2] = {232, 248, 16, 8};  // its bottom row, near its right edge
    g_frame_glyph_1_count = 3;
}

std::vector<uint32_t> frame_glyph_probe_draw() {
    static const FrameLayoutEntry layout[] = {
        {0, 0, 0}, {2, 0, 1}, {4, 0, 2}, {0, 2, 2}, {2, 2, 0}, {4, 2, 1}, {0, 0, FRAME_LAYOUT_END}};
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    sys_draw_frame_layout(AT_X, AT_Y, layout, FRAME_SET_1);
    plat_link_layers_into_ot();
    // As a frame is drawn: its draw environment made current first.
    plat_set_draw_env(&g_cur_frame->draw);
    screen_fill(0);
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    // The screen is drawn at twice the size: one sample of each screen unit.
    std::vector<uint32_t> out;
    for (int y = 0; y < BOX_H; y++)
        for (int x = 0; x < BOX_W; x++) out.push_back(screen_rgb((AT_X + x) * 2, (AT_Y + y) * 2));
    return out;
}

int frame_glyph_probe_lit(const std::vector<uint32_t>& pixels) {
    int n = 0;
    for (uint32_t p : pixels) n += p != 0;
    return n;
}
