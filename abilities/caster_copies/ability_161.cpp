// Ability 161: the caster is hidden while a double of it plays the casting pose in its place;
// the pose ends in a red flash over the whole screen, and the double marks the targets.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t EFFECT_TYPE = 84;

// ---------------------------------------------------------------------------------------------
// Launcher 111

static void launch_start() {
    abl_launch_from_caster(12, 2);
    BattleTask* twin = abl_spawn_caster_copy(EFFECT_TYPE);
    abl_mark_without(twin);
    abl_hide_caster_for(twin);
}

static void launch_show() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    if (ObjectHead* caster = abl_caster()) caster->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    abl_turn_combatant(24, 0);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,     // 0
    launch_show,      // 1
    btl_task_finish,  // 2: the double marked the targets
};

void abl_launch_161() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 84: the double

static void twin_cast() {
    fld_advance_animation_once();
    if (!abl_cast_delay_over()) return;
    abl_play_caster_sound(2, 4);
    btl_mark_targets_hit(g_battle_target);
    task_sub_state(self())++;
}

// Five frames of red flash, t = 4, 8, 12, 16 and 16, the sound with the last.
static void twin_flash() {
    ObjectHead& h = self();
    uint8_t& t = task_timer(h);
    if (t != 16) {
        t = static_cast<uint8_t>(t + 4);
    } else {
        sys_play_se(0x100);
        task_sub_state(h)++;
    }
    abl_draw_screen_flash(192, 96, 96, static_cast<uint8_t>(12 * t), static_cast<uint8_t>(6 * t),
                          static_cast<uint8_t>(6 * t));
    fld_advance_animation_once();
}

static void twin_pose_end() {
    if (!abl_animation_ended()) return;
    abl_owner_child_ended();
    task_sub_state(self())++;
}

static const BattleTaskFn k_twin_steps[] = {
    abl_state_cast_delay,  // 0
    twin_cast,             // 1
    twin_flash,            // 2
    twin_pose_end,         // 3
    abl_effect_end,        // 4
};

static void twin() {
    dispatch(k_twin_steps, task_sub_state(self()));
    if (abl_current_shown()) fld_queue_sprite();
}

static const BattleTaskFn k_twin_states[] = {twin};

void abl_effect_084() { dispatch(k_twin_states, task_state(self())); }
