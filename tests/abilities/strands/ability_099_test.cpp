// Abilities 99 and 201: the strands and spark chains over one target.
#include <gtest/gtest.h>

#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "abilities/strands/strands.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"

namespace {

using magic::Bench;

constexpr uint8_t LAUNCHER = 36;
constexpr uint8_t TASK = 12;

// The target's slot goes 8 steps darker over 8 frames, holds, and comes back over 8 frames from
// the frame the first spark chain ends; the mark comes when the ninth task has ended.
TEST(Strand99, DarkensAndRecoversAroundTheFirstSparkChain) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 99);
    b.frame();
    ASSERT_EQ(b.effects(TASK).size(), 9u);
    const uint8_t slot = task_counter(b.launcher()->head);
    ASSERT_LT(slot, PALETTE_EFFECT_COUNT);
    std::vector<int> red;
    int first_end = -1, last_end = -1;
    size_t tasks = 9;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 300) {
        b.frame();
        red.push_back(g_palette_effects[slot].red);
        const size_t now = b.effects(TASK).size();
        if (now < 9 && first_end < 0) first_end = static_cast<int>(red.size()) - 1;
        if (now == 0 && tasks != 0) last_end = b.frames_run;
        tasks = now;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    for (int f = 0; f < 8; f++) EXPECT_EQ(red[f], -(f + 1)) << f;
    ASSERT_GT(first_end, 8);
    EXPECT_EQ(red[first_end], -8);
    size_t up = first_end + 1;
    while (up < red.size() && red[up] == -8) up++;
    EXPECT_LE(static_cast<int>(up) - first_end, 2) << "the recovery begins with the first chain's end";
    ASSERT_LT(up + 7, red.size());
    for (int f = 0; f < 8; f++) EXPECT_EQ(red[up + f], -7 + f);
    EXPECT_EQ(b.frames_of("mark 3").size(), 1u);
    EXPECT_GE(b.frames_of("mark 3")[0], last_end);
    EXPECT_EQ(b.frames_of("condition 3 16").size(), 1u);
    EXPECT_TRUE(b.run_until_idle(2));
}

// With none of its tasks made the launcher does not wait for nine that never end.
TEST(Strand99, WithoutItsTasksTheLauncherStillEnds) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 99);
    b.fill_task_pool();
    ASSERT_TRUE(b.run_until_done(40)) << b.dump();
    EXPECT_EQ(b.count("mark 3"), 1);
    EXPECT_EQ(b.live_palette_slots(), 0);
}

// The circling strands and chains turn a full turn in 128 frames, 2.5 and 1.5 cells out.
TEST(Strand99, TheOrbitsCircleTheTarget) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 99);
    b.frame();
    b.run_frames(20);
    const ObjectHead& launcher = b.launcher()->head;
    for (BattleTask* t : b.effects(TASK)) {
        const ObjectHead& h = t->head;
        const int state = task_state(const_cast<ObjectHead&>(h));
        if (state == 0) continue;
        const int32_t angle = (h.velocity_x & 127) * 32;
        const int radius = state == 1 ? 40 : 16;
        EXPECT_EQ(h.x - launcher.x, plat_geo_cos(angle) * radius) << state;
        EXPECT_EQ(h.z - launcher.z, plat_geo_sin(angle) * radius) << state;
    }
}

}  // namespace
