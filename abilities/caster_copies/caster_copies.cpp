// The caster-copy modules' shared pieces and the state tables of the effect types several of
// them spawn.
#include "abilities/caster_copies/caster_copies.h"

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "field/objects/animation.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"

static ObjectHead& self() { return *g_current_object; }

void abl_launch_from_caster(uint8_t pose, uint8_t enemy_animation) {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    task_children(h) = 0;
    task_timer(h) = 0;
    task_state(h)++;
    abl_turn_combatant(pose, enemy_animation);
}

void abl_hide_caster_for(const BattleTask* copy) {
    ObjectHead* caster = abl_caster();
    if (copy && caster) caster->flags |= OBJ_HIDDEN;
}

void abl_mark_without(const BattleTask* marker) {
    if (!marker) btl_mark_targets_hit(g_battle_target);
}

bool abl_caster_is_enemy() { return btl_is_enemy(g_action_actor); }

void abl_copy_take_launcher_palette() {
    if (g_battle_task_owner) self().colour_table = g_battle_task_owner->colour_table;
}

void abl_copy_set_offsets(uint8_t offset) {
    ObjectHead& h = self();
    h.flags |= OBJ_SEMI_TRANSPARENT;
    h.blend_mode = 1;
    h.colour_r = h.colour_g = h.colour_b = offset;
}

void abl_copy_add_offsets(int step) { abl_add_colour(step); }

void abl_copy_home() { abl_place_at(g_battle_task_owner, false); }

void abl_copy_set_scale(int32_t horizontal, int32_t vertical) {
    ObjectHead& h = self();
    h.scale_x = horizontal;
    h.scale_y = vertical;
    task_scale_mode(h) = 2;
}

void abl_copy_bounce_start() {
    ObjectHead& h = self();
    if (g_battle_task_owner)
        h.velocity_x = plat_geo_atan2(static_cast<float>(g_battle_task_owner->x - h.x),
                                      static_cast<float>(g_battle_task_owner->z - h.z));
    h.vertical_velocity = 64;
    h.work_word = -8;
    task_timer(h) = 16;
}

void abl_copy_bounce_step() {
    ObjectHead& h = self();
    h.x += 2 * plat_geo_sin(h.velocity_x);
    h.z += 2 * plat_geo_cos(h.velocity_x);
    abl_vertical_step();
}

bool abl_copy_cast_to_cue() {
    ObjectHead& h = self();
    if (!abl_cast_delay_over()) {
        // The pose may end before the delay does: the cue comes then.
        if (!abl_animation_ended()) return false;
        task_timer(h) = 0;
    } else {
        fld_advance_animation_once();
    }
    abl_play_caster_sound(2, 4);
    return true;
}

BattleTask* abl_spawn_strike_copy(uint8_t state, bool signals) {
    BattleTask* t = signals ? abl_spawn_signal_caster_copy(31) : abl_spawn_caster_copy(31);
    if (t) task_state(t->head) = state;
    abl_mark_without(t);
    return t;
}

void abl_launch_leap_wait() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    abl_palette_restore_work_row();
    if (ObjectHead* caster = abl_caster()) caster->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    task_state(h)++;
}

static const BattleTaskFn k_type_035_states[] = {
    abl_effect_035_rush,        // 0: the striking copy of the rush
    abl_effect_035_afterimage,  // 1: a rush after-image
    abl_effect_035_dive,        // 2
    abl_effect_035_hop,         // 3
};

void abl_effect_035() { dispatch(k_type_035_states, task_state(self())); }

static const BattleTaskFn k_type_031_states[] = {
    abl_effect_031_swell,        // 0: launcher 5
    abl_effect_031_glow,         // 1: launcher 6
    abl_effect_031_cast,         // 2: launcher 42
    abl_effect_031_flicker,      // 3: launcher 53
    abl_effect_031_two_blows,    // 4: launcher 54
    abl_effect_031_three_blows,  // 5: launcher 68
};

void abl_effect_031() { dispatch(k_type_031_states, task_state(self())); }
