// Ability 104: eight bolts fall on a fan of places round the view's target point, then eight
// domes rise there one after another; each wave ends when its last task has ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/actors/view.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 14;
constexpr uint8_t PART = 11;
enum : uint8_t { DOME = 0, BOLT = 1 };
constexpr int32_t CELL = 65536;

// Place offsets (x, z) in half cells before turning.
const int k_offsets[8][2] = {{-8, -3}, {-4, 4}, {-4, -2}, {-8, 3}, {-2, -3}, {-6, -4}, {-6, 4}, {-2, 3}};

struct Bolts {
    AbilityBench b;
    Bolts() {
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.look_down_at(6, 8);
        g_view_target_x = 10 * CELL;
        g_view_target_z = 8 * CELL;
    }
    BattleTask* task(uint8_t part, uint8_t index) {
        for (BattleTask* t : b.effects(PART, part))
            if (task_children(t->head) == index) return t;
        return nullptr;
    }
};

TEST(BoltsAndDomes, ThePlacesFollowTheViewsTargetPointTurnedByTheSide) {
    struct Case {
        uint8_t caster, target;
        int facing;  // of the launcher
    };
    // A party caster facing 2 at one enemy keeps its facing, at the enemy group turns round; an
    // enemy caster facing 0 turns round at a party member and keeps it at the enemy group.
    for (Case c : {Case{0, 3, 2}, Case{0, TARGET_ENEMIES, 0}, Case{3, 0, 2}, Case{3, TARGET_ENEMIES, 0}}) {
        SCOPED_TRACE(c.target);
        Bolts t;
        // The view has scrolled far from the target group.
        t.b.start_launcher(LAUNCHER, c.caster, c.target, 104);
        t.b.frame();
        const ObjectHead& l = g_battle_tasks[0].head;
        EXPECT_EQ(l.facing, c.facing);
        for (uint8_t i = 0; i < 8; i++) {
            BattleTask* bolt = t.task(BOLT, i);
            ASSERT_NE(bolt, nullptr);
            int32_t dx = k_offsets[i][0] * CELL / 2, dz = k_offsets[i][1] * CELL / 2;
            if (c.facing == 2) {
                dx = -dx;
                dz = -dz;
            }
            EXPECT_EQ(bolt->head.x, g_view_target_x + dx) << int(i);
            EXPECT_EQ(bolt->head.z, g_view_target_z + dz) << int(i);
        }
    }
}

TEST(BoltsAndDomes, BoltsFallInTurnAndTheMarkComesWhenTheLastDomeEnds) {
    Bolts t;
    t.b.watch_sounds();
    t.b.start_launcher(LAUNCHER, 0, 3, 104);
    std::vector<int> fell(8, -1), landed(8, -1), domes(8, -1), dome_ends(8, -1);
    std::vector<bool> alive_bolt(8), alive_dome(8);
    while (!(g_battle_flags & BF_ACTION_DONE) && t.b.frames_run < 400) {
        t.b.frame();
        for (uint8_t i = 0; i < 8; i++) {
            BattleTask* bolt = t.task(BOLT, i);
            if (bolt && fell[i] < 0 && task_sub_state(bolt->head) == 1) fell[i] = t.b.frames_run;
            if (!bolt && alive_bolt[i]) landed[i] = t.b.frames_run;
            alive_bolt[i] = bolt != nullptr;
            BattleTask* dome = t.task(DOME, i);
            if (dome && domes[i] < 0 && task_sub_state(dome->head) == 1) domes[i] = t.b.frames_run;
            if (!dome && alive_dome[i]) dome_ends[i] = t.b.frames_run;
            alive_dome[i] = dome != nullptr;
        }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << t.b.dump();
    // The start in frame 1: bolt i starts 2 i frames later and falls for the next 8.
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(fell[i], 2 * i + 1) << i;
        EXPECT_EQ(landed[i], fell[i] + 8) << i;
    }
    for (int i = 1; i < 8; i++) EXPECT_EQ(domes[i] - domes[i - 1], 16) << i;
    EXPECT_EQ(dome_ends[7], t.b.frames_of("mark 3").front() - 1);
    // The launcher runs before its tasks and sees the last landing a frame later: from then, 8
    // frames of pause, dome 7's delay of 113 and its 24 frames.
    EXPECT_EQ(t.b.frames_of("mark 3").front() - (landed[7] + 1), 8 + 113 + 24);
    EXPECT_EQ(t.b.frames_of("sound 258"), std::vector<int>{1});
    EXPECT_EQ(t.b.count("sound 256"), 4);
    EXPECT_EQ(t.b.count("sound 257"), 4);
}

TEST(BoltsAndDomes, TheLauncherMovesOnWhenTask7EndsEvenWithOthersRunning) {
    Bolts t;
    t.b.start_launcher(LAUNCHER, 0, 3, 104);
    t.b.frame();
    // Bolt 0 waits long.
    ObjectHead& first = t.task(BOLT, 0)->head;
    task_sub_state(first) = 0;
    task_counter(first) = 100;
    ASSERT_TRUE(t.b.run_until([&] { return task_state(g_battle_tasks[0].head) == 2; }, 60)) << t.b.dump();
    EXPECT_NE(t.task(BOLT, 0), nullptr);
    EXPECT_EQ(t.task(BOLT, 7), nullptr);
}

TEST(BoltsAndDomes, WithoutTask7TheLauncherFollowsTheLastTaskItMade) {
    Bolts t;
    // Room for the launcher and five tasks.
    t.b.fill_low_task_slots(BATTLE_TASK_COUNT - 6);
    t.b.start_launcher(LAUNCHER, 0, 3, 104);
    t.b.frame();
    EXPECT_EQ(t.b.effects(PART).size(), 5u);
    EXPECT_EQ(t.task(BOLT, 5), nullptr);
    ASSERT_TRUE(t.b.run_until_done(400)) << t.b.dump();
    EXPECT_EQ(t.b.count("mark 3"), 1);
    EXPECT_TRUE(t.b.run_until_idle(2));
}

TEST(BoltsAndDomes, ADomeDrawsItsRingRaysAndRingsOfQuads) {
    Bolts t;
    t.b.start_launcher(LAUNCHER, 0, 3, 104);
    // Dome 0 rises from the frame after the wave starts (frame 33) for 8 frames.
    ASSERT_TRUE(t.b.run_until([&] {
        BattleTask* d = t.task(DOME, 0);
        return d && task_sub_state(d->head) == 1 && task_timer(d->head) == 4;
    }, 80)) << t.b.dump();
    int ring = 0, rays = 0, dome = 0;
    for (const std::string& l : t.b.packets) {
        ring += l.rfind("L5 gouraud_quad semi rgb=32,32,32", 0) == 0;
        rays += l[0] == 'R' && l.find("gouraud_triangle semi rgb=64,64,1") != std::string::npos;
        dome += l[0] == 'R' && l.find("gouraud_quad semi") != std::string::npos;
    }
    EXPECT_EQ(ring, 32);
    EXPECT_EQ(rays, 32);
    EXPECT_EQ(dome, 8 * 16);
}

}  // namespace
