// Ability 19: a large translucent copy of the caster glows up where the view centres, strikes at
// the end of its cast delay and fades; the caster stays in sight. The copy signals its launcher
// by writing 255 into the launcher's count.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"

// One copy brightens out of black, strikes when the cast delay is over, holds its pose to the end
// and darkens again by the same steps. Its palette travels in two stages, from the caster to the
// launcher and from there to the copy in its first step. Its last step signals the launcher and
// frees the task at once, so the table has no separate end step.
static ObjectHead& self() { return *g_current_object; }

// ---------------------------------------------------------------------------------------------
// Launcher 6

static void launch_start() {
    abl_launch_from_caster(12, 2);
    abl_spawn_strike_copy(1, true);
    abl_take_caster_palette(true);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                 // 0
    abl_launch_wait_wrap_finish,  // 1: the copy marked the targets
};

void abl_launch_019() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 31, state 1

static void glow_start() {
    ObjectHead& h = self();
    abl_copy_set_offsets(128);
    h.depth_bias = 1;
    // Placed at the view's centre on the ground plane, with the height taken from the launcher;
    // without an owner the copy keeps the height it was spawned with.
    h.x = g_view_target_x;
    h.z = g_view_target_z;
    if (g_battle_task_owner) h.height = g_battle_task_owner->height;
    // One and a half times the width and two and a half times the height.
    abl_copy_set_scale(0x18000, 0x28000);
    abl_copy_take_launcher_palette();
    sys_play_se(0x100);
    task_timer(h) = 32;
    task_sub_state(h)++;
}

static void glow_up() {
    ObjectHead& h = self();
    // From 128 to 128 + 32 * 3 = 224, still short of the neutral 0, so the copy stays a little
    // dark during the strike. glow_down takes the same 96 off again.
    abl_copy_add_offsets(3);
    if (--task_timer(h) != 0) return;
    task_timer(h) = abl_caster_cast_param_a();
    task_sub_state(h)++;
}

static void glow_strike() {
    ObjectHead& h = self();
    fld_advance_animation_once();
    if (!abl_cast_delay_over()) return;
    btl_mark_targets_hit(g_battle_target);
    abl_play_caster_sound(2, 4);
    task_timer(h) = 32;
    task_sub_state(h)++;
}

static void glow_pose_end() {
    if (!abl_animation_ended()) return;
    sys_play_se(0x101);
    task_timer(self()) = 32;
    task_sub_state(self())++;
}

static void glow_down() {
    ObjectHead& h = self();
    abl_copy_add_offsets(-3);
    if (--task_timer(h) != 0) return;
    // The signal comes before the free, while the task and its owner are still current. Nothing
    // may use h after the free.
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = 255;
    btl_task_free_current();
}

static const BattleTaskFn k_glow_steps[] = {
    glow_start,     // 0
    glow_up,        // 1
    glow_strike,    // 2
    glow_pose_end,  // 3
    glow_down,      // 4
};

void abl_effect_031_glow() {
    dispatch(k_glow_steps, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}
