// Phase 3, the action loop: every entry of the round's turn order acts in turn. The loop only
// starts the actors' own states and the effect launchers and waits for their signals (the done
// bit, the busy mask, the hit marks); what an action does is theirs.
#include <cstring>
#include <utility>

#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/party_actors.h"
#include "battle/display/battle_windows.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/command_input.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/rules/effect_start.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/input.h"
#include "platform/random.h"

using BattleRoutine = void (*)();

namespace {

constexpr int k_effects_file = 208;      // the battle's standard effects, overwritten by an effect's file
constexpr int k_caption_window = 4;
constexpr uint8_t k_dragon_transformation = 151;

// Abilities whose effect is another ability drawn at cast time, by rand & 31.
const uint8_t k_random_abilities_36[32] = {
    118, 118, 118, 118, 118, 118, 118, 118, 118, 118, 118, 118, 118, 118, 118, 118,
    91,  91,  94,  94,  100, 97,  103, 92,  95,  101, 98,  70,  75,  82,  84,  85,
};
const uint8_t k_random_abilities_37[32] = {
    118, 118, 118, 118, 118, 118, 118, 118, 91,  91, 94, 94,  100, 97,  103, 92,
    95,  101, 98,  102, 106, 93,  96,  70,  71,  75, 82, 84,  85,  107, 108, 55,
};

void go_to_pick() {
    g_battle_phase = 3;
    g_battle_subphase = 0;
    g_battle_step = 0;
    g_battle_substep = 0;
}

void open_caption_window() { g_menu_windows[k_caption_window].sub_state = 1; }

// A kind-2 caption in the centre window; the frame holds the flow until it has slid out.
void centre_caption(uint16_t system_text) {
    btl_open_centre_caption_window();
    btl_open_caption(2, 0, 0, 45, sys_system_text(system_text));
}

// Where an effect starts from or aims at: the head's screen position moved by the combatant's
// effect offset (a member's by character and facing, an enemy's its own).
void effect_position(int id, int16_t pos[3]) {
    CombatantView v = btl_combatant(id);
    int ox = 0, oy = 0;
    if (v.member)
        btl_member_effect_offset(v.member->character.character_id, v.head->facing, &ox, &oy);
    else if (v.enemy) {
        ox = v.enemy->effect_offset_x;
        oy = v.enemy->effect_offset_y;
    }
    pos[0] = static_cast<int16_t>(v.head->screen_x + ox);
    pos[1] = static_cast<int16_t>(v.head->screen_y + oy);
    pos[2] = static_cast<int16_t>(v.head->height >> 16);
}

void fill_actor(int id) {
    CombatantView v = btl_combatant(id);
    g_action_actor = static_cast<uint8_t>(id);
    g_action_actor_record = v.head;
    g_action_record = v.action;
    effect_position(id, g_action_actor_pos);
    g_actor_stat_copy = *v.stats;
}

// Group codes leave the single-target fields as they were.
void fill_target() {
    if (g_battle_target >= COMBATANT_COUNT) return;
    CombatantView v = btl_combatant(g_battle_target);
    g_battle_target_record = v.head;
    g_battle_target_action = v.action;
    effect_position(g_battle_target, g_battle_target_pos);
}

void set_state(ObjectHead* h, uint8_t state) {
    h->mode = state;
    h->state = 0;
}

// The text of a name field: at most 16 bytes, ended where the field's own end byte is.
void copy_name(uint8_t* to, const uint8_t* name) {
    uint8_t* end = sys_copy_text(to, name, 16);
    *end = 0;
}

// ---- sub-phase 0: pick

void scripted_call() {
    btl_call_flow_hook(FLOW_NEXT_ACTOR);
    // A hook that ended the round or the battle keeps the flow where it put it.
    if (g_battle_phase != 3) return;
    g_battle_subphase = 1;
    g_battle_step = g_action_kind;
    g_battle_substep = 0;
}

const BattleRoutine k_pick_steps[] = {
    btl_pick_next_actor,  // 0
    scripted_call,        // 1
};

void pick() { dispatch(k_pick_steps, g_battle_step); }

// ---- sub-phase 1: the action by kind

void kind_none_or_guard() {
    btl_consume_boosts();
    if (g_action_kind == 2 && btl_is_enemy(g_action_actor)) {
        btl_name_enemy(g_action_actor);
        centre_caption(127);
    }
    // Guarding took its effect when the command was chosen: the next actor comes at once.
    go_to_pick();
}

void kind_attack() {
    btl_set_busy(g_action_actor);
    g_action_actor_record->mode = 4;
    g_battle_subphase = 2;
    g_battle_step = 0;
}

void kind_run_away() {
    switch (g_battle_substep) {
    case 0:
        btl_consume_boosts();
        btl_open_caption(1, 0, 0, 30, btl_fixed_caption(10));
        open_caption_window();
        btl_set_busy(g_action_actor);
        g_action_actor_record->mode = 9;
        g_battle_substep = 1;
        break;
    default:
        if (g_battle_busy != 0) break;
        g_battle_flags |= BF_ACTION_DONE;
        g_battle_subphase = 3;
        g_battle_step = 0;
        g_battle_substep = 0;
        break;
    }
}

// The side of targeting bit 0x20 as seen from the caster: for an enemy it means the party, for
// a member the enemies.
uint8_t side_of(bool bit_20) {
    bool party_caster = btl_is_party(g_action_actor);
    return (bit_20 != party_caster) ? TARGET_PARTY : TARGET_ENEMIES;
}

void draw_random_ability() {
    unsigned ability = g_ability_current;
    const uint8_t* table = ability == 36 ? k_random_abilities_36 : k_random_abilities_37;
    uint8_t drawn = table[plat_rand() & 31];
    g_ability_current = drawn;
    g_action_record->argument = drawn;
    uint8_t t = btl_ability_record(drawn)->usage;
    if (t & 0x10) {
        g_battle_target = ((t & 0x80) && !(t & 0x40)) ? static_cast<uint8_t>(TARGET_EVERYBODY) : side_of(t & 0x20);
    } else if (!(t & 0x40)) {
        g_battle_target = g_action_actor;
    } else {
        uint8_t pick = side_of(t & 0x20) == TARGET_PARTY ? btl_random_member() : btl_random_enemy();
        if (pick != COMBATANT_NONE) g_battle_target = pick;
    }
    fill_target();
}

// The turn is dropped without cost: the actor's remaining entries leave the turn order.
void drop_unsuitable() {
    btl_remove_from_turn_order(g_action_actor);
    set_state(g_action_actor_record, 2);
    go_to_pick();
}

void ability_cast() {
    if (!(g_battle_flags & BF_CAST_READY)) return;
    g_battle_flags &= ~BF_CAST_READY;
    set_state(g_action_actor_record, 7);
    btl_set_busy(g_action_actor);
    g_cast_ability = static_cast<uint8_t>(g_ability_current);
    if (g_ability_current == 36 || g_ability_current == 37 || g_ability_current == 140) draw_random_ability();
    btl_preload_ability_effect(static_cast<uint8_t>(g_ability_current));
    g_battle_substep = 2;
}

void ability_start() {
    if (!sys_poll_load_done()) return;
    btl_start_ability_effect(static_cast<uint8_t>(g_action_record->argument), g_action_actor_record);
    g_battle_subphase = 2;
    g_battle_step = 0;
    g_battle_substep = 0;
}

const BattleRoutine k_ability_steps[] = {
    btl_use_ability_check,  // 0
    ability_cast,           // 1
    ability_start,          // 2
};

void kind_ability() { dispatch(k_ability_steps, g_battle_substep); }

void item_check() {
    g_ability_current = g_action_record->argument;
    if (btl_item_target_invalid()) {
        btl_refund_queued_item(g_action_actor);
        drop_unsuitable();
        return;
    }
    const uint8_t* record = sys_item_record(g_ability_current >> 8, g_ability_current & 0xFF);
    if (record)
        copy_name(g_caption_text, record);
    else
        g_caption_text[0] = 0;
    btl_open_caption(1, 1, 0, 30, g_caption_text);
    g_battle_timer = 0;
    open_caption_window();
    g_battle_substep = 1;
}

void item_cast() {
    set_state(g_action_actor_record, 12);
    btl_set_busy(g_action_actor);
    btl_preload_item_effect(g_ability_current);
    g_battle_substep = 2;
}

void item_start() {
    if (!sys_poll_load_done()) return;
    btl_start_item_effect(g_ability_current, g_action_actor_record);
    g_battle_subphase = 2;
    g_battle_step = 0;
    g_battle_substep = 0;
}

const BattleRoutine k_item_steps[] = {
    item_check,  // 0
    item_cast,   // 1
    item_start,  // 2
};

void kind_item() { dispatch(k_item_steps, g_battle_substep); }

const BattleRoutine k_action_kinds[] = {
    kind_none_or_guard,  // 0 none, observe
    kind_attack,         // 1
    kind_none_or_guard,  // 2 guard
    kind_run_away,       // 3
    kind_ability,        // 4
    kind_item,           // 5
};

void act() { dispatch(k_action_kinds, g_battle_step); }

// ---- sub-phase 2: wait for the effect and the reactions

bool marks_pending() {
    for (int id = 0; id < COMBATANT_COUNT; id++) {
        CombatantView v = btl_combatant(id);
        if ((v.head->flags & OBJ_ACTIVE) && (*v.condition & 0xF0)) return true;
    }
    return false;
}

void wait_reactions() {
    for (int id = 0; id < COMBATANT_COUNT; id++) {
        CombatantView v = btl_combatant(id);
        if (!(v.head->flags & OBJ_ACTIVE) || !(*v.condition & COND_HIT) || v.head->mode == 6) continue;
        // An enemy already out has had its defeat: hit again, its reaction would run it (and
        // count its experience) a second time. The mark goes, nothing else happens.
        if (v.enemy && (*v.status & STATUS_OUT)) {
            *v.condition &= ~COND_HIT;
            continue;
        }
        v.head->mode = 6;
        v.head->state = v.head->sub_state = v.head->sub_sub_state = 0;
        btl_set_busy(id);
    }
    if (marks_pending() || g_battle_busy != 0 || !(g_battle_flags & BF_ACTION_DONE)) return;
    g_battle_step = 1;
}

bool effect_had_file() {
    uint8_t launcher;
    if (g_action_kind == 4)
        launcher = btl_ability_launcher(g_ability_current);
    else if (g_action_kind == 5)
        launcher = btl_item_launcher(g_ability_current);
    else
        return false;
    return k_ability_launchers[launcher < LAUNCHER_COUNT ? launcher : 0].data_file != LAUNCHER_NO_FILE;
}

void wait_reload() {
    if (effect_had_file()) sys_load_dat_file(k_effects_file);
    g_battle_step = 2;
}

void wait_reloaded() {
    if (!sys_poll_load_done()) return;
    btl_call_flow_hook(FLOW_FILES_RELOADED);
    g_battle_flags &= ~BF_EFFECT_LOADED;
    sys_restore_clut_row(26);
    g_battle_subphase = 3;
    g_battle_step = 0;
}

const BattleRoutine k_wait_steps[] = {
    wait_reactions,  // 0
    wait_reload,     // 1
    wait_reloaded,   // 2
};

void wait() { dispatch(k_wait_steps, g_battle_step); }

// ---- sub-phase 3: what the action left to say

bool action_settled() { return (g_battle_flags & BF_ACTION_DONE) && g_battle_busy == 0; }

void messages_learning() {
    if (!action_settled()) return;
    if (btl_learn_observed_ability()) {
        g_battle_timer = 0;
        g_battle_step = 1;
    } else {
        g_battle_step = 2;
    }
}

void messages_learned() {
    if (g_battle_message_busy) return;
    uint8_t ability = static_cast<uint8_t>(btl_combatant(g_action_actor).action->argument);
    while (g_battle_timer < PARTY_COMBATANTS) {
        PartyActor& p = g_party_actors[g_battle_timer++];
        if (!(p.condition_word & COND_LEARNS)) continue;
        p.condition_word &= ~COND_LEARNS;
        const AbilityRecord* r = btl_ability_record(ability);
        if (r->element_flags & 0x200) {
            btl_name_member(static_cast<uint8_t>(g_battle_timer - 1));
            std::memset(g_name_strings[1], 0, NAME_STRING_SIZE);
            copy_name(g_name_strings[1], r->name);
            btl_queue_message(1, 0, sys_system_text(36));
        } else {
            btl_queue_message(1, 0, sys_system_text(35));
        }
        return;  // one message a frame
    }
    g_battle_step = 2;
}

void messages_announcements() {
    if (!btl_show_next_announcement()) return;
    g_battle_subphase = 4;
    g_battle_step = 0;
}

const BattleRoutine k_message_steps[] = {
    messages_learning,       // 0
    messages_learned,        // 1
    messages_announcements,  // 2
};

void after_messages() { dispatch(k_message_steps, g_battle_step); }

// ---- sub-phase 4: next actor, or the counter attack

void swap_actor_and_target() {
    std::swap(g_action_actor, g_battle_target);
    std::swap(g_action_kind, g_battle_target_companion);
    for (int i = 0; i < 3; i++) std::swap(g_action_actor_pos[i], g_battle_target_pos[i]);
    std::swap(g_action_actor_record, g_battle_target_record);
    std::swap(g_action_record, g_battle_target_action);
}

void next_actor() {
    if (!action_settled()) return;
    g_battle_flags &= ~(BF_ACTION_DONE | BF_RELEASE | BF_NO_HIT_SPARK);
    g_battle_subphase = 0;
    g_battle_step = 0;
    btl_call_flow_hook(FLOW_ACTION_FINISHED);
    if (g_battle_over != 0) {
        g_battle_phase = 4;
        g_battle_subphase = 2;
        return;
    }
    btl_consume_boosts();
    g_battle_flags &= ~BF_COUNTER_CANCELLED;
    if (g_battle_flags & BF_COUNTER) {
        swap_actor_and_target();
        g_action_kind = 1;
        g_actor_stat_copy = *btl_combatant(g_action_actor).stats;
        bool stance = (*btl_combatant(g_action_actor).condition & COND_COUNTER_STANCE) != 0;
        btl_open_caption(1, 0, 0, 15, btl_fixed_caption(stance ? 11 : 6));
        open_caption_window();
        g_battle_subphase = 0;
        g_battle_step = 1;  // through the scripted-battle call, without a turn-order entry
    }
    btl_call_flow_hook(FLOW_NEXT_ACTOR_END);
}

const BattleRoutine k_action_subphases[] = {
    pick,            // 0
    act,             // 1
    wait,            // 2
    after_messages,  // 3
    next_actor,      // 4
};

}  // namespace

void btl_phase_actions() {
    dispatch(k_action_subphases, g_battle_subphase);
    if (g_pad1.now & g_button_map[BUTTON_CANCEL]) g_battle_flags &= ~BF_AUTO_BATTLE;
}

void btl_pick_next_actor() {
    while (g_turn_index < g_turn_count && g_turn_index < TURN_ORDER_SIZE &&
           g_turn_order[g_turn_index] == COMBATANT_NONE)
        g_turn_index++;
    if (g_turn_index >= g_turn_count || g_turn_index >= TURN_ORDER_SIZE) {
        g_battle_phase = 4;
        g_battle_subphase = 0;
        return;
    }
    uint8_t id = g_turn_order[g_turn_index];
    if (btl_is_party(id))
        btl_retarget_member(id);
    else
        btl_enemy_choose_action(static_cast<uint8_t>(id - 3));
    // An attack, ability or item aimed at nobody (no foe left to pick) does nothing.
    const bool aimed = g_action_kind == 1 || g_action_kind == 4 || g_action_kind == 5;
    if (aimed && btl_target_combatants(g_battle_target).count == 0) g_action_kind = 0;
    fill_actor(id);
    fill_target();
    g_battle_step++;
    g_turn_index++;
}

void btl_use_ability_check() {
    g_ability_current = g_action_record->argument;
    if (btl_ability_target_invalid()) {
        drop_unsuitable();
        return;
    }
    const AbilityRecord* r = btl_ability_record(g_ability_current);
    if (g_ability_current != k_dragon_transformation) {
        open_caption_window();
        copy_name(g_caption_text, r->name);
        btl_open_caption(1, 1, 0, 60, g_caption_text);
    }
    CombatantView v = btl_combatant(g_action_actor);
    if ((*v.status & STATUS_0010) && ((r->element_flags >> 8) & 0x04)) {
        centre_caption(55);
        g_battle_subphase = 0;
        g_battle_step = 0;
        return;
    }
    uint8_t cost = g_ability_current == k_dragon_transformation
                       ? g_gene_ap_cost
                       : sys_ability_cost(g_action_actor, static_cast<uint8_t>(g_ability_current), true);
    g_ability_cost = cost;
    if (cost > *v.ap) {
        centre_caption(54);
        g_battle_subphase = 0;
        g_battle_step = 0;
        return;
    }
    g_battle_timer = 0;
    // An observing member who sees an enemy's ability reacts first; its reaction gives the cue.
    if (!(btl_is_enemy(g_action_actor) && btl_pick_learner())) g_battle_flags |= BF_CAST_READY;
    g_battle_substep = 1;
}

void btl_consume_boosts() {
    CombatantView v = btl_combatant(g_action_actor);
    bool ability = g_action_kind == 4;
    if (!(ability && g_ability_current == 39) && (*v.flags & 0x40)) {
        *v.flags &= ~0x40u;
        v.counters[2] = 0;
    }
    if (!(ability && g_ability_current == 163) && (*v.flags & 0x80)) {
        *v.flags &= ~0x80u;
        v.counters[3] = 0;
    }
}
