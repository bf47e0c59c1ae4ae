/*
 * Follows the window of visible cells from its placement by fld_init_map through scrolling,
 * rebuilding and drawing. The window is a ring of slots that name map cells; fld_scroll_map glides
 * the view to its target, shifts the window's origin and gives visible cells a pair of quads, one
 * for each frame buffer. Quad indexes come from a free list where 0 means none. A map has to be
 * loaded before it is initialised, and two frames are needed before both copies of a cell are
 * textured. The last tests compare packet traces and draw a scene on both render devices.
 */
#include "field/map/map_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "core/data/area_state.h"
#include "core/data/data_files.h"
#include "core/party/item_use.h"
#include "field/map/cell_objects.h"
#include "field/objects/draw_pass.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/actors/view.h"
#include "platform/geometry.h"
#include "support/kits/field_kit.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/kits/packet_trace.h"
#include "support/kits/render_scene.h"
#include "support/files/screen_png.h"

namespace {

constexpr uint32_t GROUND = 0x00F80023;  // brightness 0xF8, the 16 x 16 tile at (48, 32)

// Only places the bytes. The map is not usable until fld_init_map or fld_open_field_map has read
// its header.
void load_map(const FieldMapBuilder& m) {
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    const std::vector<uint8_t> b = m.bytes();
    std::memcpy(g_field_map, b.data(), b.size());
}

// The default size leaves 32 cells on either side of the usual target, so the map border stays
// away from the middle of the view.
FieldMapBuilder flat_map(uint8_t w = 64, uint8_t d = 64) {
    FieldMapBuilder m(w, d);
    m.ground_everywhere(GROUND);
    return m;
}

class MapWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat_geo_init();
        g_area_number = 0;
        g_area_flags = 0;
        g_field_sprite_layer = 6;
        g_field_draw_flags = 0x1F;
        g_sprite_count = g_screen_sprite_count = 0;
        g_frame_index = 0;
        // Map positions have 16 fraction bits, so this is the whole cell 32.
        g_view_target_x = 32 << 16;
        g_view_target_z = 32 << 16;
    }
    void start(const FieldMapBuilder& m) {
        // Emptied so that a frame copy not yet textured reads as 0 and cannot pass with
        // coordinates left by an earlier test.
        std::memset(&g_cell_prims[0][0], 0, sizeof(g_cell_prims));
        load_map(m);
        fld_init_map();
    }
    // Frames of the scroll, alternating the frame buffers as the frame loop does.
    void frames(int n) {
        // The flip comes after the scroll, so the first frame works on the buffer that is current
        // at the call, and an odd n leaves the other one current.
        for (int i = 0; i < n; i++) {
            fld_scroll_map();
            g_frame_index ^= 1;
        }
    }
    // Runs at least one frame, because g_view_scrolling is only brought up to date by the scroll
    // itself. The limit ends a glide that never settles, so a caller that needs the view at rest
    // must check the flag afterwards.
    int scroll_until_still(int limit = 10000) {
        int n = 0;
        do {
            frames(1);
            n++;
        } while (g_view_scrolling && n < limit);
        return n;
    }
    // Every slot of the window shows what a fresh computation from the origin gives.
    void expect_window_fresh() {
        for (int r = 0; r < WINDOW_ROWS; r++)
            for (int c = 0; c < WINDOW_COLUMNS; c++) {
                // The coordinates are worked out anew from the origin and compared with the stored
                // slot. Shifts reuse slots in the ring, so a wrong base or a line that was not
                // refilled shows up here.
                MapWindowEntry fresh{};
                fld_window_cell_coords(r, c, &fresh);
                const MapWindowEntry& e = fld_window_entry(r, c);
                ASSERT_EQ(e.x, fresh.x) << r << ", " << c;
                ASSERT_EQ(e.z, fresh.z) << r << ", " << c;
            }
    }
};

TEST_F(MapWindowTest, InitPutsTheTargetInRow21Column13) {
    start(flat_map());
    const MapWindowEntry& e = fld_window_entry(21, 13);
    EXPECT_EQ(e.x, 32);
    EXPECT_EQ(e.z, 32);
    EXPECT_EQ(g_view_tilt, -682);
    EXPECT_EQ(g_view_yaw, 512);
    // Three rebuilds are pending after an init; tests that measure scrolling run them off first.
    EXPECT_EQ(g_map_redraw, 3);
    // Index 0 stands for no quad, so an untouched free list starts at 1. No cell has taken a quad
    // yet.
    EXPECT_EQ(g_cell_prim_free_pos, 1);
    expect_window_fresh();
}

TEST_F(MapWindowTest, ViewHeightMovesTheScreenOffsetUnlessTheHeaderFixesIt) {
    start(flat_map());
    g_map_redraw = 0;
    const int16_t before = g_scroll_offset_y;
    fld_set_view_height(100);
    EXPECT_EQ(g_view_height, 100);
    // The screen offset falls by two for each unit of height, so a height of 100 moves it by 200.
    EXPECT_EQ(g_scroll_offset_y, before - 200);
    EXPECT_EQ(g_map_redraw, 2);
    FieldMapBuilder fixed = flat_map();
    // A screen offset given in the map header wins: the init takes it over and later height
    // changes leave it alone.
    fixed.header_extra.screen_offset_y = 40;
    start(fixed);
    EXPECT_EQ(g_scroll_offset_y, 40);
    fld_set_view_height(100);
    EXPECT_EQ(g_scroll_offset_y, 40);
}

TEST_F(MapWindowTest, TheSkyCrossingScrollsItsOwnWay) {
    start(flat_map());
    g_area_number = 189;
    g_view_target_x += 4 << 16;
    // At speed 8 an ordinary glide over four cells, 1024 view units, would take 128 frames.
    // Arriving after one call therefore proves the separate path for this area.
    g_view_scroll_speed = 8;
    const uint8_t column_base = g_window_column_base;
    fld_scroll_map();
    // The view is on its target at once, without gliding or shifting the window.
    EXPECT_EQ(g_view_pos_x, (0x800000 - g_view_target_x) >> 8);
    EXPECT_EQ(g_view_scrolling, 0);
    EXPECT_EQ(g_window_column_base, column_base);
    g_area_number = 0;
}

TEST_F(MapWindowTest, OutermostCellsAreNeverShown) {
    start(flat_map(16, 16));
    for (int r = 0; r < WINDOW_ROWS; r++)
        for (int c = 0; c < WINDOW_COLUMNS; c++) {
            const MapWindowEntry& e = fld_window_entry(r, c);
            // An empty slot is stored as (0, 0). That cannot be mistaken for a visible cell,
            // because column 0 and row 0 are never shown.
            if (e.x == 0 && e.z == 0) continue;
            EXPECT_GE(e.x, 1);
            EXPECT_LE(e.x, 14);
            EXPECT_GE(e.z, 1);
            EXPECT_LE(e.z, 14);
        }
}

TEST_F(MapWindowTest, ThreeCellScrollAtSpeed8Takes96FramesAndShiftsAtPlusMinus512) {
    start(flat_map());
    // Runs off the pending rebuilds before the origin is recorded, so the frames counted below are
    // scrolling only.
    frames(3);  // the map-start rebuilds
    const int32_t ox = g_window_origin_x, oz = g_window_origin_z;
    g_view_target_x += 3 << 16;
    g_view_scroll_speed = 8;
    // Three cells are 3 x 256 = 768 view units, which at 8 a frame takes 96 frames. After 63 of
    // them the offset is 504, just short of the 512 that triggers a shift.
    frames(63);
    EXPECT_EQ(g_window_origin_x, ox);  // offsets at 504: no shift yet
    EXPECT_EQ(g_scroll_offset_x, 504);
    frames(1);  // 512: right and forward
    // 512 units are two cells, so the origin jumps by 2 and the offset returns to 0, which keeps
    // the picture in place across the shift. The last cell then takes 256 / 8 = 32 frames.
    EXPECT_EQ(g_window_origin_x, ox + 2);
    EXPECT_EQ(g_window_origin_z, oz);
    EXPECT_EQ(g_scroll_offset_x, 0);
    EXPECT_EQ(g_scroll_offset_y, 0);
    EXPECT_EQ(scroll_until_still(), 32);  // 96 frames in all
    EXPECT_EQ(g_view_pos_x, 0x7FFF - (g_view_target_x >> 8));
    expect_window_fresh();
}

TEST_F(MapWindowTest, WindowAfterLongScrollsEqualsAFreshBuild) {
    start(flat_map(96, 96));
    // The fixed seed makes the walk the same in every run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Each speed divides the 128 units of half a cell, so a glide between the targets chosen below
    // covers a whole number of steps.
    const int16_t speeds[] = {16, 32, 64};
    auto wander = [&](int32_t v) {
        // Moves by -12 to +12 cells, clamps to 4..90 to stay clear of the edges of the 96-cell
        // map, and adds half a cell about every second time.
        int32_t cell = (v >> 16) + static_cast<int32_t>(rng() % 25) - 12;
        cell = cell < 4 ? 4 : cell > 90 ? 90 : cell;
        return cell << 16 | static_cast<int32_t>(rng() & 1) << 15;
    };
    for (int i = 0; i < 16; i++) {
        g_view_target_x = wander(g_view_target_x);
        g_view_target_z = wander(g_view_target_z);
        g_view_scroll_speed = speeds[rng() % 3];
        scroll_until_still();
        ASSERT_EQ(g_view_scrolling, 0);
        expect_window_fresh();
        // Every pair in use belongs to exactly one slot or wall.
        std::set<uint16_t> used;
        for (int r = 0; r < WINDOW_ROWS; r++)
            for (int c = 0; c < WINDOW_COLUMNS; c++) {
                // The mask strips the other bits stored beside the index; without it the same quad
                // could look like two different ones.
                const uint16_t index = fld_window_entry(r, c).prim & CELL_PRIM_INDEX_MASK;
                if (!index) continue;
                ASSERT_TRUE(used.insert(index).second);
            }
        // The free position starts at 1, so it must be one more than the number of quads in use. A
        // larger value means a quad leaked when its cell left the window. The map is flat, so no
        // walls add to the count.
        EXPECT_EQ(used.size() + 1, static_cast<size_t>(g_cell_prim_free_pos));
    }
}

// A looping passage moves the origin 30 cells back at once and rebuilds: the window, the pairs in
// use and the cell objects' index are what a fresh start at the new place gives.
TEST_F(MapWindowTest, RebuildAfterAThirtyCellMoveMatchesAFreshStartThere) {
    FieldMapBuilder m = flat_map(96, 96);
    for (int z : {25, 31, 85}) m.cell_objects.push_back(FieldMapBuilder::cell_record(30, z, 2)), m.cell_objects.push_back(0);
    // Set before start(), because the init places the window around the current target.
    g_view_target_z = 60 << 16;
    start(m);
    frames(2);
    ASSERT_GT(g_cell_prim_free_pos, 1);
    // Origin, target and view position have to move by the same 30 cells. If one were left behind,
    // the next frames would see a distance to glide and shift the window again.
    g_window_origin_z -= 30;
    g_view_target_z -= 30 << 16;
    g_view_pos_z = 0x8000 - (g_view_target_z >> 8);
    fld_rebuild_window_cells();
    EXPECT_EQ(g_map_redraw, 2);
    // One frame for each buffer, matching the two rebuilds just requested.
    frames(2);

    struct Slot {
        MapWindowEntry entry;
        uint16_t objects;
    };
    auto window = [] {
        std::vector<Slot> slots;
        for (int r = 0; r < WINDOW_ROWS; r++)
            for (int c = 0; c < WINDOW_COLUMNS; c++) {
                const MapWindowEntry& e = fld_window_entry(r, c);
                // The object index is laid out like the ring in memory, not like the window on
                // screen. The entry's distance from the start of g_map_window gives its storage
                // slot, from which row and column are recovered.
                const ptrdiff_t ring = &e - &g_map_window[0][0];
                slots.push_back({e, g_cell_object_index[ring / WINDOW_COLUMNS][ring % WINDOW_COLUMNS]});
            }
        return slots;
    };
    const std::vector<Slot> rebuilt = window();
    // Saved now, since start() below resets the free list.
    const uint16_t pairs_in_use = g_cell_prim_free_pos;
    start(m);
    frames(2);
    const std::vector<Slot> fresh = window();
    EXPECT_EQ(pairs_in_use, g_cell_prim_free_pos);
    int objects = 0;
    for (size_t i = 0; i < fresh.size(); i++) {
        ASSERT_EQ(rebuilt[i].entry.x, fresh[i].entry.x) << i;
        ASSERT_EQ(rebuilt[i].entry.z, fresh[i].entry.z) << i;
        // Only the presence of a quad is compared. The index numbers depend on the order in which
        // quads were freed and taken, which may differ between the two paths.
        ASSERT_EQ(rebuilt[i].entry.prim != 0, fresh[i].entry.prim != 0) << i;
        ASSERT_EQ(rebuilt[i].objects != 0, fresh[i].objects != 0) << i;
        objects += fresh[i].objects != 0;
    }
    EXPECT_EQ(objects, 2);  // z 25 and 31 are in the new window; 85 was only in the old one
}

TEST_F(MapWindowTest, YawAndDistanceNarrowTheWindow) {
    struct Case {
        int16_t yaw;
        int16_t distance;
        uint8_t area_flags;
        uint8_t stage;
        uint8_t skip;
    };
    // The skip applies to both sides, so 6 leaves 28 - 2 x 6 = 16 columns. Turning the yaw away
    // from 512 in either direction needs more columns and lowers the skip, as does a larger
    // distance.
    const Case cases[] = {
        {512, 0, 0, 0, 6},      // 16 of 28 columns
        {512 + 352, 0, 0, 0, 0}, {512 - 352, 0, 0, 0, 0},
        {512 + 200, 0, 0, 0, 2}, {512, 1300, 0, 0, 4},
        {512, 0, 1, 0, 4},      // world-map style
        {512, 0, 0, 35, 0},
    };
    for (const Case& c : cases) {
        // The area flags have to be in place for the init, while the yaw is set after it because
        // the init puts it back to 512.
        g_area_flags = c.area_flags;
        start(flat_map());
        g_map_stage = c.stage;
        g_view_yaw = c.yaw;
        g_view_distance_offset = c.distance;
        frames(1);
        EXPECT_EQ(g_window_skip, c.skip) << c.yaw << " " << c.distance;
    }
    g_area_flags = 0;
}

TEST_F(MapWindowTest, The1023IndexesRunOutAndComeBack) {
    start(flat_map());
    std::set<uint16_t> taken;
    // Taking all the indexes before the first frame leaves nothing for the cells, as the init
    // itself hands out none.
    for (int i = 0; i < 1023; i++) {
        const uint16_t index = fld_alloc_cell_prim_index();
        ASSERT_NE(index, 0);
        taken.insert(index);
    }
    EXPECT_EQ(taken.size(), 1023u);
    // Running out is reported as index 0 and must not hand out an index that is already in use.
    EXPECT_EQ(fld_alloc_cell_prim_index(), 0);
    // With none left the cells stay undrawn; once indexes are back they are drawn.
    frames(1);
    int drawn = 0;
    for (int r = 0; r < WINDOW_ROWS; r++)
        for (int c = 0; c < WINDOW_COLUMNS; c++) drawn += (fld_window_entry(r, c).prim & CELL_PRIM_INDEX_MASK) != 0;
    EXPECT_EQ(drawn, 0);
    for (uint16_t index : taken) fld_free_cell_prim_index(index);
    EXPECT_EQ(g_cell_prim_free_pos, 1);
    // The cells were passed over while no index was free, so a rebuild is requested to make the
    // window try them again.
    g_map_redraw = 1;
    frames(1);
    for (int r = 0; r < WINDOW_ROWS; r++)
        for (int c = 0; c < WINDOW_COLUMNS; c++) drawn += (fld_window_entry(r, c).prim & CELL_PRIM_INDEX_MASK) != 0;
    EXPECT_GT(drawn, 100);
}

TEST_F(MapWindowTest, WallsOnlyWhereTheNeighbourIsLower) {
    FieldMapBuilder m = flat_map();
    // A cell owns only the walls on its +x and +z sides. Both of those neighbours are at height 0,
    // so this cell needs both codes.
    m.flat(32, 32, 4).ground(32, 32, {GROUND, 0x00F80024, 0x00F80025});  // ground, +z wall, +x wall
    m.flat(31, 32, 4);  // same height on its -x side: no wall there
    start(m);
    frames(1);
    const uint16_t raised = fld_cell_prim_index(32, 32);
    ASSERT_NE(raised, 0);
    EXPECT_NE(g_cell_prim_info[raised].x_wall, 0);
    EXPECT_NE(g_cell_prim_info[raised].z_wall, 0);
    // The walls take the codes after the ground code: +z first, then +x.
    EXPECT_EQ(g_cell_prims[g_cell_prim_info[raised].z_wall][0].v[0].u, 64);
    EXPECT_EQ(g_cell_prims[g_cell_prim_info[raised].x_wall][0].v[0].u, 80);
    const uint16_t beside = fld_cell_prim_index(31, 32);  // level with it: no wall between them
    ASSERT_NE(beside, 0);
    EXPECT_EQ(g_cell_prim_info[beside].x_wall, 0);
    EXPECT_NE(g_cell_prim_info[beside].z_wall, 0);
    // These are lower neighbours of the block. For (32, 31) the +z side faces the higher cell, and
    // still no wall is made, because it is the higher cell that owns a wall.
    for (auto [x, z] : {std::pair{33, 32}, {32, 31}, {32, 33}}) {
        const uint16_t index = fld_cell_prim_index(x, z);
        ASSERT_NE(index, 0) << x << ", " << z;
        EXPECT_EQ(g_cell_prim_info[index].x_wall, 0) << x << ", " << z;
        EXPECT_EQ(g_cell_prim_info[index].z_wall, 0) << x << ", " << z;
    }
}

TEST_F(MapWindowTest, WaterCellsGoToTheDeferredList) {
    FieldMapBuilder m = flat_map();
    // Bit 0x4000 of the ground code is what sends the cell to the deferred list.
    m.ground(33, 32, {GROUND | 0x4000});
    start(m);
    frames(1);
    const uint16_t water = fld_cell_prim_index(33, 32);
    ASSERT_NE(water, 0);
    ASSERT_EQ(g_deferred_cell_count, 1);
    // One word packs the quad index in the low half, the lowest corner height in the next byte and
    // the map row in the top byte. Adding 128 keeps heights below zero inside an unsigned byte.
    EXPECT_EQ(g_deferred_cells[0] & 0xFFFF, water);
    EXPECT_EQ((g_deferred_cells[0] >> 16) & 0xFF, 128u);  // lowest corner 0, + 128
    // Row 21 + 1 (x + 1 from the target).
    EXPECT_EQ(g_deferred_cells[0] >> 24, 22u);
}

TEST_F(MapWindowTest, BothFrameCopiesAreTexturedOnConsecutiveRebuilds) {
    start(flat_map());
    frames(1);  // frame buffer 0
    const uint16_t index = fld_cell_prim_index(32, 32);
    ASSERT_NE(index, 0);
    EXPECT_EQ(g_cell_prims[index][0].v[0].u, 48);
    // Only the copy of the current frame buffer is written, since the other may still be in use by
    // the previous frame. pending_frame holds 2 while the second copy is owed and drops to 0 once
    // it is done.
    EXPECT_EQ(g_cell_prims[index][1].v[0].u, 0);
    EXPECT_EQ(g_cell_prim_info[index].pending_frame, 2);
    frames(1);  // frame buffer 1
    EXPECT_EQ(g_cell_prims[index][1].v[0].u, 48);
    EXPECT_EQ(g_cell_prims[index][1].head.r, 0xF8);
    EXPECT_EQ(g_cell_prim_info[index].pending_frame, 0);
}

TEST_F(MapWindowTest, RowPrimitivesByPositionAndTheOverflowGuard) {
    start(flat_map());
    // The target (32.0, 32.0) is in row 21; a whole-cell coordinate counts as the cell before.
    struct Case {
        double x, z;
        int offset;
        int row;
    };
    // Passing into the next cell on either axis adds one row, so (32.5, 32.5) is 21 + 2 = 23. The
    // offset is added afterwards without clamping, which is why -1 and 56 can come back.
    const Case cases[] = {
        {32.0, 32.0, 0, 21}, {32.5, 32.0, 0, 22}, {32.5, 32.5, 0, 23}, {32.0, 32.0, 1, 22},
        {32.0, 32.0, -21, 0}, {32.0, 32.0, -22, -1}, {32.0, 32.0, 34, 55}, {32.0, 32.0, 35, 56},
    };
    for (const Case& c : cases) {
        plat_reset_frame_lists();
        const int32_t x = static_cast<int32_t>(c.x * 65536), z = static_cast<int32_t>(c.z * 65536);
        EXPECT_EQ(fld_map_row_at(x, z, c.offset), c.row);
        uint8_t* before = g_prim_cursor;
        fld_add_prim_at_row(x, z, c.offset, sizeof(PrimTile));
        // A row outside the lists must leave the cursor where it was: no packet space may be taken
        // for a primitive that cannot be linked.
        if (c.row < 0 || c.row >= MAP_ROWS) {
            EXPECT_EQ(g_prim_cursor, before) << c.x << " " << c.offset;
            continue;
        }
        EXPECT_EQ(g_prim_cursor, before + sizeof(PrimTile));
        // The lists were just reset, so the new packet is the first in its row and the head must
        // point at it.
        EXPECT_EQ(g_row_lists[0][c.row][ROW_LIST_PRIMS].head, plat_link_to_packet(before));
    }
    plat_reset_frame_lists();
    // The packet would end exactly on the commit limit, and even that exact fit is refused.
    // Neither the cursor nor the row list may change.
    g_prim_cursor = g_packet_buffers[0] + PACKET_COMMIT_LIMIT - sizeof(PrimTile);
    uint8_t* before = g_prim_cursor;
    fld_add_prim_at_row(32 << 16, 32 << 16, 0, sizeof(PrimTile));
    EXPECT_EQ(g_prim_cursor, before);
    EXPECT_EQ(g_row_lists[0][21][ROW_LIST_PRIMS].head, 0u);
}

// Expected result of decoding one cell code. The corners run top left, top right, bottom left,
// bottom right; clut and page are the words carried by the first and second vertex.
struct CodeCase {
    uint32_t code;
    uint8_t uv[4][2];
    uint16_t clut;
    uint16_t page;
    uint8_t bright;
    bool semi;
};

TEST_F(MapWindowTest, CellCodesDecode) {
    FieldMapBuilder m = flat_map(8, 8);
    // The bytes are u, v, width and height from the top down. Corners reach start plus size, 16 +
    // 48 = 64, whereas a 16 x 16 grid tile ends on its last texel, 48 + 15 = 63.
    m.tile_a[0] = {0, 0x10203040};  // tile 1: u 16, v 32, 48 x 64
    // An entry of this table takes two words, one byte for each corner coordinate, so tile 1
    // starts at word 2.
    m.tile_b[1] = {0, 0, 0x01020304, 0x05060708};  // tile 1 of set 1
    load_map(m);
    // The decoder looks tiles up in the tables of the open map, so loading the bytes is not
    // enough.
    ASSERT_TRUE(fld_open_field_map());
    const CodeCase cases[] = {
        // 16 x 16 tile (3, 2), 8-bit, table 0 on row 483, page set 0
        {0x00000023, {{48, 32}, {63, 32}, {48, 47}, {63, 47}}, plat_clut_word(0, 483), 0x95, 0, false},
        // table A tile 1, 4-bit colour table 2, blend 1, semi-transparent, brightness 0x80
        {0x82801101 | 0x8000, {{16, 32}, {64, 32}, {16, 96}, {64, 96}}, plat_clut_word(32, 483), 0x35, 0x80, true},
        // table B tile 1 of set 1, 8-bit table 5 (row 488)
        {0x15000801, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}, plat_clut_word(0, 488), 0x97, 0, false},
        // mirror left-right, then top-bottom, then both
        {0x00010023, {{63, 32}, {48, 32}, {63, 47}, {48, 47}}, plat_clut_word(0, 483), 0x95, 0, false},
        {0x00020023, {{48, 47}, {63, 47}, {48, 32}, {63, 32}}, plat_clut_word(0, 483), 0x95, 0, false},
        // a quarter turn: corners 0..3 take the old 2, 0, 3, 1
        {0x00040023, {{48, 47}, {48, 32}, {63, 47}, {63, 32}}, plat_clut_word(0, 483), 0x95, 0, false},
        // turn then mirror left-right
        {0x00050023, {{48, 32}, {48, 47}, {63, 32}, {63, 47}}, plat_clut_word(0, 483), 0x95, 0, false},
        // page set 3: x = 11 x 64
        {0x30000023, {{48, 32}, {63, 32}, {48, 47}, {63, 47}}, plat_clut_word(0, 483), 0x9B, 0, false},
    };
    for (const CodeCase& c : cases) {
        // Two quads are passed, as for a cell's two frame copies, and both have to receive the
        // same decoded values.
        PrimTexturedQuad q[2];
        for (auto& p : q) plat_init_textured_quad(&p);
        fld_draw_map_sprite(c.code, q, 2);
        for (const PrimTexturedQuad& p : q) {
            for (int k = 0; k < 4; k++) {
                EXPECT_EQ(p.v[k].u, c.uv[k][0]) << std::hex << c.code << " corner " << k;
                EXPECT_EQ(p.v[k].v, c.uv[k][1]) << std::hex << c.code << " corner " << k;
            }
            EXPECT_EQ(p.v[0].word, c.clut) << std::hex << c.code;
            EXPECT_EQ(p.v[1].word, c.page) << std::hex << c.code;
            EXPECT_EQ(p.head.r, c.bright) << std::hex << c.code;
            EXPECT_EQ((p.head.code & PRIM_CODE_SEMI) != 0, c.semi) << std::hex << c.code;
        }
    }
}

// One frame of the map through the draw pass, with nothing queued.
std::vector<std::string> draw_map_frame() {
    // The order matters: the lists and the table are emptied first, the scroll then brings the
    // cells up to date, the rows queue their packets, and only after that are the layers linked
    // into the table that the trace walks.
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    fld_scroll_map();
    fld_draw_map_rows();
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}

TEST_F(MapWindowTest, DrawingTheSameMapTwiceGivesTheSameTrace) {
    FieldMapBuilder m = flat_map();
    m.flat(33, 33, 3).ground(33, 33, {GROUND | 0x40000000, 0x00F80024, 0x00F80025});
    start(m);
    std::vector<std::vector<std::string>> traces;
    for (int i = 0; i < 6; i++) {
        // The frame index picks which copy of each quad is used, and g_cur_frame the table it is
        // linked into; the two have to change together.
        g_frame_index = i & 1;
        g_cur_frame = &g_frame_buffers[g_frame_index];
        traces.push_back(draw_map_frame());
    }
    ASSERT_GT(traces[4].size(), 100u);
    // Once both copies are built, a still view draws every frame alike, and walking a frame's
    // table again reads the same packets: drawing rewrote none of them.
    EXPECT_EQ(traces[4], traces[5]);
    // Frames 3 and 5 share buffer 1 while 4 uses buffer 0, so the traces must agree both within
    // one buffer and between the two.
    EXPECT_EQ(traces[3], traces[5]);
    EXPECT_EQ(trace_ordering_table(&g_cur_frame->ot), traces[5]);
}

// A small map scrolled two and a half cells, drawn headless by both devices and written as PNGs
// for review (TARN_BINARY_DIR/field_map_device0.png and field_map_device1.png).
TEST_F(MapWindowTest, ScrolledMapPicture) {
    for (int device : {1, 0}) {
        // The device is started and stopped inside the loop, so the textures have to be uploaded
        // again for each one.
        ASSERT_TRUE(render_start(device));
        // An 8-bit page at (320, 256): 16 x 16 tiles of four texel values; their colours on row 483.
        std::vector<uint16_t> page(128 * 256);
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x += 2) {
                const int tile = ((x / 16) + (y / 16)) & 3;
                const int edge = (x % 16 == 0 || y % 16 == 0) ? 4 : 0;
                const int texel = 1 + tile + edge;
                // A 16-bit unit holds two 8-bit texels, so x / 2 is the position in the row and
                // the same value fills both bytes. That is how 128 units cover 256 texels.
                page[y * 128 + x / 2] = static_cast<uint16_t>(texel | texel << 8);
            }
        const RectI16 page_rect = {320, 256, 128, 256};
        plat_vram_load_rect_changed(&page_rect, page.data());
        std::vector<uint16_t> clut(256, 0);
        const int colours[8][3] = {{0, 0, 0}, {80, 150, 70}, {100, 170, 80}, {130, 120, 80}, {150, 140, 90},
                                   {40, 90, 40}, {60, 100, 50}, {90, 80, 50}};
        for (int i = 0; i < 8; i++) clut[i] = vram_colour(colours[i][0], colours[i][1], colours[i][2]);
        const RectI16 clut_rect = {0, 483, 256, 1};
        plat_vram_load_rect_changed(&clut_rect, clut.data());

        FieldMapBuilder m(48, 48);
        // The outermost cells are left out since they are never shown. Each other cell gets its
        // own definition, with the tile varying by position so that a misplaced cell stands out in
        // the picture.
        for (int z = 1; z < 47; z++)
            for (int x = 1; x < 47; x++) m.cell_index(x, z, m.add_definition(0x00800000u | ((x + z) % 4) * 16u | ((x * 3 + z) % 4)));
        // A raised block with walls, and a pool of water beside it.
        for (int z = 30; z < 34; z++)
            for (int x = 28; x < 31; x++) m.flat(x, z, 3).ground(x, z, {0x00800011, 0x00800032, 0x00800033});
        // The pool lies one step below the ground, and its code has the water bit 0x4000, so the
        // picture also covers the deferred cells.
        for (int z = 26; z < 28; z++)
            for (int x = 24; x < 27; x++) m.flat(x, z, -1).ground(x, z, {0x00804022});
        g_view_target_x = 24 << 16;
        g_view_target_z = 24 << 16;
        start(m);
        // 0x28000 is two and a half cells, or 640 view units, so the glide takes 40 frames at
        // speed 16. It starts after start() so that the window really scrolls and is not simply
        // built at the new place.
        g_view_target_x += 0x28000;
        g_view_scroll_speed = 16;
        scroll_until_still();
        // Gives each frame buffer another pass after the view has come to rest, before the frame
        // that is drawn.
        frames(2);
        // The background colour serves as a marker: a pixel that still has it after drawing was
        // not covered by the map.
        screen_fill(0x304050);
        std::vector<std::string> trace = draw_map_frame();
        ASSERT_GT(trace.size(), 200u);
        // Drawing enters the ordering table at its last entry, which is the start of the chain.
        plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
        EXPECT_NE(screen_rgb(320, 300), 0x304050u);  // ground below the middle of the screen
        EXPECT_TRUE(write_screen_png(std::string(TARN_BINARY_DIR) + "/field_map_device" + std::to_string(device) + ".png"));
        render_stop();
    }
}

}  // namespace
