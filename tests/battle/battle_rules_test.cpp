/*
 * Checks the battle rules one routine at a time: damage, resist rolls, turn order, targeting, stat
 * recomputing, learning and condition marks. Most tests fill a harness, let
 * btl_setup_random_enemies turn the enemy data and encounter slots into combatants, then overwrite
 * the fields a rule reads and call it. Combatant ids run through both sides, with party slots at 0
 * to 2 and enemy slots at 3 to 10. Damage routines work on the global actor and target stat
 * copies, so a test has to fill those after the set-up. Exact results rest on the random
 * generator's known sequence, which begins 41, 18467, 6334, 26500.
 */
#include "battle/rules/battle_rules.h"

#include <gtest/gtest.h>

#include <cstring>

#include "battle/rules/ability_damage.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_tables.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_setup.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/battle_harness.h"

// The battle copies the core's services work on are the party actors' records. Weak: the field
// engine's own definition replaces it when it lands.
__attribute__((weak)) CharacterRecord* fld_party_actor_record(int slot) {
    // A slot outside the party gives null instead of an address beyond the array.
    return slot >= 0 && slot < PARTY_ACTOR_COUNT ? &g_party_actors[slot].character : nullptr;
}

namespace {

// Party member 0 (attack copy `attack`, hit 100 %) against enemy slot 0 (id 3, defence copy
// `defence`), the random generator `skip` calls past its start.
struct PhysicalSetup {
    // Declared as a member, so it is built before the constructor body adds anything to it.
    BattleHarness h;
    explicit PhysicalSetup(uint16_t attack, uint16_t defence, int skip = 0, uint16_t target_hp = 500) {
        h.member(0, 0, 100, 100);
        h.enemy_data(0, 1, target_hp);
        h.encounter(0, 0);
        // Needs the enemy data and the encounter slot in place; the stat copy below is then taken
        // from the combatant this makes.
        btl_setup_random_enemies();
        g_actor_stat_copy = g_party_actors[0].character.current;
        g_actor_stat_copy.attack = attack;
        stat_hit_pct(g_actor_stat_copy) = 100;
        g_target_stat_copy = g_enemy_combatants[0].stats;
        g_target_stat_copy.defence = defence;
        // Reset after the set-up, so numbers drawn there cannot shift the sequence. Each skipped
        // call moves the start on by one: skip 2 begins at 6334.
        plat_rand_reset();
        for (int i = 0; i < skip; i++) plat_rand();
    }
};

// From the generator's start: d0 = 60 - 10 + (41 & 1) = 51; spread (18467 & 7 = 3) 256;
// v = 205 x 51 = 10455, low byte 215 rounds up: 41. The hit roll takes 6334.
TEST(PhysicalDamage, CasesComputedFromTheFormulas) {
    struct Case {
        const char* what;
        uint16_t attack, defence;
        int skip;
        uint16_t status;      // the target's
        uint32_t condition;   // the target's
        bool critical;
        uint8_t hit_pct;
        int16_t expect;
        uint16_t status_after;
    };
    // Worked from the plain 41: guarding keeps 41 x 60 / 100 = 24, status 0x80 takes off 41 / 4 =
    // 10 and leaves 31, and the critical adds 50 / 4 = 12 to 82 for 94. The rows with attack 0
    // against defence 100 would come to nothing, so they show the floor of 1 for a critical hit
    // and for a target held by its status.
    const Case cases[] = {
        {"plain", 60, 10, 0, 0, 0, false, 100, 41, 0},
        {"guarded: 26500 % 8 = 4 takes 60 %", 60, 10, 0, 0, COND_GUARDING, false, 100, 24, 0},
        {"missed: 34 is not below 30", 60, 10, 0, 0, 0, false, 30, 0, 0},
        {"critical: 2 x 41 + 50 / 4, no hit roll", 60, 10, 0, 0, 0, true, 0, 94, 0},
        {"critical of nothing is 1", 0, 100, 2, 0, 0, true, 0, 1, 0},
        {"held still: at least 1, not cured", 0, 100, 2, 0x0004, 0, false, 0, 1, 0x0004},
        {"confused: cured by the hit", 0, 100, 2, 0x0020, 0, false, 0, 1, 0},
        {"0x40: cured by the hit", 0, 100, 2, 0x0040, 0, false, 0, 1, 0},
        {"0x80 takes a quarter off", 60, 10, 0, 0x0080, 0, false, 100, 31, 0x0080},
        {"immune", 60, 10, 0, 0, COND_IMMUNE, false, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row, because a hit can change the target's status and moves the
        // generator on.
        PhysicalSetup s(c.attack, c.defence, c.skip);
        EnemyCombatant& e = g_enemy_combatants[0];
        e.status = c.status;
        e.condition = c.condition;
        // Overrides the 100 that the set-up stored. The critical row and the status rows with 0
        // here still land, so they skip the hit roll.
        stat_hit_pct(g_actor_stat_copy) = c.hit_pct;
        g_battle_flags = c.critical ? BF_CRITICAL : 0;
        EXPECT_EQ(btl_calc_physical_damage(0, 3, 0), c.expect);
        EXPECT_EQ(e.status, c.status_after);
    }
}

// Compares the same hit with and without guarding from 16 starting points. The guarded share is
// 50, 60 or 70 %, so a full 41 could become 20, 24 or 28.
TEST(PhysicalDamage, AGuardedHitNeverTakesTheWholeDamage) {
    for (int skip = 0; skip < 16; skip++) {
        SCOPED_TRACE(skip);
        PhysicalSetup s(200, 10, skip);
        uint32_t start = g_rand_state;
        int16_t full = btl_calc_physical_damage(0, 3, 0);
        // Putting the state back gives the second call the same attack and spread rolls, so
        // guarding is the one difference between the two results.
        g_rand_state = start;
        g_enemy_combatants[0].condition = COND_GUARDING;
        int16_t guarded = btl_calc_physical_damage(0, 3, 0);
        EXPECT_TRUE(guarded == full * 50 / 100 || guarded == full * 60 / 100 || guarded == full * 70 / 100)
            << full << " -> " << guarded;
    }
}

TEST(PhysicalDamage, ResolvingAnAttackAppliesItAndTheMarginRule) {
    BattleHarness h;
    h.member(1, 0, 10, 100).margin = 5;
    h.enemy_data(0, 1, 50);
    h.encounter(0, 0);
    btl_setup_random_enemies();
    // Here the enemy attacks, so its stats go into the actor copy and the member's into the target
    // copy.
    g_actor_stat_copy = g_enemy_combatants[0].stats;
    g_target_stat_copy = g_party_actors[1].character.current;
    // Overkill 0 below the margin 5: the member rises once.
    g_party_actors[1].condition_word = COND_LETHAL;
    int16_t d = btl_resolve_physical_hit(3, 1);
    // The damage is exactly the 10 HP left, so the overkill is 10 - 10 = 0.
    EXPECT_EQ(d, 10);
    EXPECT_EQ(g_party_actors[1].character.hp, 0);
    EXPECT_TRUE(g_party_actors[1].condition_word & COND_RISES);
    EXPECT_FALSE(g_party_actors[1].condition_word & COND_LETHAL);
    EXPECT_TRUE(g_party_actors[1].state.action.result_flags & 0x01);
    EXPECT_EQ(g_menu_windows[4].sub_state, 1);
    // With a form bit the member does not rise.
    g_party_actors[1].character.hp = 10;
    // The first hit used up the lethal bit and all the HP, so both are set again. Assigning the
    // whole word also drops the earlier COND_RISES, which makes the check below speak for the
    // second hit alone.
    g_party_actors[1].condition_word = COND_LETHAL;
    g_party_actors[1].flag_word = 0x2;
    btl_resolve_physical_hit(3, 1);
    EXPECT_FALSE(g_party_actors[1].condition_word & COND_RISES);
    // An enemy with HP 0xFFFF takes nothing.
    g_enemy_combatants[0].hp = 0xFFFF;
    // The direction turns round for this part, so both stat copies are loaded again.
    g_actor_stat_copy = g_party_actors[1].character.current;
    g_actor_stat_copy.attack = 500;
    stat_hit_pct(g_actor_stat_copy) = 100;
    g_target_stat_copy = g_enemy_combatants[0].stats;
    // The damage is still worked out and returned; it is the HP that stays as it was.
    EXPECT_GT(btl_resolve_physical_hit(1, 3), 0);
    EXPECT_EQ(g_enemy_combatants[0].hp, 0xFFFF);
}

TEST(AbilityDamage, FormationTwoCutsAQuarterOfPartyDamage) {
    // Wisdom 0 on both sides, power p: d = spread x p / 100, and 41 & 7 = 1 picks 90 %.
    struct Case {
        uint8_t power;
        uint8_t formation;
        int expect;
    };
    // Power 5 gives 90 x 5 / 100 = 4, and formation 2 takes off 4 / 4 = 1 to leave 3. Power 2
    // gives 1, whose quarter is 0 in whole numbers, so the formation changes nothing.
    const Case cases[] = {{5, 0, 4}, {5, 2, 3}, {2, 2, 1}, {2, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.power) << " " << int(c.formation));
        BattleHarness h;
        h.member(0, 0, 100, 100);
        g_ability_current = 200;
        g_ability_records[200] = AbilityRecord{};
        g_actor_stat_copy = CharacterStats{};
        g_target_stat_copy = CharacterStats{};
        g_party_formation = c.formation;
        // Without the reset each row would draw the next number in turn, and the 90 % spread
        // worked out above would not hold.
        plat_rand_reset();
        EXPECT_EQ(btl_calc_ability_damage(3, 0, c.power, 0), c.expect);
    }
}

TEST(AbilityDamage, ElementsAddTheirSharesAndConditionsTakeTheHighest) {
    BattleHarness h;
    h.member(0, 0, 100, 100);
    CharacterStats& s = g_party_actors[0].character.current;
    s.attribute_levels[0] = 2;
    s.attribute_levels[1] = 2;
    s.attribute_levels[2] = 7;
    s.attribute_levels[6] = 0;
    s.attribute_levels[8] = 4;
    // Each flag bit picks the attribute level of the same index. Bits 0 and 1 are both at level 2,
    // worth 100 each, and the shares add up to 200.
    EXPECT_EQ(btl_element_factor(0, 0x03), 200);
    EXPECT_EQ(btl_element_factor(0, 0x05), 0);  // 100 - 100
    EXPECT_EQ(btl_element_factor(0, 0x20), 0);  // no element
    EXPECT_EQ(btl_condition_factor(0, 0x40), 300);
    // Bit 6 is at level 0, worth 300, and bit 8 at level 4, worth 50. The highest level decides,
    // not the highest factor, so the two together give 50.
    EXPECT_EQ(btl_condition_factor(0, 0x140), 50);
    EXPECT_EQ(btl_condition_factor(0, 0), 0);
    // Mode 0 with only a condition bit: the element factor is 0.
    g_ability_current = 201;
    g_ability_records[201] = AbilityRecord{};
    g_ability_records[201].element_flags = 0x40;
    g_actor_stat_copy = g_target_stat_copy = CharacterStats{};
    EXPECT_EQ(btl_calc_ability_damage(3, 0, 50, 0), 0);
}

// True means resisted. The generator is left running through the 50 trials, since at these levels
// no roll may change the outcome, and even wisdom 999 on the actor's side does not get past levels
// 6 and 7.
TEST(ResistRolls, LevelZeroAlwaysLandsAndLevelsSixAndSevenNever) {
    BattleHarness h;
    h.member(0, 0, 100, 100);
    g_actor_stat_copy = g_target_stat_copy = CharacterStats{};
    g_actor_stat_copy.wisdom = 999;
    for (int trial = 0; trial < 50; trial++) {
        for (uint8_t level : {0, 6, 7}) {
            g_party_actors[0].character.current.attribute_levels[7] = level;
            EXPECT_EQ(btl_resist_roll_bits(3, 0, 0x80), level != 0) << int(level);
        }
    }
}

TEST(Combatants, NextLivingWrapsWithinItsSide) {
    BattleHarness h;
    h.member(0, 0, 10, 10);
    h.member(2, 0, 10, 10);
    h.enemy_data(0, 1, 10);
    for (int i = 0; i < 8; i++) h.encounter(i, 0);
    btl_setup_random_enemies();
    g_enemy_combatants[7].status = STATUS_OUT;  // id 10
    // Id 10 is the last enemy slot, so the search goes on at 3, the first enemy, and not at a
    // party id.
    EXPECT_EQ(btl_next_living_forward(10), 3);
    EXPECT_EQ(btl_next_living_backward(3), 3);
    EXPECT_EQ(btl_next_living_forward(1), 2);
    EXPECT_EQ(btl_next_living_backward(1), 0);
    // With the whole side out the search has to end with COMBATANT_NONE instead of going round for
    // ever or crossing to the party.
    for (EnemyCombatant& e : g_enemy_combatants) e.status = STATUS_OUT;
    EXPECT_EQ(btl_next_living_forward(6), COMBATANT_NONE);
    btl_target_strongest_enemy();
    EXPECT_EQ(g_battle_target, COMBATANT_NONE);  // nobody, not the first member
    g_enemy_combatants[2].status = 0;
    g_enemy_combatants[2].level = 9;
    g_enemy_combatants[4].status = 0;
    g_enemy_combatants[4].level = 9;
    btl_target_strongest_enemy();
    EXPECT_EQ(g_battle_target, 7);  // same level and HP: the later id
}

TEST(Combatants, TurnOrderEditsAndTheItemRefund) {
    BattleHarness h;
    h.member(0, 0, 10, 10);
    g_turn_count = 5;
    // Member 0 stands in the order twice, at entries 1 and 3, so that a removal stopping at the
    // first match would be noticed.
    uint8_t order[5] = {3, 0, 4, 0, 5};
    std::memcpy(g_turn_order, order, 5);
    g_turn_index = 1;
    CombatantAction& a = g_party_actors[0].state.action;
    a.kind = 5;
    a.argument = 7;
    a.inventory_row = 4;
    g_inventory.ids[0][4] = 7;
    g_inventory.counts[0][4] = 2;
    // Comes before the removal, because the refund works from the queued action and the removal
    // resets its kind to 0. The count in row 4 goes from 2 to 3.
    btl_refund_queued_item(0);
    EXPECT_EQ(g_inventory.counts[0][4], 3);
    btl_remove_from_turn_order(0);
    // The blank mark is 255, since 0 is a valid combatant id.
    EXPECT_EQ(g_turn_order[1], 255);
    EXPECT_EQ(g_turn_order[3], 255);
    EXPECT_EQ(a.kind, 0);
    g_turn_index = 3;
    // The index steps back from 3 to 2 and the member goes in at that entry, so the member is the
    // next one to be read.
    btl_insert_next_actor(0);
    EXPECT_EQ(g_turn_index, 2);
    EXPECT_EQ(g_turn_order[2], 0);
    g_inventory.counts[1][9] = 99;
    g_inventory.ids[1][9] = 3;
    // The code holds the inventory list in its high byte and the item id in its low byte: list 1,
    // item 3. A stack at 99 still counts as returned to its row, though the count stays at 99.
    EXPECT_TRUE(btl_return_item_to_slot(9, 0x100 | 3));
    EXPECT_EQ(g_inventory.counts[1][9], 99);
    EXPECT_EQ(g_inventory.ids[1][9], 3);
}

// A row that another member's equipment change filled since the item was taken keeps its piece:
// the item goes in beside it, and into its own entry when the inventory holds it elsewhere.
TEST(Combatants, AReturnedItemNeverTurnsAnotherPieceIntoItself) {
    BattleHarness h;
    g_inventory.ids[1][0] = 8;  // the piece put there since
    g_inventory.counts[1][0] = 1;
    EXPECT_FALSE(btl_return_item_to_slot(0, 0x100 | 3));
    EXPECT_EQ(g_inventory.ids[1][0], 8);
    EXPECT_EQ(g_inventory.counts[1][0], 1);
    // The item is not lost when its row is taken: false says that it went somewhere other than the
    // row asked for.
    EXPECT_EQ(sys_count_item(1, 3, false), 1);
    g_inventory.ids[1][5] = 4;  // the row is empty again, but the item is in another entry
    g_inventory.counts[1][5] = 2;
    EXPECT_FALSE(btl_return_item_to_slot(7, 0x100 | 4));
    EXPECT_EQ(g_inventory.counts[1][5], 3);
    EXPECT_EQ(g_inventory.ids[1][7], 0);
}

TEST(Targets, AConfusedLoneMemberAlwaysAttacksALivingEnemy) {
    for (int seed = 0; seed < 20; seed++) {
        SCOPED_TRACE(seed);
        BattleHarness h;
        h.member(0, 0, 10, 10).status = STATUS_CONFUSED;
        h.enemy_data(0, 1, 10);
        for (int i = 0; i < 4; i++) h.encounter(i, 0);
        btl_setup_random_enemies();
        // Leaves enemy slot 2, id 5, as the one possible target, so the expected result is the
        // same for every seed.
        for (int i : {0, 1, 3}) g_enemy_combatants[i].status = STATUS_OUT;
        g_party_living = 1;
        g_party_actors[0].state.action.kind = 4;
        // Moves the generator on by a different amount each time, so the choice is tried from
        // several random numbers.
        for (int i = 0; i < seed; i++) plat_rand();
        btl_retarget_member(0);
        EXPECT_EQ(g_battle_target, 5);
        EXPECT_EQ(g_action_kind, 1);
        // The queued ability, kind 4, has become a plain attack, kind 1, in the member's own
        // action as well as in the global one.
        EXPECT_EQ(g_party_actors[0].state.action.kind, 1);
    }
}

TEST(Targets, AnAbilityWhoseTargetFellIsReAimed) {
    struct Case {
        const char* what;
        uint8_t chosen;
        uint8_t targeting;
        uint8_t living;  // party living count
        uint8_t expect;
    };
    // Member 1 and enemy id 3 are out in every row, so each chosen target has fallen. Id 4 is the
    // one living enemy and therefore the answer wherever an enemy is wanted.
    const Case cases[] = {
        {"enemy: the next living one", 3, 0, 2, 4},
        {"party, last one standing: itself", 1, 0, 1, 0},
        {"party, targeting 0x20: the strongest enemy", 1, 0x20, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleHarness h;
        h.member(0, 0, 10, 10);
        h.member(1, 0, 0, 10).status = STATUS_OUT;
        h.enemy_data(0, 1, 10);
        h.encounter(0, 0);
        h.encounter(1, 0);
        btl_setup_random_enemies();
        g_enemy_combatants[0].status = STATUS_OUT;
        // Set by hand, not counted from the members: the first row says 2 although one of the two
        // is out.
        g_party_living = c.living;
        g_ability_records[50].usage = c.targeting;
        CombatantAction& a = g_party_actors[0].state.action;
        a.kind = 4;
        a.argument = 50;
        a.target_code = c.chosen;
        btl_retarget_member(0);
        EXPECT_EQ(g_battle_target, c.expect);
    }
}

TEST(Stats, RecomputingUsesModifiersAndNeverTouchesAnotherRecord) {
    BattleHarness h;
    h.member(0, 0, 10, 10);
    h.enemy_data(0, 1, 10);
    h.encounter(0, 0);
    btl_setup_random_enemies();
    // A copy of the whole enemy record, compared byte by byte afterwards to show that recomputing
    // member 0 wrote nothing there.
    EnemyCombatant before = g_enemy_combatants[0];
    PartyActor& p = g_party_actors[0];
    p.character.base.attack = 100;
    p.character.base.defence = 40;
    p.stat_modifiers[0] = 50;    // x 2
    p.stat_modifiers[1] = -25;   // x 0.5
    p.character.current.attribute_levels[7] = 3;
    p.character.base.attribute_levels[7] = 6;
    p.flag_word = 0x1000;        // defence added to attack
    btl_recompute_stats(0);
    // The modifiers come first: attack 100 x 2 = 200 and defence 40 x 0.5 = 20. The flag then
    // moves the defence over, giving 220 and 0.
    EXPECT_EQ(p.character.current.attack, 220);
    EXPECT_EQ(p.character.current.defence, 0);
    // The current level 3 survives although the base says 6, so recomputing does not copy
    // attribute levels from the base.
    EXPECT_EQ(p.character.current.attribute_levels[7], 3);
    EXPECT_EQ(std::memcmp(&before, &g_enemy_combatants[0], sizeof before), 0);
    // Starts again from the base: 100 x 2 x 3 x 3 = 1800, which is cut to 999.
    p.flag_word = 0x4000 | 0x1;  // x 3 twice, kept at 999
    btl_recompute_stats(0);
    EXPECT_EQ(p.character.current.attack, 999);
}

TEST(Learning, OnlyWithRoomAndForANewAbility) {
    BattleHarness h;
    h.member(0, 0, 10, 10);
    h.enemy_data(0, 1, 10);
    h.encounter(0, 0);
    btl_setup_random_enemies();
    // Enemy id 3 is the one acting, its ability is 90, and the member is observing that same id.
    g_action_actor = 3;
    g_enemy_combatants[0].action.argument = 90;
    g_ability_records[90].element_flags = 0x200;  // rare
    g_ability_records[90].category = 3;           // the skill list; odds 1 in 1
    PartyActor& p = g_party_actors[0];
    p.record_index = 2;
    p.condition_word = COND_OBSERVING;
    p.state.action.target_code = 3;
    g_battle_target = 0;
    EXPECT_TRUE(btl_learns_rare_ability(0));
    // Fills every entry with a number other than 90, so the refusal comes from the full list and
    // not from the ability being known.
    for (int i = 0; i < ABILITY_LIST_SIZE; i++) p.character.abilities[3][i] = static_cast<uint8_t>(100 + i);
    EXPECT_FALSE(btl_learns_rare_ability(0));  // no room
    // A zero entry is a free one, so the list has room again.
    p.character.abilities[3][9] = 0;
    EXPECT_TRUE(btl_pick_learner());
    EXPECT_EQ(p.head.mode, 10);
    EXPECT_TRUE(btl_learn_observed_ability());
    EXPECT_TRUE(btl_ability_known(90));
    EXPECT_FALSE(btl_learns_rare_ability(0));  // known now
    bool in_copy = false, in_record = false;
    for (int i = 0; i < ABILITY_LIST_SIZE; i++) {
        in_copy |= p.character.abilities[3][i] == 90;
        // The ability has to reach the lasting record as well as the battle copy. The record is
        // found through record_index, here 2, and not through the party slot 0.
        in_record |= g_character_records[2].abilities[3][i] == 90;
    }
    EXPECT_TRUE(in_copy);
    EXPECT_TRUE(in_record);
}

TEST(Marking, ASingleIdIsMarkedEvenWhenOutAndGroupsSkipTheFallen) {
    BattleHarness h;
    h.member(0, 0, 10, 10);
    h.member(1, 0, 0, 10).status = STATUS_OUT;
    h.enemy_data(0, 1, 10);
    h.encounter(0, 0);
    h.encounter(1, 0);
    btl_setup_random_enemies();
    g_enemy_combatants[1].status = STATUS_OUT;
    btl_mark_targets_hit(1);
    EXPECT_TRUE(g_party_actors[1].condition_word & COND_HIT);
    // Cleared so that the next check sees what the group call does, not the mark left by the
    // single one.
    g_party_actors[1].condition_word = 0;
    btl_mark_targets_hit(TARGET_EVERYBODY);
    EXPECT_TRUE(g_party_actors[0].condition_word & COND_HIT);
    EXPECT_FALSE(g_party_actors[1].condition_word & COND_HIT);
    EXPECT_TRUE(g_enemy_combatants[0].condition & COND_HIT);
    EXPECT_FALSE(g_enemy_combatants[1].condition & COND_HIT);
    // Slot 2 was never filled, and the group mark passes it by just like the fallen.
    EXPECT_FALSE(g_party_actors[2].condition_word & COND_HIT);
}

TEST(Rolls, CounterRollCases) {
    struct Case {
        const char* what;
        uint16_t flags;        // g_battle_flags
        uint8_t actor;
        uint32_t condition;    // the member's
        uint16_t status;
        uint8_t counter_pct;
        bool expect;
    };
    // 41 % 100 = 41 is the first roll.
    const Case cases[] = {
        {"pending counter: cleared, no counter", BF_COUNTER, 3, 0, 0, 100, false},
        {"observing", 0, 3, COND_OBSERVING, 0, 100, false},
        {"a party actor", 0, 1, 0, 0, 100, false},
        {"status 0x0800", 0, 3, 0, 0x0800, 100, false},
        {"stance", 0, 3, COND_COUNTER_STANCE, 0, 0, true},
        {"42 % beats 41", 0, 3, 0, 0, 42, true},
        {"41 % does not", 0, 3, 0, 0, 41, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleHarness h;
        h.member(0, 0, 10, 10);
        PartyActor& p = g_party_actors[0];
        p.condition_word = c.condition;
        p.character.status = c.status;
        stat_counter_pct(p.character.current) = c.counter_pct;
        // The roll takes its member from this pointer, not from an argument; it goes back to null
        // below so that it does not outlast the row.
        g_party_member_current = &p;
        g_battle_flags = c.flags;
        g_action_actor = c.actor;
        EXPECT_EQ(btl_counter_roll(), c.expect);
        // A counter flag set on entry is gone afterwards, whichever way the roll went.
        EXPECT_FALSE(g_battle_flags & BF_COUNTER);
        g_party_member_current = nullptr;
    }
}

TEST(Rolls, ExtraTurnsGoToMembersTwiceAsQuickAsTheEnemies) {
    BattleHarness h;
    h.member(0, 0, 10, 10).current.agility = 80;
    h.member(1, 0, 10, 10).current.agility = 79;
    EnemyData& d = h.enemy_data(0, 1, 10);
    d.agility = 40;
    h.encounter(0, 0);
    h.encounter(1, 0);
    btl_setup_random_enemies();
    g_enemy_combatants[1].stats.agility = 30;  // average 35, quickest 40
    EXPECT_TRUE(btl_mark_extra_turns());
    EXPECT_TRUE(g_party_actors[0].flag_word & 0x8000);
    // Agility 79 is enough against twice the average, 2 x 35 = 70, although it is short of twice
    // the quickest, 2 x 40 = 80.
    EXPECT_TRUE(g_party_actors[1].flag_word & 0x8000);
    EXPECT_FALSE(g_enemy_combatants[0].flags & 0x8000);
    g_party_actors[0].flag_word = g_party_actors[1].flag_word = 0;
    // The average of 40 and 45 is 42 in whole numbers, so 84 is needed and neither member gets the
    // turn.
    g_enemy_combatants[1].stats.agility = 45;  // quickest 45: 79 and 80 are both short of 2 x 42
    EXPECT_FALSE(btl_mark_extra_turns());
}

TEST(Marking, ConditionsPutTheLivingIntoTheirReaction) {
    BattleHarness h;
    h.member(0, 0, 10, 10);
    h.member(1, 0, 0, 10).status = STATUS_OUT;
    btl_inflict_condition(TARGET_PARTY, 0x10020);
    // Of 0x10020 the bit 0x20 is kept in the condition word, and 0x10000 is not stored.
    EXPECT_EQ(g_party_actors[0].condition_word, 0x20u);
    EXPECT_EQ(g_party_actors[0].head.mode, 11);
    EXPECT_EQ(g_battle_busy, 1);
    // The fallen member gets no condition, although the call names the whole party.
    EXPECT_EQ(g_party_actors[1].condition_word, 0u);
    EXPECT_TRUE(btl_reactions_pending());
    // The lowest four bits do not count as a waiting reaction, so a word with just these set
    // reports nothing pending.
    g_party_actors[0].condition_word = 0x0F;
    EXPECT_FALSE(btl_reactions_pending());
}

}  // namespace
