/*
 * Checks how an enemy decides its turn: the action kind, the combatant it aims at, and the
 * animation entry that shows it. Each test builds a fresh harness, writes party members and enemy
 * slots straight into the battle globals, calls the choice or one of its helper picks, and reads
 * back g_action_kind, g_battle_target and the enemy's own action record. Targets are combatant
 * codes: members count from 0 and enemy slot n is 3 + n. Choices that involve chance are repeated
 * in loops, so that a rule which holds only sometimes shows up.
 */
#include "battle/actors/enemy_actions.h"

#include <gtest/gtest.h>

#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_records.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "field/party/party_actor.h"
#include "support/kits/battle_harness.h"

namespace {

// Fills a global enemy slot in place and returns a reference to it, so later edits by a test are
// seen by the battle code. Fields not set here, such as abilities, status and callback, keep what
// the harness left.
EnemyCombatant& enemy(int slot, uint8_t pattern, uint16_t capability, uint16_t hp = 10) {
    EnemyCombatant& e = g_enemy_combatants[slot];
    e.head.flags = OBJ_ACTIVE;
    e.hp = hp;
    e.action_pattern = pattern;
    e.capability = capability;
    e.stats.wisdom = 5;
    return e;
}

// HP falls by 10 per member (50, 40, 30), so the last one added is the weakest; tests of the
// weakest pick rely on that.
void party(BattleHarness& h, int n) {
    for (int i = 0; i < n; i++) h.member(i, static_cast<uint8_t>(i), static_cast<uint16_t>(50 - 10 * i), 50);
}

TEST(EnemyActions, PatternAndCapabilityGiveTheKind) {
    struct Case {
        uint8_t pattern;
        uint16_t capability;
        uint8_t kind;
    } cases[] = {
        {0, 0xFF, ACTION_ATTACK},
        {3, 0x00, ACTION_ATTACK},       // ability choice without abilities
        {3, 0x20, ACTION_ABILITY},
        {2, 0x00, ACTION_ATTACK},       // run away without the capability
        {2, 0x40, ACTION_RUN_AWAY},
        {1, 0x80, ACTION_GUARD},
    };
    // The first case's 0xFF also holds the bits that turn an enemy on its own side. With no second
    // enemy to strike, its target is still member 0.
    for (const Case& c : cases) {
        BattleHarness h;
        party(h, 1);
        EnemyCombatant& e = enemy(0, c.pattern, c.capability);
        for (int i = 0; i < 8; i++) e.abilities[i] = static_cast<uint8_t>(20 + i);
        for (int n = 0; n < 30; n++) {
            // Cleared each round, so the exact comparison below proves that this very choice set
            // the guarding bit.
            e.condition = 0;
            btl_enemy_choose_action(0);
            ASSERT_EQ(g_action_kind, c.kind) << int(c.pattern) << " " << c.capability;
            EXPECT_EQ(e.action.kind, c.kind);
            // The list holds 20 to 27, so an argument of 20 or more came from it and is not a
            // leftover zero.
            if (c.kind == ACTION_ABILITY) {
                EXPECT_GE(e.action.argument, 20);
            }
            if (c.kind == ACTION_GUARD) {
                EXPECT_EQ(e.condition, COND_GUARDING);
            }
            if (c.kind == ACTION_ATTACK) {
                EXPECT_EQ(g_battle_target, 0);
            }
            // Neither kind has an opponent, so the target is the enemy itself: slot 0 is code 3.
            if (c.kind == ACTION_RUN_AWAY || c.kind == ACTION_GUARD) {
                EXPECT_EQ(g_battle_target, 3);
            }
        }
    }
}

TEST(EnemyActions, LinkedPairMakesASimpleEnemyAttackTheLinkedCombatant) {
    BattleHarness h;
    party(h, 3);
    // Pattern 3 with 0x20 gave an ability in the test above; here the link and the wisdom of 1
    // must turn it into an attack on member 2.
    EnemyCombatant& e = enemy(0, 3, 0x20);
    e.stats.wisdom = 1;
    g_battle_flags |= BF_LINKED;
    g_linked_target = 2;
    for (int n = 0; n < 20; n++) {
        btl_enemy_choose_action(0);
        EXPECT_EQ(g_action_kind, ACTION_ATTACK);
        EXPECT_EQ(g_battle_target, 2);
    }
}

TEST(EnemyActions, LoneEnemyTurnedOnItsSideFallsBackOnTheWeightedPick) {
    BattleHarness h;
    party(h, 2);  // member 1 is the weakest
    enemy(0, 0, 0x11);
    int picks[2] = {};
    for (int n = 0; n < 200; n++) {
        btl_enemy_choose_action(0);
        // Stops the test before a code past the party could index outside picks.
        ASSERT_LT(g_battle_target, 2);
        picks[g_battle_target]++;
    }
    // A pick of the weakest would name member 1 each time, so hits on both members tell the
    // weighted pick apart from it.
    EXPECT_GT(picks[0], 0);
    EXPECT_GT(picks[1], 0);
    // With a companion in slot 1 the same enemy must strike code 4 each time, never itself (3).
    enemy(1, 0, 0);
    for (int n = 0; n < 20; n++) {
        btl_enemy_choose_action(0);
        EXPECT_EQ(g_battle_target, 4);
    }
}

TEST(EnemyActions, WeightedPickFollowsTheFormationAndSkipsTheOut) {
    BattleHarness h;
    party(h, 2);
    g_party_formation = 1;  // 12 to 4
    int picks[2] = {};
    // Weights 12 and 4 predict about 1200 and 400 of the 1600 draws. The tolerance accepts ratios
    // from 2.4 to 3.6, which is roughly 348 to 470 draws for member 1.
    for (int n = 0; n < 1600; n++) picks[btl_weighted_member()]++;
    EXPECT_NEAR(picks[0] / double(picks[1]), 3.0, 0.6);
    // Takes out the member with the heavier weight, so all 50 draws have to fall on the other one.
    g_party_actors[0].character.status = STATUS_OUT;
    for (int n = 0; n < 50; n++) EXPECT_EQ(btl_weighted_member(), 1);
}

TEST(EnemyActions, WeightedPickWithoutWeightsTakesTheFirstLivingMember) {
    BattleHarness h;
    party(h, 3);
    g_party_actors[0].character.status = STATUS_OUT;
    g_party_formation = 7;  // no column for it
    EXPECT_EQ(btl_weighted_member(), 1);
    // Member 0 is still out, so of the two members counted now only member 1 can be right.
    g_battle_party_count = 2;
    g_party_formation = 4;
    EXPECT_EQ(btl_weighted_member(), 1);
}

TEST(EnemyActions, WeakestHelpersTakeTheFirstOfEquals) {
    BattleHarness h;
    party(h, 3);
    // Members 1 and 2 tie at 5 HP and the lower index wins. The enemies' HP of 9, 4, 4 give slot 1
    // in the same way, returned as code 4 and not as a slot number.
    g_party_actors[1].character.hp = 5;
    g_party_actors[2].character.hp = 5;
    EXPECT_EQ(btl_weakest_member(), 1);
    enemy(0, 0, 0, 9);
    enemy(1, 0, 0, 4);
    enemy(2, 0, 0, 4);
    EXPECT_EQ(btl_weakest_enemy(), 4);
    for (int n = 0; n < 20; n++) EXPECT_NE(btl_random_other_enemy(4), 4);
}

// The species' callback runs after the choice in a scripted battle only: species 25 never acts,
// species 32 always aims at combatant 4.
TEST(EnemyActions, ScriptedCallbackChangesTheChoice) {
    BattleHarness h;
    party(h, 1);
    EnemyCombatant& e = enemy(0, 0, 0);
    // The field holds the species number plus one.
    e.callback = 25 + 1;
    btl_enemy_choose_action(0);
    EXPECT_EQ(e.action.kind, ACTION_ATTACK) << "a random battle runs no callback";
    // A formation other than 0 makes the battle a scripted one, the only difference from the call
    // before.
    g_battle_formation = 5;
    btl_enemy_choose_action(0);
    EXPECT_EQ(g_action_kind, 0);
    EXPECT_EQ(e.action.kind, 0);
    EXPECT_EQ(g_enemy_current, &e);
    e.callback = 32 + 1;
    btl_enemy_choose_action(0);
    // Slot 1 was never filled, so code 4 can only come from the callback; it replaces the target
    // and leaves the attack as chosen.
    EXPECT_EQ(g_battle_target, 4);
    EXPECT_EQ(e.action.kind, ACTION_ATTACK);
}

}  // namespace

namespace {

TEST(EnemyActions, AbilityTargetsFollowTheTargetingFlags) {
    struct Case {
        uint16_t capability;
        uint8_t usage;
        uint8_t target;
    } cases[] = {
        {0x20, 0x30, TARGET_PARTY},
        {0x20, 0x10, TARGET_ENEMIES},
        {0x21, 0x30, TARGET_ENEMIES},  // turned on its own side: sides exchanged
        {0x20, 0x90, TARGET_PARTY | TARGET_ENEMIES},
        {0x20, 0x00, 3},               // itself
        {0x20, 0x40, 3},               // the weakest enemy: the only one
        {0x30, 0x60, 1},               // the weakest member
        {0x31, 0x40, 1},
    };
    // Member 1 has 40 HP against 50, which makes it the weakest member. The last case shows the
    // exchange again: usage 0x40 means the weakest enemy, but with capability bit 0x1 it lands on
    // member 1.
    for (const Case& c : cases) {
        BattleHarness h;
        party(h, 2);
        h.ability(30).usage = c.usage;
        EnemyCombatant& e = enemy(0, 3, c.capability);
        // The same ability fills the whole list, so whichever entry is drawn has the usage under
        // test.
        for (uint8_t& a : e.abilities) a = 30;
        btl_enemy_choose_action(0);
        EXPECT_EQ(g_action_kind, ACTION_ABILITY);
        EXPECT_EQ(g_battle_target, c.target) << c.capability << " " << int(c.usage);
    }
}

}  // namespace

namespace {

// Facings 0 and 1 read the entry asked for, 2 and 3 the one after it. The variant is the facing's
// low bit, flipped when the entry has 0x80: facing 2 reads 0x86, so animation 6 and 0 flipped to
// 1; facing 3 gives 1 flipped to 0.
TEST(EnemyAnimation, FacingPicksTheEntryAndTheMirror) {
    struct Case {
        uint8_t facing;
        uint8_t animation;
        uint8_t variant;
    } cases[] = {{0, 5, 0}, {1, 5, 1}, {2, 6, 1}, {3, 6, 0}};
    for (const Case& c : cases) {
        BattleHarness h;
        EnemyCombatant& e = enemy(0, 0, 0);
        e.animation_table = 0xF0000;
        g_data_image[0xF0000 + 2] = 0x05;
        g_data_image[0xF0000 + 3] = 0x86;
        e.head.facing = c.facing;
        e.head.animation = 0;
        // No case expects 9, so a variant that was not written shows up.
        e.head.variant = 9;
        EXPECT_EQ(btl_enemy_play_animation_as_current(3, 2), 0);
        EXPECT_EQ(e.head.animation, c.animation) << int(c.facing);
        EXPECT_EQ(e.head.variant, c.variant) << int(c.facing);
    }
}

TEST(EnemyAnimation, HeldStillEnemiesDoNotMove) {
    BattleHarness h;
    EnemyCombatant& e = enemy(0, 0, 0);
    // The advance calls take no argument and work on the current enemy and object, so both
    // pointers have to be set first.
    g_enemy_current = &e;
    g_current_object = &e.head;
    e.status = STATUS_0040;
    EXPECT_TRUE(btl_enemy_advance_animation());
    EXPECT_TRUE(btl_enemy_advance_animation_once());
}

}  // namespace
