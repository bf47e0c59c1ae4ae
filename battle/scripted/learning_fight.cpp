// Formation 34, the learning fight: one member acts next and learns ability 64 by using it; and
// formation 38's view, which looks between the enemies and the battle centre.
#include "abilities/ability_helpers.h"
#include "battle/actors/enemy_records.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/scripted/script_tables.h"
#include "battle/scripted/scripted.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "field/actors/view.h"
#include "field/party/encounter_setup.h"
#include "field/party/party_actor.h"

namespace {

// Makes sure the chosen member gets the ability, either in its own forced turn or at the victory.
// Set-up finds that member's party index; the flow hook first moves the member up in the turn
// order, then swaps its action for the ability. Two bits in g_battle_script_work keep each of
// these steps from happening twice. The last function is separate and aims the view for another
// formation.
constexpr uint8_t LEARNT_ABILITY = 64;
constexpr uint8_t WORK_NEXT = 0x1;
constexpr uint8_t WORK_LEARNT = 0x2;
constexpr uint8_t OVER_VICTORY = 0x02;
constexpr uint8_t OVER_NO_MUSIC = 0x08;

uint8_t& work() { return g_battle_script_work; }

void learn() {
    sys_learn_ability(LEARNT_ABILITY, 4, false, false);
    sys_learn_ability(LEARNT_ABILITY, g_script_counters.learner, false, true);
}

}  // namespace

void btl_learning_setup() {
    // 255 stands for no learner. It lies above the party indices, so the range tests in the flow
    // and victory hooks skip it.
    g_script_counters.learner = 255;
    const uint8_t id = g_battle_script_table.learning_character;
    // The id indexes g_character_slot_of_id below, so one out of range must stop here.
    if (id >= CHARACTER_ID_COUNT) return;
    for (uint8_t p = 0; p < PARTY_COMBATANTS; p++) {
        const PartyActor& m = g_party_actors[p];
        if ((m.head.flags & OBJ_ACTIVE) && m.record_index == g_character_slot_of_id[id]) {
            g_script_counters.learner = p;
            return;
        }
    }
}

uint8_t btl_learning_flow(uint8_t point) {
    const uint8_t member = g_script_counters.learner;
    if (member >= PARTY_COMBATANTS) return 0;
    PartyActor& m = g_party_actors[member];
    // A dragon signal or confusion puts the move off rather than cancelling it: WORK_NEXT stays
    // clear and the next point 5 tries again.
    if (point == 5 && !(g_battle_flags & BF_DRAGON_SIGNAL) && !(work() & WORK_NEXT) &&
        !(m.character.status & STATUS_CONFUSED)) {
        work() |= WORK_NEXT;
        btl_insert_next_actor(member);
    }
    if (point == 1 && (work() & WORK_NEXT) && !(work() & WORK_LEARNT) && g_action_actor == member) {
        // Replaces whatever the member chose, in its own state and in the current action's
        // globals, with the ability aimed at itself.
        m.state.action.kind = ACTION_ABILITY;
        m.state.action.argument = LEARNT_ABILITY;
        m.state.action.target_code = member;
        g_action_kind = ACTION_ABILITY;
        g_battle_target = member;
        g_ability_current = LEARNT_ABILITY;
        work() |= WORK_LEARNT;
        learn();
    }
    return 0;
}

void btl_learning_victory() {
    if (!(g_battle_over & OVER_VICTORY)) {
        btl_end_battle_2();
        return;
    }
    btl_party_posing();
    // A battle won before the forced turn still teaches the ability, provided a learner was found.
    if (!(work() & WORK_LEARNT) && g_script_counters.learner < PARTY_COMBATANTS) learn();
    g_battle_over |= OVER_NO_MUSIC;
    btl_end_battle_1();
    g_scene_substep++;
}

void btl_view_setup_38() {
    // Set before the centring call, which works from the current targets.
    g_battle_target = TARGET_ENEMIES;
    ObjectHead* saved = g_current_object;
    // The head of enemy slot 7 is borrowed as a place for the computed centre, so its position is
    // overwritten.
    ObjectHead& centre = g_enemy_combatants[7].head;
    g_current_object = &centre;
    abl_centre_current_on_targets();
    g_current_object = saved;
    g_view_scroll_speed = 32;
    // The sum is made in 64 bits so that two large 32-bit coordinates can't overflow. Values of
    // 300 and 100 give a target of 200.
    g_view_target_x = static_cast<int32_t>((static_cast<int64_t>(centre.x) + g_battle_centre_x) / 2);
    g_view_target_z = static_cast<int32_t>((static_cast<int64_t>(centre.z) + g_battle_centre_z) / 2);
}
