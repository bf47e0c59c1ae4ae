// Ability 48: twelve rings leave the caster one by one, fly to eight cells past the view target
// along the caster's facing at the targets' mean height, and fade there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "field/actors/view.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 41;
constexpr uint8_t RING = 30;

struct Rings {
    AbilityBench b;
    Rings() {
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.look_down_at(5, 9);
        b.watch_sounds();
        g_view_target_x = 6 * 0x10000;
        g_view_target_z = 9 * 0x10000;
    }
};

TEST(FlyingRings, EachRingFliesToEightCellsPastTheViewTargetAndFadesThere) {
    Rings r;
    r.b.start_launcher(LAUNCHER, 0, 3, 48);
    // The caster faces 2: the destination lies eight cells back along x from the view target.
    const int32_t dest_x = g_view_target_x - 0x80000, dest_z = g_view_target_z;
    int arrived = 0, most_quads = 0;
    uint8_t last_started = 255;
    std::vector<int> start_order;
    bool was_flying[48] = {};
    while (!(g_battle_flags & BF_ACTION_DONE) && r.b.frames_run < 400) {
        r.b.frame();
        int flying = 0;
        for (BattleTask* t : r.b.effects(RING)) {
            ObjectHead& h = t->head;
            const int slot = static_cast<int>(t - g_battle_tasks);
            if (task_sub_state(h) != 0) flying++;
            if (task_sub_state(h) == 1 && !was_flying[slot]) {
                // It starts a cell ahead of the caster, turned by the caster's facing.
                start_order.push_back(task_children(h));
                last_started = task_children(h);
                EXPECT_EQ(h.velocity_x, dest_x);
                EXPECT_EQ(h.velocity_z, dest_z);
                was_flying[slot] = true;
            }
            if (task_sub_state(h) == 2 && was_flying[slot]) {
                EXPECT_LE(std::abs(h.x - dest_x), 0x30000);
                EXPECT_LE(std::abs(h.z - dest_z), 0x30000);
                arrived++;
                was_flying[slot] = false;
            }
        }
        int quads = 0;
        for (const std::string& l : r.b.packets) quads += l.find(" gouraud_quad semi rgb=1,1,1") != std::string::npos;
        most_quads = std::max(most_quads, quads);
        EXPECT_LE(quads, 32 * flying);
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << r.b.dump();
    EXPECT_EQ(arrived, 12);
    ASSERT_EQ(start_order.size(), 12u);
    EXPECT_EQ(start_order.front(), 11);  // the shortest wait first
    EXPECT_EQ(last_started, 0);
    EXPECT_GE(most_quads, 64);  // two rings in the air at once, 32 segments each
    EXPECT_EQ(r.b.count("[11] sound 256"), 1) << r.b.dump();
    EXPECT_EQ(r.b.count("mark 3"), 1);
    EXPECT_TRUE(r.b.run_until_idle(2));
}

TEST(FlyingRings, ARingAimsAtTheTargetsMeanHeightOrKeepsItsOwnWithNobodyThere) {
    for (bool present : {true, false}) {
        SCOPED_TRACE(present);
        Rings r;
        g_enemy_combatants[0].head.height = 0x200000;
        g_enemy_combatants[1].head.height = 0x500000;
        g_party_actors[0].head.height = 0x100000;
        if (!present) g_enemy_combatants[0].status = g_enemy_combatants[1].status = STATUS_OUT;
        // What the ring slots kept from their last users.
        for (int i = 1; i <= 12; i++) g_battle_tasks[i].head.height = 0x70000;
        r.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 48);
        ASSERT_TRUE(r.b.run_until([&] {
            for (BattleTask* t : r.b.effects(RING)) if (task_sub_state(t->head) != 0) return true;
            return false;
        }, 20));
        for (BattleTask* t : r.b.effects(RING)) {
            if (task_sub_state(t->head) == 0) continue;
            EXPECT_EQ(t->head.vertical_velocity, (present ? 0x380000 : 0x70000) + (256 << 16));
        }
    }
}

}  // namespace
