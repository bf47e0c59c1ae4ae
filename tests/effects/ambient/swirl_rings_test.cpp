// The swirl backdrop (33) and the sparkle rings (82, 83).
#include <algorithm>
#include <map>

#include "ambient_fixture.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"

namespace {

// Checks a swirling backdrop drawn on layer 7 and sets of rising point rings, both animated by the
// byte counter step_frames, which moves 2 on each drawn frame. Tests set that counter just before
// a frame to get a known phase, then compare the traced corners and greys with values worked out
// by hand. The rings also need a map with raised ground and a view target close enough, since
// beyond their range they neither draw nor advance.
struct Swirl : ::testing::Test {
    SetPieceKit kit;
    EffectObject* swirl = nullptr;
    void SetUp() override { swirl = &kit.place_at(33, 0, 0, 10, 10); }
    // The layer-7 trace of a frame drawn at phase t.
    std::vector<std::string> at_phase(uint8_t t) {
        // The frame adds 2 before it draws, so the counter starts two lower. For phase 0 the cast
        // wraps -2 to 254, and the frame's step brings it back to 0.
        swirl->step_frames = static_cast<uint8_t>(t - 2);
        return lines_with(kit.frame().trace, "L7 ");
    }
};

TEST_F(Swirl, FortyEightOpaquePacketsBetweenTwoDrawModesOnLayer7) {
    // place_at's last frame was the start: phase 0.
    EXPECT_EQ(swirl->step_frames, 0);
    const std::vector<std::string> l7 = lines_with(kit.frame().trace, "L7 ");
    EXPECT_EQ(swirl->step_frames, 2);
    ASSERT_EQ(l7.size(), 50u);
    EXPECT_NE(l7.front().find("draw_mode tpage=0x0095 draw_on_display=0 dither=1"), std::string::npos);
    EXPECT_NE(l7.back().find("draw_mode tpage=0x0095 draw_on_display=0 dither=0"), std::string::npos);
    // Each of the 16 arms is one triangle and two quads, which makes 48 packets; the two draw
    // modes bring the layer to 50.
    EXPECT_EQ(count_with(l7, "gouraud_triangle rgb="), 16u);
    EXPECT_EQ(count_with(l7, "gouraud_quad rgb="), 32u);
    EXPECT_EQ(count_with(l7, " semi"), 0u);
    // Bit 2 of the draw flags switches the backdrop on; with it cleared the frame draws nothing.
    g_field_draw_flags &= static_cast<uint8_t>(~4);
    EXPECT_TRUE(kit.frame().trace.empty());
}

TEST_F(Swirl, TheCentreAndOuterRingAreGreyBlackAtHalfPhase) {
    const struct {
        uint8_t t;
        int grey;
    } cases[] = {{0, 64}, {128, 0}, {254, 63}, {64, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.t));
        const std::vector<std::string> l7 = at_phase(c.t);
        // Arm 0: triangle, inner quad, outer quad.
        EXPECT_EQ(traced_greys(l7[1])[0], c.grey);
        const std::vector<int> outer = traced_greys(l7[3]);
        EXPECT_EQ(outer[2], c.grey);
        EXPECT_EQ(outer[3], c.grey);
    }
}

TEST_F(Swirl, RingPointsAreIntegersShiftedThenTruncatedTowardZero) {
    const std::vector<std::string> l7 = at_phase(0);
    // Arm 6 (theta 2048): its inner quad ends on P2(2048) = (160 + (-4096 >> 3) / 3, 120).
    const std::vector<TracedVertex> inner = traced_vertices(l7[1 + 3 * 6 + 1]);
    // -4096 >> 3 is -512, and a third of that truncates to -170, so x is 160 - 170 = -10. Rounding
    // down instead would give -11.
    EXPECT_FLOAT_EQ(inner[3].x, -10);
    EXPECT_FLOAT_EQ(inner[3].y, 120);
    // Arm 2 (theta 1024): its outer quad ends on P3(1024) and P3(1280); P3(1024) = (160, 290).
    const std::vector<TracedVertex> outer = traced_vertices(l7[1 + 3 * 2 + 2]);
    EXPECT_FLOAT_EQ(outer[2].x, 160);
    EXPECT_FLOAT_EQ(outer[2].y, 290);
    // Arm colours at phase 0: blue B1 = ((4096 >> 6) + 128) >> 1 on the L corners, red 0 green 0.
    const std::string& fan = l7[1];
    EXPECT_NE(fan.find(",0,96)"), std::string::npos) << fan;
}

struct Rings : ::testing::Test {
    SetPieceKit kit;
    EffectObject* rings = nullptr;
    void place(uint8_t sub_kind, int view_dx = 0, int view_dz = 0) {
        // Frees the rings from an earlier call, so that a test that places several times sees the
        // points of one object only.
        if (rings) rings->flags = 0;
        FieldMapBuilder m(40, 40);
        m.flat(20, 20, 40);
        kit.map(m);
        kit.look_at(20, 20);
        rings = &kit.place(sub_kind, 20, 20, true, true);
        // The target is moved after the object is placed, so only the distance changes and the
        // rings stay on cell (20, 20).
        g_view_target_x = sp_cell_centre(20 + view_dx);
        g_view_target_z = sp_cell_centre(20 + view_dz);
        kit.frames(2);
    }
    static std::vector<std::string> points(const SpFrame& f) { return lines_with(f.rows, "tile1 semi"); }
};

TEST_F(Rings, TwoHundredFiftySixPointsWithinTwentySummedCellsAndNoneBeyond) {
    const struct {
        int dx, dz;
        bool drawn;
    } cases[] = {{0, 0, true}, {20, 0, true}, {10, -10, true}, {11, 10, false}, {0, 21, false}, {-21, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dz);
        place(82, c.dx, c.dz);
        const uint8_t timer = rings->step_frames;
        const SpFrame f = kit.frame();
        EXPECT_EQ(points(f).size(), c.drawn ? 256u : 0u);
        EXPECT_EQ(f.rows.size(), c.drawn ? 258u : 0u);
        // Out of range the timer stands still too, so the rings carry on from the same phase when
        // the view comes back.
        EXPECT_EQ(rings->step_frames, c.drawn ? timer + 2 : timer);
    }
}

TEST_F(Rings, EachRingFadesAsItRisesAndComesBackBrightAtTheBottom) {
    place(82);
    rings->step_frames = 252;  // ring 0 at u 254 this frame, 0 the next
    auto greys = [&](const SpFrame& f) {
        std::map<int, int> n;
        for (const std::string& p : points(f)) n[traced_greys(p)[0]]++;
        return n;
    };
    std::map<int, int> g = greys(kit.frame());
    // Grey is 255 - u, and neighbouring rings are 16 apart in u: 254 gives grey 1 and 238 gives
    // 17, with 16 points in each ring.
    EXPECT_EQ(g[255 - 254], 16);
    EXPECT_EQ(g[255 - (254 - 16)], 16);
    g = greys(kit.frame());
    EXPECT_EQ(g[255], 16);  // ring 0 wrapped
    EXPECT_EQ(g[255 - 240], 16);
    // Sixteen different greys mean that no two of the 16 rings share a height, even just after
    // ring 0 has wrapped to the bottom.
    EXPECT_EQ(g.size(), 16u);
    EXPECT_NE(lines_with(kit.frame().rows, "draw_mode tpage=0x00B5 draw_on_display=0 dither=1").size(), 0u);
}

TEST_F(Rings, GroundRingsRiseFromTheGroundHeightTheirStartStored) {
    place(83);
    EXPECT_EQ(rings->height, fld_ground_height(rings->x, rings->z));
    // The cell is raised on the test map, so the height has to be non-zero; on flat ground at 0
    // the check above could pass without a stored height.
    EXPECT_NE(rings->height, 0);
    EXPECT_EQ(points(kit.frame()).size(), 256u);
}

}  // namespace
