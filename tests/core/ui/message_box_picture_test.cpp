// A message box with text drawn headless by the 3D stand-in device, written as a PNG for review
// (TARN_BINARY_DIR/message_box.png).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_frame.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"
#include "support/builders/glyph_encoder.h"
#include "support/kits/render_scene.h"
#include "support/files/screen_png.h"
#include "support/doubles/text_doubles.h"

namespace {

void load(int x, int y, int w, int h, const std::vector<uint16_t>& pixels) {
    const RectI16 r = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h)};
    plat_vram_load_rect_changed(&r, pixels.data());
}

TEST(MessageBoxPicture, BoxAndTextDrawnHeadless) {
    ASSERT_TRUE(render_start(1));
    text_doubles_reset();
    // Colour tables: text on row 480 (white glyphs with a grey frame), the window band of colour
    // setting 0 on row 481 from x 16 (two blues).
    std::vector<uint16_t> text_clut(16, 0);
    text_clut[1] = vram_colour(96, 96, 120);
    text_clut[15] = vram_colour(248, 248, 248);
    load(0, 480, 16, 1, text_clut);
    std::vector<uint16_t> band(16, 0);
    band[1] = vram_colour(24, 40, 120);
    band[2] = vram_colour(40, 64, 160);
    load(16, 481, 16, 1, band);
    // The 16 x 16 window pattern at (0, 240) of the 4-bit page at (960, 0): 4 x 4 checks.
    std::vector<uint16_t> pattern(4 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 4; ++x) pattern[y * 4 + x] = ((x + y / 4) & 1) ? 0x1111 : 0x2222;
    load(960, 240, 4, 16, pattern);
    const std::vector<uint8_t> glyphs = synthetic_glyph_set(100);
    auto* block = static_cast<uint8_t*>(std::malloc(glyphs.size()));
    std::memcpy(block, glyphs.data(), glyphs.size());
    plat_set_glyph_set(block, static_cast<uint32_t>(glyphs.size()));

    // The message box of style 2 grows, then shows its text.
    std::memset(g_menu_windows, 0, sizeof g_menu_windows);
    sys_close_all_menu_windows();
    std::memset(&g_message_window, 0, sizeof g_message_window);
    // Instant text, so the whole page shows in the first frame of the shown box.
    std::vector<uint8_t> text = {0x10};
    const std::vector<uint8_t> words = glyph_text("HELLO {g:99}\n&'()*+,-./0");
    text.insert(text.end(), words.begin(), words.end());
    g_message_window.page_start = g_message_window.cursor = text.data();
    g_message_window.window_style = 2;
    g_window_colour = 0;
    ASSERT_EQ(sys_open_menu_window(0, 0), 0u);
    g_menu_windows[0].layer = 2;
    for (int f = 0; f < 7; ++f) {
        text_frame_begin();
        sys_run_menu_windows();
    }
    ASSERT_EQ(g_menu_windows[0].sub_state, BOX_SHOWN);

    text_frame_begin();
    screen_fill(0x203020);
    sys_run_menu_windows();
    plat_link_layers_into_ot();
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);

    // Inside the box the pattern shows; the first glyph's frame is drawn at twice the scale.
    EXPECT_NE(screen_rgb(2 * 100, 2 * 40), 0x203020u);
    EXPECT_EQ(screen_rgb(2 * 20, 2 * 200), 0x203020u);
    EXPECT_TRUE(write_screen_png(std::string(TARN_BINARY_DIR) + "/message_box.png"));
    render_stop();
}

}  // namespace
