// Area 143's ring disc (69) and area 108's switch follow-up (27).
#include <gtest/gtest.h>

#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "field/map/map_window.h"
#include "support/kits/set_piece_kit.h"

namespace {

constexpr uint32_t GROUND = 0x00800023;
// X0 is 11 * 128 - 16320, the centre of cell 11. Z0 is one cell short of the centre of cell 34,
// which would be -11968.
constexpr int X0 = -14912, Z0 = -12096, H0 = -960;

struct Disc : ::testing::Test {
    SetPieceKit kit;
    EffectObject* disc = nullptr;
    uint32_t cell = 0;
    // The switch must be in the builder before the map is loaded from it, and the window is built
    // before the disc is placed. The last frame is the dispatch's, so each test begins with the
    // disc waiting.
    void SetUp() override {
        FieldMapBuilder m(30, 45);
        m.ground_everywhere(GROUND);
        cell = sp_kit_add_switch(m, 11, 34, 11, 34, GROUND, 0x00400023);
        kit.map(m);
        kit.build_window(11, 34);
        disc = &kit.place(69, 11, 34);
        kit.frames(1);
    }
};

TEST_F(Disc, GrowsFillsSwitchesItsCellWhenFullAndSignals2) {
    // Only signal 1 starts the disc; other values, including the 2 it leaves behind at the end,
    // must keep it waiting.
    for (uint8_t signal : {0, 2, 3}) {
        const SpFrame f = kit.frame({.signal = signal});
        EXPECT_EQ(f.substate, 0);
        EXPECT_TRUE(f.quads.empty());
    }
    const SpFrame start = kit.frame({.signal = 1});
    EXPECT_EQ(start.substate, 1);
    EXPECT_TRUE(start.quads.empty());
    const std::vector<SpFrame> grow = kit.until_substate(2);
    ASSERT_EQ(grow.size(), 36u);
    // h 8: a band from the centre to radius 8 (4 world units), texture 1.
    ASSERT_EQ(grow[0].quads.size(), 32u);
    const SpQuad& q0 = grow[0].quads[0];
    EXPECT_EQ(q0.tpage, 0x97);
    EXPECT_EQ(q0.clut, 0x7940);
    EXPECT_EQ(q0.grey, 80);
    bool found = false;
    // Picks the vertex straight below the centre: same z, and 4 further down because height values
    // grow downward. Vertices 0 and 1 lie on the band's outer edge, 2 and 3 on its inner one.
    for (const SpQuad& q : grow[0].quads)
        if (q.v[0][1] == Z0 && q.v[0][2] == H0 + 4) {
            found = true;
            EXPECT_EQ(q.v[0][0], X0);
            EXPECT_EQ(q.v[2][2], H0);  // radius 0
        }
    EXPECT_TRUE(found);
    // The last frame of the growth: a = b = 256, a band of zero width at the rim.
    for (const SpQuad& q : grow.back().quads)
        for (int a = 0; a < 3; a++) {
            EXPECT_EQ(q.v[0][a], q.v[2][a]);
            EXPECT_EQ(q.v[1][a], q.v[3][a]);
        }
    // The growth leaves the counter at 0, so the fill counts up from the start again.
    EXPECT_EQ(disc->height, 0);
    EXPECT_FALSE(sp_kit_switch_is_on(cell));
    std::vector<SpFrame> fill;
    // Holds the first fill frame, counted from 1, after which the switch is on; -1 means not yet.
    int switched_at = -1;
    // The cap of 80 ends the loop even if the disc never frees itself, and the size check below
    // then fails.
    while ((disc->flags & 1) && fill.size() < 80) {
        fill.push_back(kit.frame());
        if (switched_at < 0 && sp_kit_switch_is_on(cell)) switched_at = static_cast<int>(fill.size());
    }
    ASSERT_EQ(fill.size(), 64u);
    // The counter gains 8 a frame, so 32 frames bring it to 256, halfway through the 64 frames of
    // the fill.
    EXPECT_EQ(switched_at, 32);  // h = 256
    for (const SpFrame& f : fill) EXPECT_EQ(f.quads.size(), 256u);
    EXPECT_EQ(g_set_piece_signal, 2);
    EXPECT_EQ(disc->flags & 1, 0);
}

// The object at (10, 12) turns on the cell one further in x on its first frame, its own cell on
// the fifth, and on the fifteenth clears the flag and frees itself.
TEST(SwitchFollowUp, SwitchesTheNextCellThenTheSwitchCellThenClearsFlag28) {
    SetPieceKit kit;
    FieldMapBuilder m(30, 30);
    m.ground_everywhere(GROUND);
    const uint32_t next = sp_kit_add_switch(m, 11, 12, 11, 12, GROUND, 0x00400023);
    const uint32_t own = sp_kit_add_switch(m, 10, 12, 10, 12, GROUND, 0x00400023);
    kit.map(m);
    kit.build_window(10, 12);
    kit.frame({.flags_on = {28}});
    EffectObject& o = kit.place(27, 10, 12);
    kit.frames(1);  // the placement's start
    // Each pair is (next cell, own cell), and index 0 is frame 1, so seen[3] and seen[4] are the
    // frames on either side of the second switch.
    std::vector<std::pair<bool, bool>> seen;
    for (int f = 1; f <= 15; f++) {
        kit.frame();
        seen.push_back({sp_kit_switch_is_on(next), sp_kit_switch_is_on(own)});
        // The flag must hold through frame 14; its clearing on frame 15 is checked after the loop.
        if (f < 15) {
            EXPECT_EQ(sys_test_flag(g_global_flags, 28), 1) << f;
        }
    }
    EXPECT_EQ(seen[0], std::make_pair(true, false));
    EXPECT_EQ(seen[3], std::make_pair(true, false));
    EXPECT_EQ(seen[4], std::make_pair(true, true));
    EXPECT_EQ(sys_test_flag(g_global_flags, 28), 0);
    EXPECT_EQ(o.flags & 1, 0);
}

}  // namespace
