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

// Launchers and the caster copies they spawn share these helpers. A launcher zeroes its child
// count, spawns the copies and hides the caster, then waits; a copy reaches its launcher through
// g_battle_task_owner for palette and home place. The child count ties the two together, as
// abl_launch_leap_wait goes on once it is 0. The two dispatchers at the end choose a copy's
// routine by the state number its launcher wrote after the spawn.
static ObjectHead& self() { return *g_current_object; }

// Must run before the copies are spawned: they count themselves in task_children, and zeroing it
// afterwards would lose them.
void abl_launch_from_caster(uint8_t pose, uint8_t enemy_animation) {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    task_children(h) = 0;
    task_timer(h) = 0;
    task_state(h)++;
    abl_turn_combatant(pose, enemy_animation);
}

BattleTask* abl_launch_one_copy(uint8_t type, bool turn, bool clear_colour) {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    task_children(h) = 0;  // the copy counts itself when it is made
    if (turn) abl_turn_combatant(8, 0);
    BattleTask* copy = abl_spawn_caster_copy(type);
    abl_take_caster_palette(clear_colour);
    abl_hide_caster_for(copy);
    task_state(h)++;
    return copy;
}

BattleTask* abl_spawn_afterimages(uint8_t type, bool counted) {
    BattleTask* any = nullptr;
    for (uint8_t i = 0; i < 4; i++) {
        BattleTask* t = counted ? abl_spawn_caster_copy(type) : abl_spawn_caster_copy_uncounted(type);
        if (!t) continue;
        task_state(t->head) = 1;
        // Timers 4, 3, 2, 1 go with places 3, 2, 1, 0, so the last one spawned is the first to
        // pass abl_afterimage_ready.
        task_timer(t->head) = static_cast<uint8_t>(4 - i);
        task_children(t->head) = static_cast<uint8_t>(3 - i);
        any = t;
    }
    return any;
}

// The copy is tested for null and nothing more: when none could be spawned, the caster stays
// visible.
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

void abl_copy_over_target() {
    ObjectHead& h = self();
    const ObjectHead* target = abl_aim_record();
    h.x = target->x;
    h.z = target->z;
    // Adding the difference keeps the copy's height relative to the ground: 5 over a launcher at 1
    // becomes 7 over a target at 3. A second call would add it again.
    if (g_battle_task_owner) h.height += target->height - g_battle_task_owner->height;
}

void abl_copy_home() { abl_place_at(g_battle_task_owner, false); }

void abl_copy_start_at_home() {
    abl_copy_take_launcher_palette();
    self().depth_bias = 1;
    abl_copy_home();
}

// Stop calling once this returns true, since the byte timer would wrap from 0 to 255. Place 0 gets
// offset -20, stored as 236, and place 3 gets -80, stored as 176.
bool abl_afterimage_ready() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return false;
    abl_copy_set_offsets(static_cast<uint8_t>(-20 * (task_children(h) + 1)));
    h.depth_bias = 0;
    abl_copy_take_launcher_palette();
    abl_copy_home();
    return true;
}

bool abl_copy_rush_in(uint32_t square) {
    abl_move_toward_object(abl_aim_record(), 96);
    return abl_current_in_square_of_object(abl_aim_record(), square);
}

void abl_copy_set_scale(int32_t horizontal, int32_t vertical) {
    ObjectHead& h = self();
    h.scale_x = horizontal;
    h.scale_y = vertical;
    task_scale_mode(h) = 2;
}

// True on the cue frame, with the sound already started; the caller must then change step, as
// twin_cast does, or the sound may repeat.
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

// Without a copy the targets are marked here at once, and the null result keeps
// abl_hide_caster_for from hiding the caster.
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

// Launchers write these indices as plain numbers, such as 3 for the flicker and 4 for the two
// blows, so the order must not change.
static const BattleTaskFn k_type_031_states[] = {
    abl_effect_031_swell,        // 0: launcher 5
    abl_effect_031_glow,         // 1: launcher 6
    abl_effect_031_cast,         // 2: launcher 42
    abl_effect_031_flicker,      // 3: launcher 53
    abl_effect_031_two_blows,    // 4: launcher 54
    abl_effect_031_three_blows,  // 5: launcher 68
};

void abl_effect_031() { dispatch(k_type_031_states, task_state(self())); }
