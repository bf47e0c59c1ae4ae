// Ability 113: the magic circle and its stage values.
#include <gtest/gtest.h>

#include <vector>

#include "abilities/magic/magic_fixture.h"
#include "core/media/palettes.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 10;
constexpr uint8_t TYPE = 3;

struct Circle : Bench {
    Circle() { sprite_set(0xE0000, 3, 6); }
};

// A party member on a party member, an enemy on an enemy, an enemy on the whole party.
TEST(MagicCircle, OnTheCastersOwnSideNothingIsDrawnAndTheTargetsAreMarkedAtOnce) {
    struct Case {
        uint8_t actor, target;
        int marks;
    };
    for (const Case c : {Case{0, 1, 1}, Case{3, 4, 1}, Case{3, 0x80, 2}}) {
        SCOPED_TRACE(testing::Message() << int(c.actor) << " on " << int(c.target));
        Circle b;
        b.start_launcher(LAUNCHER, c.actor, c.target, 113);
        b.frame();
        EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
        EXPECT_EQ(b.count("[1] mark"), c.marks) << b.dump();
        EXPECT_TRUE(magic::frame_packets().empty());
        EXPECT_EQ(b.live_tasks(), 0);
    }
}

// The launcher's param as the stages pass: rings, star, wall, the creatures counting up, the
// fade counting down from 132 to 128; the targets marked 16 frames after the fade.
TEST(MagicCircle, TheChildrenStepTheLauncherThroughItsStagesAndBothRingsAreAnsweredOnce) {
    Circle b;
    for (int i = 0; i < 16; i++) g_clut_backup[26][i] = static_cast<uint16_t>(i);
    b.start_launcher(LAUNCHER, 0, 3, 113);
    b.frame();
    EXPECT_EQ(g_clut_image[26][0], 0x8000);  // colour 0 translucent too
    std::vector<int> stages;
    int stars = 0, faded = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 1000) {
        b.frame();
        if (!b.launcher()) break;
        const int p = task_children(b.launcher()->head);
        if (stages.empty() || stages.back() != p) stages.push_back(p);
        if (p == 128 && faded < 0) faded = b.frames_run;
        stars = std::max(stars, static_cast<int>(b.effects(TYPE, 1).size()));
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    // The creatures end in pairs; the rings and the star fade together, the wall later.
    const std::vector<int> want = {0, 3, 4, 5, 0, 2, 4, 6, 132, 129, 128};
    EXPECT_EQ(stages, want);
    EXPECT_EQ(stars, 1);
    // The launcher, running before the parts, sees the last fade in the next frame.
    EXPECT_EQ(b.frame_of("mark 3"), faded + 1 + 16);
    EXPECT_TRUE(b.run_until_idle(2));
}

// The rings are drawn on stroke by stroke, the star's five strokes one after another, the wall
// as 32 quads at their rows; the ground shadow deepens under it all.
TEST(MagicCircle, RingsStarWallAndShadowAreDrawnAsTheyGrow) {
    Circle b;
    b.start_launcher(LAUNCHER, 0, 3, 113);
    ASSERT_TRUE(b.run_until([&] { return !b.effects(TYPE, 1).empty() && task_timer(b.effects(TYPE, 1)[0]->head) == 20; }, 200));
    std::vector<Packet> all = magic::frame_packets();
    int lines = 0, shadow = 0;
    for (const Packet& p : all) {
        if (p.kind() == PRIM_FLAT_LINE) {
            lines++;
            EXPECT_FALSE(p.semi());
            EXPECT_EQ(p.p->r, 240);
            EXPECT_EQ(p.layer, 5);
        }
        if (p.kind() == PRIM_GOURAUD_TRIANGLE) {
            shadow++;
            EXPECT_EQ(p.p->r, 12 * 16);
        }
    }
    // Two full rings of 32 strokes, and the star's strokes 0..2 started (timer 20).
    EXPECT_EQ(lines, 32 + 32 + 3);
    EXPECT_EQ(shadow, 32);
    ASSERT_TRUE(b.run_until([&] { return !b.effects(TYPE, 2).empty() && task_timer(b.effects(TYPE, 2)[0]->head) == 49; }, 200));
    b.frame();
    int wall = 0;
    for (const Packet& p : magic::frame_packets())
        if (p.kind() == PRIM_GOURAUD_QUAD) {
            wall++;
            EXPECT_GE(p.row, 0);
            EXPECT_TRUE(p.semi());
        }
    EXPECT_EQ(wall, 32);
}

// With the pool taken once the rings are out, the star, the wall and the creatures are never
// made: the launcher writes their stages itself and the fade waits only for the rings.
TEST(MagicCircle, StagesWhoseChildCouldNotBeMadeAreWrittenByTheLauncher) {
    Circle b;
    b.start_launcher(LAUNCHER, 0, 3, 113);
    ASSERT_TRUE(b.run_until([&] { return b.effects(TYPE, 0).size() == 2; }, 100));
    b.fill_task_pool();
    ASSERT_TRUE(b.run_until_done(1000)) << b.dump();
    EXPECT_EQ(b.count("] mark 3"), 1);
    EXPECT_TRUE(b.run_until_idle(2));
}

}  // namespace
