// Ability 44: two homing trails drawn from their screen-point history; the wide one makes the
// target flinch once on arrival, both shed sparks while they settle and fade through gaps.
#include "abilities/ability_044.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"

namespace {

// Follows the two trail tasks of ability 44 from their start beside the caster to the mark on the
// target. Trails sets up the bench and finds a trail by its parameter, 0 being the wide one. The
// trails exist only after the launcher's first frame, so tests that inspect or alter them run one
// frame first. Results are read from the task sub-states (1 homing, 2 settling, 3 fading), the
// log, the packets and the point history.
constexpr uint8_t LAUNCHER = 96;

struct Trails {
    AbilityBench b;
    Trails() {
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 9);
    }
    // Returns null before the trail is spawned and after it has ended, so a caller that polls over
    // several frames has to check the result.
    BattleTask* trail(uint8_t substep) {
        for (BattleTask* t : b.effects(6, 0))
            if (task_parameter(t->head) == substep) return t;
        return nullptr;
    }
};

TEST(HomingTrails, TheWideTrailMakesTheTargetFlinchOnceTheThinOneNever) {
    {
        Trails t;
        t.b.start_launcher(LAUNCHER, 0, 3, 44);
        ASSERT_TRUE(t.b.run_until_done(300)) << t.b.dump();
        EXPECT_EQ(t.b.count("condition 3 16"), 1);
        EXPECT_EQ(t.b.count("mark 3"), 1);
        // The two trails account for two of these lines; anything above that is sparks.
        EXPECT_GT(t.b.count(" 1.6"), 2);  // sparks
        EXPECT_TRUE(t.b.run_until_idle(40));
    }
    {
        Trails t;
        t.b.start_launcher(LAUNCHER, 0, 3, 44);
        t.b.frame();
        // The thin trail alone.
        BattleTask* wide = t.trail(0);
        ASSERT_NE(wide, nullptr);
        wide->head.flags = 0;
        // The removed trail cannot report its own end, so the launcher's child count is lowered by
        // hand to match the one still flying.
        task_children(g_battle_tasks[0].head)--;
        ASSERT_TRUE(t.b.run_until_done(300)) << t.b.dump();
        EXPECT_EQ(t.b.count("condition 3 16"), 0);
        EXPECT_EQ(t.b.count("mark 3"), 1);
    }
}

TEST(HomingTrails, ATrailWhoseHeadingTurnsBackSnapsOntoTheTargetAndSettles) {
    Trails t;
    t.b.start_launcher(LAUNCHER, 0, 3, 44);
    t.b.frame();
    ObjectHead& wide = t.trail(0)->head;
    ASSERT_EQ(task_sub_state(wide), 1);
    EnemyCombatant& target = g_enemy_combatants[0];
    // Behind the trail, as far as it stood in front of it.
    target.head.x = wide.x - (target.head.x - wide.x);
    // Mirrors the target through the trail: with the trail at 100 and the target at 130, the
    // target moves to 100 - 30 = 70. The distance stays the same and just the direction flips.
    target.head.z = wide.z - (target.head.z - wide.z);
    const int32_t far_x = std::abs(wide.x - target.head.x);
    // Still more than 0x10000 away, so the snap in the next frame is due to the heading and not to
    // nearness.
    ASSERT_GT(far_x + std::abs(wide.z - target.head.z), 0x10000);
    t.b.frame();
    EXPECT_EQ(task_sub_state(wide), 2);
    EXPECT_EQ(wide.x, target.head.x);
    EXPECT_EQ(wide.z, target.head.z);
    EXPECT_EQ(t.b.count("condition 3 16"), 1);
}

TEST(HomingTrails, ATrailFadesThroughGapsAndIsDrawnAsRibbons) {
    Trails t;
    t.b.start_launcher(LAUNCHER, 0, 3, 44);
    int most_wide = 0, most_thin = 0;
    bool gap_seen = false;
    // The body runs before the test because no trail exists until the first frame has been played.
    do {
        t.b.frame();
        int wide = 0, thin = 0;
        for (const std::string& l : t.b.packets) {
            wide += l.rfind("L3 gouraud_quad semi rgb=1,1,1 ", 0) == 0;
            // The space after the last number separates the two: "rgb=1,1,1 " is wide, while a
            // quad starting "rgb=1,1,16 " is thin.
            thin += l.rfind("L3 gouraud_quad semi rgb=1,1,", 0) == 0 && l.rfind("L3 gouraud_quad semi rgb=1,1,1 ", 0) != 0;
        }
        most_wide = std::max(most_wide, wide);
        most_thin = std::max(most_thin, thin);
        if (BattleTask* w = t.trail(0); w && task_sub_state(w->head) == 3) {
            // In a trail task task_children is the index of the newest history point, unlike in
            // the launcher, where it counts children.
            const TrailPoint& newest = g_abl_044_trails[0][task_children(w->head)];
            gap_seen |= newest.x == ABL_044_GAP && newest.y == ABL_044_GAP;
        }
    } while (!t.b.effects(6, 0).empty() && t.b.frames_run < 300);
    EXPECT_TRUE(gap_seen);
    // Two half-ribbons for the wide trail, one ribbon for the thin one, over the same points.
    EXPECT_GE(most_thin, 3);
    // Both peaks count quads over the same number of points, so 5 thin quads go with 10 wide ones.
    EXPECT_EQ(most_wide, 2 * most_thin);
}

TEST(HomingTrails, WithEveryTaskTakenThereAreNoSparksAndTheTrailsStillEnd) {
    Trails t;
    t.b.start_launcher(LAUNCHER, 0, 3, 44);
    t.b.frame();
    // Filled after the first frame, when the launcher and both trails already hold their slots, so
    // it is the later spawns that find no room.
    t.b.fill_task_pool();
    ASSERT_TRUE(t.b.run_until_done(300)) << t.b.dump();
    EXPECT_EQ(t.b.count(" 1.6"), 2);
    EXPECT_EQ(t.b.count("condition 3 16"), 1);
    EXPECT_EQ(t.b.count("mark 3"), 1);
}

TEST(HomingTrails, TheTrailsStartWhereTheirCasterHoldsThem) {
    struct Case {
        int seen;  // -1: a party caster
        // Offsets from the caster's own position, after its facing is applied. Half a turn negates
        // x, so the party's -0x4000 is 0x4000 before the turn.
        int32_t dx, dheight;
    };
    // Enemies face 0 (no turn); the party member faces 2 (half a turn).
    const Case cases[] = {{-1, -0x4000, 0x1000000}, {154, 0x10000, 0x2000000}, {181, -0xE000, 0x3800000}, {7, 0x2000, 0x1C00000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seen);
        Trails t;
        t.b.enemy(1).seen_index = static_cast<uint8_t>(c.seen < 0 ? 0 : c.seen);
        // Enemy codes start at 3, so the enemy in slot 1 is 3 + 1 = 4.
        const uint8_t caster = c.seen < 0 ? 0 : 4;
        t.b.start_launcher(LAUNCHER, caster, c.seen < 0 ? 3 : 0, 44);
        t.b.frame();
        const ObjectHead& from = c.seen < 0 ? g_party_actors[0].head : g_enemy_combatants[1].head;
        const ObjectHead& wide = t.trail(0)->head;
        // After one frame the trail still stands at its starting point, so the differences are the
        // pure offsets; z is expected to match the caster in each case.
        EXPECT_EQ(wide.x - from.x, c.dx);
        EXPECT_EQ(wide.z, from.z);
        EXPECT_EQ(wide.height - from.height, c.dheight);
    }
}

}  // namespace
