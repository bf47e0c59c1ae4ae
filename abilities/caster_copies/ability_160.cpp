// Ability 160, the shadow leap: a translucent copy of the caster rises over a shadow disc, drops
// onto the target (marking it as it lands) and bounces back toward the caster.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t COPY_TYPE = 79;

// ---------------------------------------------------------------------------------------------
// Launcher 105

static void abl_launch_160_start() { abl_launch_one_copy(COPY_TYPE, true, true); }

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_160_start,  // 0
    abl_launch_leap_wait,  // 1
    btl_task_finish,       // 2: the copy marked the targets
};

void abl_launch_160() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The copy (type 79); counter is the shadow's radius / 8

static void leap_start() {
    ObjectHead& h = self();
    abl_copy_take_launcher_palette();
    h.vertical_velocity = 256;
    h.work_word = -16;
    task_timer(h) = 0;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

static void leap_rise() {
    ObjectHead& h = self();
    abl_vertical_step();
    if (task_counter(h) > 0) task_counter(h)--;
    if (h.vertical_velocity != 0) return;
    abl_copy_over_target();
    task_timer(h) = 15;
    task_sub_state(h)++;
}

// The copy marks the targets the moment it lands, then bounces toward its caster.
static void leap_fall() {
    ObjectHead& h = self();
    abl_vertical_step();
    if (task_counter(h) < 8) task_counter(h)++;
    if (--task_timer(h) != 0) return;
    abl_play_caster_sound(2, 0);
    sys_play_se(0x203);
    abl_bounce_start();
    btl_mark_targets_hit(g_battle_target);
    task_sub_state(h)++;
}

static void bounce() {
    ObjectHead& h = self();
    abl_bounce_step();
    if (task_timer(h) < 8 && task_counter(h) < 16) task_counter(h)++;
    if (--task_timer(h) == 0) task_sub_state(h)++;
}

static void fade_out() {
    ObjectHead& h = self();
    if (h.colour_r != 128) abl_copy_add_offsets(-16);
    if (task_counter(h) != 0) task_counter(h) = static_cast<uint8_t>(task_counter(h) >= 2 ? task_counter(h) - 2 : 0);
    if (h.colour_r != 128) return;
    abl_copy_home();
    task_sub_state(h)++;
}

static const BattleTaskFn k_copy_steps[] = {
    leap_start,                // 0
    leap_rise,                 // 1
    leap_fall,                 // 2
    bounce,                    // 3
    abl_state_anim_end_black,  // 4
    fade_out,                  // 5
    abl_end_brighten_child,    // 6
};

// The disc stays on the ground under the copy: at the caster's height until the copy is over the
// target, at the target's afterwards.
static void abl_shadow_disc_matrix() {
    ObjectHead& h = self();
    const ObjectHead* ground = task_sub_state(h) < 2 ? g_battle_task_owner : abl_aim_record();
    abl_set_current_matrix_at_height(static_cast<int16_t>((ground ? ground->height : h.height) >> 16));
}

static void abl_draw_shadow_disc() {
    const uint8_t n = task_counter(self());
    const uint8_t grey = static_cast<uint8_t>(8 * n);
    const uint8_t centre[3] = {grey, grey, grey};
    const uint8_t rim[3] = {1, 1, 1};
    abl_draw_ground_fan(16, 0x100, 8 * n, centre, rim, 0x55);
}

static void copy_run() {
    dispatch(k_copy_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    fld_queue_sprite();
    if (task_sub_state(self()) >= 5) return;
    abl_shadow_disc_matrix();
    abl_draw_shadow_disc();
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_copy_states[] = {copy_run};

void abl_effect_079() { dispatch(k_copy_states, task_state(self())); }
