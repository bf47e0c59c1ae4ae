/*
 * Drives enemies frame by frame through their states: entrance, idle, hit, attack, cast, escape
 * and defeat. EnemyBattle lets the battle's own init build the enemies and then parks the flow, so
 * each test plays the action loop's part: it fills the action globals, sets a state and the busy
 * bit, and runs frames until a mode or flag changes. The enemy's state has to answer by clearing
 * the busy bit and raising the flags the loop waits for. Rewards, drops and the battle's end
 * collect in globals that the tests read afterwards. The drop list, the counter roll and the
 * default hooks are also called directly on a bare harness.
 */
#include "battle/actors/enemy_behaviour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "battle/actors/sprite_tasks.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "support/kits/battle_harness.h"
#include "support/kits/effects_kit.h"

namespace {

// A random battle of `count` enemies set up by the battle's own init, with the flow parked in the
// action loop's stand-in so that only the enemies' states move.
struct EnemyBattle {
    BattleHarness h;
    // Ground, member, enemy data and encounter come first because btl_battle_init builds the
    // battle from them. The phase is set last, so that it replaces the one init leaves.
    explicit EnemyBattle(int count, uint8_t species = 0, int16_t ground = 0) {
        if (ground != 0) h.raised_ground(ground);
        h.member(0, 0, 50, 50);
        for (int i = 0; i < count; i++) {
            // Each slot gets its own data entry, 10 + i, with 30 HP. The tests depend on these
            // figures: a missed enemy still has 30, healing stops at 30, and a defeat pays 40
            // experience and 25 money.
            EnemyData& d = h.enemy_data(i, static_cast<uint8_t>(10 + i), 30, KIT_OTHER_SHEET);
            d.species = species;
            d.experience = 40;
            d.money = 25;
            d.cast_a = 3;  // attack wind-up
            d.cast_b = 2;  // cast pose
            h.encounter(i, static_cast<uint8_t>(i), 0x40000 + i * 0x20000, 0x40000);
        }
        g_area_number = 0;
        h.expect_load(349);
        sys_reset_palette_effects();  // an earlier battle's flashes stay with their hidden bodies
        btl_battle_init();
        g_battle_phase = 3;
    }
    EnemyCombatant& enemy(int slot) { return g_enemy_combatants[slot]; }
    bool idle(int slot) { return enemy(slot).head.mode == ENEMY_IDLE; }
    // Gives up after 40 frames without failing, because the result of run_until is dropped; an
    // enemy that never settles shows only in the checks that follow.
    void to_idle() {
        h.run_until([&] {
            for (int s = 0; s < g_enemy_slot_count; s++)
                if (!idle(s)) return false;
            return true;
        }, 40);
    }
    // What the action loop leaves for a hit by party member 0 on enemy `slot`.
    void hit_by_member(int slot, uint8_t hit_pct = 100) {
        g_action_actor = 0;
        g_action_kind = ACTION_ATTACK;
        g_battle_target = static_cast<uint8_t>(3 + slot);
        // The whole record is copied first, since the copy would overwrite the two changes below.
        // Only the copy is altered and the member's own stats stay as they were.
        g_actor_stat_copy = g_party_actors[0].character.current;
        g_actor_stat_copy.attack = 200;
        // 100 is a sure hit and 0 a sure miss, which takes chance out of the tests.
        stat_hit_pct(g_actor_stat_copy) = hit_pct;
        btl_enemy_set_state(enemy(slot), ENEMY_HIT);
        enemy(slot).condition |= COND_HIT;
        // The busy bit goes by combatant code, not by slot, hence 3 + slot. The hit state must
        // clear it, which the tests see as g_battle_busy back at 0.
        btl_set_busy(3 + slot);
    }
    // Starts a state as the action loop would. What the state reads, such as the action kind,
    // target, ability and cost, must be filled in by the caller first.
    void act(int slot, uint8_t state) {
        btl_enemy_set_state(enemy(slot), state);
        btl_set_busy(3 + slot);
    }
};

// For a sprite task the head's slot field holds the type and behaviour_flags the mode. The
// const_cast is there because task_category takes a head that is not const.
int tasks_of_type(uint8_t type, uint8_t mode) {
    int n = 0;
    for (const BattleTask& t : g_battle_tasks)
        if ((t.head.flags & OBJ_ACTIVE) && task_category(const_cast<ObjectHead&>(t.head)) == TASK_SPRITE &&
            t.head.slot == type && t.head.behaviour_flags == mode)
            n++;
    return n;
}

// Matches any part of a trace line, so give the whole number: "sound 51" would also find "sound
// 516". Sound ids are traced in decimal, so 0x204 appears as 516.
bool traced(const BattleHarness& h, const std::string& s) {
    return std::any_of(h.trace.begin(), h.trace.end(), [&](const std::string& l) { return l.find(s) != std::string::npos; });
}

// An entry is three bytes: the item's low byte, its high byte and the chance. Item 0x10F is stored
// as 0x0F, 0x01. Chance 7 drops without fail and 0 never does.
void drop_entry(EnemyCombatant& e, int n, uint16_t item, uint8_t chance) {
    e.drops[n][0] = static_cast<uint8_t>(item);
    e.drops[n][1] = static_cast<uint8_t>(item >> 8);
    e.drops[n][2] = chance;
}

TEST(EnemyBehaviour, SpeciesZeroInstallsItsDataAndGrowsIntoIdle) {
    EnemyBattle b(1);
    EnemyCombatant& e = b.enemy(0);
    // The first frame only installs the species' data and hooks; the body stays hidden until the
    // second, when growth begins.
    b.h.frame();
    EXPECT_EQ(e.head.mode, ENEMY_ENTRANCE);
    EXPECT_TRUE(e.head.flags & OBJ_HIDDEN);
    EXPECT_EQ(g_battle_hooks.victory, btl_default_victory_hook);
    EXPECT_EQ(g_battle_hooks.teardown, btl_default_teardown_hook);
    EXPECT_EQ(btl_enemy_table_u8(e.animation_table, 8), 0);
    EXPECT_EQ(btl_enemy_table_u8(e.animation_table, 9), 1);
    b.h.frame();
    EXPECT_FALSE(e.head.flags & OBJ_HIDDEN);
    EXPECT_EQ(enemy_scale_mode(e.head), 2);
    int frames = b.h.frames_run;
    b.to_idle();
    // speed grows by 0x666 a frame: ten steps reach full size
    EXPECT_EQ(b.h.frames_run - frames, 11);
    // Growth may step past full size (0x10000), so this is a lower bound and not an exact value.
    EXPECT_GE(e.head.scale_x, 0x10000);
    EXPECT_EQ(enemy_scale_mode(e.head), 0);

    // The walk-in starts 8 units behind the spot (facing 2: along +x) and arrives in 16 frames.
    int32_t x = e.head.x, z = e.head.z;
    // Sub-state 1 selects the walk-in instead of the growth. After one frame the enemy stands
    // 0x80000 off its spot, and covering that in 16 frames averages 0x8000, half a unit, per
    // frame.
    btl_enemy_set_state(e, ENEMY_ENTRANCE);
    enemy_sub_state(e.head) = 1;
    b.h.frame();
    EXPECT_EQ(e.head.x, x + 0x80000);
    EXPECT_EQ(e.head.z, z);
    frames = b.h.frames_run;
    b.to_idle();
    EXPECT_EQ(b.h.frames_run - frames, 16);
    EXPECT_EQ(e.head.x, x);
}

// Walking in over raised ground the enemy keeps the ground's height word, the members' rule.
TEST(EnemyBehaviour, TheWalkInKeepsTheEnemyOnRaisedGround) {
    EnemyBattle b(1, 0, 64);
    EnemyCombatant& e = b.enemy(0);
    b.to_idle();
    btl_enemy_set_state(e, ENEMY_ENTRANCE);
    enemy_sub_state(e.head) = 1;
    // One frame places the enemy behind its spot and 16 bring it back; the height must hold on
    // each of them, not just at the end.
    for (int frame = 0; frame < 17; frame++) {
        b.h.frame();
        EXPECT_EQ(e.head.height, 64 * 0x10000) << "frame " << frame;
    }
    EXPECT_EQ(e.head.mode, ENEMY_IDLE);
}

TEST(EnemyBehaviour, LethalHitPlaysHurtNumberStretchFlashAndCollapseAndCountsOnce) {
    EnemyBattle b(1);
    b.h.watch_sound(0x204);
    EnemyCombatant& e = b.enemy(0);
    drop_entry(e, 0, 7, 7);   // always
    drop_entry(e, 1, 9, 0);   // never
    b.to_idle();
    // Far below the attack of 200 set by hit_by_member, so the hit is lethal.
    e.hp = 5;
    b.hit_by_member(0);
    std::vector<std::pair<int, int>> steps;
    int32_t widest = 0;
    int hurt = -1;
    b.h.run_until([&] {
        std::pair<int, int> now{e.head.state, e.head.sub_state};
        // Notes a state pair only when it differs from the last one, so the list shows the path
        // and not how long each step lasted.
        if (e.head.mode == ENEMY_HIT && (steps.empty() || steps.back() != now)) steps.push_back(now);
        // The hurt animation is gone by the time the enemy idles, so it has to be caught while the
        // step runs.
        if (now == std::pair<int, int>{1, 1}) hurt = e.head.animation;
        widest = std::max(widest, e.head.scale_x);
        return e.head.mode == ENEMY_IDLE;
    }, 80);
    // A lethal hit goes from state 1 straight to state 4; states 2 and 3 must not appear.
    const std::vector<std::pair<int, int>> expected = {
        {0, 0}, {1, 0}, {1, 1}, {1, 2}, {4, 0}, {4, 1}, {4, 2}, {4, 3}};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(hurt, 5) << "hurt for facing 2";
    EXPECT_EQ(tasks_of_type(1, NUMBER_DIGITS), 1);
    // The stretch has to reach at least 0x14000, one and a quarter times full size.
    EXPECT_GE(widest, 0x14000);
    EXPECT_TRUE(traced(b.h, "sound 516")) << b.h.dump();
    // The defeated body is not freed: it stays in its slot, hidden and marked out, and goes on
    // idling.
    EXPECT_TRUE(e.head.flags & OBJ_HIDDEN);
    EXPECT_TRUE(e.status & STATUS_OUT);
    EXPECT_EQ(g_battle_busy, 0);
    EXPECT_EQ(g_battle_exp_total, 40u);
    EXPECT_EQ(g_battle_money_total, 25u);
    EXPECT_EQ(e.money, 0);
    ASSERT_EQ(g_drop_count, 1);
    EXPECT_EQ(g_drop_items[0], 7);
    EXPECT_EQ(g_drop_counts[0], 1);
    EXPECT_EQ(g_enemies_living, 0);
    EXPECT_EQ(g_battle_over, 0x02);
    EXPECT_TRUE(btl_enemy_seen(10));
    // the body idles hidden: nothing is counted or dropped again
    b.h.run_frames(20);
    // Rolls the same enemy a second time by hand. Item 7 has the chance that drops without fail,
    // so its count would become 2 if a defeated enemy could pay out again.
    g_enemy_current = &e;
    btl_enemy_roll_drops();
    EXPECT_EQ(g_battle_exp_total, 40u);
    EXPECT_EQ(g_battle_money_total, 25u);
    EXPECT_EQ(g_drop_counts[0], 1);
}

TEST(EnemyBehaviour, DropListKeepsOneEntryPerItemAndAllSixteenDistinctItems) {
    BattleHarness h;
    for (int s = 0; s < ENEMY_COMBATANTS; s++) g_enemy_combatants[s].head.flags = OBJ_ACTIVE;
    g_drop_count = 0;
    // Two enemies dropping the same item: one entry, count 2; class 0 and item 0 never drop.
    for (int s = 0; s < 2; s++) {
        EnemyCombatant& e = g_enemy_combatants[s];
        drop_entry(e, 0, 30, 7);
        // Slot 0 offers a real item with chance 0 and slot 1 offers item 0 with the sure chance;
        // neither may add an entry.
        drop_entry(e, 1, s == 0 ? 31 : 0, s == 0 ? 0 : 7);
        g_enemy_current = &e;
        btl_enemy_roll_drops();
    }
    ASSERT_EQ(g_drop_count, 1);
    EXPECT_EQ(g_drop_items[0], 30);
    EXPECT_EQ(g_drop_counts[0], 2);

    g_drop_count = 0;
    for (int s = 0; s < ENEMY_COMBATANTS; s++) {
        EnemyCombatant& e = g_enemy_combatants[s];
        // The lethal hit test expects a second roll of the same entries to add nothing, so slots 0
        // and 1, which have rolled already, get new ones. Eight enemies with two items each fill
        // the list to 16, the last being 0x101 + 2 * 7 = 0x10F.
        drop_entry(e, 0, static_cast<uint16_t>(0x100 + 2 * s), 7);
        drop_entry(e, 1, static_cast<uint16_t>(0x101 + 2 * s), 7);
        g_enemy_current = &e;
        btl_enemy_roll_drops();
    }
    ASSERT_EQ(g_drop_count, 16);
    std::set<uint16_t> items(g_drop_items, g_drop_items + 16);
    EXPECT_EQ(items.size(), 16u);
    EXPECT_EQ(g_drop_items[15], 0x10F);
}

TEST(EnemyBehaviour, MissedAttackStepsBackAndForthAndShowsTheMissWord) {
    EnemyBattle b(1);
    b.h.watch_sound(0x205);
    EnemyCombatant& e = b.enemy(0);
    b.to_idle();
    int32_t home = e.head.x;  // facing 2: the step back goes along +x
    b.hit_by_member(0, 0);
    std::vector<int32_t> xs;
    // Keeps the offset from home for each frame, since the step back is over by the time the enemy
    // idles. Its peak is 4 * 0x2000 = 0x8000, half a unit.
    b.h.run_until([&] {
        xs.push_back(e.head.x - home);
        return e.head.mode == ENEMY_IDLE;
    }, 40);
    EXPECT_TRUE(traced(b.h, "sound 517"));
    EXPECT_EQ(*std::max_element(xs.begin(), xs.end()), 4 * 0x2000);
    EXPECT_EQ(e.head.x, home);
    EXPECT_EQ(tasks_of_type(1, NUMBER_WORD_0), 1);
    EXPECT_EQ(e.hp, 30);
    EXPECT_EQ(g_battle_busy, 0);
    EXPECT_EQ(e.condition & COND_HIT, 0u);
}

// The first case meets all the conditions and each other case breaks one of them. The stance is
// set in all five, so a refusal comes from the broken condition.
TEST(EnemyBehaviour, CounterNeedsAPartyAttackerTheCapabilityAndASingleTarget) {
    struct Case {
        const char* what;
        uint16_t capability;
        uint8_t actor;
        uint16_t status;
        uint8_t exclusive;
        bool counters;
    } cases[] = {
        {"announced counter", 0x2, 0, 0, 0, true},
        {"no capability", 0x0, 0, 0, 0, false},
        {"enemy attacker", 0x2, 4, 0, 0, false},
        {"held still", 0x2, 0, STATUS_0004, 0, false},
        {"held by exclusive rounds", 0x2, 0, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleHarness h;
        EnemyCombatant& e = g_enemy_combatants[0];
        e.head.flags = OBJ_ACTIVE;
        e.capability = c.capability;
        e.status = c.status;
        e.condition = COND_COUNTER_STANCE;
        g_enemy_current = &e;
        g_action_actor = c.actor;
        g_action_kind = ACTION_ATTACK;
        g_exclusive_rounds = c.exclusive;
        EXPECT_EQ(btl_enemy_counter_roll(), c.counters);
        g_exclusive_rounds = 0;
    }
    // Through the hit end: a survivor counters, a second counter cancels the first; a group
    // attack is never countered.
    EnemyBattle b(1);
    EnemyCombatant& e = b.enemy(0);
    b.to_idle();
    e.capability = 0x2;
    // Enough HP to survive every hit of this part, as only a survivor counters. The maximum is
    // raised with it, so that HP does not exceed it.
    e.hp = 9999;
    e.stats.max_hp = 9999;
    e.condition |= COND_COUNTER_STANCE;
    b.hit_by_member(0);
    b.h.run_until([&] { return e.head.mode == ENEMY_IDLE; }, 40);
    EXPECT_TRUE(g_battle_flags & BF_COUNTER);
    // BF_COUNTER is still up from the first hit, which is what makes this second counter cancel
    // it.
    b.hit_by_member(0);
    b.h.run_until([&] { return e.head.mode == ENEMY_IDLE; }, 40);
    EXPECT_FALSE(g_battle_flags & BF_COUNTER);
    EXPECT_TRUE(g_battle_flags & BF_COUNTER_CANCELLED);
    g_battle_flags = 0;
    b.hit_by_member(0);
    // Written after hit_by_member, which names a single enemy, and before any frame runs, so the
    // hit state sees a group attack.
    g_battle_target = TARGET_ENEMIES;
    b.h.run_until([&] { return e.head.mode == ENEMY_IDLE; }, 40);
    EXPECT_FALSE(g_battle_flags & BF_COUNTER);
}

TEST(EnemyBehaviour, AttackSwingsAfterItsWindUpMarksTheTargetAndFinishes) {
    EnemyBattle b(1);
    b.h.watch_sound(0x600);
    EnemyCombatant& e = b.enemy(0);
    b.to_idle();
    g_battle_target = 0;
    e.action.kind = ACTION_ATTACK;
    b.act(0, ENEMY_ATTACK);
    // At the frame that reports the action done, the target must already be marked, the busy bit
    // cleared and the enemy's action used up.
    b.h.run_until([&] { return (g_battle_flags & BF_ACTION_DONE) != 0; }, 40);
    EXPECT_TRUE(traced(b.h, "sound 1536")) << b.h.dump();
    EXPECT_TRUE(g_party_actors[0].condition_word & COND_HIT);
    EXPECT_EQ(e.head.mode, ENEMY_TO_IDLE);
    EXPECT_EQ(g_battle_busy, 0);
    EXPECT_EQ(e.action.kind, 0);
}

TEST(EnemyBehaviour, CastPosesReleasesWithItsApCostAndWaitsForTheEffect) {
    EnemyBattle b(1);
    b.h.watch_sound(0x601);
    EnemyCombatant& e = b.enemy(0);
    b.to_idle();
    e.action.kind = ACTION_ABILITY;
    g_ability_current = 20;
    g_ability_cost = 4;
    b.act(0, ENEMY_CAST);
    // By the release the cost must be paid (10 AP less 4) and the action cleared, although the
    // enemy still has to wait.
    b.h.run_until([&] { return (g_battle_flags & BF_RELEASE) != 0; }, 40);
    EXPECT_TRUE(traced(b.h, "sound 1537")) << b.h.dump();
    EXPECT_EQ(e.ap, 10 - 4);
    EXPECT_EQ(e.action.kind, 0);
    b.h.run_frames(5);
    EXPECT_EQ(e.head.mode, ENEMY_RELEASE) << "waits for the effect";
    // No effect was started, so the test raises the flag that ends the wait; without it the enemy
    // stays in ENEMY_RELEASE.
    g_battle_flags |= BF_ACTION_DONE;
    b.h.frame();
    EXPECT_EQ(e.head.mode, ENEMY_TO_IDLE);
    EXPECT_EQ(g_battle_busy, 0);
}

TEST(EnemyBehaviour, RunawayPausesSlidesOffAndFreesItsSlotWithoutRewards) {
    // Two enemies, so that the first can leave without ending the battle.
    EnemyBattle b(2);
    EnemyCombatant& e = b.enemy(0);
    // This item would drop for certain on a defeat, so an empty drop list proves that running away
    // skips the roll.
    drop_entry(e, 0, 7, 7);
    b.to_idle();
    int32_t x = e.head.x;
    int start = b.h.frames_run, moves = 0;
    b.act(0, ENEMY_RUN_AWAY);
    b.h.run_frames(17);
    EXPECT_EQ(e.head.x, x) << "a 16-frame pause";
    // Counts the frames in which x changed. Of the 26 frames, 17 pass standing still and 7 of the
    // other 9 move the enemy, until its cleared flags show that the slot is free.
    b.h.run_until([&] {
        if (e.head.x != x) moves++;
        x = e.head.x;
        return e.head.flags == 0;
    }, 20);
    EXPECT_EQ(moves, 7);
    EXPECT_EQ(b.h.frames_run - start, 26);
    EXPECT_EQ(e.head.mode, 0);
    EXPECT_EQ(g_enemies_living, 1);
    EXPECT_EQ(g_battle_over, 0);
    EXPECT_EQ(g_battle_exp_total, 0u);
    EXPECT_EQ(g_battle_money_total, 0u);
    EXPECT_EQ(g_drop_count, 0);
    EXPECT_EQ(g_battle_busy, 0);
    // When the last enemy leaves, the battle ends with the same value, 0x02, as when the last one
    // is defeated.
    b.act(1, ENEMY_RUN_AWAY);
    b.h.run_until([&] { return b.enemy(1).head.flags == 0; }, 40);
    EXPECT_EQ(g_battle_over, 0x02);
}

// Species 20 and 21 have no behaviour: whatever the flow gives them ends at once, as for an
// empty entry or a species past the table.
TEST(EnemyBehaviour, SpeciesWithoutABehaviourEndTheirActionsAtOnce) {
    struct Case {
        const char* what;
        uint8_t species;
        uint8_t formation;
    } cases[] = {
        {"species 20", 20, 0},
        {"species 21 in a scripted battle (byte 20)", 20, 3},
        {"empty entry 1", 1, 0},
        {"species 70", 70, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleHarness h;
        h.member(0, 0, 50, 50);
        g_battle_formation = c.formation;
        g_battle_phase = 3;
        EnemyCombatant& e = g_enemy_combatants[0];
        e.head.flags = OBJ_ACTIVE;
        e.head.slot = 3;
        e.species = c.species;
        g_enemies_living = g_enemy_slot_count = 1;
        for (uint8_t state : {ENEMY_ATTACK, ENEMY_CAST, ENEMY_HIT, ENEMY_RUN_AWAY, ENEMY_CONDITION_POSE}) {
            // Cleared for each state, so a flag raised by the attack cannot pass for one raised by
            // the cast.
            g_battle_flags = 0;
            btl_enemy_set_state(e, state);
            e.condition = COND_HIT;
            btl_set_busy(3);
            // A single frame must finish each state: mode back towards idle, busy bit and
            // condition cleared.
            h.frame();
            EXPECT_EQ(e.head.mode, ENEMY_TO_IDLE) << int(state);
            EXPECT_EQ(g_battle_busy, 0) << int(state);
            EXPECT_EQ(e.condition, 0u) << int(state);
            // The attack and the cast must still raise the flags that their real versions raise,
            // even though nothing is played.
            if (state == ENEMY_ATTACK) {
                EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
            }
            if (state == ENEMY_CAST) {
                EXPECT_TRUE(g_battle_flags & BF_RELEASE);
            }
        }
    }
}

TEST(EnemyBehaviour, TargetCursorHighlightsTheChosenEnemyWithThePulse) {
    EnemyBattle b(2);
    b.to_idle();
    CombatantAction choosing{};
    g_input_action = &choosing;
    g_target_cursor_on = 1;
    // Code 4 is enemy slot 1, so the first enemy must stay unlit until the code names the whole
    // side.
    choosing.target_code = 4;
    g_pulse_value = 9;
    b.h.run_frames(2);
    EnemyCombatant& first = b.enemy(0);
    EnemyCombatant& second = b.enemy(1);
    EXPECT_EQ(first.head.state, 0);
    ASSERT_EQ(second.head.state, 1);
    // Remembered while the highlight is on, so that the test can check at the end that this
    // palette effect was given back.
    uint8_t slot = enemy_palette_slot(second.head);
    ASSERT_LT(slot, PALETTE_EFFECT_COUNT);
    EXPECT_EQ(g_palette_effects[slot].owner, &second.head);
    EXPECT_EQ(g_palette_effects[slot].red, 9);
    choosing.target_code = TARGET_ENEMIES;
    b.h.frame();
    EXPECT_EQ(first.head.state, 1);
    g_target_cursor_on = 0;
    b.h.frame();
    EXPECT_EQ(first.head.state, 0);
    EXPECT_EQ(second.head.state, 0);
    EXPECT_FALSE(g_palette_effects[slot].flags & PFX_IN_USE);
    // The action is a local variable, so the global pointer to it is dropped before the function
    // returns.
    g_input_action = nullptr;
}

TEST(EnemyBehaviour, ConfusedEnemySwaysAroundItsStatusIcon) {
    EnemyBattle b(1);
    EnemyCombatant& e = b.enemy(0);
    b.to_idle();
    e.status |= STATUS_CONFUSED;
    // The centre of the sway is read from battle task 3, the same number as the enemy's combatant
    // code. Offsets are counted in steps of 0x200, so the limits of 12 are 0x1800 to either side.
    int32_t x = e.head.x, z = g_battle_tasks[3].head.z;
    int lowest = 0, highest = 0;
    for (int i = 0; i < 60; i++) {
        b.h.frame();
        int step = (e.head.z - z) / 0x200;
        lowest = std::min(lowest, step);
        highest = std::max(highest, step);
        ASSERT_EQ(e.head.x, x) << "facing 2 sways along z";
    }
    EXPECT_EQ(lowest, -12);
    EXPECT_EQ(highest, 12);
}

TEST(EnemyBehaviour, HpChangeWithoutAHitHealsWithinMaxOrDefeats) {
    EnemyBattle b(1);
    b.h.watch_sound(0x206);
    EnemyCombatant& e = b.enemy(0);
    b.to_idle();
    e.hp = 25;
    // A negative change heals: 25 + 10 would be 35, but HP stops at the maximum of 30. The later
    // change of 30 takes exactly all of it and leads to the defeat, with its rewards.
    e.action.hp_change = -10;
    e.action.result_flags = 0x1;
    b.act(0, ENEMY_HIT);
    // Chooses the HP change branch of the hit state, which needs no attacker or hit roll; it is
    // set before the first frame runs.
    enemy_sub_state(e.head) = ENEMY_HIT_HP_CHANGE;
    b.h.run_until([&] { return e.head.mode == ENEMY_IDLE; }, 40);
    EXPECT_EQ(e.hp, 30);
    EXPECT_TRUE(traced(b.h, "sound 518"));
    EXPECT_EQ(g_battle_busy, 0);
    e.action.hp_change = 30;
    b.act(0, ENEMY_HIT);
    enemy_sub_state(e.head) = ENEMY_HIT_HP_CHANGE;
    b.h.run_until([&] { return e.head.mode == ENEMY_IDLE; }, 80);
    EXPECT_EQ(e.hp, 0);
    EXPECT_EQ(g_battle_over, 0x02);
    EXPECT_EQ(g_battle_exp_total, 40u);
}

// Both conditions are needed, and each of the other two cases breaks one. Step 4 is a marker:
// where the escape end is not taken, neither hook may change it.
TEST(EnemyBehaviour, DefaultHooksTakeTheEscapeEndOnlyAfterADefeatFromArea189) {
    struct Case {
        uint8_t over;
        uint16_t area;
        bool escape;
    } cases[] = {{0x01, 189, true}, {0x02, 189, false}, {0x01, 188, false}};
    for (const Case& c : cases) {
        BattleHarness h;
        g_battle_over = c.over;
        g_prev_area = c.area;
        g_scene_step = 0;
        g_scene_substep = 0;
        g_battle_phase = 5;
        g_battle_subphase = 0;
        g_battle_step = 4;
        btl_default_victory_hook();
        EXPECT_EQ(g_battle_subphase, c.escape ? 3 : 0) << c.area;
        EXPECT_EQ(g_battle_step, c.escape ? 0 : 4);
        EXPECT_EQ(g_scene_step, c.escape ? 1 : 0);
        EXPECT_EQ(g_scene_substep, c.escape ? 25 : 0);
        // Runs on the state the victory hook left. In the escape case that hook has set the step
        // to 0 and this one moves it on to 1, so the order of the two calls matters.
        btl_default_teardown_hook();
        EXPECT_EQ(g_battle_step, c.escape ? 1 : 4);
    }
}

}  // namespace
