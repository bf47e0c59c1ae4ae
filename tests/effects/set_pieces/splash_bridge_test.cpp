// Area 106's bridge (65): knocked over by signal 1, it falls, rebounds and lies as the map's
// bridge, with a splash and ripples while global flag 79 is set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "field/map/map_window.h"
#include "support/kits/set_piece_kit.h"

namespace {

const std::vector<uint16_t> k_silent = {};
constexpr uint32_t GROUND = 0x00800023;

size_t count(const std::vector<std::string>& trace, const std::string& what) {
    size_t n = 0;
    for (const std::string& t : trace) n += t.find(what) != std::string::npos;
    return n;
}
// A line's packet without its colour: its kind and its points.
std::string points_of(const std::string& t) { return t.substr(t.find(')') == std::string::npos ? 0 : t.find('(')); }

struct SplashBridge : ::testing::Test {
    SetPieceKit kit;
    EffectObject* bridge = nullptr;
    uint32_t change = 0;
    void enter(bool splash) {
        FieldMapBuilder m(30, 45);
        m.ground_everywhere(GROUND);
        change = sp_kit_add_switch(m, 19, 37, 19, 37, GROUND, 0x00400023);
        kit.map(m);
        kit.build_window(17, 37);
        if (splash) sys_set_flag(g_global_flags, 79);
        bridge = &kit.place(65, 0, 0);
        kit.frames(2);
    }
    // From the signal to the end: the frame of the signal, the fall, the rebound and the splash.
    std::vector<SpFrame> knock_over() {
        std::vector<SpFrame> out = {kit.frame({.signal = 1})};
        for (int i = 0; i < 100 && bridge->flags; i++) out.push_back(kit.frame());
        return out;
    }
};

TEST_F(SplashBridge, TheSignalIs2UntilAreaCodeWrites1AndNothingIsDrawnMeanwhile) {
    enter(true);
    EXPECT_EQ(g_set_piece_signal, 2);
    EXPECT_EQ(bridge->state, 1);
    for (const SpFrame& f : kit.frames(3)) {
        EXPECT_EQ(f.substate, 1);
        EXPECT_TRUE(f.trace.empty());
    }
}

TEST_F(SplashBridge, WithFlag79ItFallsLandsWith512SplashesAndEnds49FramesAfter) {
    enter(true);
    const std::vector<SpFrame> f = knock_over();
    // The signal's frame draws it upright; 16 fall frames; 49 of rebound and splash.
    ASSERT_EQ(f.size(), 1u + 16u + 49u);
    EXPECT_EQ(bridge->flags, 0);
    EXPECT_EQ(f[0].substate, 2);
    EXPECT_EQ(f[0].quads.size(), 4u);
    for (size_t i = 1; i <= 16; i++) EXPECT_EQ(f[i].sounds, i == 16 ? std::vector<uint16_t>{512} : k_silent) << i;
    for (size_t i = 17; i < f.size(); i++) EXPECT_EQ(f[i].sounds, k_silent) << i;
    // Rebound frames 16 to 22 draw the slab; curtains while the splash frame is below 25; ripples
    // (three rings of 34 lines) every frame.
    for (int n = 0; n < 49; n++) {
        SCOPED_TRACE(n);
        const SpFrame& s = f[17 + n];
        const size_t slab = n < 7 ? 4 : 0, curtains = n < 25 ? 2 : 0;
        EXPECT_EQ(s.quads.size(), slab + curtains);
        EXPECT_EQ(count(s.trace, "flat_line"), 102u);
        EXPECT_EQ(count(s.trace, "tpage=0x00B5"), 2u);
    }
    EXPECT_TRUE(sys_test_flag(g_global_flags, 80));
    EXPECT_TRUE(sp_kit_switch_is_on(change));
}

TEST_F(SplashBridge, WithoutFlag79ItLandsWith513AndNoSplashButStillSetsFlag80AndTheCell) {
    enter(false);
    const std::vector<SpFrame> f = knock_over();
    ASSERT_EQ(f.size(), 1u + 16u + 49u);
    EXPECT_EQ(f[16].sounds, std::vector<uint16_t>{513});
    for (size_t i = 17; i < f.size(); i++) {
        EXPECT_EQ(f[i].quads.size(), i < 24 ? 4u : 0u) << i;
        EXPECT_EQ(count(f[i].trace, "flat_line"), 0u) << i;
    }
    // Set on the frame that ends the rebound, fall frame 23.
    EXPECT_TRUE(sys_test_flag(g_global_flags, 80));
    EXPECT_TRUE(sp_kit_switch_is_on(change));
}

TEST_F(SplashBridge, FlagAndCellAreSetOnTheTwentyThirdFallFrame) {
    enter(false);
    kit.frame({.signal = 1});
    for (int i = 0; i < 22; i++) kit.frame();
    EXPECT_FALSE(sys_test_flag(g_global_flags, 80));
    EXPECT_FALSE(sp_kit_switch_is_on(change));
    kit.frame();
    EXPECT_TRUE(sys_test_flag(g_global_flags, 80));
    EXPECT_TRUE(sp_kit_switch_is_on(change));
}

TEST_F(SplashBridge, TheSlabTipsTowardPlusXShadedByItsTurnAndSwitchesFaceOrderAfterFrame11) {
    enter(false);
    const std::vector<SpFrame> f = knock_over();
    // Upright: face 0 is the plane x = pivot, from the pivot's height up three cells.
    const SpQuad& face0 = f[0].quads.at(0);
    EXPECT_EQ(face0.v[0][0], -14272);
    EXPECT_EQ(face0.v[0][1], -11712);
    EXPECT_EQ(face0.v[0][2], -1152);
    EXPECT_EQ(face0.v[1][2], -1152 - 384);
    EXPECT_EQ(face0.v[2][1], -11712 + 256);
    auto greys = [](const SpFrame& s) {
        std::vector<int> g;
        for (const SpQuad& q : s.quads) g.push_back(q.grey);
        return g;
    };
    EXPECT_EQ(greys(f[0]), (std::vector<int>{0x50, 0x70, 0x80, 0x50}));
    // Fall frame 11 (angle 512): faces 0 1 2 3, each lit by (factor x angle) >> 11 levels.
    EXPECT_EQ(greys(f[12]), (std::vector<int>{0x50 + 24, 0x70, 0x80 - 16, 0x50 - 16}));
    // Fall frame 12 (angle 576): faces 3 0 1 2.
    EXPECT_EQ(greys(f[13]), (std::vector<int>{0x50 - 24, 0x50 + 24, 0x70, 0x80 - 24}));
    // Lying as the rebound starts (angle 1024), the slab's top reaches three cells along +x.
    const SpQuad& lying = f[17].quads.at(1);  // face 0
    EXPECT_NEAR(lying.v[1][0], -14272 + 384, 2);
    EXPECT_NEAR(lying.v[1][2], -1152, 2);
}

TEST_F(SplashBridge, LaterRingsStartAtRadius0) {
    enter(true);
    kit.frame({.signal = 1});
    kit.frames(16);
    const SpFrame first = kit.frame();  // splash frame 0: every ring at radius 0
    std::vector<std::string> lines;
    for (const std::string& t : first.trace)
        if (t.find("flat_line") != std::string::npos) lines.push_back(points_of(t));
    ASSERT_EQ(lines.size(), 102u);
    for (size_t i = 0; i < 34; i++) {
        EXPECT_EQ(lines[i], lines[34 + i]) << i;
        EXPECT_EQ(lines[i], lines[68 + i]) << i;
    }
    kit.frames(9);
    const SpFrame tenth = kit.frame();  // splash frame 10: ring 0 at 10, rings 1 and 2 at 0
    lines.clear();
    for (const std::string& t : tenth.trace)
        if (t.find("flat_line") != std::string::npos) lines.push_back(points_of(t));
    ASSERT_EQ(lines.size(), 102u);
    EXPECT_NE(lines[0], lines[34]);
    EXPECT_EQ(lines[34], lines[68]);
}

}  // namespace
