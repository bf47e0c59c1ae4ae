// Ability 6: four comets, of which only the first makes the target flinch and bursts into eight
// flames over a ground glow that outlasts them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 109;

struct Comets {
    AbilityBench b;
    Comets() {
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 9);
        b.start_launcher(LAUNCHER, 0, 3, 6);
    }
    BattleTask* comet(uint8_t n) {
        for (BattleTask* t : b.effects(83, 0))
            if (task_children(t->head) == n) return t;
        return nullptr;
    }
};

TEST(Comets, OnlyTheLeadCometFlinchesTheTargetAndBursts) {
    Comets c;
    ASSERT_TRUE(c.b.run_until_done(400)) << c.b.dump();
    EXPECT_TRUE(c.b.run_until_idle(10));
    // Four comets, then eight flames and one glow from the lead comet alone.
    EXPECT_EQ(c.b.count(" 1.83"), 4 + 8 + 1) << c.b.dump();
    EXPECT_EQ(c.b.count("condition 3 16"), 1);
    EXPECT_EQ(c.b.count("mark 3"), 1);
    EXPECT_EQ(c.b.count("done"), 1);
}

int lines_with(const std::vector<std::string>& packets, const std::string& text) {
    int n = 0;
    for (const std::string& l : packets) n += l.find(text) != std::string::npos;
    return n;
}

TEST(Comets, TheLeadCometIsDrawnWithItsSubtractiveTailTheOthersWithTheHeadAlone) {
    Comets c;
    // All four are out once the last one's delay of 4 frames has run.
    c.b.run_frames(5);
    ASSERT_EQ(c.b.effects(83, 0).size(), 4u);
    const std::vector<std::string>& p = c.b.packets;
    EXPECT_EQ(lines_with(p, "L3 draw_mode tpage=0x0055"), 1);
    EXPECT_EQ(lines_with(p, "L3 draw_mode tpage=0x0035"), 4);
    EXPECT_EQ(lines_with(p, "L3 gouraud_quad semi rgb=16,64,16"), 3);
    EXPECT_EQ(lines_with(p, "L3 gouraud_quad semi rgb=32,32,224"), 2);
    EXPECT_EQ(lines_with(p, "L3 gouraud_quad semi rgb=16,16,96"), 6);
    EXPECT_EQ(lines_with(p, "L3 "), 1 + 3 + 1 + 2 + 3 * 3);
}

TEST(Comets, TheGroundGlowFadesOnlyAfterEveryFlameHasEnded) {
    Comets c;
    bool glow_seen = false, faded_with_flames = false;
    int last_glow_frame = -1, last_flame_frame = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && c.b.frames_run < 400) {
        c.b.frame();
        const auto flames = c.b.effects(83, 1), glows = c.b.effects(83, 2);
        if (!flames.empty()) last_flame_frame = c.b.frames_run;
        if (glows.empty()) continue;
        glow_seen = true;
        last_glow_frame = c.b.frames_run;
        // Sub-state 3 is the fade.
        if (task_sub_state(glows[0]->head) == 3 && !flames.empty()) faded_with_flames = true;
    }
    ASSERT_TRUE(glow_seen);
    EXPECT_FALSE(faded_with_flames);
    EXPECT_GT(last_glow_frame, last_flame_frame + 15);  // its 16 frames of fading come after
}

TEST(Comets, ACometWhoseHeadingTurnsBackHasPassedTheTargetAndArrives) {
    Comets c;
    EnemyCombatant& target = g_enemy_combatants[0];
    ASSERT_TRUE(c.b.run_until(
        [&] {
            BattleTask* lead = c.comet(0);
            return lead && task_sub_state(lead->head) == 3;
        },
        200));
    ObjectHead& lead = c.comet(0)->head;
    // The target stands as far behind the comet as it stood before it: the heading turns by a
    // half turn while the comet is far from it.
    target.head.x = lead.x - (target.head.x - lead.x);
    target.head.z = lead.z - (target.head.z - lead.z);
    c.b.frame();
    EXPECT_EQ(task_sub_state(lead), 4);
    EXPECT_GT(std::abs(lead.x - target.head.x) + std::abs(lead.z - target.head.z), 0x20000);
    EXPECT_EQ(c.b.count("condition 3 16"), 1) << c.b.dump();
    c.b.frame();
    EXPECT_EQ(c.b.effects(83, 1).size(), 8u);  // the burst
}

TEST(Comets, WithThePoolTakenAfterTheCometsTheBurstIsLostAndTheEffectStillEnds) {
    Comets c;
    c.b.frame();
    c.b.fill_task_pool();
    ASSERT_TRUE(c.b.run_until_done(400)) << c.b.dump();
    EXPECT_EQ(c.b.count(" 1.83"), 4);
    EXPECT_EQ(c.b.count("mark 3"), 1);
}

}  // namespace
