#include "battle/rules/effect_start.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "battle/battle.h"
#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_tables.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_setup.h"
#include "core/data/data_files.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "support/kits/battle_harness.h"
#include "support/kits/effects_kit.h"

namespace {

// Member 0 acts against enemy slot 0 (id 3), on the ground at `ground`.
struct EffectSetup {
    BattleHarness h;
    explicit EffectSetup(int16_t ground = 0) {
        if (ground != 0) h.raised_ground(ground);
        h.member(0, 0, 50, 50);
        h.enemy_data(0, 1, 100);
        h.encounter(0, 0);
        btl_setup_random_enemies();
        g_battle_target = 3;
        g_action_actor_record = &g_party_actors[0].head;
    }
    // Runs the task pool until the action is finished; the passes it took, or -1.
    int run_until_done(int budget) {
        for (int pass = 0; pass < budget; pass++) {
            btl_tasks_run();
            if (g_battle_flags & BF_ACTION_DONE) return pass;
        }
        return -1;
    }
};

TEST(EffectStart, LaunchersAndTheirFilesByAbilityAndItem) {
    EXPECT_EQ(btl_ability_launcher(0), 0);
    EXPECT_EQ(btl_ability_launcher(127), 126);
    EXPECT_EQ(btl_ability_launcher(128), 128);
    EXPECT_EQ(btl_ability_launcher(139), 123);
    EXPECT_EQ(btl_ability_launcher(227), 147);
    EXPECT_EQ(btl_ability_launcher(228), 0);
    EXPECT_EQ(btl_item_launcher(0x15), 103);  // the battle tables' assignment of items 0x15, 0x16
    EXPECT_EQ(btl_item_launcher(0x16), 102);
    EXPECT_EQ(btl_item_launcher(0x0100 | 62), 57);
    EXPECT_EQ(btl_item_launcher(0x0200 | 64), 15);
    EXPECT_EQ(btl_item_launcher(0x0300 | 2), 0);
    EXPECT_EQ(btl_item_launcher(0x0400 | 1), 0);  // category 4 has no table
    EXPECT_EQ(btl_item_launcher(0x0000 | 150), 0);  // past the table
    EXPECT_EQ(btl_item_launcher(0x0200 | 120), 0);
    EXPECT_EQ(k_ability_launchers[3].data_file, 556u);
    EXPECT_EQ(k_ability_launchers[128].data_file, LAUNCHER_NO_FILE);
    EXPECT_EQ(k_ability_launchers[0].handler, &btl_launcher_none);
    EXPECT_EQ(k_ability_launchers[126].handler, &btl_launcher_none);
    EXPECT_EQ(k_effect_task_types[93], &btl_effect_093);
}

TEST(EffectStart, PreloadMarksTheFileLoadedEvenForAnEmptyEntryButNotWithoutAFile) {
    EffectSetup s;
    ASSERT_EQ(sys_dat_file_name(554), nullptr);
    btl_preload_ability_effect(1);  // launcher 1: file 554, an empty entry
    EXPECT_TRUE(g_battle_flags & BF_EFFECT_LOADED);
    g_battle_flags = 0;
    btl_preload_ability_effect(0);  // launcher 0: no file
    EXPECT_FALSE(g_battle_flags & BF_EFFECT_LOADED);
    s.h.expect_load(556);
    btl_preload_ability_effect(3);
    s.h.frame();
    EXPECT_NE(s.h.dump().find("load 556"), std::string::npos) << s.h.dump();
    g_battle_flags = 0;
    btl_preload_item_effect(0x0200 | 87);  // armour 87: launcher 3
    EXPECT_TRUE(g_battle_flags & BF_EFFECT_LOADED);
}

TEST(EffectStart, LauncherZeroMarksItsTargetsSixtyOneFramesAfterItsFirst) {
    EffectSetup s;
    btl_start_ability_effect(0, &g_party_actors[0].head);
    EXPECT_EQ(g_ability_current, 0);
    g_battle_flags |= BF_RELEASE;
    int done = s.run_until_done(100);
    EXPECT_EQ(done, 61);  // pass 0 is its state 0
    EXPECT_TRUE(g_enemy_combatants[0].condition & COND_HIT);
    EXPECT_EQ(g_battle_tasks[0].head.flags, 0);
}

TEST(EffectStart, AnItemStartKeepsTheWholeItemIdAndUnknownItemsStartLauncherZero) {
    for (uint16_t item : {uint16_t(0x0400 | 3), uint16_t(0x0300 | 7), uint16_t(0x0115)}) {
        SCOPED_TRACE(item);
        EffectSetup s;
        btl_start_item_effect(item, &g_party_actors[0].head);
        EXPECT_EQ(g_ability_current, item);
        EXPECT_EQ(task_category(g_battle_tasks[0].head), TASK_LAUNCHER);
        EXPECT_EQ(task_type(g_battle_tasks[0].head), 0);
    }
}

TEST(EffectStart, ATwinEffectRunsBesideALauncherWhoseAbilityAsksForIt) {
    EffectSetup s;
    g_ability_records[60].element_flags = 0x1000;
    btl_start_ability_effect(60, &g_party_actors[0].head);
    EXPECT_EQ(task_category(g_battle_tasks[0].head), TASK_LAUNCHER);
    EXPECT_EQ(task_category(g_battle_tasks[1].head), TASK_EFFECT);
    EXPECT_EQ(task_type(g_battle_tasks[1].head), 67);
    EXPECT_EQ(task_children(g_battle_tasks[1].head), 60);
    EXPECT_EQ(g_battle_tasks[1].owner, OWNER_TASK + 0);
    EXPECT_EQ(g_battle_tasks[0].owner, OWNER_PARTY + 0);
}

TEST(EffectStart, WithThePoolFullTheActionEndsAtOnceWithItsTargetsMarked) {
    EffectSetup s;
    while (btl_task_spawn(TASK_SPRITE, 0) != TASK_NONE) {}
    btl_start_ability_effect(10, &g_party_actors[0].head);
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
    EXPECT_TRUE(g_enemy_combatants[0].condition & COND_HIT);
    g_battle_flags = 0;
    g_enemy_combatants[0].condition = 0;
    btl_start_item_effect(1, &g_party_actors[0].head);
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
    EXPECT_TRUE(g_enemy_combatants[0].condition & COND_HIT);
}

TEST(EffectStart, TripleDropFallsUpToThreeTimesAndStopsWhenTheTargetIsOut) {
    for (int16_t ground : {0, 64})
    for (bool falls : {false, true}) {
        SCOPED_TRACE(testing::Message() << "ground " << ground << (falls ? ", falls" : ""));
        EffectSetup s(ground);
        btl_start_ability_effect(128, &g_party_actors[0].head);
        g_battle_flags |= BF_RELEASE;
        int drops = 0;
        for (int pass = 0; pass < 400 && !(g_battle_flags & BF_ACTION_DONE); pass++) {
            uint8_t state = task_state(g_battle_tasks[0].head);
            drops += state == 3 || state == 5 || state == 7;  // each of them spawns one drop
            btl_tasks_run();
            // Each drop marks the target; the first one knocks it out when it falls.
            if (falls && (g_enemy_combatants[0].condition & COND_HIT)) g_enemy_combatants[0].status = STATUS_OUT;
            g_enemy_combatants[0].condition &= ~COND_HIT;
        }
        EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
        EXPECT_EQ(drops, falls ? 1 : 3);
    }
}

// The falling object starts 2048 height units above its target, falls 16 units faster each frame
// (0, 16, 32 ...: 8 k (k - 1) after its k-th fall) and lands below the ground + 384, whatever
// the ground: its 16th run is the 15th fall (2048 - 1680 = 368), its 17th marks the target.
TEST(EffectStart, TheFallingObjectLandsOnTheSeventeenthRunOnAnyGround) {
    for (int16_t ground : {0, 64}) {
        SCOPED_TRACE(ground);
        EffectSetup s(ground);
        const int32_t target = g_enemy_combatants[0].head.height;
        ASSERT_EQ(target, ground * BTL_HEIGHT_UNIT);
        uint8_t launcher = btl_task_spawn(TASK_LAUNCHER, 0);  // an owner that waits in state 0
        uint8_t drop = btl_task_spawn(TASK_EFFECT, 93);
        g_battle_tasks[drop].owner = OWNER_TASK + launcher;
        task_counter(g_battle_tasks[launcher].head) = 1;
        ObjectHead& o = g_battle_tasks[drop].head;
        int runs = 0;
        while (runs < 40 && !(g_enemy_combatants[0].condition & COND_HIT)) {
            btl_tasks_run();
            runs++;
            if (runs == 1) {
                EXPECT_EQ(o.height, target + 2048 * BTL_HEIGHT_UNIT);
            } else if (runs == 16) {
                EXPECT_EQ(o.height, target + 368 * BTL_HEIGHT_UNIT);
            }
        }
        EXPECT_EQ(runs, 17);
        EXPECT_EQ(o.flags, 0);
        EXPECT_EQ(task_counter(g_battle_tasks[launcher].head), 0);
    }
}

// A drop that finds no free slot is not counted, so the launcher does not wait for it.
TEST(EffectStart, TripleDropWithThePoolFullFinishesAnyway) {
    EffectSetup s;
    btl_start_ability_effect(128, &g_party_actors[0].head);
    while (btl_task_spawn(TASK_SPRITE, 0) != TASK_NONE) {}
    g_battle_flags |= BF_RELEASE;
    EXPECT_GE(s.run_until_done(30), 0);
    for (const BattleTask& t : g_battle_tasks) EXPECT_NE(t.head.slot, 93);
}

TEST(EffectStart, EnemyCryPlaysTheFirstCueOfItsListAndFinishes) {
    EffectSetup s;
    s.h.watch_sound(0x0105);
    g_data_image[0x9000] = 0x01;  // first cue word 0x0101, played as 0x0105
    g_data_image[0x9001] = 0x01;
    g_enemy_combatants[0].cue_table = 0x9000;
    g_battle_phase = 1;  // past the set-up, which clears the pool
    btl_start_ability_effect(139, &g_enemy_combatants[0].head);
    g_battle_target = 0;
    g_battle_flags |= BF_RELEASE;
    s.h.run_until([] { return (g_battle_flags & BF_ACTION_DONE) != 0; }, 10);
    EXPECT_NE(s.h.dump().find("sound 261"), std::string::npos) << s.h.dump();
    EXPECT_TRUE(g_party_actors[0].condition_word & COND_HIT);
}

// Every ability runs its launcher from the release to the done bit within the budget, through
// the battle frame, with the target marked; then the battle ends.
TEST(EffectStart, EveryAbilityOfABattleRunsItsLauncherToTheEnd) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    h.enemy_data(0, 1, 100);
    h.encounter(0, 0);
    ASSERT_TRUE(h.run_until([] { return g_battle_phase == 1; }, 60));
    const uint16_t caster_status = *btl_combatant(0).status, caster_hp = *btl_combatant(0).hp;
    const uint8_t caster_mode = g_party_actors[0].head.mode, caster_sub_state = g_party_actors[0].head.state;
    for (int ability = 0; ability < 228; ability++) {
        SCOPED_TRACE(ability);
        g_battle_flags = 0;
        g_battle_target = ability == 139 ? 0 : 3;
        for (int id = 0; id < COMBATANT_COUNT; id++) *btl_combatant(id).condition = 0;
        g_enemy_combatants[0].status = 0;
        // The sacrifice (56) leaves its caster out of action: each ability starts with it back.
        *btl_combatant(0).status = caster_status;
        *btl_combatant(0).hp = caster_hp;
        g_party_actors[0].head.mode = caster_mode;
        g_party_actors[0].head.state = caster_sub_state;
        ObjectHead* owner = ability == 139 ? &g_enemy_combatants[0].head : &g_party_actors[0].head;
        btl_preload_ability_effect(static_cast<uint8_t>(ability));
        btl_start_ability_effect(static_cast<uint16_t>(ability), owner);
        g_battle_flags |= BF_RELEASE;
        // The combo strike's button game alone runs over 200 frames. The ground ring's message,
        // the information panel, the situation tiles and the steals' messages stay until a button
        // is pressed.
        const bool pressed = ability == 58 || ability == 60 || ability == 65 || ability == 68 || ability == 216;
        ASSERT_TRUE(h.run_until(
            [&] {
                if (pressed) h.hold((h.frames_run & 1) ? PAD_CIRCLE : 0);
                return (g_battle_flags & BF_ACTION_DONE) != 0;
            },
            600));
        h.hold(0);
        const uint8_t launcher = btl_ability_launcher(static_cast<uint16_t>(ability));
        const bool stat_change_only = ability == 38 || ability == 40 || launcher == 32 || launcher == 94 ||
                                      launcher == 95 || launcher == 29;
        if (stat_change_only || ability == 217 || ability == 60 || ability == 68 || ability == 216 || ability == 151) {
            // Their stat change is their whole effect, and 217 changes its caster back from its
            // dragon form and 151 into one; 60 and 68 only inform and 216 only steals: nobody is
            // marked.
            for (int id = 0; id < COMBATANT_COUNT; id++) EXPECT_FALSE(*btl_combatant(id).condition & COND_HIT) << id;
        } else if (ability == 169) {
            // It marks only party members out of action, and this code names an enemy.
            for (int id = 0; id < COMBATANT_COUNT; id++) EXPECT_FALSE(*btl_combatant(id).condition & COND_HIT) << id;
        } else {
            EXPECT_TRUE(*btl_combatant(g_battle_target).condition & COND_HIT);
            // The cards, the flames and the per-combatant glows play on each combatant the code
            // means: under an enemy's code the caster's side is left alone.
            if (ability == 12 || launcher == 47 || launcher == 114 || launcher == 49) {
                EXPECT_FALSE(g_party_actors[0].condition_word & COND_HIT);
            }
        }
        h.run_frames(2);  // stray effect tasks end
        for (int k = COMBATANT_COUNT; k < BATTLE_TASK_COUNT; k++)
            EXPECT_EQ(task_category(g_battle_tasks[k].head) == TASK_LAUNCHER && g_battle_tasks[k].head.flags, 0)
                << "slot " << k;
    }
    btl_end_battle_1();
    h.frame();
    EXPECT_EQ(g_battle_phase, 5);
    EXPECT_EQ(g_battle_subphase, 1);
}

}  // namespace
