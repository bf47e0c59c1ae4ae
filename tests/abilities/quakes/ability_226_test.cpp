// Abilities 226 and 227: the slanting fall trailing rings, the flinch at frame 16 before the
// impact at 32, 32 debris in four waves and the tilt shake; the launcher waits for the sprite
// and every debris it got.
#include "abilities/quakes/ability_226.h"

#include <gtest/gtest.h>

#include <string>

#include "abilities/ability_framework.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/actors/view.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t SPRITE = 95;

struct Slant {
    AbilityBench b;
    Slant() {
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.sprite_set(0xE0000, 1);
        b.look_down_at(4, 6);
        b.watch_sounds();
        abl_pool_clear(g_abl_pool_226, ABL_226_POOL_SIZE);
    }
    int records(uint8_t state) const {
        int n = 0;
        for (BattleTask& r : g_abl_pool_226) n += (r.head.flags & OBJ_ACTIVE) && task_state(r.head) == state;
        return n;
    }
};

TEST(SlantingMass, TheTargetsFlinchAtFrameSixteenBeforeTheImpactAtThirtyTwo) {
    for (auto [launcher, ability] : {std::pair<uint8_t, uint16_t>{135, 226}, {147, 227}}) {
        SCOPED_TRACE(ability);
        Slant s;
        g_view_tilt = 100;
        s.b.start_launcher(launcher, 0, TARGET_ENEMIES, ability);
        int most_debris = 0;
        while (!(g_battle_flags & BF_ACTION_DONE) && s.b.frames_run < 400) {
            s.b.frame();
            most_debris = std::max(most_debris, s.records(0));
            if (s.b.frames_run == 33) {
                EXPECT_EQ(g_view_tilt, 120);
            }
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << s.b.dump();
        // The launch is frame 1.
        EXPECT_EQ(s.b.count("[1] sound 256"), 1);
        EXPECT_EQ(s.b.count("[17] condition 3 16"), 1) << s.b.dump();
        EXPECT_EQ(s.b.count("[33] sound 257"), 1);
        EXPECT_EQ(most_debris, 32);
        EXPECT_EQ(s.records(0), 0);
        EXPECT_EQ(g_view_tilt, -682);
        EXPECT_EQ(s.b.count("mark 3"), 1);
        EXPECT_TRUE(s.b.run_until_idle(2));
    }
}

TEST(SlantingMass, WithThePoolNearlyFullAtTheImpactFewerDebrisFlyAndTheLauncherStillEnds) {
    Slant s;
    s.b.start_launcher(135, 0, TARGET_ENEMIES, 226);
    s.b.run_frames(32);
    int spare = 0;
    for (BattleTask& r : g_abl_pool_226) {
        if (r.head.flags & OBJ_ACTIVE) continue;
        if (spare++ < 5) continue;
        r.head.flags = OBJ_ACTIVE;
        task_state(r.head) = 9;
    }
    s.b.frame();
    // The impact frame may drop a ring into one of them first.
    const int debris = s.records(0);
    EXPECT_GE(debris, 4);
    EXPECT_LE(debris, 5);
    EXPECT_EQ(task_children(g_battle_tasks[0].head), 1 + debris);
    ASSERT_TRUE(s.b.run_until_done(400)) << s.b.dump();
    EXPECT_EQ(s.b.count("mark 3"), 1);
}

TEST(SlantingMass, TheSpriteTrailsRingsThatFollowItAndTheDebrisBurstsInWaves) {
    Slant s;
    s.b.start_launcher(135, 0, TARGET_ENEMIES, 226);
    s.b.frame();
    ObjectHead& sprite = s.b.effects(SPRITE)[0]->head;
    const ObjectHead& launcher = g_battle_tasks[0].head;
    // Two cells along the launcher's facing (0: the caster faces 2 and aims at the enemies).
    EXPECT_EQ(sprite.x - launcher.x, 0x20000);
    EXPECT_EQ(sprite.z, launcher.z);
    int most_rings = 0, crater_quads = 0;
    for (int f = 0; f < 31; f++) {
        s.b.frame();
        most_rings = std::max(most_rings, s.records(1));
        for (BattleTask& r : g_abl_pool_226)
            if ((r.head.flags & OBJ_ACTIVE) && task_state(r.head) == 1 && task_sub_state(r.head) == 1) {
                // Run before the sprite in each frame: a step behind it.
                EXPECT_EQ(r.head.x, sprite.x - sprite.velocity_x);
                EXPECT_EQ(r.head.z, sprite.z - sprite.velocity_z);
            }
        for (const std::string& l : s.b.packets) crater_quads += l[0] == 'R' && l.find(" gouraud_quad semi rgb=1,1,1") != std::string::npos;
    }
    EXPECT_GE(most_rings, 5);
    EXPECT_GT(crater_quads, 0);
    EXPECT_EQ(crater_quads % 32, 0);
    s.b.frame();  // the impact
    EXPECT_EQ(s.records(0), 32);
    // The waves leave 3 frames apart: 8, then 16, 24, 32 debris in flight.
    for (int wave = 1; wave <= 4; wave++) {
        int flying = 0;
        for (BattleTask& r : g_abl_pool_226) flying += (r.head.flags & OBJ_ACTIVE) && task_state(r.head) == 0 && task_sub_state(r.head) > 0;
        s.b.frame();
        if (wave > 1) {
            EXPECT_EQ(flying, 8 * (wave - 1)) << wave;
        }
        s.b.run_frames(2);
    }
}

}  // namespace
