// Ability 219: 24 sprites from the caster to points on circles round the targets; the targets
// flinch 8 frames after the last leaves, and the launcher ends when all have faded.
#include "abilities/quakes/ability_219.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "abilities/ability_framework.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 138;

struct Swarm {
    AbilityBench b;
    Swarm() {
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.sprite_set(0xE0000, 2);
        b.look_down_at(4, 9);
        b.watch_sounds();
        abl_pool_clear(g_abl_pool_219, ABL_219_POOL_SIZE);  // what an earlier run left
    }
    int live() const { return abl_pool_live(g_abl_pool_219, ABL_219_POOL_SIZE); }
};

TEST(SpriteSwarm, TheTargetsFlinchEightFramesAfterTheLastSpriteLeavesAndAllEnd) {
    Swarm s;
    s.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 219);
    s.b.frame();
    EXPECT_EQ(s.live(), 0);
    s.b.frame();  // all 24 leave in the launcher's second frame
    EXPECT_EQ(s.live(), 24);
    EXPECT_EQ(task_children(g_battle_tasks[0].head), 24);
    ASSERT_TRUE(s.b.run_until_done(400)) << s.b.dump();
    EXPECT_EQ(s.b.count("[10] condition 3 16"), 1) << s.b.dump();
    EXPECT_EQ(s.b.count("[10] sound 257"), 1);
    EXPECT_EQ(s.b.count("[1] sound 256"), 1);
    EXPECT_EQ(s.b.count("mark 3"), 1);
    EXPECT_EQ(s.live(), 0);
    EXPECT_EQ(s.b.model_table_frame, -1);
}

TEST(SpriteSwarm, WithThePoolNearlyFullFewerSpritesFlyAndTheLauncherStillEnds) {
    Swarm s;
    s.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 219);
    s.b.frame();
    // Records that never end take all but five.
    for (int i = 0; i < ABL_219_POOL_SIZE - 5; i++) {
        g_abl_pool_219[i].head.flags = OBJ_ACTIVE;
        task_state(g_abl_pool_219[i].head) = 9;
    }
    s.b.frame();
    EXPECT_EQ(task_children(g_battle_tasks[0].head), 5);
    ASSERT_TRUE(s.b.run_until_done(400)) << s.b.dump();
    EXPECT_EQ(s.b.count("mark 3"), 1);
}

TEST(SpriteSwarm, ASpriteThatPassesItsAimPointCountsAsArrived) {
    Swarm s;
    s.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 219);
    BattleTask* sprite = nullptr;
    ASSERT_TRUE(s.b.run_until([&] {
        for (BattleTask& r : g_abl_pool_219)
            if ((r.head.flags & OBJ_ACTIVE) && task_sub_state(r.head) == 1) {
                sprite = &r;
                return true;
            }
        return false;
    }, 40));
    ObjectHead& h = sprite->head;
    // The aim point now lies as far behind the sprite as it lay before it.
    h.velocity_x = h.x - (h.velocity_x - h.x);
    h.velocity_z = h.z - (h.velocity_z - h.z);
    const int32_t aim_x = h.velocity_x, aim_z = h.velocity_z;
    ASSERT_GT(std::abs(aim_x - h.x) + std::abs(aim_z - h.z), 0x20000);
    s.b.frame();
    s.b.frame();
    EXPECT_GE(task_sub_state(h), 3);
    EXPECT_EQ(h.x, aim_x);
    EXPECT_EQ(h.z, aim_z);
}

TEST(SpriteSwarm, ASpriteDrawsItsShadowUnderItAtTheTargetsHeight) {
    Swarm s;
    g_enemy_combatants[0].head.height = g_enemy_combatants[1].head.height = 0x400000;  // raised
    s.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 219);
    BattleTask* sprite = nullptr;
    ASSERT_TRUE(s.b.run_until([&] {
        for (BattleTask& r : g_abl_pool_219)
            if ((r.head.flags & OBJ_ACTIVE) && task_sub_state(r.head) == 1) sprite = &r;
        return sprite != nullptr;
    }, 40));
    std::vector<std::string> fan;
    for (const std::string& l : s.b.packets)
        if (l.rfind("L5 gouraud_triangle semi rgb=96,96,96", 0) == 0) fan.push_back(l);
    ASSERT_EQ(fan.size(), 16u);  // one sprite in flight
    // The fan's middle is the sprite's ground point at the launcher's height, not its own.
    BattleTask probe{};
    probe.head.x = sprite->head.x;
    probe.head.z = sprite->head.z;
    probe.head.height = 0x400000;
    ASSERT_NE(sprite->head.height, probe.head.height);
    g_current_object = &probe.head;
    abl_project_current();
    float x = 0, y = 0;
    std::sscanf(fan[0].c_str() + fan[0].find('(') + 1, "%f,%f", &x, &y);
    EXPECT_NEAR(x, probe.head.screen_x, 1.0f);
    EXPECT_NEAR(y, probe.head.screen_y, 1.0f);
}

}  // namespace
