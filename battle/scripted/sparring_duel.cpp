// Formation 26, the sparring match (twenty rounds, its counters kept for the story), and
// formation 27, the duel (it ends as soon as a party member neither observes nor guards).
#include "battle/actors/enemy_behaviour.h"
#include "battle/actors/enemy_setup.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/scripted/scripted.h"
#include "battle/species/boss_memory.h"
#include "core/data/game_state.h"
#include "field/objects/animation.h"

namespace {

// Runs the rules of two scripted battles from the numbered points at which the battle flow calls
// in. Point 0 follows an action: the sparring match adds it to its counters, the duel checks who
// fell or who attacked. Point 2 ends the match on its round limit and starts the duel's stance.
// The duel records its outcome as bits in g_battle_script_work, which its victory and tear-down
// hooks read back.
constexpr uint8_t OVER_SCRIPTED = 0x04;
// A work bit has a meaning only within its formation: the same 0x20 is the broken stance in the
// duel.
constexpr uint8_t WORK_COUNTER_SHOWN = 0x20;

uint8_t& work() { return g_battle_script_work; }

// ---- the sparring match

void count_the_action() {
    const EnemyCombatant& opponent = g_enemy_combatants[0];
    // Id 3 is enemy slot 0. A positive hp_change is HP lost, so healing adds nothing, and a blow
    // met by a guard counts as one guard without its damage.
    if (g_action_actor == 3 && btl_is_party(g_battle_target)) {
        const int16_t change = btl_combatant(g_battle_target).action->hp_change;
        if (change > 0) g_boss_memory.damage_dealt += static_cast<uint32_t>(change);
    } else if (g_battle_target == 3 || (g_battle_target & TARGET_EVERYBODY)) {
        if (opponent.condition & COND_GUARDING)
            g_boss_memory.guard_count++;
        else if (opponent.action.hp_change > 0)
            g_boss_memory.damage_taken += static_cast<uint32_t>(opponent.action.hp_change);
    }
}

}  // namespace

// g_boss_memory outlives the battle, so without this a second match would add to the first one's
// totals.
void btl_sparring_setup() {
    g_boss_memory.damage_taken = 0;
    g_boss_memory.damage_dealt = 0;
    g_boss_memory.guard_count = 0;
}

uint8_t btl_sparring_flow(uint8_t point) {
    switch (point) {
    case 0:
        count_the_action();
        break;
    case 1:
        if (g_turn_index == 1 && g_enemy_combatants[0].action_pattern == 1) {
            EnemyCombatant& e = g_enemy_combatants[0];
            btl_enemy_set_state(e, 2);
            e.condition |= COND_GUARDING;
            e.action.kind = ACTION_GUARD;
        }
        break;
    case 2:
        if (g_battle_round == 21) g_battle_over |= OVER_SCRIPTED;  // twenty rounds
        break;
    case 3:
        // The bit keeps later calls from spawning more counters. It is set even when no task slot
        // was free, so there is no second try.
        if (g_battle_phase == 1 && !(work() & WORK_COUNTER_SHOWN)) {
            btl_spawn_round_counter();
            work() |= WORK_COUNTER_SHOWN;
        }
        break;
    default:
        break;
    }
    return 0;
}

void btl_sparring_victory() {
    btl_party_posing();
    g_script_scratch[0] = 4;
    btl_end_battle_3();
}

// ---- the duel

namespace {

// Species 33's callbacks use two of these by value: while 0x08 is set its chosen action becomes 0,
// and a hit on it sets 0x20.
enum : uint8_t {
    WORK_FIRST_FELL = 0x01,
    WORK_SECOND_FELL = 0x02,
    WORK_ATTACKED = 0x04,
    WORK_STANCE = 0x08,
    WORK_STANCE_NEXT = 0x10,
    WORK_STANCE_BROKEN = 0x20,
};

}  // namespace

uint8_t btl_duel_flow(uint8_t point) {
    if (point == 0) {
        if (btl_combatant_is_out(3)) {
            work() |= WORK_FIRST_FELL;
            g_battle_over |= OVER_SCRIPTED;
        }
        if (btl_combatant_is_out(4)) {
            work() |= WORK_SECOND_FELL;
            g_battle_over |= OVER_SCRIPTED;
        }
        // g_turn_index is already past the actor, hence the minus one and the test against 0. A
        // standing stance suspends this check.
        if (g_battle_over == 0 && !(work() & WORK_STANCE) && g_turn_index > 0 && g_turn_index <= TURN_ORDER_SIZE) {
            const uint8_t id = g_turn_order[g_turn_index - 1];
            if (btl_is_party(id) && !(*btl_combatant(id).condition & (COND_OBSERVING | COND_GUARDING))) {
                work() |= WORK_ATTACKED;
                g_battle_over = OVER_SCRIPTED;
            }
        }
        // Done after the check above, so the action that broke the stance is still judged with the
        // stance up.
        if (work() & WORK_STANCE_BROKEN) work() &= static_cast<uint8_t>(~(WORK_STANCE_BROKEN | WORK_STANCE));
    } else if (point == 2) {
        if (!(g_battle_over & OVER_SCRIPTED) && (work() & WORK_STANCE_NEXT)) {
            work() &= static_cast<uint8_t>(~WORK_STANCE_NEXT);
            ObjectHead* saved = g_current_object;
            // The animation call works on g_current_object, so that is pointed at slot 1 and put
            // back afterwards.
            g_current_object = &g_enemy_combatants[1].head;
            fld_set_animation_if_new(12);
            g_current_object = saved;
            work() |= WORK_STANCE;
        }
    }
    return 0;
}

void btl_duel_victory() {
    btl_party_posing();
    // The last match wins: both fallen gives 7, not 15.
    if (work() & WORK_FIRST_FELL) g_scene_substep = 15;
    if (work() & WORK_SECOND_FELL) g_scene_substep = 7;
    if (work() & WORK_ATTACKED) g_scene_substep = 20;
    btl_end_battle_3();
}

void btl_duel_teardown() {
    if (work() & WORK_FIRST_FELL) btl_copy_to_field_enemy_actor(1, &g_enemy_combatants[0].head, 0);
    btl_show_field_enemy_actor(1);
    if (work() & WORK_SECOND_FELL) btl_copy_to_field_enemy_actor(2, &g_enemy_combatants[1].head, 0);
    btl_show_field_enemy_actor(2);
}
