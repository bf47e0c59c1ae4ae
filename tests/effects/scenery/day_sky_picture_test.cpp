// Area 189's sky at four times of the clock, drawn headless on the software path and written as
// TARN_BINARY_DIR/sky_T.png for review (docs/pictures/ keeps copies).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "effects/effects.h"
#include "effects/scenery/scenery.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/objects/draw_pass.h"
#include "field/objects/placement.h"
#include "platform/geometry.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"
#include "support/files/screen_png.h"
#include "support/kits/effects_kit.h"
#include "support/kits/render_scene.h"

namespace {

void load_rect(int16_t x, int16_t y, int16_t w, int16_t h, const std::vector<uint16_t>& pixels) {
    const RectI16 r = {x, y, w, h};
    plat_vram_load_rect_changed(&r, pixels.data());
}

// An 8-bit page at (x, 256) whose texel at (u, v) is texel(u, v).
template <typename F>
void load_page(int16_t x, F texel) {
    std::vector<uint16_t> page(128 * 256);
    for (int v = 0; v < 256; v++)
        for (int u = 0; u < 256; u += 2)
            page[v * 128 + u / 2] = static_cast<uint16_t>(texel(u, v) | texel(u + 1, v) << 8);
    load_rect(x, 256, 128, 256, page);
}

void load_clut(int row, int (*colour)(int)) {
    std::vector<uint16_t> c(256);
    for (int i = 0; i < 256; i++) c[i] = static_cast<uint16_t>(colour(i));
    load_rect(0, static_cast<int16_t>(row), 256, 1, c);
}

// Mean brightness of the horizon glow (lines 90 to 100 of the 240) in the 640 x 480 back buffer;
// the software path draws textured bands unmodulated, so the glow is where the clock shows.
int glow_brightness() {
    long sum = 0;
    for (int y = 180; y < 200; y += 2)
        for (int x = 0; x < 640; x += 4) {
            const uint32_t c = screen_rgb(x, y);
            sum += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
        }
    return static_cast<int>(sum / (10 * 160));
}

TEST(DaySkyPicture, NightDawnDayAndDusk) {
    ASSERT_TRUE(render_start(0));
    fx_kit_reset();
    g_field_draw_flags = FIELD_DRAW_ALL;
    g_field_sprite_layer = 6;
    g_frame_index = 0;
    g_cur_frame = &g_frame_buffers[0];
    // Ground band texels on the page at (320, 256), u 32..63; colours on row 484.
    load_page(320, [](int u, int v) { return 1 + ((u / 4 + v / 4) & 1) + (v > 32 ? 2 : 0); });
    load_clut(484, [](int i) { return static_cast<int>(vram_colour(40 + 10 * i, 60 + 12 * i, 30)); });
    // Sky bands (day v 0..90, night 96..186) and the beacon (v 192..223) on the page at (448, 256).
    load_page(448, [](int u, int v) {
        if (v >= 192) return (u % 80 > 30 && u % 80 < 50) ? 30 : 2;
        return 1 + (v % 96) / 4 + ((v >= 96 && (u * 7 + v * 13) % 61 == 0) ? 8 : 0);
    });
    load_clut(486, [](int i) { return static_cast<int>(vram_colour(std::min(255, 60 + 6 * i), std::min(255, 110 + 5 * i), 230)); });
    load_clut(487, [](int i) { return static_cast<int>(vram_colour(10 + i, 10 + i, 60 + 2 * i)); });
    load_clut(488, [](int i) { return static_cast<int>(vram_colour(8 * i, 8 * i, 8 * i)); });

    // The packets' draw modes change the draw environment; each frame starts from the display's.
    const DrawEnv env = g_draw_env;
    g_view_yaw = 0xE00;
    g_view_target_x = (6016 + 60) << 16;
    g_view_target_z = 4992 << 16;
    const uint8_t record[7] = {14, 24, 0, 0, 0, 0, 68};
    fld_create_effect_from_record(record);
    fx_run_effect_objects();
    fx_run_effect_objects();

    int brightness[4] = {};
    const uint16_t clocks[4] = {0, 450, 700, 930};
    for (int i = 0; i < 4; i++) {
        g_sky_clock = clocks[i];
        plat_reset_frame_lists();
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        g_sprite_count = 0;
        fx_run_effect_objects();
        fld_draw_field_objects();
        plat_link_layers_into_ot();
        plat_set_draw_env(&env);
        screen_fill(0x000000);
        plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
        brightness[i] = glow_brightness();
        EXPECT_TRUE(write_screen_png(std::string(TARN_BINARY_DIR) + "/sky_" + std::to_string(clocks[i]) + ".png"));
    }
    // Night, dawn (k = 6), day; dusk (k = 6) lies between night and day.
    EXPECT_LT(brightness[0], brightness[1]);
    EXPECT_LT(brightness[1], brightness[2]);
    EXPECT_LT(brightness[3], brightness[2]);
    EXPECT_LT(brightness[0], brightness[3]);
    render_stop();
}

}  // namespace
