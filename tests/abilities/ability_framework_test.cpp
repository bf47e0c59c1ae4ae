// The framework's own contract: children are counted only when they exist, a signal is given
// when its child cannot be made, palette slots are never taken as 255, group target codes never
// reach a single record, and private pools run and end their records.
#include <gtest/gtest.h>

#include <cstring>

#include "abilities/ability_framework.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "field/party/party_actor.h"
#include "platform/geometry.h"
#include "support/kits/ability_bench.h"

namespace {

// Runs `fn` with the task current, as btl_tasks_run would.
void as_task(BattleTask& t, void (*fn)()) {
    // The three globals are set together because the ability calls work on them and take no task
    // argument. They are not put back when fn returns, so a later direct call still acts on t. The
    // parameter is a plain function pointer, which only lets a lambda without captures through;
    // tests that need a result in a local variable set the globals by hand.
    g_battle_task_current = &t;
    g_current_object = &t.head;
    g_battle_task_owner = btl_owner_record(t.owner);
    fn();
}

// The default target 3 is enemy 0, since members hold the ids below 3. The search takes the first
// active record of the launcher category, so it relies on no other launcher being alive. When none
// is found it reports the failure and hands back record 0, because a reference has to name
// something.
BattleTask& launcher(AbilityBench& b, uint8_t target = 3) {
    b.start_launcher(0, 0, target);
    for (BattleTask& t : g_battle_tasks)
        if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_LAUNCHER) return t;
    ADD_FAILURE() << "no launcher";
    return g_battle_tasks[0];
}

// Members 0 and 1 become combatants 0 and 1, and enemies 0 and 1 become combatants 3 and 4. Two on
// each side lets a test tell a single target from a group.
struct Bench : testing::Test {
    AbilityBench b;
    void SetUp() override {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0);
        b.enemy(1);
    }
};

using ChildCounting = Bench;

TEST_F(ChildCounting, OnlySpawnedChildrenCountAndAFullPoolLetsTheLauncherFinish) {
    BattleTask& l = launcher(b);
    as_task(l, [] {
        // A failed ASSERT inside the lambda leaves only the lambda, so the count check that
        // follows still runs.
        for (int i = 0; i < 3; i++) ASSERT_NE(abl_spawn_effect(40), nullptr);
    });
    EXPECT_EQ(task_children(l.head), 3);
    b.fill_task_pool();
    // The launcher was made before the pool was filled. In the other order it would have had no
    // record itself.
    as_task(l, [] { EXPECT_EQ(abl_spawn_effect(40), nullptr); });
    EXPECT_EQ(task_children(l.head), 3) << "a child that does not exist is not waited for";

    // Each child that ends brings the count down; the launcher then marks and finishes.
    for (BattleTask& t : g_battle_tasks)
        if (task_category(t.head) == TASK_EFFECT && task_type(t.head) == 40) as_task(t, abl_effect_end_child);
    // as_task points the owner global at the launcher for each child, and that is where the end of
    // a child takes its one off: 3, 2, 1, 0.
    EXPECT_EQ(task_children(l.head), 0);
    // One call does the whole ending: with no children left it marks target 3, sets the done flag
    // and frees the launcher's record.
    as_task(l, abl_launch_finish_mark_when_idle);
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
    EXPECT_TRUE(g_enemy_combatants[0].condition & COND_HIT);
    EXPECT_FALSE(l.head.flags & OBJ_ACTIVE);
}

TEST_F(ChildCounting, AnAbilityWhoseLauncherFindsThePoolFullEndsTheActionAtOnce) {
    b.fill_task_pool();
    // Code 0x40 means all enemies, so both must be marked although no launcher ever ran to do it.
    // Without this ending a battle waiting for BF_ACTION_DONE would wait for good.
    b.start_ability(3, 0, 0x40);
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
    EXPECT_TRUE(g_enemy_combatants[0].condition & COND_HIT);
    EXPECT_TRUE(g_enemy_combatants[1].condition & COND_HIT);
    EXPECT_EQ(b.live_tasks(), 0);
}

TEST_F(ChildCounting, ALauncherWhoseChildrenAllFailedGoesOnAtOnce) {
    BattleTask& l = launcher(b);
    b.fill_task_pool();
    as_task(l, [] {
        for (int i = 0; i < 4; i++) EXPECT_EQ(abl_spawn_effect(40), nullptr);
        abl_launch_wait_children();
    });
    // The state goes from 0 to 1 within the one call, so no frame is lost waiting for children
    // that were never made.
    EXPECT_EQ(task_state(l.head), 1);
    // Waiting for the last child: with none there is no 1 to wait for.
    as_task(l, abl_launch_wait_last_child);
    EXPECT_EQ(task_state(l.head), 2);
}

TEST_F(ChildCounting, TheWrapConventionWaitsForOneChildToEndNotForZero) {
    BattleTask& l = launcher(b);
    BattleTask* child = nullptr;
    // Set by hand rather than through as_task, because the child pointer has to reach a local
    // variable. The spawn leaves the launcher's count at 0, which the next step reads as no signal
    // yet.
    g_battle_task_current = &l;
    g_current_object = &l.head;
    child = abl_spawn_effect_uncounted(40);
    ASSERT_NE(child, nullptr);
    as_task(l, abl_launch_finish_mark_on_signal);
    EXPECT_TRUE(l.head.flags & OBJ_ACTIVE) << "param 0 is no signal";
    as_task(*child, abl_effect_end_child);
    // The count is a byte, so taking one from 0 gives 255. The finishing step looks for a value
    // other than 0, which makes this wrap the signal. A child that was counted would go from 1 to
    // 0 and never give it.
    EXPECT_EQ(task_children(l.head), 255);
    as_task(l, abl_launch_finish_mark_on_signal);
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
}

TEST_F(ChildCounting, ASignallingChildThatCannotBeMadeGivesItsSignalAtOnce) {
    BattleTask& l = launcher(b);
    b.fill_task_pool();
    // A copy of the last record, taken after the pool is full. The byte compare below then shows
    // any field written by a spawn that got no record.
    const BattleTask before = g_battle_tasks[BATTLE_TASK_COUNT - 1];
    as_task(l, [] { EXPECT_EQ(abl_spawn_signal_effect(40), nullptr); });
    EXPECT_EQ(std::memcmp(&before, &g_battle_tasks[BATTLE_TASK_COUNT - 1], sizeof before), 0)
        << "nothing is written for the slot that was not given";
    // No child exists to wrap the count, so the failed spawn must have left the signal itself;
    // otherwise the launcher would wait here for ever.
    as_task(l, abl_launch_finish_mark_on_signal);
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
    EXPECT_FALSE(l.head.flags & OBJ_ACTIVE);
}

TEST_F(ChildCounting, ACasterCopyStartsAsTheCasterOwnedByTheLauncher) {
    BattleTask& l = launcher(b);
    // An animation number set just for this test, so that finding 7 in the copy shows it was read
    // from the caster at the time of the spawn.
    g_party_actors[0].head.animation = 7;
    BattleTask* copy = nullptr;
    g_battle_task_current = &l;
    g_current_object = &l.head;
    copy = abl_spawn_caster_copy(31);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->head.x, g_party_actors[0].head.x);
    EXPECT_EQ(copy->head.animation, 7);
    // The category, type and owner must be the new task's own and not come over with the caster's
    // fields. The owner matters most: the child's end is counted on that record.
    EXPECT_EQ(task_category(copy->head), TASK_EFFECT);
    EXPECT_EQ(task_type(copy->head), 31);
    EXPECT_EQ(btl_owner_record(copy->owner), &l.head);
    EXPECT_EQ(task_children(l.head), 1);
}

using PalettesSlots = Bench;

TEST_F(PalettesSlots, NoFreeSlotIsNeverStoredNorIndexed) {
    b.fill_palette_slots();
    // A marker value. On failure the slot argument must keep it, so a caller can't pick up 255 and
    // use it as an index.
    uint8_t slot = 17;
    EXPECT_FALSE(abl_palette_slot_start(&g_enemy_combatants[0].head, 1, 1, 1, 1, &slot));
    EXPECT_EQ(slot, 17);
    abl_palette_slot_add(PALETTE_NONE, 5, 5, 5);  // refused, nothing past the table is touched

    // The target glow: with no slot given it goes through its states and tints nobody.
    BattleTask& l = launcher(b);
    // With the timer at 1 a single call is enough for the start state to move on, as the state
    // check after it shows.
    task_timer(l.head) = 1;
    as_task(l, abl_launch_target_glow_start);
    EXPECT_EQ(task_state(l.head), 1);
    for (int i = 0; i < 8; i++) as_task(l, abl_launch_target_glow_up);
    EXPECT_EQ(task_state(l.head), 2);
    // The three channels are joined with OR, so one test catches a change in any of them, negative
    // values included. The slots filled by the bench have to stay at zero too.
    for (const PaletteEffectSlot& s : g_palette_effects) EXPECT_EQ(s.red | s.green | s.blue, 0);
}

TEST_F(PalettesSlots, TheTargetGlowRaisesItsOwnSlotToEight) {
    BattleTask& l = launcher(b);
    task_timer(l.head) = 1;
    as_task(l, abl_launch_target_glow_start);
    // The launcher keeps its slot number in its counter. It is checked against the table size
    // before it is used as an index, since a refused slot would lie outside the table.
    const uint8_t slot = task_counter(l.head);
    ASSERT_LT(slot, PALETTE_EFFECT_COUNT);
    EXPECT_EQ(g_palette_effects[slot].owner, &g_enemy_combatants[0].head);
    while (task_state(l.head) == 1) as_task(l, abl_launch_target_glow_up);
    EXPECT_EQ(g_palette_effects[slot].red, 8);
    EXPECT_EQ(g_palette_effects[slot].blue, 8);
}

TEST_F(PalettesSlots, TheTargetFlashComesDownAndGivesTheStatusTintBack) {
    // Bit 0x80 is the ailing status that carries a tint of its own. The flash replaces that tint
    // while it runs and has to bring it back at the end.
    g_enemy_combatants[0].status = 0x80;
    BattleTask& l = launcher(b);
    task_timer(l.head) = 1;
    as_task(l, abl_step_target_flash_start2);
    while (task_state(l.head) == 1) as_task(l, abl_launch_target_glow_up);
    int frames = 0;
    // The limit of 20 only keeps the test from hanging if the state never leaves 2. The expected
    // way out is after 9 calls.
    while (task_state(l.head) == 2 && frames < 20) {
        as_task(l, abl_step_target_flash_down_to_zero);
        frames++;
    }
    EXPECT_EQ(frames, 9) << "eight steps down, then the tint";
    // Exactly one slot in use means the loop below checks the status tint alone, and that the
    // flash has not left a slot of its own behind.
    ASSERT_EQ(b.live_palette_slots(), 1);
    for (const PaletteEffectSlot& s : g_palette_effects)
        if (s.flags & PFX_IN_USE) {
            EXPECT_EQ(s.red, -6) << "the status tint is back";
        }

    // With every slot taken the flash still counts its frames and tints nobody.
    b.fill_palette_slots();
    // The same launcher is used again, so its state and timer go back to their starting values.
    // State 2 is then set by hand after one step up, and a timer of 3 runs out in the three calls
    // that lead to state 3.
    task_state(l.head) = 0;
    task_timer(l.head) = 1;
    as_task(l, abl_step_target_flash_start2);
    as_task(l, abl_launch_target_glow_up);
    task_state(l.head) = 2;
    task_timer(l.head) = 3;
    for (int i = 0; i < 3; i++) as_task(l, abl_step_target_flash_down);
    EXPECT_EQ(task_state(l.head), 3);
}

using TargetResolver = Bench;

TEST_F(TargetResolver, GroupCodesNameNoSingleRecord) {
    // 0x43 and 64 + 10 carry a group bit over low bits that are ids of their own, 3 and 10. If the
    // group bit were masked off they would wrongly name enemy 0 and the last combatant.
    for (uint8_t code : {0x40, 0x80, 0xC0, 0x43, 64 + 10}) {
        const AbilityTarget t = abl_resolve_target(code);
        EXPECT_EQ(t.combatant, COMBATANT_NONE) << int(code);
        EXPECT_EQ(t.head, nullptr);
        EXPECT_EQ(t.character, nullptr);
        EXPECT_EQ(t.enemy, nullptr);
    }
    const AbilityTarget member = abl_resolve_target(1);
    EXPECT_EQ(member.head, &g_party_actors[1].head);
    EXPECT_EQ(member.character, sys_member_record(1, true));
    const AbilityTarget enemy = abl_resolve_target(4);
    // Enemy ids start at 3, so code 4 gives enemy record 4 - 3 = 1.
    EXPECT_EQ(enemy.enemy, &g_enemy_combatants[1]);
}

TEST_F(TargetResolver, SingleRecordHelpersHandedAGroupCodeChangeNothing) {
    g_ability_current = 5;
    b.battle.ability(5).power = 10;
    // Enemy 0 and member 0 both get the ailing bit, so a group code that slipped through to either
    // of them would show up as a palette slot in use.
    g_enemy_combatants[0].status = 0x80;
    g_party_actors[0].character.status = 0x80;
    // All 8 modifiers of all 11 combatants are kept, so a change that lands on the wrong combatant
    // is noticed as well.
    int8_t modifiers[11][8];
    for (int id = 0; id < 11; id++) std::memcpy(modifiers[id], btl_combatant(id).modifiers, 8);
    for (uint8_t code : {0x40, 0x80, 0xC0}) {
        EXPECT_FALSE(abl_apply_stat_change_to(1, code));
        abl_attach_combatant_tint(code);
    }
    for (int id = 0; id < 11; id++) EXPECT_EQ(std::memcmp(modifiers[id], btl_combatant(id).modifiers, 8), 0);
    EXPECT_EQ(b.live_palette_slots(), 0);
    abl_attach_combatant_tint(3);
    EXPECT_EQ(b.live_palette_slots(), 1) << "a single enemy with the ailing bit is tinted";
}

// The target is a combatant id under any code (enemy 0 is id 3, also under the all-enemies code).
TEST_F(TargetResolver, AStatChangeTakesItsTargetAsACombatantId) {
    b.battle.ability(5).power = 10;
    BattleTask& l = launcher(b, 0x40);
    g_ability_current = 5;
    g_battle_task_current = &l;
    g_current_object = &l.head;
    // The value differs from the target id 3, so the check at the end can tell a restored value
    // from one the call left behind.
    g_hit_combatant = 7;  // whatever an earlier hit left
    const int8_t before = g_enemy_combatants[0].modifiers[2];
    ASSERT_TRUE(abl_spawn_stat_change_effect(1, 3));  // kind 1: modifier 2
    BattleTask* caption = nullptr;
    for (BattleTask& t : g_battle_tasks)
        if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_EFFECT && task_type(t.head) == 72) caption = &t;
    ASSERT_NE(caption, nullptr);
    // The change may take or fail, and the caption's parameter says which: 1 for applied, 8 for
    // not. The test accepts both, but modifier 2 must have changed exactly when the caption says
    // so.
    const bool applied = task_parameter(caption->head) == 1;
    EXPECT_TRUE(applied || task_parameter(caption->head) == 8);
    EXPECT_EQ(g_enemy_combatants[0].modifiers[2] != before, applied);
    EXPECT_EQ(task_timer(caption->head), 1);
    EXPECT_EQ(btl_owner_record(caption->owner), &l.head);
    EXPECT_EQ(g_hit_combatant, 7) << "the hit combatant is restored";
}

TEST_F(TargetResolver, AStatChangeStateWhoseCaptionCannotBeMadeWaitsForNothing) {
    g_ability_current = 5;
    BattleTask& l = launcher(b);
    b.fill_task_pool();
    as_task(l, abl_state_apply_stat_change);
    EXPECT_EQ(task_children(l.head), 0);
    // The sub state moves on even though there is no caption, and the count stays 0, so the next
    // state has nothing to wait for.
    EXPECT_EQ(task_sub_state(l.head), 1);
}

using PrivatePools = Bench;

TEST_F(PrivatePools, RecordsRunAsTheCurrentTaskAndEndWithoutFreeingTheirWalker) {
    static BattleTask pool[4];
    // The pool is static and keeps its contents if the test is repeated in one process, so it is
    // cleared before use.
    abl_pool_clear(pool, 4);
    BattleTask& l = launcher(b);
    g_battle_task_current = &l;
    g_current_object = &l.head;
    ASSERT_NE(abl_pool_take(pool, 4), nullptr);
    ASSERT_NE(abl_pool_take(pool, 4), nullptr);
    // The count is set to match the two records taken. Each record's end takes one off, giving 0;
    // starting from 0 it would wrap to 254.
    task_children(l.head) = 2;
    abl_pool_run(pool, 4, abl_effect_end_child);
    EXPECT_EQ(abl_pool_live(pool, 4), 0);
    EXPECT_EQ(task_children(l.head), 0);
    EXPECT_TRUE(l.head.flags & OBJ_ACTIVE);
    // The run makes each pool record the current task in turn. Both globals must name the launcher
    // again afterwards, or the rest of the launcher's own step would work on a dead pool record.
    EXPECT_EQ(g_current_object, &l.head);
    EXPECT_EQ(g_battle_task_current, &l);
    for (int i = 0; i < 4; i++) ASSERT_NE(abl_pool_take(pool, 4), nullptr);
    EXPECT_EQ(abl_pool_take(pool, 4), nullptr);
}

TEST_F(Bench, MatrixHelpersPushOnceAndTranslateToTheTask) {
    BattleTask& l = launcher(b);
    g_current_object = &l.head;
    g_battle_task_owner = &g_party_actors[0].head;
    l.head.x = 0x48000;
    l.head.z = 0x30000;
    l.head.height = 64 << 16;
    plat_geo_init();
    const int32_t depth = g_geo_state.stack_depth;
    abl_set_current_matrix();
    EXPECT_EQ(g_geo_state.stack_depth, depth + 1);
    // Positions turn into geometry units by a shift of 9 and an offset of 16384: 0x48000 gives 576
    // - 16384 = -15808 and 0x30000 gives 384 - 16384 = -16000. Height is halved and its sign
    // turned, so 64 becomes -32.
    const SVector p = {static_cast<int16_t>((0x48000 >> 9) - 16384), static_cast<int16_t>((0x30000 >> 9) - 16384), -32, 0};
    // The helper's matrix is popped first so that the point is turned by the base matrix. The
    // result is the translation the helper must arrive at when it is called again. Each helper
    // leaves one matrix pushed for its caller to pop.
    plat_geo_pop_matrix();
    LVector t = {};
    plat_geo_rotate_translate(&p, &t);
    abl_set_current_matrix();
    EXPECT_EQ(g_geo_matrix.t[0], t.x);
    EXPECT_EQ(g_geo_matrix.t[2], t.z);
    plat_geo_pop_matrix();
    abl_set_owner_matrix();
    EXPECT_EQ(g_geo_state.stack_depth, depth + 1);
    plat_geo_pop_matrix();
    EXPECT_EQ(g_geo_state.stack_depth, depth);
}

}  // namespace
