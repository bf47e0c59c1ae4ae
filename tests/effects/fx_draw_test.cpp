// The effect-drawing library's set-piece parts: the row list named by hand and the turned frame.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "effects/fx_draw.h"
#include "field/actors/view.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "support/kits/packet_trace.h"
#include "support/kits/set_piece_kit.h"

namespace {

void fresh_lists() {
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
}

TEST(FxDraw, ARowListNamedByHandTakesThePacketAndOnePastTheRowsDropsIt) {
    SetPieceKit kit;
    fresh_lists();
    fx_draw_mode_page(fx_to_row_list(45), 149, 0);
    fx_draw_mode_page(fx_to_row_list(0), 181, 0);
    uint8_t* const before = g_prim_cursor;
    fx_draw_mode_page(fx_to_row_list(MAP_ROWS), 149, 0);
    EXPECT_EQ(g_prim_cursor, before);
    std::vector<std::string> rows;
    trace_map_rows(rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("R0 draw_mode tpage=0x00B5", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("R45 draw_mode tpage=0x0095", 0), 0u) << rows[1];
}

// A quarter turn about the height axis takes local +x to world +z (map z), at the origin given,
// and the matrix the piece found is back afterwards.
TEST(FxDraw, TheTurnedFrameDrawsInLocalCoordinatesAndPutsTheMatrixBack) {
    SetPieceKit kit;
    kit.look_at(16, 16);
    fresh_lists();
    const Matrix camera = g_geo_state.matrix;
    const SVector local[4] = {{0, 0, 0, 0}, {128, 0, 0, 0}, {0, 0, 64, 0}, {128, 32, 64, 0}};
    for (int k = 0; k < 4; k++) g_fx_quad_vertices[k] = local[k];
    const SVector origin = {16 * 128 - 16320, 16 * 128 - 16320, -100, 0};
    fx_push_turned_frame(SVector{0, 0, 1024, 0}, origin);
    fx_draw_set_piece_quad(fx_to_layer(3), 0x00800023);
    fx_pop_turned_frame();
    EXPECT_EQ(0, std::memcmp(&camera, &g_geo_state.matrix, sizeof camera));
    plat_link_layers_into_ot();
    const std::vector<SpQuad> quads = sp_kit_quads_now();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].where, "L3");
    const int want[4][3] = {{origin.x, origin.y, -100},
                            {origin.x, origin.y + 128, -100},
                            {origin.x, origin.y, -36},
                            {origin.x - 32, origin.y + 128, -36}};
    for (int k = 0; k < 4; k++)
        for (int a = 0; a < 3; a++) EXPECT_EQ(quads[0].v[k][a], want[k][a]) << k << " " << a;
    EXPECT_EQ(quads[0].grey, 0x80);
}

// A projected coordinate becomes an integer within the screen word's range, and a point the
// projection could not place (a node on the camera, left bytes) becomes 0, never undefined.
TEST(FxDraw, ScreenCoordinatesBecomeIntegersWithinRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::pair<float, int> cases[] = {{12.75f, 12}, {-3.5f, -3}, {1e9f, 32767}, {-1e9f, -32768},
                                           {inf, 32767}, {-inf, -32768}, {nan, 0}, {inf - inf, 0}};
    for (const auto& [v, expected] : cases) EXPECT_EQ(fx_screen_int(v), expected) << v;
}

}  // namespace
