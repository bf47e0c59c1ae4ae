// The cast strike of abilities 2, 7, 8, 28, 61, 142, 164, 165 and 170: a copy of the caster casts
// in place, marks the targets at the end of its pose and flashes the screen (not for 164); for
// ability 7 the launcher then applies a stat change to the target and shows its caption.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t NO_STAT_CHANGE = 255;
constexpr uint8_t CAPTION_TYPE = 72;
constexpr uint8_t CAPTION_RESISTED = 8;
constexpr uint8_t STAT_CHANGE = 3;  // the stat-change table's entry 3

// ---------------------------------------------------------------------------------------------
// Launcher 42; substep selects the stat change (7 for ability 7)

static void launch_start() {
    ObjectHead& h = self();
    abl_launch_from_caster(12, 2);
    task_parameter(h) = g_ability_current == 7 ? 7 : NO_STAT_CHANGE;
    abl_hide_caster_for(abl_spawn_strike_copy(2, false));
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 32, false);
}

static void launch_stat_change() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    if (task_parameter(h) < NO_STAT_CHANGE) {
        // A group code names nobody to change: the caption says resisted.
        abl_place_at(g_battle_target_record, false);
        const bool applied = abl_apply_stat_change_to(STAT_CHANGE, g_battle_target);
        if (BattleTask* caption = abl_spawn_effect(CAPTION_TYPE)) {
            task_parameter(caption->head) = applied ? task_parameter(h) : CAPTION_RESISTED;
            task_timer(caption->head) = 21;
            task_counter(caption->head) = 8;
        }
    }
    abl_turn_combatant(4, 0);
    if (ObjectHead* caster = abl_caster()) caster->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                 // 0
    launch_stat_change,           // 1
    abl_launch_finish_when_idle,  // 2: once the caption has ended
};

void abl_launch_002() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 31, state 2

static void cast_pose() {
    if (abl_copy_cast_to_cue()) task_sub_state(self())++;
}

static void cast_mark() {
    if (!abl_animation_ended()) return;
    btl_mark_targets_hit(g_battle_target);
    abl_owner_child_ended();
    task_sub_state(self())++;
}

// Three frames of flash, none for ability 164.
static void cast_flash() {
    ObjectHead& h = self();
    if (g_ability_current != 164) {
        const uint8_t grey = static_cast<uint8_t>(16 * task_timer(h));
        abl_draw_screen_flash(128, 128, 128, grey, grey, grey);
    }
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 4);
    if (task_timer(h) >= 12) btl_task_free_current();
}

static const BattleTaskFn k_cast_steps[] = {
    abl_state_cast_delay,  // 0
    cast_pose,             // 1
    cast_mark,             // 2
    cast_flash,            // 3
};

void abl_effect_031_cast() {
    dispatch(k_cast_steps, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}
