// Area 60's road (21) and area 156's sea (98): the road's sky packets ahead of map row 42's cells,
// its corner heights round the view's row, and the sea's waves and the actor it carries, read from
// the packets and the loaded map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "effects/scenery/scenery.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "platform/frame_loop.h"
#include "support/kits/packet_trace.h"
#include "support/kits/set_piece_kit.h"
#include "wave_sums.h"

namespace {

constexpr uint32_t GROUND = 0x00800023;
constexpr uint32_t UNTOUCHED = 0x01020304;

std::vector<std::string> with(const std::vector<std::string>& lines, const std::string& what) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find(what) != std::string::npos) out.push_back(l);
    return out;
}

// Map row 42's cell list as the frame left it: what is ahead of the cells, then the cells.
std::vector<std::string> g_row42;
void capture_row42() {
    g_row42.clear();
    const PacketChain& c = g_row_lists[g_frame_index & 1][42][ROW_LIST_GROUND];
    for (const uint32_t* word = &c.head; word != c.tail && g_row42.size() < 200;) {
        const auto* p = static_cast<const PrimPacket*>(plat_link_target(*word));
        g_row42.push_back(trace_packet(p, 0).substr(3));
        word = &p->link;
    }
}

struct Road : ::testing::Test {
    SetPieceKit kit;
    EffectObject* road = nullptr;
    void SetUp() override {
        FieldMapBuilder m(64, 64);
        m.ground_everywhere(GROUND);
        for (int z = 0; z < 64; z++)
            for (int x = 0; x < 64; x++) m.corner_words[z * 64 + x] = UNTOUCHED;
        kit.map(m);
        kit.build_window(46, 30);
        // The window moved on so that the view's cell lies in map row 42.
        g_window_origin_x = 12;
        g_window_origin_z = 22;
        fld_rebuild_window_cells();
        fld_scroll_map();
        g_frame_counter = 0;
        road = &kit.place(21, 0, 0);
        kit.frames(2);
        g_fx_kit.capture_hook = capture_row42;
    }
    void TearDown() override { g_fx_kit.capture_hook = nullptr; }
    SpFrame at(uint32_t t, int32_t target_x = 0x2D0000) {
        g_frame_counter = t;
        g_view_target_x = target_x;
        return kit.frame();
    }
    static std::vector<std::string> clouds() { return with(g_row42, "tpage=0x0099"); }
};

TEST_F(Road, ItTiltsTheViewAndDrawsItsSkyAheadOfRow42sCells) {
    EXPECT_EQ(g_view_tilt, -832);
    const SpFrame f = at(0);
    ASSERT_EQ(f.trace.size(), 3u);
    EXPECT_EQ(f.trace[0], "L7 draw_mode tpage=0x0095 draw_on_display=0 dither=0 window=224,0,32,32");
    EXPECT_NE(f.trace[1].find("clut=0x7900 tpage=0x0095 (0,56,0.01 uv=0,0)"), std::string::npos) << f.trace[1];
    EXPECT_TRUE(f.rows.empty());
    // Three cloud quads, the glow's draw mode, four glow quads, the closing draw mode, then the
    // row's cells: every frame, the last frame's packets no longer there.
    for (int frame = 0; frame < 3; frame++) {
        at(8 * frame);
        ASSERT_GT(g_row42.size(), 9u);
        for (int i = 0; i < 3; i++) EXPECT_EQ(g_row42[i].substr(0, 18), "textured_quad raw ") << g_row42[i];
        EXPECT_EQ(g_row42[3], "draw_mode tpage=0x00B5 draw_on_display=0 dither=1 window=none");
        for (int i = 4; i < 8; i++) EXPECT_EQ(g_row42[i].substr(0, 18), "gouraud_quad semi ");
        EXPECT_EQ(g_row42[8], "draw_mode tpage=0x00B5 draw_on_display=0 dither=0 window=none");
        for (size_t i = 9; i < g_row42.size(); i++) EXPECT_NE(g_row42[i].find("tpage=0x0095"), std::string::npos);
    }
}

TEST_F(Road, PacketsThatDoNotFitAreDroppedAndTheCellsStayLinked) {
    at(0);
    const size_t cells = g_row42.size() - 9;
    g_fx_kit.queue_hook = [] { g_prim_cursor = g_packet_buffers[g_frame_index & 1] + PACKET_COMMIT_LIMIT - 176; };
    at(0);
    g_fx_kit.queue_hook = nullptr;
    // Room for the ground band and one cloud quad; the rest is dropped, the cells follow as before.
    ASSERT_EQ(g_row42.size(), 1 + cells);
    EXPECT_EQ(g_row42[0].substr(0, 18), "textured_quad raw ");
    EXPECT_NE(g_row42[1].find("tpage=0x0095"), std::string::npos);
    at(0);
    EXPECT_EQ(g_row42.size(), 9 + cells);
}

TEST_F(Road, TheCloudsMoveAPixelEvery8FramesAndRepeatEvery2048) {
    at(0);
    // s = 0: the first quad lies wholly left of the screen, the second fills 0 to 256 and the third
    // is clipped at 320 with u 63.
    const std::vector<std::string> still = clouds();
    ASSERT_EQ(still.size(), 3u);
    EXPECT_NE(still[1].find("(0,0,0.01 uv=0,0) (256,0,0.01 uv=255,0)"), std::string::npos) << still[1];
    EXPECT_NE(still[2].find("(256,0,0.01 uv=0,0) (320,0,0.01 uv=63,0)"), std::string::npos) << still[2];
    at(8 * 100);
    const std::vector<std::string> moved = clouds();
    EXPECT_NE(moved[0].find("(0,0,0.01 uv=156,0) (100,0,0.01 uv=255,0) (0,64,0.01 uv=156,63)"), std::string::npos)
        << moved[0];
    EXPECT_NE(moved[1].find("(100,0,0.01 uv=0,0) (320,0,0.01 uv=219,0)"), std::string::npos) << moved[1];
    at(8 * 100 + 7);
    EXPECT_EQ(clouds(), moved);
    at(8 * 101);
    EXPECT_NE(clouds()[1].find("(101,0,"), std::string::npos);
    at(8 * 100 + 2048);
    EXPECT_EQ(clouds(), moved);
}

TEST_F(Road, TheGlowsLowerEdgesFollowTheViewAcrossColumn45) {
    auto glow = [](const int (&bottom)[5]) {
        static const int edges[5] = {0, 60, 160, 260, 320};
        std::vector<std::string> out;
        for (int k = 0; k < 4; k++) {
            const std::string e0 = std::to_string(edges[k]), e1 = std::to_string(edges[k + 1]);
            out.push_back("gouraud_quad semi rgb=255,255,255 (" + e0 + ",64,0.01) (" + e1 + ",64,0.01 rgb=255,255,255) (" +
                          e0 + "," + std::to_string(bottom[k]) + ",0.01 rgb=0,0,0) (" + e1 + "," +
                          std::to_string(bottom[k + 1]) + ",0.01 rgb=0,0,0)");
        }
        return out;
    };
    at(0, 0x2D0000);
    EXPECT_EQ(with(g_row42, "gouraud_quad"), glow({90, 87, 85, 87, 90}));
    at(0, 0x2C0000);  // a cell to the left: two pixels lower
    EXPECT_EQ(with(g_row42, "gouraud_quad"), glow({92, 89, 87, 89, 92}));
}

TEST_F(Road, TheRoadIsFlatRoundTheViewsRowAndRisesHalfAStepARowAway) {
    g_view_target_z = 10 << 16 | 0x8000;
    kit.frame();
    auto word = [](int b01, int b23) {
        const uint32_t lo = static_cast<uint32_t>(b01), hi = static_cast<uint32_t>(b23);
        return lo | lo << 8 | hi << 16 | hi << 24;
    };
    for (int x = 44; x <= 49; x++)
        for (int z = 0; z < 30; z++) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(z));
            uint32_t expected = UNTOUCHED;
            if (x >= 45 && x <= 48) {
                if (z == 13 || z == 7) expected = 0x20202020;
                else if (z >= 14 && z <= 23) expected = word((z - 14) / 2 + 32, (z - 13) / 2 + 32);
                else if (z <= 6) expected = word((7 - z) / 2 + 32, (6 - z) / 2 + 32);
            }
            EXPECT_EQ(fld_corner_word(x, z), expected);
        }
}

TEST_F(Road, ANarrowMapKeepsTheRoadToItsOwnColumns) {
    FieldMapBuilder m(47, 40);
    for (int z = 0; z < 40; z++)
        for (int x = 0; x < 47; x++) m.corner_words[z * 47 + x] = UNTOUCHED;
    kit.map(m);
    g_view_target_z = 20 << 16;
    kit.frame();
    EXPECT_EQ(fld_corner_word(45, 23), 0x20202020u);
    EXPECT_EQ(fld_corner_word(46, 17), 0x20202020u);
    // Columns 47 and 48 would be the next row's first two cells.
    for (int z = 0; z < 40; z++) {
        EXPECT_EQ(fld_corner_word(0, z), UNTOUCHED) << z;
        EXPECT_EQ(fld_corner_word(1, z), UNTOUCHED) << z;
    }
}

// ---------------------------------------------------------------------------------------------
// The sea

int8_t corner(int x, int z, int i) { return static_cast<int8_t>(fld_corner_word(x, z) >> (8 * i)); }

struct Sea : ::testing::Test {
    SetPieceKit kit;
    EffectObject* sea = nullptr;
    FieldMapBuilder map{60, 60};
    // Authored corners: a gentle slope with one cell near the byte's top.
    static int8_t authored(int x, int z, int i) { return static_cast<int8_t>((x + z + i) % 40 - 10); }
    void SetUp() override {
        for (int z = 0; z < 60; z++)
            for (int x = 0; x < 60; x++)
                map.corners(x, z, authored(x, z, 0), authored(x, z, 1), authored(x, z, 2), authored(x, z, 3));
        map.corners(30, 30, 125, -126, 3, 3);
        kit.map(map);
        kit.look_at(30, 30);
        g_view_target_x = 30 << 16 | 0x8000;
        g_view_target_z = 30 << 16 | 0x8000;
        g_frame_counter = 1000;
        sea = &kit.place(98, 0, 0);
        kit.frame();  // the placement's first frame: the sub-kind starts next frame
    }
    void frames(int n) {
        for (int i = 0; i < n; i++) {
            kit.frame();
            g_frame_counter++;
        }
    }
};

TEST_F(Sea, WithTheWindowStillEachCornerTakesTheChangesOfItsColumnsWave) {
    // Each column of the window takes the changes of its wave, column j three frames ahead of j - 1.
    WaveSums sums;
    const std::vector<int>&sum_a = sums.lead, &sum_b = sums.trail;
    for (int f = 0; f < 50; f++) {
        sums.add_frame(g_frame_counter);
        frames(1);
        for (int j : {0, 5, 20, 34}) {
            const int x = 10 + j;
            for (int z : {10, 25, 44}) {
                SCOPED_TRACE(std::to_string(f) + ": " + std::to_string(x) + "," + std::to_string(z));
                EXPECT_EQ(corner(x, z, 0), authored(x, z, 0) + sum_a[j]);
                EXPECT_EQ(corner(x, z, 2), authored(x, z, 2) + sum_a[j]);
                EXPECT_EQ(corner(x, z, 1), authored(x, z, 1) + sum_b[j]);
                EXPECT_EQ(corner(x, z, 3), authored(x, z, 3) + sum_b[j]);
            }
        }
    }
    // A corner shared by two columns moves alike from both sides.
    for (int x = 10; x < 44; x++)
        EXPECT_EQ(corner(x, 20, 1) - authored(x, 20, 1), corner(x + 1, 20, 0) - authored(x + 1, 20, 0)) << x;
    EXPECT_EQ(g_view_distance_offset, 1500);
    EXPECT_EQ(g_map_redraw, 2);
    // Rows past the window (z 45 on) and columns past it keep their heights.
    EXPECT_EQ(corner(30, 45, 0), authored(30, 45, 0));
    EXPECT_EQ(corner(45, 30, 0), authored(45, 30, 0));
    EXPECT_EQ(corner(30, 9, 0), authored(30, 9, 0));
}

TEST_F(Sea, AMovingWindowNeverDriftsOrWraps) {
    for (int f = 0; f < 200; f++) {
        // Back and forth by a cell every third frame, and down the map and back.
        const int step = (f / 3) % 20;
        g_view_target_x = (25 + (step < 10 ? step : 20 - step)) << 16;
        g_view_target_z = (28 + (f / 50) % 2 * 3) << 16;
        frames(1);
    }
    for (int z = 0; z < 60; z++)
        for (int x = 0; x < 60; x++) {
            if (x == 30 && z == 30) continue;
            for (int i = 0; i < 4; i++)
                ASSERT_LE(std::abs(corner(x, z, i) - authored(x, z, i)), 4) << x << "," << z << " " << i;
        }
    // The cell authored near the byte's ends saturates rather than wrapping.
    EXPECT_GE(corner(30, 30, 0), 121);
    EXPECT_LE(corner(30, 30, 1), -122);
}

TEST_F(Sea, WindowCellsOffTheMapAreLeftAloneAndTheActorRidesTheSurface) {
    FieldMapBuilder small(30, 30);
    for (int z = 0; z < 30; z++)
        for (int x = 0; x < 30; x++) small.flat(x, z, 20);
    kit.map(small);
    sea->state = 0;  // as placed on this map
    g_view_target_x = 5 << 16;
    g_view_target_z = 25 << 16;
    ObjectHead& boat = g_extra_actors[0].head;
    boat.x = 4 << 16 | 0x8000;
    boat.z = 26 << 16 | 0x8000;
    boat.vertical_velocity = 0x12345;
    frames(9);
    // The window reaches x -15..19 and z 5..39: cells x 20 on (where a wrapped index would land)
    // and rows before 5 stay flat.
    for (int z = 0; z < 30; z++)
        for (int x = 0; x < 30; x++)
            if (x >= 20 || z < 5) {
                ASSERT_EQ(fld_corner_word(x, z), 0x14141414u) << x << "," << z;
            }
    EXPECT_NE(fld_corner_word(4, 26), 0x14141414u);
    EXPECT_EQ(boat.height >> 16, fld_ground_height(boat.x, boat.z));
    EXPECT_EQ(boat.vertical_velocity, 0);
}

}  // namespace
