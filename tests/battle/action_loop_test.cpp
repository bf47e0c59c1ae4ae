/*
 * Drives the battle's action phase and checks who acts, on whom, and what an action costs or
 * changes. Some tests bring a battle to the command input with start_battle, write commands and a
 * turn order, then let run_phase step whole frames and note each pick. Others set the phase,
 * subphase, step and substep globals by hand and call btl_phase_actions directly, which enters the
 * state machine in the middle. The state is global, so each case builds a new BattleHarness, and
 * what start_battle sets is overridden only after it returns.
 */
#include "battle/flow/battle_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_records.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "field/party/party_actor.h"
#include "support/kits/battle_harness.h"

namespace {

constexpr uint16_t kCancel = 0x0040;

// A battle of two members and two enemies that has reached the command input.
void start_battle(BattleHarness& h, uint16_t enemy_hp = 400) {
    // Each member has 200 HP, which later checks rely on as 200 apiece or 400 together. The hit
    // rate of 100 keeps the checks for lost enemy HP from depending on a miss.
    for (int m : {0, 1}) stat_hit_pct(h.member(m, static_cast<uint8_t>(m), 200, 200).current) = 100;
    h.enemy_data(0, 1, enemy_hp);
    h.enemy_data(1, 2, enemy_hp);
    h.encounter(0, 0);
    h.encounter(1, 1);
    g_button_map[BUTTON_CANCEL] = kCancel;
    // An ASSERT leaves only this helper: when phase 1 is not reached, the test is marked as failed
    // but its body still goes on.
    ASSERT_TRUE(h.run_until([] { return g_battle_phase == 1; }, 200));
}

// Phase 3 over this turn order, every member with the command given.
void act_in_order(const std::vector<uint8_t>& order) {
    // The fill removes whatever order the battle start left, so slots behind the given entries
    // hold COMBATANT_NONE. The order passed in must fit the array.
    std::memset(g_turn_order, COMBATANT_NONE, sizeof g_turn_order);
    for (size_t i = 0; i < order.size(); i++) g_turn_order[i] = order[i];
    g_turn_count = static_cast<uint8_t>(order.size());
    g_turn_index = 0;
    g_battle_phase = 3;
    // Subphase 0 with step 0 is the state just before a pick; run_phase recognises the pick by the
    // step then reaching 1.
    g_battle_subphase = g_battle_step = g_battle_substep = 0;
}

// Ids run on from the party to the enemies: 0 to 2 are party positions, 3 is g_enemy_combatants[0]
// and 4 is g_enemy_combatants[1]. Only these three fields are written; others, such as
// inventory_row, keep their value.
void command(int id, uint8_t kind, uint8_t target, uint16_t argument = 0) {
    CombatantAction& a = *btl_combatant(id).action;
    a.kind = kind;
    a.target_code = target;
    a.argument = argument;
}

// The actor of every pick until the phase ends, and who was hit.
struct Picks {
    // The lists run in parallel: targets[i] is g_battle_target as it stood right after the pick of
    // actors[i], so it can be COMBATANT_NONE. A counter attack gets an entry of its own.
    std::vector<int> actors;
    std::vector<int> targets;
};
Picks run_phase(BattleHarness& h, int budget = 2000) {
    Picks p;
    for (int i = 0; i < budget && g_battle_phase == 3; i++) {
        // Read before the frame so that a pick counts once: an entry is added only by the frame
        // that arrives at subphase 0, step 1, and not by later frames that stay there.
        bool picking = g_battle_subphase == 0 && g_battle_step == 1;
        h.frame();
        if (!picking && g_battle_subphase == 0 && g_battle_step == 1) {
            p.actors.push_back(g_action_actor);
            p.targets.push_back(g_battle_target);
        }
    }
    // EXPECT, because a fatal ASSERT cannot be used in a function that returns a value. The picks
    // gathered so far still go back to the caller.
    EXPECT_NE(g_battle_phase, 3) << "the phase did not end\n" << h.dump();
    return p;
}

// Compares the pointers, not the characters, so the caller has to pass the very text the caption
// was given. A slot without bit 0 in `used` is passed over, even if it still holds the text.
bool caption_shows(const uint8_t* text) {
    for (const BattleCaption& c : g_captions)
        if ((c.used & 1) && c.text == text) return true;
    return false;
}

TEST(ActionLoop, EveryEntryOfTheTurnOrderActsInTurnThenTheRoundEnds) {
    BattleHarness h;
    start_battle(h);
    // The members' targets are crossed, 0 on enemy 4 and 1 on enemy 3, so both enemies lose HP
    // only if each member keeps to its own command.
    command(0, ACTION_ATTACK, 4);
    command(1, ACTION_ATTACK, 3);
    act_in_order({3, 0, 4, 1});
    Picks p = run_phase(h);
    EXPECT_EQ(p.actors, (std::vector<int>{3, 0, 4, 1}));
    // Only the members' picks, at indices 1 and 3, have a known target; the enemies choose theirs
    // when they are picked.
    EXPECT_EQ(p.targets[1], 4);
    EXPECT_EQ(p.targets[3], 3);
    EXPECT_EQ(g_battle_phase, 4);
    EXPECT_EQ(g_battle_subphase, 0);
    EXPECT_LT(g_enemy_combatants[0].hp, 400) << h.dump();
    EXPECT_LT(g_enemy_combatants[1].hp, 400);
    EXPECT_LT(g_party_actors[0].character.hp + g_party_actors[1].character.hp, 400) << "the enemies hit too";
    EXPECT_EQ(g_battle_busy, 0);
}

TEST(ActionLoop, WaitsForTheDoneBitTheBusyMaskAndPendingHitMarks) {
    struct Case {
        const char* what;
        uint16_t flags;
        uint16_t busy;
        uint32_t enemy_condition;
        bool goes_on;
    };
    // Each waiting case differs from the first in a single condition. The values 0x10 and 0x80 are
    // the lowest and highest bit of the 0xF0 marks and so test both ends of the mask, while 0x0F
    // shows that it reaches no lower.
    const Case cases[] = {
        {"all settled", BF_ACTION_DONE, 0, 0, true},
        {"no done bit", 0, 0, 0, false},
        {"a combatant busy", BF_ACTION_DONE, 1u << 4, 0, false},
        {"a mark 0x10 pending", BF_ACTION_DONE, 0, 0x10, false},
        {"a mark 0x80 pending", BF_ACTION_DONE, 0, 0x80, false},
        {"condition bits below the marks", BF_ACTION_DONE, 0, 0x0F, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleHarness h;
        start_battle(h);
        g_battle_phase = 3;
        g_battle_subphase = 2;
        g_battle_step = 0;
        g_battle_flags = c.flags;
        g_battle_busy = c.busy;
        g_enemy_combatants[1].condition = c.enemy_condition;
        // A waiting case has to stay at step 0 through three calls, not just the first. A case
        // that goes on stops after one, since a further call would run the next step.
        for (int i = 0; i < 3; i++) {
            // Called directly instead of through a frame, so nothing else runs between the calls
            // that could clear the busy bit or the mark.
            btl_phase_actions();
            EXPECT_EQ(g_battle_step, c.goes_on ? 1 : 0);
            if (c.goes_on) break;
        }
    }
}

TEST(ActionLoop, AHitMarkPutsTheCombatantIntoItsReactionAndTheLoopWaitsForIt) {
    BattleHarness h;
    start_battle(h);
    g_battle_phase = 3;
    g_battle_subphase = 2;
    g_battle_step = 0;
    g_battle_flags = BF_ACTION_DONE;
    // No pick has run here, so the globals it would have left for the reaction are filled in by
    // hand.
    g_action_kind = ACTION_ATTACK;
    g_action_actor = 0;
    g_actor_stat_copy = g_party_actors[0].character.current;  // as the pick copies it
    g_battle_target = 4;
    g_enemy_combatants[1].condition = COND_HIT;
    // One call has to do both: turn the mark into reaction mode 6 and hold the step at 0. Without
    // the busy bit set here, the loop would move on before the enemy had reacted.
    btl_phase_actions();
    EXPECT_EQ(g_enemy_combatants[1].head.mode, 6);
    EXPECT_EQ(g_battle_busy, 1u << 4);
    EXPECT_EQ(g_battle_step, 0);
    // From here whole frames run, because the enemy has to play its reaction before its busy bit
    // clears and subphase 3 is reached.
    ASSERT_TRUE(h.run_until([] { return g_battle_subphase == 3; }, 200));
    EXPECT_LT(g_enemy_combatants[1].hp, 400);
}

// A dropped turn costs nothing: no AP, no item, and the actor's entries leave the turn order.
TEST(ActionLoop, AnUnsuitableTargetTooLittleApOrASealedAbilityLosesTheTurnAtNoCost) {
    struct Case {
        const char* what;
        uint8_t kind;
        uint16_t argument;
        uint8_t target;          // 1: member 1, out when `target_out`
        bool target_out;
        uint16_t actor_status;
        uint16_t ap;
        int system_text;         // the centred caption, or 0 for none
        // Whether the actor's later entry is removed as well. An unsuitable target removes it,
        // while too little AP or a seal costs only the current turn.
        bool leaves_turn_order;
    };
    const Case cases[] = {
        {"heal on a fallen member", ACTION_ABILITY, 60, 1, true, 0, 20, 0, true},
        {"revival on a living member", ACTION_ABILITY, 76, 1, false, 0, 20, 0, true},
        {"too little AP", ACTION_ABILITY, 60, 1, false, 0, 4, 54, false},
        {"sealed", ACTION_ABILITY, 60, 1, false, STATUS_0010, 20, 55, false},
        {"revival item on a living member", ACTION_ITEM, 14, 1, false, 0, 20, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleHarness h;
        start_battle(h);
        for (int n : {60, 76}) {
            h.ability(n).usage = 0x02 | 0x20;  // battle, single member
            // A cost of 5 lets the cases with 20 AP pay and leaves the one with 4 AP a single
            // point short.
            h.ability(n).ap_cost = 5;
            h.ability(n).element_flags = 0x0400;  // flag byte 0x04: sealed by status 0x10
        }
        CharacterRecord& actor = g_party_actors[0].character;
        actor.ap = c.ap;
        actor.status = c.actor_status;
        if (c.target_out) {
            g_party_actors[1].character.hp = 0;
            g_party_actors[1].character.status = STATUS_OUT;
        }
        // The row starts at 1 with the commanded item already taken out, so giving it back makes
        // 2. In the ability cases the row is filled too but not checked.
        g_inventory.counts[0][3] = 1;
        g_inventory.ids[0][3] = static_cast<uint8_t>(c.argument);
        command(0, c.kind, c.target, c.argument);
        btl_combatant(0).action->inventory_row = 3;
        // Entry 0 is the turn being dropped, entry 1 is the enemy that must act next, and entry 2
        // is the later turn of the same member that may be removed.
        act_in_order({0, 3, 0});
        g_battle_target = c.target;  // the target as the check sees it
        g_action_actor = 0;
        g_action_kind = c.kind;
        g_action_actor_record = &g_party_actors[0].head;
        g_action_record = btl_combatant(0).action;
        // These lines must follow act_in_order, which resets the index and the subphase. The pick
        // has already moved past entry 0; with the index left at 0, member 0 would be picked again
        // instead of enemy 3.
        g_turn_index = 1;
        g_battle_subphase = 1;
        // In subphase 1 the step is the action kind itself, so this selects the ability or the
        // item handler.
        g_battle_step = c.kind;
        g_battle_substep = 0;
        btl_phase_actions();
        EXPECT_EQ(g_battle_phase, 3);
        EXPECT_EQ(g_battle_subphase, 0);
        EXPECT_EQ(g_battle_step, 0);
        EXPECT_EQ(actor.ap, c.ap);
        EXPECT_EQ(g_turn_order[2] == COMBATANT_NONE, c.leaves_turn_order);
        if (c.leaves_turn_order) {
            EXPECT_EQ(g_party_actors[0].head.mode, 2);
        }
        if (c.system_text)
            EXPECT_TRUE(caption_shows(sys_system_text(static_cast<uint16_t>(c.system_text))));
        else
            EXPECT_FALSE(g_caption_kinds_running & 0x2);
        if (c.kind == ACTION_ITEM) {
            EXPECT_EQ(g_inventory.counts[0][3], 2) << "the reserved item went back";
        }
        // The loop goes on with the next entry.
        ASSERT_TRUE(h.run_until([] { return g_battle_subphase != 0 || g_battle_phase != 3; }, 120));
        EXPECT_EQ(g_action_actor, 3);
    }
}

TEST(ActionLoop, ACounterAttackUsesNoTurnOrderEntry) {
    BattleHarness h;
    start_battle(h);
    // The command aims at enemy 4 although the counter is expected to strike enemy 3, which shows
    // that a counter takes its target from the attacker and not from the stored command.
    command(0, ACTION_ATTACK, 4);
    command(1, ACTION_ATTACK, 4);
    g_party_actors[0].condition_word = COND_COUNTER_STANCE;  // answers every attack
    // Enemy 3 strikes the weakest member, member 0.
    g_enemy_combatants[0].capability = ENEMY_AIMS_AT_WEAKEST;
    g_party_actors[0].character.hp = 150;
    // Member 0 has no entry, so its appearance among the actors can only come from the counter.
    act_in_order({3, 1, 4});
    Picks p = run_phase(h, 3000);
    // Fatal, because the checks below index the first two targets.
    ASSERT_GE(p.actors.size(), 2u) << h.dump();
    EXPECT_EQ(p.targets[0], 0);
    EXPECT_EQ(p.actors, (std::vector<int>{3, 0, 1, 4})) << h.dump();
    EXPECT_EQ(p.targets[1], 3) << "the counter answers the attacker";
    EXPECT_EQ(g_turn_order[0], 3);
    EXPECT_EQ(g_turn_order[1], 1);
    EXPECT_EQ(g_turn_order[2], 4);
    EXPECT_FALSE(g_battle_flags & (BF_COUNTER | BF_COUNTER_CANCELLED));
}

TEST(ActionLoop, BoostsAreUsedUpUnlessTheAbilityKeepsThem) {
    struct Case {
        const char* what;
        uint8_t kind;
        uint16_t ability;
        bool keeps_40;
        bool keeps_80;
    };
    // The last case leaves ability 39 in g_ability_current but attacks, so an id from an earlier
    // cast must not save the boost when the kind is not an ability.
    const Case cases[] = {
        {"ability 39", ACTION_ABILITY, 39, true, false},
        {"ability 163", ACTION_ABILITY, 163, false, true},
        {"another ability", ACTION_ABILITY, 60, false, false},
        {"an attack", ACTION_ATTACK, 39, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One actor from each side, since the flags and counters are reached through the same view
        // for members and enemies.
        for (int actor : {0, 4}) {
            BattleHarness h;
            CombatantView v = btl_combatant(actor);
            *v.flags = 0x40 | 0x80 | 0x1000;
            // Counter 2 belongs to flag 0x40 and counter 3 to flag 0x80, and each pair is kept or
            // cleared together. The values 7 and 9 differ so that a mix-up would show, and 0x1000
            // checks that unrelated flags survive.
            v.counters[2] = 7;
            v.counters[3] = 9;
            g_action_actor = static_cast<uint8_t>(actor);
            g_action_kind = c.kind;
            g_ability_current = c.ability;
            btl_consume_boosts();
            EXPECT_EQ((*v.flags & 0x40) != 0, c.keeps_40);
            EXPECT_EQ((*v.flags & 0x80) != 0, c.keeps_80);
            EXPECT_EQ(v.counters[2], c.keeps_40 ? 7 : 0);
            EXPECT_EQ(v.counters[3], c.keeps_80 ? 9 : 0);
            EXPECT_TRUE(*v.flags & 0x1000);
        }
    }
}

TEST(ActionLoop, HoldingCancelTurnsAutomaticBattleOff) {
    for (bool hold : {false, true}) {
        SCOPED_TRACE(hold);
        BattleHarness h;
        start_battle(h);
        command(0, ACTION_ATTACK, 3);
        command(1, ACTION_ATTACK, 3);
        act_in_order({0, 1});
        g_battle_flags |= BF_AUTO_BATTLE;
        h.frame();
        h.frame();
        EXPECT_TRUE(g_battle_flags & BF_AUTO_BATTLE);
        // The script is counted from the harness's first frame, so the frames already run are
        // filled with zeros and the last word falls on the next frame.
        std::vector<uint16_t> pad(h.frames_run, 0);
        pad.push_back(hold ? kCancel : 0);
        h.pad_script(pad);
        h.frame();
        EXPECT_EQ((g_battle_flags & BF_AUTO_BATTLE) != 0, !hold);
        // The next round asks for commands again, or in automatic battle goes straight on.
        ASSERT_TRUE(h.run_until([] {
            // Accepts either outcome, so that a wrong one fails at the phase check below and not
            // as a timeout.
            return (g_battle_phase == 1 && g_battle_subphase == 2) || (g_battle_round == 2 && g_battle_phase == 3);
        }, 2000));
        EXPECT_EQ(g_battle_phase, hold ? 1 : 3);
    }
}

// With no foe left to aim at, an automatic attack (its target the strongest enemy) and an
// attack whose enemy is out do nothing: the member is not turned on itself or on its side, and
// the turn goes on.
TEST(ActionLoop, AnAttackWithNoFoeLeftToAimAtDoesNothing) {
    for (bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        BattleHarness h;
        start_battle(h);
        // Marks the whole array, including slots without an enemy, so no search for a target can
        // find one.
        for (EnemyCombatant& e : g_enemy_combatants) e.status |= STATUS_OUT;
        command(0, ACTION_ATTACK, 3);
        command(1, ACTION_ATTACK, 4);
        act_in_order({0, 1});
        if (automatic) g_battle_flags |= BF_AUTO_BATTLE;
        Picks p = run_phase(h);
        // Both members are still picked: an attack without a target uses up its turn and is not
        // skipped in the order.
        EXPECT_EQ(p.actors, (std::vector<int>{0, 1}));
        EXPECT_EQ(p.targets, (std::vector<int>{COMBATANT_NONE, COMBATANT_NONE}));
        EXPECT_EQ(g_party_actors[0].character.hp, 200) << h.dump();
        EXPECT_EQ(g_party_actors[1].character.hp, 200);
        for (int id = 0; id < COMBATANT_COUNT; id++) EXPECT_FALSE(*btl_combatant(id).condition & COND_HIT) << id;
    }
}

// The drawn ability replaces the action's argument, and its own targeting decides the target.
TEST(ActionLoop, RandomAbilitiesDrawFromTheirTablesAndAimByTheDrawnOne) {
    struct Case {
        uint16_t ability;
        int caster;
        double share_118;
    };
    const Case cases[] = {{36, 0, 0.5}, {37, 0, 0.25}, {140, 3, 0.25}};
    // Ability 118 is one of 15 entries here, yet it is expected in half of the draws, so the
    // entries are not equally likely. The lists only say which draws are allowed; no entry is
    // required to come up.
    const std::vector<uint8_t> table_36 = {118, 91, 94, 100, 97, 103, 92, 95, 101, 98, 70, 75, 82, 84, 85};
    const std::vector<uint8_t> table_37 = {118, 91, 94, 100, 97, 103, 92, 95, 101, 98, 102,
                                           106, 93, 96, 70,  71,  75, 82, 84, 85, 107, 108, 55};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ability);
        BattleHarness h;
        start_battle(h);
        // Every drawn ability: a group ability on the side of bit 0x20.
        for (int n = 1; n < ABILITY_COUNT; n++) h.ability(n).usage = 0x02 | 0x10 | 0x20;
        h.ability(118).usage = 0x02;  // on the caster itself
        int drawn_118 = 0;
        const int casts = 640;
        for (int i = 0; i < casts; i++) {
            // Written anew for every cast, because the draw before it replaced both the argument
            // and g_ability_current.
            command(c.caster, ACTION_ABILITY, 1, c.ability);
            g_action_actor = static_cast<uint8_t>(c.caster);
            g_action_kind = ACTION_ABILITY;
            g_action_actor_record = btl_combatant_head(c.caster);
            g_action_record = btl_combatant(c.caster).action;
            g_ability_current = c.ability;
            // Neither caster is combatant 1, so a target left over from the command cannot pass
            // for the drawn ability's own.
            g_battle_target = 1;
            g_battle_phase = 3;
            g_battle_subphase = 1;
            g_battle_step = ACTION_ABILITY;
            g_battle_substep = 1;
            g_battle_flags = BF_CAST_READY;
            btl_phase_actions();
            ASSERT_EQ(g_battle_substep, 2);
            // The ability that was commanded stays in g_cast_ability while g_ability_current
            // already holds the drawn one.
            EXPECT_EQ(g_cast_ability, c.ability & 0xFF);
            uint16_t drawn = g_ability_current;
            EXPECT_EQ(btl_combatant(c.caster).action->argument, drawn);
            const std::vector<uint8_t>& table = c.ability == 36 ? table_36 : table_37;
            EXPECT_NE(std::find(table.begin(), table.end(), drawn), table.end()) << drawn;
            if (drawn == 118) {
                drawn_118++;
                EXPECT_EQ(g_battle_target, c.caster);
            } else {
                EXPECT_EQ(g_battle_target, c.caster < 3 ? TARGET_ENEMIES : TARGET_PARTY);
            }
        }
        // With 640 casts, a share of 0.5 passes from 276 to 364 draws of 118, and 0.25 from 116 to
        // 204. The margin is at least three and a half standard deviations, so chance seldom
        // breaks it.
        EXPECT_NEAR(drawn_118 / double(casts), c.share_118, 0.07);
    }
}

// An effect that strikes a single enemy twice: the second blow finds it already out.
TEST(ActionLoop, ASecondHitOnAnEnemyAlreadyOutDoesNotRunItsDefeatAgain) {
    BattleHarness h;
    // With 1 HP against an attack of 200, the first blow puts the enemy out.
    start_battle(h, 1);
    g_party_actors[0].character.current.attack = 200;
    EnemyCombatant& e = g_enemy_combatants[0];
    e.experience = 25;
    uint8_t living = g_enemies_living;
    command(0, ACTION_ATTACK, 3);
    act_in_order({0});
    // Mode 6 is the reaction; waiting until it is left makes sure that the first defeat has been
    // fully counted before the second mark is set.
    ASSERT_TRUE(h.run_until([&] { return (e.status & STATUS_OUT) && e.head.mode != 6; }, 400));
    EXPECT_EQ(g_battle_exp_total, 25u);
    // Stands for the second blow. If the defeat ran again, the total would be 50 instead of 25 and
    // two enemies would be gone from the living count.
    e.condition |= COND_HIT;
    run_phase(h);
    EXPECT_EQ(g_battle_exp_total, 25u);
    EXPECT_EQ(g_enemies_living, living - 1);
}

// The enemy decides at its pick: a guard shows its caption and takes no time, a run away leaves
// the battle for good.
TEST(ActionLoop, AnEnemyGuardsAtOnceOrRunsAway) {
    for (bool runs : {false, true}) {
        SCOPED_TRACE(runs ? "run away" : "guard");
        BattleHarness h;
        start_battle(h);
        EnemyCombatant& e = g_enemy_combatants[0];
        e.action_pattern = runs ? 2 : 1;  // every roll the same choice
        e.capability = runs ? ENEMY_MAY_RUN_AWAY : ENEMY_MAY_GUARD;
        // A value other than 0, so that the total of 0 after the escape proves the runaway was not
        // counted as defeated.
        e.experience = 40;
        act_in_order({3});
        h.frame();  // pick
        h.frame();  // scripted-battle call
        EXPECT_EQ(g_action_kind, runs ? 3 : 2);
        h.frame();  // the kind's first step
        if (!runs) {
            EXPECT_EQ(g_battle_subphase, 0);
            EXPECT_TRUE(caption_shows(sys_system_text(127)));
            // The caption's text is shared, so the enemy's name has to be in string 0 when it is
            // drawn.
            EXPECT_EQ(std::memcmp(g_name_strings[0], e.name, sizeof e.name), 0);
            EXPECT_TRUE(e.condition & COND_GUARDING);
            continue;
        }
        EXPECT_EQ(e.head.mode, 9);
        EXPECT_TRUE(caption_shows(btl_fixed_caption(10)));
        run_phase(h);
        EXPECT_EQ(e.head.flags, 0) << "the slot is free";
        EXPECT_EQ(g_battle_exp_total, 0u);
        EXPECT_EQ(g_enemies_living, 1);
    }
}

// An enemy's ability runs its whole course: caption, cast, release (the AP is spent there), the
// launcher's mark and the reaction, then the effects file comes back.
TEST(ActionLoop, AnEnemyAbilityCastsReleasesAndReloadsTheEffectsFile) {
    BattleHarness h;
    h.expect_load(208);
    start_battle(h);
    AbilityRecord& r = h.ability(50);  // its launcher has a data file
    std::memcpy(r.name, "Gust", 5);
    r.usage = 0x02 | 0x40 | 0x20;  // one party member
    r.ap_cost = 3;
    EnemyCombatant& e = g_enemy_combatants[0];
    e.action_pattern = 3;  // every roll an ability
    e.capability = ENEMY_USES_ABILITIES;
    // Whichever slot the enemy draws from, the result is ability 50.
    std::memset(e.abilities, 50, sizeof e.abilities);
    e.ap = 10;
    act_in_order({3});
    // The same three frames as for a guard: the pick, the scripted-battle call and the first step
    // of the kind.
    h.run_frames(3);
    EXPECT_EQ(g_action_kind, ACTION_ABILITY);
    EXPECT_TRUE(caption_shows(g_caption_text));
    EXPECT_STREQ(reinterpret_cast<const char*>(g_caption_text), "Gust");
    // Noted now, since later steps may change g_battle_target. The check below is fatal because
    // the value indexes the party.
    uint8_t target = g_battle_target;
    ASSERT_LT(target, 3);
    run_phase(h);
    EXPECT_EQ(e.ap, 7);
    EXPECT_EQ(g_battle_phase, 4);
    std::string dump = h.dump();
    EXPECT_NE(dump.find("load 208"), std::string::npos) << dump;
    EXPECT_FALSE(g_battle_flags & BF_EFFECT_LOADED);
    EXPECT_EQ(g_party_actors[target].condition_word & 0xF0, 0u) << "its reaction has run";
}

// After an enemy's ability, each member that was marked as learning it gets one message.
TEST(ActionLoop, LearningAnnouncementsOneMessageAFrame) {
    for (bool learnable : {true, false}) {
        SCOPED_TRACE(learnable);
        BattleHarness h;
        start_battle(h);
        AbilityRecord& r = h.ability(50);
        std::memcpy(r.name, "Gust", 5);
        r.element_flags = learnable ? 0x200 : 0;
        command(3, ACTION_ABILITY, 0, 50);
        g_action_actor = 3;
        g_action_kind = ACTION_ABILITY;
        g_party_actors[0].condition_word = COND_LEARNS;
        g_party_actors[1].condition_word = COND_LEARNS;
        std::memcpy(g_party_actors[1].character.name, "Bo", 3);
        g_battle_phase = 3;
        g_battle_subphase = 3;
        g_battle_step = 0;
        g_battle_flags = BF_ACTION_DONE;
        uint8_t first = g_battle_message_write;
        btl_phase_actions();
        ASSERT_EQ(g_battle_step, 1);
        btl_phase_actions();
        btl_phase_actions();
        // The write position wraps with a mask, which needs a power of two as ring size.
        EXPECT_EQ(g_battle_message_write, (first + 2) & (MESSAGE_RING_SIZE - 1)) << "one a frame";
        EXPECT_EQ(g_battle_messages[first].text, sys_system_text(learnable ? 36 : 35));
        if (learnable) {
            // Two messages are out, and the name strings hold only the latest one's words, so they
            // show member 1 and not member 0.
            EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[0]), "Bo");
            EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[1]), "Gust");
        }
        EXPECT_FALSE(g_party_actors[0].condition_word & COND_LEARNS);
        EXPECT_EQ(g_battle_step, 1);
        // No member is marked any more, so this call posts nothing and moves on to step 2.
        btl_phase_actions();
        EXPECT_EQ(g_battle_step, 2);
        btl_phase_actions();
        EXPECT_EQ(g_battle_subphase, 4);
        EXPECT_EQ(btl_ability_known(50), learnable);
    }
}

}  // namespace
