// Area 189's map view: the view on its target, the rebuilds a turn or a move asks for, and the
// window of the block-tiled world rebuilt into the cell pairs and the frame's ground lists, read
// back from those lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "effects/effects.h"
#include "effects/scenery/scenery.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/objects/draw_pass.h"
#include "platform/geometry.h"
#include "support/kits/effects_kit.h"
#include "support/kits/packet_trace.h"

namespace {

int32_t cell(int c) { return static_cast<int32_t>(static_cast<uint32_t>(c) << 16); }

// Record q of the height field shows the code whose low byte and colour-table nibble name it.
uint32_t code_of(uint32_t q) { return (q & 0xFF) | ((q >> 8) & 15) << 24; }

FieldMapBuilder height_field(uint8_t size = 96) {
    FieldMapBuilder m(size, size);
    std::vector<uint16_t> defs(256 * 16);
    for (uint32_t q = 0; q < 256u * 16; q++) defs[q] = m.add_definition(code_of(q));
    for (int z = 0; z < size; z++)
        for (int x = 0; x < size; x++) m.cell_index(x, z, defs[(z * size + x) % defs.size()]);
    return m;
}

// The quads of a map row's ground list, in link order.
std::vector<const PrimTexturedQuad*> ground_list(int row) {
    std::vector<const PrimTexturedQuad*> out;
    const PacketChain& c = g_row_lists[g_frame_index & 1][row][ROW_LIST_GROUND];
    for (const uint32_t* word = &c.head; word != c.tail && out.size() < 2048;) {
        const auto* q = static_cast<const PrimTexturedQuad*>(plat_link_target(*word));
        out.push_back(q);
        word = &q->head.link;
    }
    return out;
}
size_t quads_in_lists() {
    size_t n = 0;
    for (int r = 0; r < MAP_ROWS; r++) n += ground_list(r).size();
    return n;
}
std::vector<std::string> trace_lists() {
    std::vector<std::string> out;
    for (int r = 0; r < MAP_ROWS; r++)
        for (const PrimTexturedQuad* q : ground_list(r)) out.push_back(std::to_string(r) + trace_packet(&q->head, 0));
    return out;
}

struct BlockView : ::testing::Test {
    void SetUp() override {
        fx_kit_reset();
        fx_kit_load_map(height_field());
        plat_geo_init();
        plat_geo_set_offset(160, 185);
        plat_geo_set_screen_distance(300);
        g_view_angles = SVector{-750, 0, 0, 0};
        g_view_prev_angles = g_view_angles;
        g_view_height = 0;
        g_frame_index = 0;
        look_at(4000, 4500);
    }
    void TearDown() override { plat_geo_init(); }
    static void look_at(int x, int z) {
        g_view_target_x = cell(x);
        g_view_target_z = cell(z);
    }
    // A camera so far off that every cell of the window projects near the screen's centre.
    static void see_everything() {
        plat_geo_set_screen_distance(1);
        g_view_distance_offset = 30000;
    }
    // A camera far off with a long lens: the columns lie some 50 pixels apart across the screen,
    // so only the middle ten or so of each row pass the on-screen test, and every row has some.
    static void long_lens() {
        plat_geo_set_screen_distance(10000);
        g_view_distance_offset = 20000;
    }
    static void rebuild() {
        g_map_redraw = 1;
        fx_block_map_update_view();
    }
};

TEST_F(BlockView, TheViewSitsOnItsTargetAndATurnRebuildsThreeTimesAMoveTwo) {
    g_map_redraw = 0;
    look_at(4000, 4500);
    g_view_target_x += 0x4000;
    fx_block_map_update_view();
    EXPECT_EQ(g_view_pos_x, (0x800000 - g_view_target_x) >> 8);
    EXPECT_EQ(g_view_pos_z, (0x800000 - g_view_target_z) >> 8);
    EXPECT_EQ(g_map_redraw, 0);
    auto rebuilds = [](int frames) {
        int n = 0;
        for (int f = 0; f < frames; f++) {
            g_row_lists[g_frame_index & 1][NEAREST_DRAWN_ROW][ROW_LIST_GROUND].head = 0xDEAD;  // emptied by a rebuild
            fx_block_map_update_view();
            n += g_row_lists[g_frame_index & 1][NEAREST_DRAWN_ROW][ROW_LIST_GROUND].head != 0xDEAD;
        }
        return n;
    };
    g_view_yaw = 512;  // a turn of 45 degrees into the next sector
    EXPECT_EQ(rebuilds(6), 3);
    EXPECT_EQ(g_view_prev_angles.z, 512);
    g_map_redraw = 2;  // the walking mode's request after a step
    EXPECT_EQ(rebuilds(6), 2);
    // The camera is the one loaded: the point under the view lies on the screen's centre line.
    const SVector under = {static_cast<int16_t>(fx_geo_units(g_view_target_x)),
                           static_cast<int16_t>(fx_geo_units(g_view_target_z)), 0, 0};
    float xy[2];
    int32_t dq;
    plat_geo_project(&under, xy, &dq);
    EXPECT_NEAR(xy[0], 160, 1);
    EXPECT_EQ(g_view_matrix.t[2], g_geo_matrix.t[2]);
}

TEST_F(BlockView, OddSectorsRebuild55DrawnRowsBy28AndEvenOnes44By40UpTo1023Pairs) {
    struct Case {
        int16_t yaw;
        int rows, columns;
    };
    const Case cases[] = {{0, 44, 40}, {512, 56, 28}, {1024, 44, 40}, {3584, 56, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        g_view_yaw = c.yaw;
        g_view_prev_angles = g_view_angles;
        // Every cell in view: the rows fill in order until the pairs run out.
        see_everything();
        rebuild();
        EXPECT_EQ(quads_in_lists(), CELL_PRIM_PAIRS - 1u);
        EXPECT_EQ(ground_list(NEAREST_DRAWN_ROW).size(), static_cast<size_t>(c.columns));
        const int full_rows = (CELL_PRIM_PAIRS - 1) / c.columns;
        EXPECT_EQ(ground_list(NEAREST_DRAWN_ROW - full_rows + 1).size(), static_cast<size_t>(c.columns));
        EXPECT_EQ(ground_list(NEAREST_DRAWN_ROW - full_rows).size(), static_cast<size_t>((CELL_PRIM_PAIRS - 1) % c.columns));
        EXPECT_TRUE(ground_list(NEAREST_DRAWN_ROW - full_rows - 1).empty());
        // The middle of each row in view: row i lies in list 54 - i, the nearest the pass draws;
        // an odd sector's farthest row has no drawn list and the never-drawn list stays empty.
        long_lens();
        rebuild();
        EXPECT_LT(quads_in_lists(), CELL_PRIM_PAIRS - 1u);
        for (int r = 0; r < MAP_ROWS; r++)
            EXPECT_EQ(ground_list(r).empty(), r < MAP_DRAWN_ROWS - std::min(c.rows, MAP_DRAWN_ROWS) || r == MAP_DRAWN_ROWS) << r;
    }
}

// Through the real draw pass: every quad the window put into the lists reaches the ordering table,
// the nearest row's among them, last (it is drawn over the rows behind it).
TEST_F(BlockView, TheDrawPassDrawsEveryBuiltRowTheNearestLast) {
    for (int16_t yaw : {int16_t(0), int16_t(512)}) {
        SCOPED_TRACE(yaw);
        g_view_yaw = yaw;
        g_view_prev_angles = g_view_angles;
        long_lens();
        g_cur_frame = &g_frame_buffers[0];
        plat_reset_frame_lists();
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        rebuild();
        const std::vector<const PrimTexturedQuad*> nearest = ground_list(NEAREST_DRAWN_ROW);
        ASSERT_FALSE(nearest.empty());
        g_sprite_count = g_screen_sprite_count = 0;
        g_field_draw_flags = 0x1F;
        fld_draw_map_rows();
        plat_link_layers_into_ot();
        std::vector<const PrimPacket*> drawn;
        OtWalk w;
        plat_walk_begin(&w, &g_cur_frame->ot);
        while (PrimPacket* p = plat_walk_next(&w))
            if ((p->code & PRIM_KIND_MASK) == PRIM_TEXTURED_QUAD) drawn.push_back(p);
        EXPECT_EQ(drawn.size(), quads_in_lists());
        ASSERT_GE(drawn.size(), nearest.size());
        for (size_t i = 0; i < nearest.size(); i++)
            EXPECT_EQ(drawn[drawn.size() - nearest.size() + i], &nearest[i]->head) << i;
    }
}

TEST_F(BlockView, ACellQuadCarriesItsCodesColourTableAndTexels) {
    see_everything();
    g_view_yaw = 0;  // sector 0: cell x = j + X0, z = Z0 - (i + 1)
    look_at(4000, 4500);
    rebuild();
    // The view's cell modulo 256, 256 on: X0 = 3980 mod 256 = 140, Z0 = (4514 mod 256) = 162.
    EXPECT_EQ(g_window_origin_x, 140);
    EXPECT_EQ(g_window_origin_z, 162);
    const std::vector<const PrimTexturedQuad*> near = ground_list(NEAREST_DRAWN_ROW);
    ASSERT_EQ(near.size(), 40u);
    for (int j : {0, 7, 39}) {
        SCOPED_TRACE(j);
        const uint32_t code = code_of(fx_block_record(140 + j, 161));
        const PrimTexturedQuad& q = *near[j];
        EXPECT_EQ(q.v[0].word, (((code >> 24) & 15) + 483) * 64);
        EXPECT_EQ(q.v[1].word, 149);
        EXPECT_EQ(q.head.code & PRIM_CODE_SEMI, 0);
        EXPECT_EQ(q.head.r, 128);
        const uint8_t u = static_cast<uint8_t>((code & 15) * 16), v = static_cast<uint8_t>(code & 0xF0);
        EXPECT_EQ(q.v[0].u, u);
        EXPECT_EQ(q.v[0].v, v);
        EXPECT_EQ(q.v[3].u, u + 15);
        EXPECT_EQ(q.v[3].v, v + 15);
    }
}

TEST_F(BlockView, OnlyCellsWhoseFirstCornerIsOnScreenTakeAPair) {
    g_view_yaw = 0;
    long_lens();
    rebuild();
    const size_t n = quads_in_lists();
    EXPECT_GT(n, 100u);
    EXPECT_LT(n, CELL_PRIM_PAIRS - 1u);
    for (int r = 0; r < MAP_ROWS; r++)
        for (const PrimTexturedQuad* q : ground_list(r)) {
            const float x = q->v[0].x, y = q->v[0].y;
            EXPECT_TRUE((y > 120 && x > -200 && x < 520) || (y < 121 && x > -50 && x < 370)) << x << "," << y;
        }
}

TEST_F(BlockView, ARaisedCornerLiftsItsVertex) {
    see_everything();
    plat_geo_set_screen_distance(300);
    g_view_distance_offset = 0;
    g_view_yaw = 0;
    rebuild();
    // The nearest row's middle cell, (160, 161): record q of the height field.
    const uint32_t q = fx_block_record(160, 161);
    const std::vector<const PrimTexturedQuad*> flat = ground_list(NEAREST_DRAWN_ROW);
    ASSERT_EQ(flat.size(), 40u);
    const float flat_y = flat[20]->v[0].y, flat_y3 = flat[20]->v[3].y;
    FieldMapBuilder m = height_field();
    m.corners(static_cast<int>(q % 96), static_cast<int>(q / 96), 8, 0, 0, 0);
    fx_kit_load_map(m);
    rebuild();
    const std::vector<const PrimTexturedQuad*> raised = ground_list(NEAREST_DRAWN_ROW);
    ASSERT_EQ(raised.size(), 40u);
    EXPECT_LT(raised[20]->v[0].y, flat_y - 10);  // 8 steps up: 128 units higher on screen
    EXPECT_EQ(raised[20]->v[3].y, flat_y3);
}

TEST_F(BlockView, Crossing256CellsGivesTheSameWindow) {
    g_view_yaw = 300;
    look_at(4000, 4500);
    rebuild();
    const std::vector<std::string> here = trace_lists();
    ASSERT_FALSE(here.empty());
    look_at(4000 + 256, 4500 - 512);
    rebuild();
    EXPECT_EQ(trace_lists(), here);
    // Half a cell either side of a block-map boundary shows the block's neighbour, not a copy.
    look_at(4095, 4500);
    rebuild();
    const std::vector<std::string> before = trace_lists();
    look_at(4096, 4500);
    rebuild();
    EXPECT_NE(trace_lists(), before);
}

TEST_F(BlockView, AMapSmallerThanTheHeightFieldRebuildsNothing) {
    see_everything();
    fx_kit_load_map(height_field(64));
    g_row_lists[g_frame_index & 1][40][ROW_LIST_GROUND].head = 0xDEAD;
    const uint16_t free_pos = g_cell_prim_free_pos;
    rebuild();
    EXPECT_EQ(quads_in_lists(), 0u);
    EXPECT_EQ(g_cell_prim_free_pos, free_pos);
    EXPECT_EQ(g_map_redraw, 0);
}

}  // namespace
