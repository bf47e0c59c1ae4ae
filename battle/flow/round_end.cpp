// Phase 4: the round end. It grants the party an extra round or counts the round, then runs the
// end-of-round effects one after the other (each waiting for its caption or its animations),
// and starts the next round or the battle end.
#include <cstring>

#include "battle/actors/party_actors.h"
#include "battle/display/captions.h"
#include "battle/display/battle_windows.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/menus/dragon_menu.h"
#include "battle/rules/ability_damage.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "field/party/party_actor.h"

using BattleRoutine = void (*)();

constexpr uint32_t FLAG_CANNOT_ACT = 0x1;
constexpr uint32_t FLAG_DRAGON_FORM = 0x2;
constexpr uint32_t FLAG_EXCLUSIVE = 0x10;
constexpr uint32_t FLAG_FORM_PAID = 0x20;      // the form costs nothing this round
constexpr uint32_t FLAG_COUNTDOWN = 0x4000;
constexpr uint32_t FLAG_EXTRA_TURN = 0x8000;
// btl_tick_round_counters() stops the countdown's counter at this same value: bump() with limit 2
// takes it through 0, 1 and 2 to 3. The two have to be changed together, because countdown() tests
// for exactly 3.
constexpr uint8_t COUNTDOWN_ROUNDS = 3;
constexpr uint8_t STATUS_0800_ROUNDS = 5;
constexpr uint8_t RESULT_SHOW_HP = 0x11;
constexpr uint8_t RESULT_SHOW_AP = 0x02;
constexpr int FILE_COMMON_SOUNDS = 305;
constexpr uint8_t WEAPON_DRAIN = 82;
constexpr uint8_t ARMOUR_REGEN = 31;
constexpr uint8_t ACCESSORY_REGEN_A = 22;
constexpr uint8_t ACCESSORY_REGEN_B = 23;
constexpr uint8_t CAPTION_FRAMES = 45;

// During exclusive rounds a combatant without FLAG_EXCLUSIVE is passed over as well, so its
// counters stand still and no round-end effect reaches it.
static bool excluded(int id) {
    if (btl_combatant_is_out(id)) return true;
    return g_exclusive_rounds != 0 && !(*btl_combatant(id).flags & FLAG_EXCLUSIVE);
}

// The parameters land one level off their names: `state` goes to mode, `sub_state` to state and
// `sub_state2` to sub_state. The lowest level is zeroed so that no step of the previous state is
// carried into the new one.
static void to_state(int id, uint8_t state, uint8_t sub_state, uint8_t sub_state2) {
    ObjectHead& h = *btl_combatant_head(id);
    h.mode = state;
    h.state = sub_state;
    h.sub_state = sub_state2;
    h.sub_sub_state = 0;
}

// The reaction applies the HP change the action record holds (and shows the number).
static void start_round_end_change(int id, uint8_t result_flags) {
    // The caller fills in the record's change first. Setting the combatant busy is what makes the
    // following wait_busy() step hold the later effects back.
    btl_combatant(id).action->result_flags = result_flags;
    to_state(id, 6, 5, 0);
    btl_set_busy(id);
}

static void centre_caption(uint16_t system_text) {
    btl_open_centre_caption_window();
    btl_open_caption(2, 0, 0, CAPTION_FRAMES, sys_system_text(system_text));
}

// ---------------------------------------------------------------------------------------------
// Sub-phase 0

void btl_check_extra_round() {
    // The tests run left to right, so btl_mark_extra_turns() is not called after an extra round or
    // during exclusive rounds. An extra round therefore cannot lead straight to another: at its
    // end g_extra_round is 1, and the code below resets it and counts both rounds as one.
    if (g_extra_round == 0 && g_exclusive_rounds == 0 && btl_mark_extra_turns() && g_encounter_result != 2) {
        // The marked combatants get a round of their own: it is not counted and has no effects.
        g_extra_round = 1;
        // Only the step moves, not the sub-phase: the next steps are pass_step() and
        // btl_next_round_or_end(), which bypasses the effects of sub-phase 1.
        g_battle_step++;
        return;
    }
    for (int id = 0; id < COMBATANT_COUNT; id++) *btl_combatant(id).flags &= ~FLAG_EXTRA_TURN;
    g_extra_round = 0;
    g_battle_round++;
    btl_tick_round_counters();
    g_battle_step = 0;
    g_battle_subphase++;
}

// The counter comes to rest at the limit plus one and cannot wrap: with limit 5 it climbs from 0
// to 6 and stays there.
static void bump(uint8_t& counter, uint8_t while_at_most) {
    if (counter <= while_at_most) counter++;
}

void btl_tick_round_counters() {
    for (int id = 0; id < COMBATANT_COUNT; id++) {
        if (excluded(id)) continue;
        CombatantView v = btl_combatant(id);
        uint8_t& first = v.counters[0];
        if (btl_is_party(id)) {
            if (*v.flags & FLAG_CANNOT_ACT) bump(first, 5);
            if (*v.status & STATUS_0800) bump(v.counters[1], 5);
        }
        if (*v.flags & FLAG_COUNTDOWN) bump(first, 2);
    }
    // Counted down after the loop above, so the last exclusive round still advances only the
    // flagged combatants' counters. Once it drops from 1 to 0, excluded() no longer looks at the
    // flag, and the effects of this same round end reach everyone who is not out.
    if (g_exclusive_rounds != 0 && --g_exclusive_rounds == 0)
        for (int id = 0; id < COMBATANT_COUNT; id++)
            if (!btl_combatant_is_out(id)) *btl_combatant(id).flags &= ~FLAG_EXCLUSIVE;
}

static void pass_step() { g_battle_step++; }

static const BattleRoutine k_check_steps[] = {
    btl_check_extra_round,  // 0
    pass_step,              // 1
    btl_next_round_or_end,  // 2
};

static void round_end_check() { dispatch(k_check_steps, g_battle_step); }

// ---------------------------------------------------------------------------------------------
// Sub-phase 1: the effects. Each answers true when it ends the frame (a caption shown, a
// combatant set busy, or a wait that goes on); otherwise the next one runs in the same frame.

using RoundEffectFn = bool (*)();

// A combatant whose count has arrived at 3 loses all the HP it has: with 240 HP left the change is
// 240, positive meaning damage. Count and flag are cleared together so that it does not strike
// again next round.
static bool countdown() {
    bool any = false;
    for (int id = 0; id < COMBATANT_COUNT; id++) {
        if (excluded(id)) continue;
        CombatantView v = btl_combatant(id);
        if (!(*v.flags & FLAG_COUNTDOWN) || v.counters[0] != COUNTDOWN_ROUNDS) continue;
        v.counters[0] = 0;
        *v.flags &= ~FLAG_COUNTDOWN;
        v.action->hp_change = static_cast<int16_t>(*v.hp);
        start_round_end_change(id, RESULT_SHOW_HP);
        any = true;
    }
    // The step moves on before the result is returned, so an effect that ends the frame is not run
    // a second time. The other effects do the same; wait_busy() alone can leave the step where it
    // is.
    g_battle_step++;
    if (any) centre_caption(45);
    return any;
}

static bool wait_busy() {
    if (g_battle_busy != 0) return true;
    g_battle_flags &= static_cast<uint16_t>(~BF_ACTION_DONE);
    g_battle_step++;
    return false;
}

// One combatant named by its name and text `one`, several by text `several`.
static bool announce(int count, int first, uint16_t one, uint16_t several) {
    if (count == 0) return false;
    if (count == 1) {
        if (btl_is_party(first))
            btl_name_member(static_cast<uint8_t>(first));
        else
            btl_name_enemy(static_cast<uint8_t>(first));
    }
    centre_caption(count == 1 ? one : several);
    return true;
}

static bool status_0800_ends() {
    int count = 0, first = 0;
    for (int id = 0; id < PARTY_COMBATANTS; id++) {
        if (excluded(id)) continue;
        PartyActor& p = g_party_actors[id];
        CharacterRecord& c = p.character;
        if (!(c.status & STATUS_0800) || p.round_counter_2 != STATUS_0800_ROUNDS) continue;
        p.round_counter_2 = 0;
        c.hp = c.current.max_hp;
        c.ap = c.current.max_ap;
        c.margin = c.current.gauge_max;
        // The mask covers the low eight status bits along with 0x0800, so those conditions are
        // cured too.
        btl_cure_status(id, 0x08FF);
        if (count++ == 0) first = id;
    }
    g_battle_step++;
    return announce(count, first, 43, 44);
}

// Both ends of the id range are included. Each affected combatant rolls once; a failure adds to
// its recovery_counter and a success sets it back to 0. If nobody recovers, announce() gets a
// count of 0 and returns false, and the next effect runs in the same frame.
static bool recover(int from, int to, uint16_t bit, uint16_t one, uint16_t several) {
    int count = 0, first = 0;
    for (int id = from; id <= to; id++) {
        if (excluded(id)) continue;
        CombatantView v = btl_combatant(id);
        if (!(*v.status & bit)) continue;
        if (btl_recovery_roll(id)) {
            v.action->recovery_counter = 0;
            btl_cure_status(id, bit);
            if (count++ == 0) first = id;
        } else {
            v.action->recovery_counter++;
        }
    }
    g_battle_step++;
    return announce(count, first, one, several);
}

static bool party_wakes() { return recover(0, 2, STATUS_0040, 37, 38); }
static bool enemies_wake() { return recover(3, 10, STATUS_0040, 37, 39); }
static bool party_come_round() { return recover(0, 2, STATUS_CONFUSED, 40, 41); }
static bool enemies_come_round() { return recover(3, 10, STATUS_CONFUSED, 40, 42); }

static bool poison() {
    bool any = false;
    for (int id = 0; id < COMBATANT_COUNT; id++) {
        if (excluded(id)) continue;
        CombatantView v = btl_combatant(id);
        if (!(*v.status & STATUS_0080)) continue;
        btl_calc_status_damage(id);
        // Zeroed so that no AP change left by an earlier action stays in the record beside the new
        // HP change.
        v.action->ap_change = 0;
        start_round_end_change(id, RESULT_SHOW_HP);
        any = true;
    }
    g_battle_step++;
    if (any) centre_caption(24);
    return any;
}

// Rounds to the nearest whole number: 230 gives 240 / 20 = 12, and a maximum below 10 gives 0.
static int twentieth(int max_hp) { return (max_hp + 10) / 20; }

// All sources are summed into one signed change per member, so gain and drain can cancel out:
// character 6 with 400 maximum HP and WEAPON_DRAIN gets -20 + 20 = 0, and no reaction is started.
static bool regeneration() {
    bool any = false;
    for (int id = 0; id < PARTY_COMBATANTS; id++) {
        if (excluded(id)) continue;
        PartyActor& p = g_party_actors[id];
        const CharacterRecord& c = p.character;
        const int max_hp = c.current.max_hp;
        int change = 0;  // positive: damage
        if (g_party_formation == 5) change -= 1;
        if (c.character_id == 6) change -= twentieth(max_hp);
        if ((c.character_id == 7 || c.character_id == 0) && (p.flag_word & FLAG_DRAGON_FORM) && g_dragon_form == 18)
            change -= twentieth(max_hp);
        if (c.weapon == WEAPON_DRAIN) {
            change += twentieth(max_hp);
            // The drain never kills.
            if (change >= c.hp) change = c.hp - 1;
        }
        if (c.armour[2] == ARMOUR_REGEN) change -= 1;
        for (uint8_t accessory : c.accessories) {
            if (accessory == ACCESSORY_REGEN_A) change -= 1;
            if (accessory == ACCESSORY_REGEN_B) change -= 1;
        }
        if (c.status & STATUS_0001) change -= max_hp / 2;
        // Stored even when it is 0, which replaces the value that poison() or an earlier action
        // left there.
        p.state.action.hp_change = static_cast<int16_t>(change);
        if (change == 0) continue;
        start_round_end_change(id, RESULT_SHOW_HP);
        any = true;
    }
    for (int id = 3; id < COMBATANT_COUNT; id++) {
        if (excluded(id)) continue;
        CombatantView v = btl_combatant(id);
        if (!(*v.status & STATUS_0001)) continue;
        v.action->hp_change = static_cast<int16_t>(-(v.stats->max_hp / 2));
        start_round_end_change(id, RESULT_SHOW_HP);
        any = true;
    }
    g_battle_step++;
    return any;
}

static bool dragon_upkeep() {
    bool any = false;
    // Half the gene cost, rounded up: 21 gives 11.
    const int cost = (g_gene_ap_cost + 1) / 2;
    for (int id = 0; id < PARTY_COMBATANTS; id++) {
        if (excluded(id)) continue;
        PartyActor& p = g_party_actors[id];
        if (!btl_member_in_dragon_form(id)) continue;
        // The flag covers a single upkeep. It is used up here, so the member pays at the next one.
        if (p.flag_word & FLAG_FORM_PAID) {
            p.flag_word &= ~FLAG_FORM_PAID;
            continue;
        }
        CombatantAction& a = p.state.action;
        if (p.character.ap < cost) {
            // Too little AP to keep the form: the member changes back.
            to_state(id, 6, 4, 4);
            btl_set_busy(id);
            any = true;
            continue;
        }
        a.hp_change = 0;
        a.ap_change = static_cast<int16_t>(cost);
        p.character.ap = static_cast<uint16_t>(p.character.ap - cost);
        if (cost == 0) continue;
        start_round_end_change(id, RESULT_SHOW_AP);
        any = true;
    }
    g_battle_step++;
    return any;
}

// Effects that set combatants busy are each followed by wait_busy, because they share one action
// record per combatant: without the wait, regeneration would overwrite the HP change poison had
// just stored. The effects that only show a caption need no such step.
static const RoundEffectFn k_round_effects[] = {
    countdown,           // 0
    wait_busy,           // 1
    status_0800_ends,    // 2
    party_wakes,         // 3
    enemies_wake,        // 4
    party_come_round,    // 5
    enemies_come_round,  // 6
    poison,              // 7
    wait_busy,           // 8
    regeneration,        // 9
    wait_busy,           // 10
    dragon_upkeep,       // 11
    wait_busy,           // 12
};
constexpr uint8_t ROUND_EFFECT_STEPS = sizeof k_round_effects / sizeof k_round_effects[0];

void btl_round_effects() {
    // An effect that returns false is followed at once by the next, so a round end with nothing to
    // do runs through the whole table in one call.
    while (g_battle_phase == 4 && g_battle_subphase == 1) {
        if (g_battle_step >= ROUND_EFFECT_STEPS) {
            g_battle_subphase++;
            g_battle_step = 0;
            return;
        }
        if (k_round_effects[g_battle_step]()) return;
    }
}

// ---------------------------------------------------------------------------------------------
// Sub-phase 2

void btl_next_round_or_end() {
    // Both the extra round's path and sub-phase 2 end here. While the hook answers FLOW_HOOK_STAY
    // nothing has been changed yet, so the routine can simply be entered again.
    if (btl_call_flow_hook(FLOW_ROUND_END) == FLOW_HOOK_STAY) return;
    if (g_battle_over != 0) {
        g_battle_flags &= static_cast<uint16_t>(~BF_AUTO_BATTLE);
        // The centre caption (0) and the command name box (3) stay for the battle end.
        for (int slot = 1; slot <= 12; slot++) {
            if (slot == 3) continue;
            MenuWindow& w = g_menu_windows[slot];
            w.active = 0;
            w.state = w.sub_state = 0;
        }
        g_battle_phase = 5;
        g_battle_subphase = 0;
        g_battle_step = 0;
        return;
    }
    if (!(g_battle_flags & BF_AUTO_BATTLE)) {
        std::memset(g_command_icon_size, 0, sizeof g_command_icon_size);
        g_command_icon_size[0] = 8;
        g_command_cursor = 0;
        sys_load_dat_file(FILE_COMMON_SOUNDS);
    }
    btl_clear_round_actions();
    for (int id = 0; id < PARTY_COMBATANTS; id++)
        if (!btl_combatant_is_out(id)) g_party_actors[id].head.mode = MEMBER_REST;
    g_battle_flags &= static_cast<uint16_t>(~BF_INPUT_DONE);
    // Cleared only now, because btl_check_extra_round() still tests the finished round's result at
    // the start of the phase.
    g_encounter_result = 0;
    g_battle_phase = 1;
    g_battle_subphase = 0;
    g_battle_step = 0;
}

static const BattleRoutine k_round_end_subphases[] = {
    round_end_check,        // 0
    btl_round_effects,      // 1
    btl_next_round_or_end,  // 2
};

void btl_phase_round_end() { dispatch(k_round_end_subphases, g_battle_subphase); }
