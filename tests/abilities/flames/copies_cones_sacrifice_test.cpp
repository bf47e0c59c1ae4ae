// Abilities 54 to 56: the target copies that spring back to their size while the targets are
// hidden, the cone launcher whose glow and shadow shrink as its cones end, and the sacrifice that
// leaves its caster out of action.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "support/kits/ability_bench.h"

namespace {

// Finds the first active launcher in the task array, or null when there is none. The result points
// into the array, so a caller can go on reading the slot's fields frame by frame.
BattleTask* launcher() {
    for (BattleTask& t : g_battle_tasks)
        if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_LAUNCHER) return &t;
    return nullptr;
}

// Enemy slots 0 to 2 carry combatant ids 3 to 5. Slot 1 is out of action, so the group code 0x40
// should reach 3 and 5 and leave 4 alone.
struct Group {
    AbilityBench b;
    Group() {
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.enemy(2);
        g_enemy_combatants[1].status |= STATUS_OUT;
        b.look_down_at(4, 9);
    }
};

TEST(TargetCopies, OnlyPresentMembersAreCopiedAndAllAreShownBeforeTheMark) {
    Group g;
    g.b.start_launcher(56, 0, 0x40, 54);
    g.b.frame();
    const auto copies = g.b.effects(44);
    // One copy for each enemy still present; the enemy that is out gets none and is not hidden
    // either.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_TRUE(g_enemy_combatants[0].head.flags & OBJ_HIDDEN);
    EXPECT_FALSE(g_enemy_combatants[1].head.flags & OBJ_HIDDEN);
    EXPECT_TRUE(g_enemy_combatants[2].head.flags & OBJ_HIDDEN);
    // The scales over the copy's life: squeezed to 14848 x 133120 and back to exactly 1.0 once
    // the 81 frames of squeezing, holding and springing are over.
    BattleTask* copy = copies[0];
    // Both extremes start at 0x10000, which is 1.0 in 16.16 fixed point, so they move only if the
    // copy really narrows or stretches.
    int32_t thinnest = 0x10000, tallest = 0x10000;
    int frames = 0;
    while (task_sub_state(copy->head) < 4 && frames < 200) {
        g.b.frame();
        frames++;
        thinnest = std::min(thinnest, copy->head.scale_x);
        tallest = std::max(tallest, copy->head.scale_y);
    }
    EXPECT_EQ(frames, 81);
    // 14848 / 65536 is about 0.23 of the normal width, and the 133120 below is about 2.03 times
    // the normal height.
    EXPECT_EQ(thinnest, 14848);
    EXPECT_EQ(tallest, 133120);
    // Exact equality: a spring that settled near 1.0 would leave a visible jump when the real
    // target is shown again.
    EXPECT_EQ(copy->head.scale_x, 0x10000);
    EXPECT_EQ(copy->head.scale_y, 0x10000);
    ASSERT_TRUE(g.b.run_until_done(200)) << g.b.dump();
    const int mark = g.b.frames_of("mark 3").at(0);
    for (const char* shown : {"shown 3", "shown 5"}) EXPECT_LE(g.b.frames_of(shown).at(0), mark) << shown;
    EXPECT_EQ(g.b.count("mark 4"), 0);
}

TEST(TargetCopies, InFormation55TheTargetsOnlyFlinchAndAreMarked30FramesLater) {
    Group g;
    g_battle_formation = 55;
    g.b.start_launcher(56, 0, 0x40, 54);
    g.b.frame();
    // This formation takes another path: no copies are made, so the targets must stay visible
    // throughout.
    EXPECT_TRUE(g.b.effects(44).empty());
    EXPECT_FALSE(g_enemy_combatants[0].head.flags & OBJ_HIDDEN);
    ASSERT_TRUE(g.b.run_until_done(100)) << g.b.dump();
    const int flinch = g.b.frames_of("condition 3 16").at(0);
    EXPECT_EQ(g.b.frames_of("mark 3").at(0), flinch + 30);
}

TEST(TargetCopies, WithEveryTaskSlotTakenNoTargetIsHidden) {
    Group g;
    g.b.start_launcher(56, 0, 0x40, 54);
    // The launcher already has its slot, so only the copies fail. Hiding has to depend on a copy
    // being made, or a target would vanish with nothing drawn in its place.
    g.b.fill_task_pool();
    ASSERT_TRUE(g.b.run_until_done(100)) << g.b.dump();
    EXPECT_EQ(g.b.count("hidden"), 0) << g.b.dump();
    EXPECT_EQ(g.b.count("mark 3"), 1);
}

TEST(ConeLauncher, GlowAndShadowShrinkOnlyAsTheConesEnd) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.look_down_at(4, 9);
    b.start_launcher(65, 0, 3, 55);
    BattleTask* l = launcher();
    ASSERT_NE(l, nullptr);
    // The values alive, timer and counter hold the state after the previous frame, so each drop is
    // judged against the number of cones the launcher could see when it stepped.
    int alive = 0, timer = 0, counter = 0, most = 0, done_frame = -1, ready_frame = -1;
    bool timer_fell = false, counter_fell = false;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 200) {
        b.frame();
        if (g_battle_flags & BF_ACTION_DONE) {
            done_frame = b.frames_run;
            break;
        }
        if (task_state(l->head) == 2) {
            // The glow's timer may fall only with at most three of the six cones left, and the
            // shadow's counter below only with at most two.
            if (task_timer(l->head) < timer) {
                EXPECT_LT(alive, 4) << "frame " << b.frames_run;
                timer_fell = true;
            }
            if (task_counter(l->head) < counter) {
                EXPECT_LT(alive, 3) << "frame " << b.frames_run;
                counter_fell = true;
            }
        }
        // Updated after the comparisons; moving these lines above them would compare a frame with
        // itself and no drop would be noticed.
        alive = static_cast<int>(b.effects(52).size());
        most = std::max(most, alive);
        timer = task_timer(l->head);
        counter = task_counter(l->head);
        // Marks the first frame that ends with no cones and a counter of 1 or less. One more step
        // brings it to 0, which is why the end is expected exactly one frame later.
        if (ready_frame < 0 && task_state(l->head) == 2 && alive == 0 && counter <= 1) ready_frame = b.frames_run;
    }
    EXPECT_EQ(most, 6);
    // The limits above are checked only when a value drops, so these two flags prove that both
    // drops took place.
    EXPECT_TRUE(timer_fell);
    EXPECT_TRUE(counter_fell);
    ASSERT_GT(done_frame, 0) << b.dump();
    // The launcher ends in the first frame that finds the cones gone and brings the shadow to 0.
    EXPECT_EQ(done_frame, ready_frame + 1);
    EXPECT_EQ(b.count("mark 3"), 1);
    EXPECT_LT(b.frames_of("condition 3 16").at(0), b.frames_of("mark 3").at(0));
}

TEST(Sacrifice, TheCasterIsLeftOutOfActionWithNoHpWhateverItsStatusWas) {
    for (uint8_t caster : {0, 3}) {
        SCOPED_TRACE("caster " + std::to_string(caster));
        AbilityBench b;
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0);
        b.enemy(1);
        b.look_down_at(4, 9);
        b.watch_sounds();
        // The view gives access to the combatant's own hp and status through pointers, so the test
        // can set the status before the launch and read the results afterwards, for member and
        // enemy alike.
        const CombatantView c = btl_combatant(caster);
        *c.status = 0x0024;
        // Starting with hp above zero makes the later check for 0 meaningful.
        ASSERT_GT(*c.hp, 0);
        b.start_launcher(112, caster, caster == 0 ? 0x40 : 0x80, 56);
        ASSERT_TRUE(b.run_until_done(400)) << b.dump();
        EXPECT_EQ(*c.hp, 0);
        // The whole word is compared: the 0x0024 set beforehand must be gone, not merely joined by
        // 0x4000.
        EXPECT_EQ(*c.status, 0x4000);
        EXPECT_EQ(c.head->mode, 6);
        EXPECT_EQ(c.head->state, 4);
        EXPECT_FALSE(c.head->flags & OBJ_HIDDEN);
        EXPECT_EQ(b.count(caster == 0 ? "mark 3" : "mark 0"), 1);
        EXPECT_EQ(b.count("sound 256"), 1);
        EXPECT_TRUE(b.run_until_idle(100));
    }
}

}  // namespace
