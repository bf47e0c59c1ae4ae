// Ability 18: a copy of the caster swells in place, strikes at the end of its cast delay and
// shrinks back; it signals its launcher by writing 255 into the launcher's count.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"

// One copy grows, holds its size through the cast delay and the strike, then shrinks by the same
// amount and ends. Launcher and copy meet through the launcher's children field, which carries a
// signal here and not a number of live copies. The launcher waits in state 1 until the copy has
// written it.
static ObjectHead& self() { return *g_current_object; }

// ---------------------------------------------------------------------------------------------
// Launcher 5

static void launch_start() {
    abl_launch_from_caster(12, 2);
    abl_hide_caster_for(abl_spawn_strike_copy(0, true));
    sys_play_se(0x100);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,               // 0
    abl_launch_wait_wrap_show,  // 1
    btl_task_finish,            // 2: the copy marked the targets
};

void abl_launch_018() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 31, state 0

static void swell_start() {
    abl_copy_set_scale(0x10000, 0x10000);
    task_timer(self()) = 30;
    task_sub_state(self())++;
}

static void swell() {
    ObjectHead& h = self();
    // Thirty frames bring the scale to 0x17800 wide and 0x1F000 high. The timer is then loaded
    // with the caster's delay, ready for the strike step.
    h.scale_x += 0x400;
    h.scale_y += 0x800;
    if (--task_timer(h) != 0) return;
    task_timer(h) = abl_caster_cast_param_a();
    task_sub_state(h)++;
}

static void swell_strike() {
    // The animation keeps running through the delay, so the strike falls at a fixed point of the
    // pose.
    fld_advance_animation_once();
    if (!abl_cast_delay_over()) return;
    btl_mark_targets_hit(g_battle_target);
    abl_play_caster_sound(2, 4);
    task_sub_state(self())++;
}

static void swell_pose_end() {
    if (!abl_animation_ended()) return;
    sys_play_se(0x101);
    task_timer(self()) = 15;
    task_sub_state(self())++;
}

// Back to 1.0 in 15 frames, then the signal.
static void shrink() {
    ObjectHead& h = self();
    // Twice the growing step for half the frames: 15 * 0x800 = 0x7800 and 15 * 0x1000 = 0xF000,
    // exactly what swell added. The two steps must be changed together or the copy ends at the
    // wrong size.
    h.scale_x -= 0x800;
    h.scale_y -= 0x1000;
    if (--task_timer(h) != 0) return;
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = 255;
    task_sub_state(h)++;
}

static const BattleTaskFn k_swell_steps[] = {
    swell_start,     // 0
    swell,           // 1
    swell_strike,    // 2
    swell_pose_end,  // 3
    shrink,          // 4
    abl_effect_end,  // 5
};

void abl_effect_031_swell() {
    dispatch(k_swell_steps, task_sub_state(self()));
    // Tested after the step, because the last step ends the task and it must not be queued then.
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}
