// The enemy's hit reaction (state 6): the hit is resolved against the enemy, then plays as a
// hurt pose, an evasion, a defeat, or an HP change of the round end; and the counter decision.
#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_behaviour.h"
#include "battle/actors/sprite_tasks.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/command_input.h"
#include "battle/rules/ability_damage.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "field/objects/animation.h"
#include "platform/dispatch.h"
#include "platform/random.h"

namespace {

EnemyCombatant& self() { return *g_enemy_current; }
ObjectHead& head() { return g_enemy_current->head; }
uint8_t self_id() { return btl_combatant_id_byte(head()); }
bool out_of_action() { return (self().status & STATUS_OUT) != 0; }

bool animate() { return btl_enemy_advance_animation(); }
bool animate_once() { return btl_enemy_advance_animation_once(); }
// Moves to the next entry of the running step table, which is dispatched on the following call.
void next() { enemy_sub_state2(head())++; }

const AbilityRecord& ability() { return *btl_ability_record(g_ability_current); }
uint8_t ability_flag_byte() { return static_cast<uint8_t>(ability().element_flags >> 8); }

void play_cue(int n) { btl_play_sound_unless_none(btl_enemy_table_u16(self().cue_table, static_cast<unsigned>(n))); }

// The step must go back to 0: hit_end comes here from step 2, which in the defeat table is the
// flash, so the scale set-up and the stretch would be skipped.
void to_defeat() {
    enemy_sub_state(head()) = ENEMY_HIT_DEFEAT;
    enemy_sub_state2(head()) = 0;
}

bool hurt_pose_shown() {
    switch (g_action_kind) {
    case ACTION_ATTACK:
        return true;
    case ACTION_ITEM:
        // For an item g_ability_current packs two bytes: 0x0203 is passed on as 2 and 3.
        return !(sys_item_use_flags(g_ability_current >> 8, g_ability_current & 0xFF) & 0x4);
    case ACTION_ABILITY:
        return !(ability().usage & 0x4);
    default:
        return false;
    }
}

// ---- sub-state 1: hit

void hit_end() {
    // Shared last step of a hit and an evasion. A defeated enemy leaves early for the defeat
    // steps, dropping a waiting counter and keeping its busy mark; a survivor may set up a counter
    // and returns to idle.
    EnemyCombatant& e = self();
    fld_advance_animation_once();
    if (out_of_action()) {
        sys_stop_object_palette_effects(&e.head);
        g_battle_flags &= ~BF_COUNTER;
        to_defeat();
        return;
    }
    if (g_battle_flags & BF_COUNTER) {
        // A second hit end while a counter waits: that counter is cancelled.
        g_battle_flags &= ~BF_COUNTER;
        g_battle_flags |= BF_COUNTER_CANCELLED;
    } else if (!(g_battle_target & TARGET_EVERYBODY)) {
        bool counters = false;
        // Abilities need flag 0x08 to be countered, and usage bit 0x10 forbids it. The roll stands
        // before the usage test, so a random number can be drawn even when the answer will be no.
        if (g_action_kind == ACTION_ATTACK)
            counters = btl_enemy_counter_roll();
        else if (g_action_kind == ACTION_ABILITY && (ability_flag_byte() & 0x08))
            counters = btl_enemy_counter_roll() && !(ability().usage & 0x10);
        if (counters) g_battle_flags |= BF_COUNTER;
    }
    btl_clear_busy(self_id());
    e.condition &= ~(COND_POSE_LOOP | COND_POSE_HOLD | COND_HIT | COND_NO_EFFECT);
    btl_enemy_set_state(e, ENEMY_TO_IDLE);
}

void hit_wait() {
    if (animate_once()) next();
}

const EnemyBehaviourFn k_hit_steps[] = {
    btl_enemy_state_hit,  // 0
    hit_wait,             // 1
    hit_end,              // 2
};

// ---- sub-state 3: evasion

void evade_start() {
    ObjectHead& h = head();
    self().action.hp_change = 0;
    // The step points backwards along x and is then turned to the enemy's facing; evade_forward
    // subtracts the same vector.
    h.velocity_x = -0x2000;
    h.velocity_z = 0;
    btl_rotate_by_facing(&h);
    enemy_timer_b(h) = 4;
    animate();
    sys_play_sound_effect(0x205);
    next();
}

// Moves on the call that ends the timer too, so 4 calls move 4 steps, 0x8000 in total. The timer
// is set back to 4 so that evade_forward makes as many steps and the enemy lands where it started.
void evade_back() {
    ObjectHead& h = head();
    if (--enemy_timer_b(h) == 0) {
        enemy_timer_b(h) = 4;
        next();
    }
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    animate();
}

void evade_forward() {
    ObjectHead& h = head();
    if (--enemy_timer_b(h) == 0) {
        // With result flag 0x10 a damage number appears instead of the word; it reads 0, because
        // evade_start cleared the change.
        if (!(self().action.result_flags & 0x10))
            btl_spawn_number_task(self_id(), 0, 0, NUMBER_WORD_0, 0);  // the miss word
        else
            btl_spawn_damage_number(self_id(), self().action.hp_change);
        next();
    }
    h.x -= h.velocity_x;
    h.z -= h.velocity_z;
    animate();
}

void evade_settle() {
    if (!animate_once()) return;
    next();
    btl_enemy_play_animation((self().condition & COND_GUARDING) ? 8 : 0);
}

// Ending in hit_end means an evaded hit can still be countered.
const EnemyBehaviourFn k_evade_steps[] = {
    evade_start,    // 0
    evade_back,     // 1
    evade_forward,  // 2
    evade_settle,   // 3
    hit_end,        // 4
};

// ---- sub-state 4: defeat

void defeat_start() {
    // The movement fields serve as scale speed and acceleration here: velocity_x and carrier for
    // the stretch, velocity_z and carrier_offset for the collapse.
    ObjectHead& h = head();
    enemy_scale_mode(h) = 2;
    h.scale_x = h.scale_y = 0x10000;
    h.velocity_x = 0;
    h.carrier = 0x666;
    next();
}

// The speed starts at 0 and grows by 0x666 a call. Five calls reach 0x13FFC, just under the limit,
// the sixth reaches 0x15FFA, and the seventh moves on.
void defeat_stretch() {
    ObjectHead& h = head();
    if (h.scale_x < 0x14000) {
        h.scale_x += h.velocity_x;
        h.scale_y += h.velocity_x;
        h.velocity_x += h.carrier;
        return;
    }
    next();
}

void defeat_flash() {
    ObjectHead& h = head();
    sys_play_sound_effect(0x204);
    if (g_battle_formation != 0) play_cue(3);
    sys_stop_object_palette_effects(&h);
    // The offsets are signed: the largest one washes the colours out to white.
    sys_start_palette_effect(&h, 127, 127, 127, 0);
    h.velocity_z = 0;
    h.carrier_offset = -0x2000;
    next();
}

// Only the height shrinks. From 0x15FFA the steps are 0, 0x2000, 0x4000 and so on, so the sixth
// call takes it below zero and ends the defeat.
void defeat_collapse() {
    ObjectHead& h = head();
    h.scale_y += h.velocity_z;
    h.velocity_z += h.carrier_offset;
    if (h.scale_y < 0) btl_enemy_defeated();
}

const EnemyBehaviourFn k_defeat_steps[] = {
    defeat_start,     // 0
    defeat_stretch,   // 1
    defeat_flash,     // 2
    defeat_collapse,  // 3
};

// ---- sub-state 5: HP change without a hit

void change_apply() {
    // A positive change takes HP, a negative one heals: 30 HP of 40 with -20 would make 50 and is
    // held at 40. A change equal to or above the HP left defeats the enemy, and STATUS_OUT
    // replaces its other statuses. No counter or hit condition is evaluated on this path.
    EnemyCombatant& e = self();
    int h = e.action.hp_change;
    if (h < e.hp) {
        if (h < 0) sys_play_sound_effect(0x206);
        int hp = e.hp - h;
        e.hp = static_cast<uint16_t>(hp > e.stats.max_hp ? e.stats.max_hp : hp);
    } else {
        e.hp = 0;
        e.status = STATUS_OUT;
    }
    if (e.action.result_flags & 0x1) btl_spawn_damage_number(self_id(), static_cast<int16_t>(h));
    animate();
    next();
}

void change_finish() {
    if (out_of_action()) {
        to_defeat();
        return;
    }
    btl_clear_busy(self_id());
    btl_enemy_set_state(self(), ENEMY_TO_IDLE);
}

const EnemyBehaviourFn k_change_steps[] = {
    change_apply,   // 0
    hit_wait,       // 1
    change_finish,  // 2
};

// Leaves the step number alone, so it must already be 0 on entry, as it is after
// btl_enemy_set_state.
void hit_begin() {
    enemy_work(head()) = 0;
    enemy_sub_state(head()) = ENEMY_HIT_RESOLVE;
}

void hit_resolve() { dispatch(k_hit_steps, enemy_sub_state2(head())); }
void evade() { dispatch(k_evade_steps, enemy_sub_state2(head())); }
void defeat() { dispatch(k_defeat_steps, enemy_sub_state2(head())); }
void hp_change() { dispatch(k_change_steps, enemy_sub_state2(head())); }

const EnemyBehaviourFn k_hit_sub_states[] = {
    hit_begin,    // 0
    hit_resolve,  // 1
    hit_begin,    // 2
    evade,        // 3
    defeat,       // 4
    hp_change,    // 5
};

}  // namespace

void btl_enemy_state_hit_reaction() { dispatch(k_hit_sub_states, enemy_sub_state(head())); }

void btl_enemy_state_hit() {
    EnemyCombatant& e = self();
    CombatantAction& r = e.action;
    // Clears the shared hit results and points them at this enemy before the rules run, so nothing
    // from the previous hit is carried over.
    g_damage_work = 0;
    g_inflicted_status = 0;
    g_hit_combatant = self_id();
    g_hit_record = &e.head;
    g_hit_result = &r;
    r.hp_change = r.ap_change = 0;
    r.result_flags = 0;
    g_target_stat_copy = e.stats;

    if (g_action_kind == ACTION_ATTACK)
        r.hp_change = btl_resolve_physical_hit(g_action_actor, g_battle_target);
    else if (g_action_kind == ACTION_ABILITY || g_action_kind == ACTION_ITEM)
        btl_execute_action();
    if (g_battle_formation != 0) btl_run_enemy_callback(1);

    // Flag 0x1 with no HP change is an evasion; it returns before statuses are merged or hit
    // conditions are tested.
    if ((r.result_flags & 0x1) && r.hp_change == 0) {
        enemy_sub_state(e.head) = ENEMY_HIT_EVADE;
        enemy_sub_state2(e.head) = 0;
        return;
    }
    if (!(e.condition & COND_NO_EFFECT) && hurt_pose_shown()) btl_enemy_play_animation(4);
    if (r.result_flags & 0x1) btl_spawn_damage_number(self_id(), r.hp_change);
    if (r.result_flags & 0x2) btl_spawn_ap_number(self_id(), r.ap_change);
    // Statuses go in before the hit conditions, whose codes 22 and 23 test them. The HP test comes
    // after, so a record that scales HP down to 0 on a damaging hit also counts as a defeat.
    e.status |= g_inflicted_status;
    g_inflicted_status = 0;
    btl_eval_enemy_hit_conditions();

    if (r.hp_change > 0) {
        if (e.hp == 0) {
            enemy_timer_a(e.head) = 0;
            if (g_battle_flags & BF_CRITICAL) sys_start_palette_effect(&e.head, 16, 16, 16, 0);
            e.status = STATUS_OUT;  // every other status goes with it
        } else if (g_battle_formation != 0) {
            play_cue(2);
        }
    }
    if (r.hp_change < 0 || r.ap_change < 0) sys_play_sound_effect(0x206);
    if (!(g_battle_flags & BF_NO_HIT_SPARK) &&
        (g_action_kind == ACTION_ATTACK || (g_action_kind == ACTION_ABILITY && (ability_flag_byte() & 0x08)))) {
        btl_play_hit_sound();
        btl_spawn_hit_spark();
    }
    // Cleared once used, so the critical mark does not colour a later hit.
    g_battle_flags &= ~BF_CRITICAL;
    animate();
    enemy_sub_state2(e.head)++;
}

// Refusals come first: a blocking status, an actor outside the party, ability 161, being left out
// of an exclusive round, or a missing capability bit. The counter stance skips just the roll, not
// these. Otherwise remainders 0 to 69 of 100 counter, about 70 percent.
bool btl_enemy_counter_roll() {
    const EnemyCombatant& e = self();
    if (e.status & 0x4064) return false;
    if (!btl_is_party(g_action_actor)) return false;
    if (g_action_kind == ACTION_ABILITY && g_ability_current == 161) return false;
    if (g_exclusive_rounds != 0 && !(e.flags & 0x10)) return false;
    if (!(e.capability & 0x2)) return false;
    if (e.condition & COND_COUNTER_STANCE) return true;
    return plat_rand() % 100 < 70;
}
