// A two-leaf door of area 167 half open on a field map, drawn headless by the draw pass and
// written as TARN_BINARY_DIR/set_piece_door.png for review (docs/pictures/ keeps a copy).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/area_state.h"
#include "core/party/item_use.h"
#include "effects/effects.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/draw_pass.h"
#include "field/objects/placement.h"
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

TEST(DoorPicture, AHalfOpenTwoLeafDoor) {
    ASSERT_TRUE(render_start(1));
    plat_geo_init();
    g_area_number = 0;
    g_area_flags = 0;
    g_field_draw_flags = 0x1F;
    g_field_sprite_layer = 6;
    g_sprite_count = g_screen_sprite_count = 0;
    g_frame_index = 0;
    g_cur_frame = &g_frame_buffers[0];

    // The ground: 8-bit tiles of the page at (320, 256), colours on row 483.
    std::vector<uint16_t> page(128 * 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x += 2) {
            const int t = 1 + (((x / 16) + (y / 16)) & 1) + ((x % 16 == 0 || y % 16 == 0) ? 2 : 0);
            page[y * 128 + x / 2] = static_cast<uint16_t>(t | t << 8);
        }
    load_rect(320, 256, 128, 256, page);
    std::vector<uint16_t> ground_clut(256, 0);
    ground_clut[1] = vram_colour(120, 110, 90);
    ground_clut[2] = vram_colour(135, 125, 100);
    ground_clut[3] = vram_colour(80, 70, 60);
    ground_clut[4] = vram_colour(90, 80, 65);
    load_rect(0, 483, 256, 1, ground_clut);
    // The leaves (codes 0x1450010C, 0x1450010D: tile table A of set 1, the 8-bit page at
    // (448, 256), colour row 487): planks with a frame and a handle by the meeting edge.
    std::vector<uint16_t> leaves(128 * 256);
    for (int y = 0; y < 128; y++)
        for (int u = 0; u < 128; u++) {
            const int x = u % 64;
            int t = 1 + (x / 8) % 2;
            if (x < 3 || x > 60 || y < 3 || y > 124) t = 3;
            if ((u < 64 && x > 52 && x < 57 && y > 56 && y < 72) || (u >= 64 && x > 6 && x < 11 && y > 56 && y < 72)) t = 4;
            uint16_t& word = leaves[y * 128 + u / 2];
            word = static_cast<uint16_t>(u & 1 ? (word & 0x00FF) | t << 8 : (word & 0xFF00) | t);
        }
    load_rect(448, 256, 128, 256, leaves);
    std::vector<uint16_t> door_clut(256, 0);
    door_clut[1] = vram_colour(150, 90, 50);
    door_clut[2] = vram_colour(170, 105, 60);
    door_clut[3] = vram_colour(70, 50, 40);
    door_clut[4] = vram_colour(230, 200, 80);
    load_rect(0, 487, 256, 1, door_clut);

    // A map of ground height 1024 (so that door 0's base of -512 stands it on the ground), the
    // leaves' tiles 12 and 13 in tile table A of set 1 (u, v, width, height).
    FieldMapBuilder m(24, 48);
    m.ground_everywhere(0x00800023);
    for (int z = 0; z < 48; z++)
        for (int x = 0; x < 24; x++) m.flat(x, z, 32);
    m.tile_a[1].assign(16, 0);
    m.tile_a[1][12] = 0x00003F7F;
    m.tile_a[1][13] = 0x40003F7F;
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    const std::vector<uint8_t> block = m.bytes();
    std::memcpy(g_field_map, block.data(), block.size());
    std::memset(&g_cell_prims[0][0], 0, sizeof(g_cell_prims));
    g_view_target_x = 0x88000;
    g_view_target_z = 0x268000;
    fld_init_map();
    for (int i = 0; i < 2; i++) {
        fld_scroll_map();
        g_frame_index ^= 1;
    }
    g_frame_index = 0;
    g_cur_frame = &g_frame_buffers[0];
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_sprite_parts();
    fld_scroll_map();

    // Door 0 of sub-kind 41 at cell (8, 37), along x, half way open.
    fld_clear_all_effects();
    const uint8_t record[7] = {14, 24, 0, 0, 0, 0, 41};
    fld_create_effect_from_record(record);
    EffectObject& door = g_effect_objects[0];
    door.mode = 41;
    door.state = 0;
    fx_run_effect_objects();  // init: shut, the leader away
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    fld_scroll_map();
    door.state = 2;
    door.screen_y = 48;  // the next opening step takes it to 64 of 128
    fx_run_effect_objects();
    ASSERT_EQ(door.screen_y, 64);

    screen_fill(0x203040);
    fld_draw_field_objects();
    plat_link_layers_into_ot();
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
    // The leaves' wood shows on both sides of the gap between them.
    int wood_left = 0, wood_right = 0;
    int left = 640, right = 0;  // the wood's extent in the 640 x 480 back buffer
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            const uint32_t c = screen_rgb(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF;
            if (r > g + 30) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    ASSERT_LT(left, right);
    for (int y = 0; y < 480; y++)
        for (int x = left; x <= right; x++) {
            const uint32_t c = screen_rgb(x, y);
            if (((c >> 16) & 0xFF) > ((c >> 8) & 0xFF) + 30) (x < (left + right) / 2 ? wood_left : wood_right)++;
        }
    EXPECT_GT(wood_left, 500);
    EXPECT_GT(wood_right, 500);
    // Half open: a gap of ground between the leaves at the middle.
    int gap = 0;
    for (int y = 0; y < 480; y++) {
        const uint32_t c = screen_rgb((left + right) / 2, y);
        gap += ((c >> 16) & 0xFF) > ((c >> 8) & 0xFF) + 30;
    }
    EXPECT_EQ(gap, 0);
    EXPECT_TRUE(write_screen_png(std::string(TARN_BINARY_DIR) + "/set_piece_door.png"));
    render_stop();
}

}  // namespace
