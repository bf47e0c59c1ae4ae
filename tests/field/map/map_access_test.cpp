// The bounded map access the set pieces use: tile words by cell and layer, refilling a visible
// cell's quads, the overlay links of cell pairs, and switches asked of cells outside the window.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/area_state.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "support/kits/field_kit.h"

namespace {

constexpr uint32_t GROUND = 0x00800023;

struct MapAccess : ::testing::Test {
    FieldMapBuilder map{64, 64};
    void SetUp() override {
        plat_geo_init();
        g_area_number = 0;
        g_area_flags = 0;
        g_field_sprite_layer = 6;
        g_frame_index = 0;
        g_cur_frame = &g_frame_buffers[0];
        g_view_target_x = g_view_target_z = 32 << 16;
        map.ground_everywhere(GROUND);
    }
    void start() {
        std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
        const std::vector<uint8_t> b = map.bytes();
        std::memcpy(g_field_map, b.data(), b.size());
        std::memset(&g_cell_prims[0][0], 0, sizeof(g_cell_prims));
        fld_init_map();
        fld_scroll_map();
    }
    void draw_rows() {
        plat_reset_frame_lists();
        for (int r = 0; r < MAP_ROWS; r++) fld_draw_row_cell_objects(r);
    }
};

TEST_F(MapAccess, TileWordsByCellAndLayerStayOnTheirCells) {
    map.ground(10, 12, {0x11, 0x22, 0x33});
    start();
    EXPECT_EQ(fld_cell_tile_word(10, 12, 0), 0x11u);
    EXPECT_EQ(fld_cell_tile_word(10, 12, 2), 0x33u);
    fld_set_cell_tile_word(10, 12, 1, 0xABCD);
    EXPECT_EQ(fld_cell_tile_word(10, 12, 1), 0xABCDu);
    EXPECT_EQ(fld_cell_tile_word(10, 12, 0), 0x11u);
    // Off the map, on a cell without ground, and past the block: 0, and nothing written.
    std::vector<uint8_t> before(g_field_map, g_field_map + (DATA_VRAM_STAGING - DATA_FIELD_MAP));
    for (auto [x, z] : std::vector<std::pair<int, int>>{{-1, 5}, {64, 5}, {5, 64}, {0, 0}, {70000, 2}}) {
        EXPECT_EQ(fld_cell_tile_word(x, z, 0), 0u);
        fld_set_cell_tile_word(x, z, 0, 0xFFFFFFFF);
    }
    fld_set_cell_tile_word(10, 12, 0xFFFFFFFFu, 1);
    fld_set_cell_tile_word(10, 12, 0x100000, 1);
    EXPECT_EQ(fld_cell_tile_word(10, 12, 0x100000), 0u);
    EXPECT_EQ(0, std::memcmp(before.data(), g_field_map, before.size()));
}

TEST_F(MapAccess, RefillingAVisibleCellsQuadsInThisFrameOrBoth) {
    start();
    const uint16_t pair = fld_cell_prim_index(33, 32);
    ASSERT_NE(pair, 0);
    const uint8_t grey_before = g_cell_prims[pair][1].head.r;
    EXPECT_TRUE(fld_refill_cell_quad(33, 32, 0, 0x00400023, false));
    EXPECT_EQ(g_cell_prims[pair][0].head.r, 0x40);
    EXPECT_EQ(g_cell_prims[pair][1].head.r, grey_before);
    EXPECT_TRUE(fld_refill_cell_quad(33, 32, 0, 0x00600023, true));
    EXPECT_EQ(g_cell_prims[pair][0].head.r, 0x60);
    EXPECT_EQ(g_cell_prims[pair][1].head.r, 0x60);
    EXPECT_FALSE(fld_refill_cell_quad(33, 32, 1, 0x00600023, true));  // a flat cell has no wall
    EXPECT_FALSE(fld_refill_cell_quad(2, 2, 0, 0x00600023, true));    // outside the window
}

TEST_F(MapAccess, OverlayLinksLiveInTheSecondPacketsSpareWordsAndNeverInPair0) {
    start();
    const uint16_t pair = fld_cell_prim_index(33, 32);
    fld_set_cell_overlay_link(pair, 2, 77);
    fld_set_cell_overlay_link(pair, 3, 78);
    EXPECT_EQ(g_cell_prims[pair][1].v[2].word, 77);
    EXPECT_EQ(g_cell_prims[pair][1].v[3].word, 78);
    EXPECT_EQ(fld_cell_overlay_link(pair, 2), 77);
    PrimTexturedQuad both[2];
    std::memcpy(both, g_cell_prims[pair], sizeof both);
    fld_set_cell_overlay_link(pair, 1, 5);  // not a spare word
    EXPECT_EQ(fld_cell_overlay_link(pair, 1), 0);
    EXPECT_EQ(0, std::memcmp(both, g_cell_prims[pair], sizeof both));
    PrimTexturedQuad zero[2];
    std::memcpy(zero, g_cell_prims[0], sizeof zero);
    fld_set_cell_overlay_link(0, 2, 9);
    fld_set_cell_overlay_link(CELL_PRIM_PAIRS, 2, 9);
    fld_fill_cell_pair(0, 0x00F00023);
    fld_fill_cell_pair(CELL_PRIM_PAIRS, 0x00F00023);
    EXPECT_EQ(0, std::memcmp(zero, g_cell_prims[0], sizeof zero));
    EXPECT_EQ(fld_cell_overlay_link(0, 2), 0);
    fld_fill_cell_pair(5, 0x00300023);
    EXPECT_EQ(g_cell_prims[5][0].head.r, 0x30);
    EXPECT_EQ(g_cell_prims[5][1].head.r, 0x30);
}

// A cell leaving the window gives its overlay pairs back with its own, and its pair keeps no link
// for the next cell that takes it.
TEST_F(MapAccess, AReleasedCellFreesItsOverlaysAndItsPairLinksNothing) {
    start();
    const uint16_t pair = fld_cell_prim_index(33, 32);
    ASSERT_NE(pair, 0);
    const uint16_t overlay = fld_alloc_cell_prim_index();
    ASSERT_NE(overlay, 0);
    fld_set_cell_overlay_link(pair, 3, overlay);
    MapWindowEntry* entry = nullptr;
    for (auto& row : g_map_window)
        for (MapWindowEntry& e : row)
            if (e.x == 33 && e.z == 32) entry = &e;
    ASSERT_NE(entry, nullptr);
    fld_release_window_entry(entry);
    EXPECT_EQ(fld_cell_overlay_link(pair, 3), 0);
    EXPECT_EQ(fld_alloc_cell_prim_index(), pair);
    EXPECT_EQ(fld_alloc_cell_prim_index(), overlay);
}

// A switch asked of a cell outside the window is made on its record; the cell shows the change
// once it scrolls in, as if it had been asked there.
TEST_F(MapAccess, ASwitchAskedOffScreenShowsWhenTheCellScrollsIn) {
    const int x = 32 + 30, z = 32;  // 30 cells east: outside the window
    map.cell_changes = {0x8000 | 3u << 16, static_cast<uint32_t>(x) << 8 | z, 0x00800023, 0x00200045};
    // Two records for the cell: the later one, with the switch, is the one the window would take.
    map.cell_objects = {FieldMapBuilder::cell_record(x, z, 2), FieldMapBuilder::record_head(24, 1, 0),
                        FieldMapBuilder::cell_record(x, z, 2), FieldMapBuilder::record_head(35, 1, 0)};
    start();
    ASSERT_EQ(fld_cell_prim_index(x, z), 0);
    EXPECT_TRUE(fld_cell_state_on(x, z));
    EXPECT_FALSE(fld_cell_state_on(x, z));  // already asked
    EXPECT_FALSE(fld_cell_state_on(x + 1, z));  // no record there
    EXPECT_FALSE(fld_cell_state_on(300, z));    // off the map
    EXPECT_EQ(fld_cell_tile_word(x, z, 0), 0x00800023u);
    // Scroll until the cell is shown; its switch then applies with the rows' cell objects.
    g_view_target_x += 24 << 16;
    g_view_scroll_speed = 64;
    for (int i = 0; i < 200 && fld_cell_prim_index(x, z) == 0; i++) {
        fld_scroll_map();
        g_frame_index ^= 1;
    }
    const uint16_t pair = fld_cell_prim_index(x, z);
    ASSERT_NE(pair, 0);
    draw_rows();
    EXPECT_EQ(fld_cell_tile_word(x, z, 0), 0x00200045u);
    EXPECT_EQ(g_cell_prims[pair][g_frame_index & 1].head.r, 0x20);
    g_frame_index ^= 1;
    draw_rows();
    EXPECT_EQ(g_cell_prims[pair][0].head.r, 0x20);
    EXPECT_EQ(g_cell_prims[pair][1].head.r, 0x20);
}

}  // namespace
