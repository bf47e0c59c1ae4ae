// Formation 25, the tutorial: party member 0 against one enemy (species 31) in a fixed turn
// order, with area messages that explain each turn, a counter and an ability; the member
// leaves with the HP and AP it came with.
#include <algorithm>
#include <cstring>

#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_records.h"
#include "battle/rules/combatants.h"
#include "battle/rules/battle_rules.h"
#include "battle/scripted/scripted.h"
#include "battle/species/boss_memory.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "field/party/party_actor.h"

namespace {

// Plays a fixed lesson by overwriting the battle's own choices. At point 3 it takes the opening
// steps one per call, tracked by these bits in g_battle_script_work, and forces the counters; at
// point 0, after an action, it shows the next message and sets the member's next action by
// g_turn_index. Setup must run before victory, which gives back the HP and AP saved there.
enum : uint8_t {
    WORK_MESSAGE_25 = 0x01,
    WORK_GUARD_POSE = 0x02,
    WORK_MESSAGE_26 = 0x04,
    WORK_ORDER_SET = 0x10,
    WORK_COUNTER_SHOWN = 0x20,
};
// Id 0 is the member, 3 the enemy. All seven turns belong to one real round, and the switch in
// after_each_action relies on this order.
const uint8_t k_turn_order[7] = {0, 3, 0, 3, 0, 3, 0};

uint8_t& work() { return g_battle_script_work; }
PartyActor& member_0() { return g_party_actors[0]; }
bool counter_pending() { return (g_battle_flags & BF_COUNTER) != 0; }

void fix_the_first_round() {
    PartyActor& m = member_0();
    EnemyCombatant& e = g_enemy_combatants[0];
    m.state.action.target_code = 3;
    e.condition |= COND_GUARDING;
    e.action.kind = ACTION_GUARD;
    m.state.action.kind = ACTION_ATTACK;
    stat_counter_pct(m.character.current) = 100;
    stat_critical_pct(m.character.current) = 0;
    // Clearing first keeps ids of the old order out of the entries past the seventh.
    std::memset(g_turn_order, COMBATANT_NONE, sizeof g_turn_order);
    std::memcpy(g_turn_order, k_turn_order, sizeof k_turn_order);
    g_turn_count = sizeof k_turn_order;
}

// What each flow step may do once, the first that is not done yet.
void explain_in_order() {
    // The else-if chain does one thing per call, so the messages and the guard pose come on
    // separate steps. Nothing after the turn order can start before WORK_ORDER_SET.
    if (g_battle_phase == 1 && !(work() & WORK_COUNTER_SHOWN)) {
        btl_spawn_round_counter();
        work() |= WORK_COUNTER_SHOWN;
    } else if (g_battle_phase == 3 && g_battle_subphase == 0 && !(work() & WORK_ORDER_SET)) {
        fix_the_first_round();
        work() |= WORK_ORDER_SET;
    } else if ((work() & WORK_ORDER_SET) && !(work() & WORK_MESSAGE_25)) {
        btl_script_area_message(25);
        work() |= WORK_MESSAGE_25;
    } else if ((work() & WORK_ORDER_SET) && !(work() & WORK_GUARD_POSE)) {
        btl_enemy_play_animation_as_current(3, 8);
        work() |= WORK_GUARD_POSE;
    } else if ((work() & WORK_ORDER_SET) && !(work() & WORK_MESSAGE_26)) {
        btl_script_area_message(26);
        work() |= WORK_MESSAGE_26;
    }
}

void every_step() {
    explain_in_order();
    PartyActor& m = member_0();
    if (g_turn_index == 4 && m.head.mode == 6 && m.head.state == 1) {
        // The enemy's strike at this turn does nothing.
        m.state.action.hp_change = m.state.action.ap_change = 0;
        g_action_kind = 255;
    }
    // Turns 4 and 6 are the enemy's second and third; the member's counter to them is forced here.
    if ((g_turn_index == 4 || g_turn_index == 6) && m.head.mode == 2 && m.head.state == 0) g_battle_flags |= BF_COUNTER;
}

void after_each_action() {
    PartyActor& m = member_0();
    // Makes the round counter move although the turns share one round: index 1 gives round 1 (20
    // left), 2 and 3 give 2, 4 and 5 give 3, 6 gives 4 (17 left).
    g_battle_round = g_turn_index / 2u + 1;
    switch (g_turn_index) {
    case 1: btl_script_area_message(27); break;
    case 2:
        btl_script_area_message(28);
        // The member acts next, as entry 2 of the order is 0, so its action is set now.
        m.state.action.kind = ACTION_ATTACK;
        break;
    case 3: btl_script_area_message(29); break;
    case 4:
        // With a counter still pending the step is left for a later call at the same index.
        if (counter_pending()) break;
        m.state.action.kind = ACTION_ABILITY;
        m.state.action.argument = 70;
        break;
    case 5: btl_script_area_message(30); break;
    case 6:
        if (counter_pending()) break;
        btl_script_area_message(31);
        m.state.action.kind = ACTION_ATTACK;
        stat_counter_pct(m.character.current) = 100;
        // The last turn is the member's attack, which now needs to take only one HP.
        g_enemy_combatants[0].hp = 1;
        break;
    default: break;
    }
}

}  // namespace

void btl_tutorial_setup() {
    CharacterRecord& c = member_0().character;
    // The whole values: HP and AP above 255 come back as they were.
    g_script_counters.saved_hp = c.hp;
    g_script_counters.saved_ap = c.ap;
    g_encounter_result = 3;  // nobody acts in the first round
    // Filled only after the save above: a member with 40 of 120 HP fights with 120 and leaves with
    // 40.
    c.hp = c.current.max_hp;
    c.ap = c.current.max_ap;
}

uint8_t btl_tutorial_flow(uint8_t point) {
    if (point == 3) every_step();
    if (point == 0) after_each_action();
    return 0;
}

void btl_tutorial_species31_chosen() {
    // The callback belongs to the species, which may stand in other formations too. At turn index
    // 0 the guard set by fix_the_first_round is kept.
    if (g_battle_formation != 25) return;
    if (g_turn_index != 0) g_enemy_current->condition &= ~COND_GUARDING;
    g_action_kind = ACTION_ATTACK;
}

void btl_tutorial_victory() {
    CharacterRecord& c = member_0().character;
    c.hp = g_script_counters.saved_hp;
    c.ap = g_script_counters.saved_ap;
    g_scene_substep = 4;
    btl_end_battle_3();
}

void btl_tutorial_teardown() {
    btl_hold_and_fade();
    g_party_count = 3;
    // The copy is bounded by the three-byte list; a length of 0 leaves g_battle_members as it is.
    const int n = std::min<int>(g_boss_memory.party_list_length, sizeof g_boss_memory.party_list);
    if (n > 0) std::memcpy(g_battle_members, g_boss_memory.party_list, static_cast<size_t>(n));
}
