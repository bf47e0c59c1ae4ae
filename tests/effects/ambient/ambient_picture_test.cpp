// The swirl backdrop and the dome of light drawn headless by the software renderer, written as
// TARN_BINARY_DIR/ambient_swirl.png and ambient_dome.png for review (docs/pictures/ keeps
// copies).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/area_state.h"
#include "effects/ambient/ambient.h"
#include "effects/effects.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/draw_pass.h"
#include "field/objects/placement.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"
#include "support/files/screen_png.h"
#include "support/kits/field_kit.h"
#include "support/kits/render_scene.h"

namespace {

void load_rect(int16_t x, int16_t y, int16_t w, int16_t h, const std::vector<uint16_t>& pixels) {
    const RectI16 r = {x, y, w, h};
    plat_vram_load_rect_changed(&r, pixels.data());
}

void fresh_frame() {
    g_frame_index = 0;
    g_cur_frame = &g_frame_buffers[0];
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
}

int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

TEST(AmbientPicture, TheSwirlAtPhase40) {
    ASSERT_TRUE(render_start(0));
    plat_geo_init();
    g_field_draw_flags = 0x1F;
    fresh_frame();
    fld_clear_all_effects();
    g_current_object = &g_effect_objects[0];
    fx_swirl_draw(40);
    plat_link_layers_into_ot();
    screen_fill(0xFF00FF);
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
    // The centre is grey (128 - 40) / 2; the arms carry red and blue, no green; the backdrop
    // covers the whole screen.
    const uint32_t centre = screen_rgb(320, 240);
    EXPECT_NEAR(channel(centre, 16), 44, 6);
    EXPECT_NEAR(channel(centre, 8), 44, 6);
    int arms = 0, uncovered = 0;
    for (int y = 0; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4) {
            const uint32_t c = screen_rgb(x, y);
            uncovered += c == 0xFF00FF;
            arms += channel(c, 8) < 8 && channel(c, 16) > 30 && channel(c, 0) > 30;
        }
    EXPECT_EQ(uncovered, 0);
    EXPECT_GT(arms, 2000);
    EXPECT_TRUE(write_screen_png(std::string(TARN_BINARY_DIR) + "/ambient_swirl.png"));
    render_stop();
}

TEST(AmbientPicture, TheDomeOfLightOverItsCell) {
    ASSERT_TRUE(render_start(0));
    plat_geo_init();
    g_area_number = 0;
    g_area_flags = 0;
    g_field_draw_flags = 0x1F;
    g_field_sprite_layer = 6;
    g_sprite_count = g_screen_sprite_count = 0;
    fresh_frame();

    // The tiers' 8-bit texels (page (320, 256), u 176..207 and the flow's source beside them): a
    // soft band brightest in the middle rows; their colours on rows 484 (added) and 485
    // (subtracted).
    std::vector<uint16_t> band(32 * 80);
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 32; x++) {
            const int t = 1 + std::min(15, 15 - std::abs(y % 32 - 16));
            band[y * 32 + x] = static_cast<uint16_t>(t | t << 8);
        }
    load_rect(408, 256, 32, 80, band);
    std::vector<uint16_t> added(256, 0), subtracted(256, 0);
    for (int i = 1; i < 17; i++) {
        added[i] = vram_colour(60 + 8 * i, 50 + 8 * i, 20 + 4 * i);
        subtracted[i] = vram_colour(2 * i, 2 * i, i);
    }
    load_rect(0, 484, 256, 1, added);
    load_rect(0, 485, 256, 1, subtracted);
    // The sparkles' 4-bit texels (page (704, 256), u 224..255, v 48..79): a round spot of colour
    // 1 of the table at (160, 483).
    std::vector<uint16_t> spot(8 * 32, 0);
    for (int y = 0; y < 32; y++)
        for (int u = 0; u < 32; u++)
            if ((u - 16) * (u - 16) + (y - 16) * (y - 16) < 100) spot[y * 8 + u / 4] |= static_cast<uint16_t>(1 << (4 * (u % 4)));
    load_rect(760, 304, 8, 32, spot);
    std::vector<uint16_t> sparkle_clut(16, 0);
    sparkle_clut[1] = vram_colour(255, 255, 200);
    load_rect(160, 483, 16, 1, sparkle_clut);

    FieldMapBuilder m(40, 48);
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    const std::vector<uint8_t> block = m.bytes();
    std::memcpy(g_field_map, block.data(), block.size());
    std::memset(&g_cell_prims[0][0], 0, sizeof(g_cell_prims));
    g_view_target_x = 0x100000;
    g_view_target_z = 0x138000;
    fld_init_map();
    for (int i = 0; i < 2; i++) {
        fld_scroll_map();
        g_frame_index ^= 1;
    }
    fresh_frame();
    plat_reset_sprite_parts();
    fld_scroll_map();

    fld_clear_all_effects();
    const uint8_t record[7] = {14, 24, 0, 17, 0, 23, 89};
    fld_create_effect_from_record(record);
    g_current_object = &g_effect_objects[0];
    std::fill(std::begin(g_dome_levels), std::end(g_dome_levels), 128);
    g_dome_levels[1] = g_dome_levels[2] = 64;  // the top half drained
    g_frame_counter = 0;
    fx_dome_draw(48);

    screen_fill(0x101828);
    fld_draw_field_objects();
    plat_link_layers_into_ot();
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
    // The dome's light lies over the middle of the screen: brighter than the night round it.
    int lit = 0;
    for (int y = 0; y < 480; y += 2)
        for (int x = 0; x < 640; x += 2) lit += channel(screen_rgb(x, y), 16) > 60;
    EXPECT_GT(lit, 2000);
    EXPECT_LT(channel(screen_rgb(4, 4), 16), 0x20);
    EXPECT_TRUE(write_screen_png(std::string(TARN_BINARY_DIR) + "/ambient_dome.png"));
    render_stop();
}

}  // namespace
