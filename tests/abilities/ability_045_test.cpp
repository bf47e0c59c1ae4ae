// Ability 45: thrown at the other side the sprite marks its target at contact and bounces back,
// its shadow following on the ground; on one's own side the launcher only marks, at once.
#include <gtest/gtest.h>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 61;

struct Throw {
    AbilityBench b;
    Throw() {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0);
        b.sprite_set(0xE0000, 1);
    }
    BattleTask* thrown() {
        const auto t = b.effects(49, 0);
        return t.empty() ? nullptr : t[0];
    }
    BattleTask* shadow() {
        const auto t = b.effects(49, 1);
        return t.empty() ? nullptr : t[0];
    }
};

TEST(ThrownSprite, OnItsOwnSideTheLauncherMarksInItsFirstFrame) {
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 1}, {0, 0}, {3, 4}, {3, TARGET_ENEMIES}};
    for (const auto& [caster, target] : cases) {
        SCOPED_TRACE(static_cast<int>(target));
        Throw t;
        t.b.enemy(1);
        t.b.start_launcher(LAUNCHER, caster, target, 45);
        t.b.frame();
        EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
        EXPECT_EQ(t.b.count("spawn"), 1) << t.b.dump();  // the launcher alone
        EXPECT_EQ(t.b.live_tasks(), 0);
    }
}

TEST(ThrownSprite, AgainstTheOtherSideItMarksAtContactWithItsShadowBelowIt) {
    Throw t;
    t.b.start_launcher(LAUNCHER, 0, 3, 45);
    int contact = -1, followed = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && t.b.frames_run < 300) {
        t.b.frame();
        BattleTask* s = t.thrown();
        BattleTask* sh = t.shadow();
        if (contact < 0 && (g_enemy_combatants[0].condition & 0x40)) {
            contact = t.b.frames_run;
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(task_sub_state(s->head), 2);  // bouncing back from the moment of contact
        }
        // From its second frame on (its first places it at the launcher).
        if (s && sh && t.b.frames_run > 1) {
            EXPECT_EQ(sh->head.x, s->head.x);
            EXPECT_EQ(sh->head.z, s->head.z);
            EXPECT_EQ(sh->head.height, 0);  // on the flat ground while the sprite flies above
            followed++;
        }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << t.b.dump();
    EXPECT_GT(contact, 1);
    EXPECT_GT(followed, 10);
    EXPECT_EQ(t.b.count("mark 3"), 1);
    EXPECT_TRUE(g_battle_flags & BF_NO_HIT_SPARK);
    EXPECT_EQ(t.b.model_table_frame, -1);
    EXPECT_TRUE(t.b.run_until_idle(5));
}

TEST(ThrownSprite, WithoutRoomForTheSpriteTheLauncherMarksAndNoShadowIsMade) {
    Throw t;
    t.b.start_launcher(LAUNCHER, 0, 3, 45);
    t.b.fill_task_pool();
    ASSERT_TRUE(t.b.run_until_done(5)) << t.b.dump();
    EXPECT_EQ(t.b.count("mark 3"), 1);
    EXPECT_EQ(t.b.count(" 1.49"), 0);
}

TEST(ThrownSprite, AShadowWhoseSpriteSlotWasTakenByAnotherTaskEnds) {
    Throw t;
    t.b.start_launcher(LAUNCHER, 0, 3, 45);
    t.b.run_frames(3);
    BattleTask* s = t.thrown();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(t.shadow(), nullptr);
    // The sprite's slot now holds a task of someone else.
    s->head = ObjectHead{};
    s->head.flags = OBJ_ACTIVE;
    task_category(s->head) = TASK_EFFECT;
    task_type(s->head) = 49;
    s->owner = OWNER_NONE;
    task_children(g_battle_tasks[0].head)--;
    t.b.frame();
    EXPECT_EQ(t.shadow(), nullptr);
    ASSERT_TRUE(t.b.run_until_done(5)) << t.b.dump();
}

}  // namespace
