// Ability 125: the falling and closing cylinders and the mote spiral.
#include <gtest/gtest.h>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "abilities/pictures/pictures.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 125;
constexpr uint8_t CYLINDER = 92;

// The closing cylinder closes in 10 frames and the targets flinch once; each mote spirals in 40
// frames to a radius of exactly 0; the launcher marks only when the last mote and the closing
// cylinder are gone.
TEST(LightCylinders, TheMotesSpiralToNothingIn40FramesAndTheLauncherEndsAfterTheLast) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 0x40, 125);
    b.frame();
    ASSERT_EQ(b.effects(CYLINDER).size(), 2u);
    ObjectHead& closing = b.effects(CYLINDER, 1)[0]->head;
    ASSERT_TRUE(b.run_until([&] { return task_sub_state(closing) == 1; }, 20));
    const int closing_start = b.frames_run;
    ASSERT_TRUE(b.run_until([&] { return task_sub_state(closing) == 2; }, 20));
    EXPECT_EQ(b.frames_run - closing_start, 10);
    EXPECT_LT(closing.vertical_velocity, 48);
    EXPECT_EQ(b.count("condition 3 16"), 1);
    EXPECT_EQ(abl_pool_live(g_abl_pool_125, ABL_125_POOL_COUNT), 64);
    BattleTask& mote = g_abl_pool_125[0];
    ASSERT_TRUE(b.run_until([&] { return task_sub_state(mote.head) == 1; }, 100));
    const int spiral = b.frames_run;
    ASSERT_TRUE(b.run_until([&] { return !(mote.head.flags & OBJ_ACTIVE); }, 60));
    EXPECT_EQ(b.frames_run - spiral, 40);
    EXPECT_EQ(mote.head.velocity_x, 0) << "the spiral radius as the mote ends";
    int last_live = -1, closing_gone = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
        b.frame();
        if (abl_pool_live(g_abl_pool_125, ABL_125_POOL_COUNT)) last_live = b.frames_run;
        if (closing_gone < 0 && !(closing.flags & OBJ_ACTIVE)) closing_gone = b.frames_run;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_GT(b.frame_of("done"), last_live);
    EXPECT_GT(b.frame_of("done"), closing_gone);
    EXPECT_EQ(b.count("mark "), 2);  // the two enemies of the group
}

// The falling cylinder comes down 128 a frame for 8 frames onto the launcher's height, drawn as
// 32 wall quads linked by map row and a 16-triangle ground disc on layer 5.
TEST(LightCylinders, TheFallingCylinderLandsAndDrawsItsWallAndDisc) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 125);
    b.frame();
    ObjectHead& falling = b.effects(CYLINDER, 0)[0]->head;
    ASSERT_TRUE(b.run_until([&] { return task_sub_state(falling) == 2; }, 20));
    EXPECT_EQ(falling.height, b.launcher()->head.height);
    b.frame();
    int wall = 0, disc = 0;
    for (const Packet& p : magic::frame_packets()) {
        wall += p.kind() == PRIM_GOURAUD_QUAD && p.layer < 0;
        disc += p.kind() == PRIM_GOURAUD_TRIANGLE && p.layer == 5;
    }
    EXPECT_EQ(wall, 2 * 32) << "both cylinders";
    EXPECT_EQ(disc, 16);
}

}  // namespace
