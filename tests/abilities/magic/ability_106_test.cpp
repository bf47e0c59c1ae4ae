// Abilities 106 and 208: the closing ring of stars.
#include "abilities/magic/ability_106.h"

#include <gtest/gtest.h>

#include "abilities/magic/magic_fixture.h"
#include "battle/actors/enemy_records.h"

namespace {

using magic::Bench;
using magic::Packet;

int stars_in_use() {
    int n = 0;
    for (const AblStarRecord& s : g_abl106_stars) n += s.flags & 1;
    return n;
}

TEST(StarRing, TheTargetsFlinchOnceWhenTheFirstInnerStarArrivesAndAreMarkedWhenTheLastHasFaded) {
    Bench b;
    b.start_launcher(104, 0, 3, 106);
    b.frame();
    EXPECT_EQ(stars_in_use(), 96);
    EXPECT_EQ(task_children(b.launcher()->head), 96);
    // Centred on the target, 256 height units up.
    EXPECT_EQ(b.launcher()->head.x, g_enemy_combatants[0].head.x);
    EXPECT_EQ(b.launcher()->head.height >> 16, (g_enemy_combatants[0].head.height >> 16) + 256);
    int flinch = -1, last_star = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 800) {
        b.frame();
        if (flinch < 0 && b.count("condition 3 16")) {
            flinch = b.frames_run;
            const AblStarRecord& first = g_abl106_stars[0];
            EXPECT_EQ(first.index, 0);
            EXPECT_EQ(first.radius, 32);
            EXPECT_EQ(first.substate, 2);
        }
        if (stars_in_use()) last_star = b.frames_run;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_EQ(b.count("condition 3 16"), 1);
    const int mark = b.frame_of("mark 3");
    ASSERT_GT(flinch, 0);
    EXPECT_GT(mark, flinch + 32);
    // The stars run after the launcher's state: it sees the last one gone in the next frame.
    EXPECT_EQ(mark, last_star + 2);
    EXPECT_TRUE(b.run_until_idle(2));
}

// A star is four Gouraud triangles after one additive mode at its row: the rim in its colour
// factors times its brightness, the centre the same with red and blue swapped.
TEST(StarRing, EachStarIsFourTrianglesRimInItsColourCentreInItsColourReversed) {
    Bench b;
    b.start_launcher(104, 0, 3, 106);
    b.run_frames(40);
    const std::vector<Packet> all = magic::frame_packets();
    int drawn = 0;
    for (const AblStarRecord& s : g_abl106_stars) drawn += (s.flags & 1) && s.substate != 0;
    ASSERT_GT(drawn, 10);
    const std::vector<Packet> triangles = magic::of_kind(all, PRIM_GOURAUD_TRIANGLE);
    EXPECT_EQ(static_cast<int>(triangles.size()), 4 * drawn);
    EXPECT_EQ(static_cast<int>(magic::of_kind(all, PRIM_DRAW_MODE).size()), drawn);
    // The first star drawn is the first record past its wait.
    const AblStarRecord* first = nullptr;
    for (const AblStarRecord& s : g_abl106_stars)
        if ((s.flags & 1) && s.substate != 0 && !first) first = &s;
    ASSERT_NE(first, nullptr);
    const uint8_t r = static_cast<uint8_t>(first->red * first->brightness);
    const uint8_t g = static_cast<uint8_t>(first->green * first->brightness);
    const uint8_t bl = static_cast<uint8_t>(first->blue * first->brightness);
    // Row lists are walked by row, so find this star's four among those of its row.
    int matching = 0;
    for (const Packet& p : triangles) {
        const auto& t = p.as<PrimGouraudTriangle>();
        EXPECT_TRUE(p.semi());
        if (t.head.r == bl && t.head.b == r && t.v1.r == r && t.v1.g == g && t.v2.b == bl) matching++;
    }
    EXPECT_GE(matching, 4);
}

}  // namespace
