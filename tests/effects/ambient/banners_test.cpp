// The banners (22, 25) and the fountain (104).
#include <algorithm>
#include <cmath>

#include "ambient_fixture.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

// Where the kit's camera puts a world point (x, z, height in geometry units).
std::pair<float, float> screen(int x, int z, int h) {
    // Points go in as x, z, height, and each must fit 16 bits.
    const SVector v{static_cast<int16_t>(x), static_cast<int16_t>(z), static_cast<int16_t>(h), 0};
    float out[2];
    int32_t cue = 0;
    // Projects with whatever camera the geometry code holds now, so call this after the frame
    // whose packets are compared and before the view changes.
    plat_geo_project(&v, out, &cue);
    return {out[0], out[1]};
}
// The expected sideways wave of a strip. Steps of 512 in a circle of 4096 repeat every 8 frames.
// Phases below zero work through unsigned wrap and the mask: t - 5 at t = 0 gives -2560 & 0xFFF =
// 1536, the same as phase 3.
int32_t wave(uint32_t t, int reach, int shift) {
    return (plat_geo_sin(static_cast<int32_t>((t << 9) & 0xFFF)) * reach) >> shift;
}

struct Banners : ::testing::Test {
    SetPieceKit kit;
    EffectObject* banner = nullptr;
    // Leaves out the draw modes, so index n is strip n.
    static std::vector<std::string> strips(const SpFrame& f) { return lines_with(f.trace, "L4 gouraud_textured_quad"); }
};

TEST_F(Banners, TheHangingBannerWavesFromItsFirstFrameAndStrip0sAttachmentNeverMoves) {
    kit.look_at(14, 15);
    banner = &kit.place(22, 0, 0);
    kit.frame();  // the dispatch
    std::vector<TracedVertex> first;
    // Twelve frames take in one and a half rounds of the 8-frame wave.
    for (uint32_t t = 0; t < 12; t++) {
        SCOPED_TRACE(t);
        g_frame_counter = t;
        const SpFrame f = kit.frame();
        const std::vector<std::string> l4 = lines_with(f.trace, "L4 ");
        // An opening draw mode, 16 strips and a closing draw mode, so strip n is packet n + 1.
        ASSERT_EQ(l4.size(), 18u);
        EXPECT_NE(l4[0].find("draw_mode tpage=0x0095 draw_on_display=0 dither=1"), std::string::npos);
        EXPECT_NE(l4[17].find("dither=0"), std::string::npos);
        const std::vector<TracedVertex> s0 = traced_vertices(l4[1]);
        if (first.empty()) first = s0;
        // Corners 0 and 2 are the attached left edge; the first frame's positions serve as the
        // reference for the rest.
        EXPECT_FLOAT_EQ(s0[0].x, first[0].x);
        EXPECT_FLOAT_EQ(s0[0].y, first[0].y);
        EXPECT_FLOAT_EQ(s0[2].y, first[2].y);
        // Strip 5's top right corner: x 16 x 6 along, the wave of phase t - 5 and reach 5.
        const std::vector<TracedVertex> s5 = traced_vertices(l4[6]);
        // Heights are negative upward, so the top edge is 192 less than the base height.
        const auto want = screen(-14592 + 96, -14464 + wave(t - 5, 5, 12), -2032 - 192);
        EXPECT_NEAR(s5[1].x, want.first, 0.02);
        EXPECT_NEAR(s5[1].y, want.second, 0.02);
    }
    EXPECT_EQ(banner->state, 1);
}

TEST_F(Banners, StripsTakeTheirTextureColumnsAndWaveShadedGreys) {
    kit.look_at(14, 15);
    banner = &kit.place(22, 0, 0);
    kit.frame();
    g_frame_counter = 3;
    const std::vector<std::string> s = strips(kit.frame());
    ASSERT_EQ(s.size(), 16u);
    EXPECT_NE(s[0].find("clut=0x78CF tpage=0x001B"), std::string::npos) << s[0];
    // Strip 3: u 40 - 6 - 1 = 33 left, 38 - 6 - 1 - 1 = 30 right; v 112 top, 144 bottom.
    const std::vector<TracedVertex> v = traced_vertices(s[3]);
    // The texture runs backwards, u falling by 2 a strip: by the same sums strip 15 goes from 9 to
    // 6.
    EXPECT_EQ(v[0].u, 33u);
    EXPECT_EQ(v[1].u, 30u);
    EXPECT_EQ(v[2].v, 144u);
    // Greys: strip 0's left corners 128 (no reach), its bottom right 128 + cos(4 << 9) >> 11.
    const std::vector<int> g = traced_greys(s[0]);
    EXPECT_EQ(g[0], 128);
    // The right edge is a phase ahead of the counter, 3 + 1 = 4, and 4 << 9 = 2048 is half a
    // circle.
    EXPECT_EQ(g[3], 128 + (plat_geo_cos((4 << 9) & 0xFFF) >> 11));
}

TEST_F(Banners, TheSwingingBannerIsDrawnOnlyInsideItsLopsidedWindow) {
    // Both limits are inclusive: the view target may lie 16 cells to the minus side and 4 to the
    // plus side, in x and z alike.
    const struct {
        int dx, dz;
        bool drawn;
    } cases[] = {{0, 0, true}, {-16, 0, true}, {-17, 0, false}, {4, 4, true}, {5, 0, false}, {0, -16, true}, {0, 5, false}};
    kit.look_at(26, 46);
    banner = &kit.place(25, 0, 0);
    kit.frames(2);
    EXPECT_EQ(banner->parameter, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dz);
        g_view_target_x = sp_cell_centre(26 + c.dx);
        g_view_target_z = sp_cell_centre(46 + c.dz);
        EXPECT_EQ(strips(kit.frame()).size(), c.drawn ? 16u : 0u);
    }
    // Back where the banner is drawn, so that only the cleared draw flag can hide it.
    g_view_target_x = sp_cell_centre(26);
    g_view_target_z = sp_cell_centre(46);
    g_field_draw_flags &= static_cast<uint8_t>(~4);
    EXPECT_TRUE(strips(kit.frame()).empty());
}

TEST_F(Banners, TheSwingingBannerTurnsAboutItsAttachmentAndABadIndexFreesIt) {
    kit.look_at(27, 33);
    // The second argument is the banner's index here, not a cell.
    banner = &kit.place(25, 1, 0);
    kit.frames(2);
    g_view_target_x = sp_cell_centre(27);
    g_view_target_z = sp_cell_centre(33);
    // The attachment in geometry units, 128 to a cell with cell 128 at the origin: x is (27 - 128)
    // x 128 + 56 = -12872 and z is -95 x 128 = -12160.
    const int ax = 27 * 128 - 16328, az = (33 - 128) * 128, ah = -1224;
    // At t = 32 the turn is 0: strip 15's far top corner lies 12 x 16 toward -x.
    g_frame_counter = 32;
    std::vector<TracedVertex> s15 = traced_vertices(strips(kit.frame())[15]);
    auto want = screen(ax - 192, az + wave(32 - 15, 15, 13), ah - 144);
    EXPECT_NEAR(s15[1].x, want.first, 0.02);
    EXPECT_NEAR(s15[1].y, want.second, 0.02);
    // At t = 0 it is turned by -64: the far end leaves that place, the attachment stays.
    g_frame_counter = 0;
    const std::vector<std::string> turned = strips(kit.frame());
    s15 = traced_vertices(turned[15]);
    // The wave is equal at both times, as 32 - 15 = 17 and 0 - 15 = -15 are both phase 1 of 8. The
    // difference in y below therefore comes from the turn alone.
    want = screen(ax - 192, az + wave(0 - 15, 15, 13), ah - 144);
    EXPECT_GT(std::fabs(s15[1].y - want.second), 1.0f);
    const auto pin = screen(ax, az, ah - 144);
    EXPECT_NEAR(traced_vertices(turned[0])[0].x, pin.first, 0.02);
    EXPECT_NEAR(traced_vertices(turned[0])[0].y, pin.second, 0.02);

    SetPieceKit other;
    // Indices 0 and 1 are the ones placed above; with 2 the object frees itself within two frames,
    // seen as flags of 0.
    EffectObject& bad = other.place(25, 2, 0);
    other.frames(2);
    EXPECT_EQ(bad.flags, 0);
}

struct Fountain : ::testing::Test {
    SetPieceKit kit;
    EffectObject* fountain = nullptr;
    void SetUp() override {
        FieldMapBuilder m(60, 50);
        kit.map(m);
        kit.look_at(45, 35);
        g_view_target_x = sp_cell_centre(45);
        g_view_target_z = sp_cell_centre(35);
        // Unlike the banners, the fountain is placed by cell.
        fountain = &kit.place(104, 45, 35);
        // Spends the dispatch frame here, so that the first frame of a test already draws.
        kit.frame();
    }
    static std::vector<std::string> drops(const SpFrame& f) { return lines_with(f.rows, "tile1 semi"); }
};

TEST_F(Fountain, EightJetsOf32PointsWithinTenCellsOfTheViewTarget) {
    const struct {
        // The ten cells are counted along each axis, not in a straight line: (10, -10) is over 14
        // cells away and still drawn.
        int dx, dz;
        bool drawn;
    } cases[] = {{0, 0, true}, {10, -10, true}, {11, 0, false}, {0, -11, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dz);
        g_view_target_x = sp_cell_centre(45 + c.dx);
        g_view_target_z = sp_cell_centre(35 + c.dz);
        const SpFrame f = kit.frame();
        EXPECT_EQ(drops(f).size(), c.drawn ? 256u : 0u);
        EXPECT_EQ(lines_with(f.rows, "draw_mode tpage=0x00B5").size(), c.drawn ? 2u : 0u);
    }
}

TEST_F(Fountain, ThePointsFadeFromLightToDarkBlueAndRiseUpTo128AboveTheNozzle) {
    // Heights are negative upward, so the highest point is the minimum and the lowest the maximum.
    int highest = 0, lowest = -100000;
    for (uint32_t t = 0; t < 16; t++) {
        g_frame_counter = t;
        const std::vector<std::string> d = drops(kit.frame());
        ASSERT_EQ(d.size(), 256u);
        for (const std::string& line : d) {
            float x, y, z;
            ASSERT_EQ(std::sscanf(line.c_str() + line.find(" ("), " (%f,%f,%f", &x, &y, &z), 3);
            // Recovers the height from the traced depth by undoing its scale and offset: a depth
            // of 4180 gives -320, the nozzle.
            const int height = static_cast<int>(std::lround(z * 16384.0)) - 4500;
            highest = std::min(highest, height);
            lowest = std::max(lowest, height);
        }
        if (t == 0) {
            // Point 0 of a jet: r = g = 383 >> 3, b = 383 >> 1; point 31: 135 >> 3, 135 >> 1.
            EXPECT_EQ(count_with(d, "rgb=47,47,191"), 8u);
            // From 383 to 135 the level falls by 248 over 31 steps, 8 a point. A count of 8 is one
            // such point in each jet.
            EXPECT_EQ(count_with(d, "rgb=16,16,67"), 8u);
        }
    }
    EXPECT_GE(highest, -320 - 128);
    // The peak may fall a little short of 128 because the arc is sampled at points, so -448 to
    // -440 is accepted.
    EXPECT_LE(highest, -320 - 120);
    EXPECT_GT(lowest, -320);  // the arcs end below the nozzle
}

}  // namespace
