// Ability 1, the stamping leap: a translucent copy of the caster rises, drops onto the target,
// stamps three times and marks it, then fades back to the caster's place.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/actors/enemy_actions.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t COPY_TYPE = 73;
constexpr uint8_t HOPS = 3;

// ---------------------------------------------------------------------------------------------
// Launcher 1

static void abl_launch_001_start() { abl_launch_one_copy(COPY_TYPE, false, false); }

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_001_start,  // 0
    abl_launch_leap_wait,  // 1
    btl_task_finish,       // 2: the copy marked the targets
};

void abl_launch_001() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The copy (type 73)

// An enemy caster's copy plays the caster's own leap animations; a party caster's keeps its pose.
static void caster_animation(uint8_t index) {
    if (abl_caster_is_enemy()) btl_enemy_play_animation_by_id(g_action_actor, index);
}

// Animation advanced three frames in one; true when it reached its end.
static bool animation_ended_triple() {
    bool ended = false;
    for (int i = 0; i < 3 && !ended; i++) ended = abl_animation_ended();
    return ended;
}

static void leap_start() {
    ObjectHead& h = self();
    caster_animation(10);
    abl_copy_take_launcher_palette();
    task_timer(h) = 0;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void leap_crouch() {
    ObjectHead& h = self();
    if (!abl_animation_ended()) return;
    abl_play_caster_sound(2, 0);
    caster_animation(11);
    h.vertical_velocity = 256;
    h.work_word = -8;
    task_sub_state(h)++;
}

// 32 frames up, 3968 height units, then over the target with the height difference between the
// target and the caster's place taken along.
static void leap_rise() {
    ObjectHead& h = self();
    abl_vertical_step();
    if (h.vertical_velocity != 0) return;
    abl_copy_over_target();
    task_timer(h) = 31;
    task_sub_state(h)++;
}

// 31 frames down, the same 3968 units: the copy lands on the target's height.
static void leap_fall() {
    ObjectHead& h = self();
    abl_vertical_step();
    if (--task_timer(h) != 0) return;
    sys_play_se(0x203);
    caster_animation(12);
    btl_inflict_condition(g_battle_target, 0x10);
    task_timer(h) = HOPS;
    task_sub_state(h)++;
}

static void stamp_settle() {
    if (!abl_animation_ended()) return;
    caster_animation(10);
    task_sub_state(self())++;
}

static void stamp_crouch() {
    ObjectHead& h = self();
    if (!animation_ended_triple()) return;
    abl_play_caster_sound(2, 0);
    caster_animation(11);
    h.vertical_velocity = 320;
    h.work_word = -64;
    task_counter(h) = 9;
    task_sub_state(h)++;
}

// A 9-frame hop that comes down where it went up.
static void stamp_hop() {
    ObjectHead& h = self();
    abl_vertical_step();
    if (--task_counter(h) == 0) task_sub_state(h)++;
}

static void stamp_land() {
    ObjectHead& h = self();
    if (!animation_ended_triple()) return;
    sys_play_se(0x203);
    caster_animation(12);
    // Back to the next stamp until the three are done.
    if (--task_timer(h) != 0)
        task_sub_state(h) = 4;
    else
        task_sub_state(h)++;
}

static void stamp_mark() {
    if (!abl_animation_ended()) return;
    btl_mark_targets_hit(g_battle_target);
    abl_copy_set_offsets(0);
    task_sub_state(self())++;
}

// Dark down to 128, then back at the caster's place.
static void fade_out() {
    ObjectHead& h = self();
    if (h.colour_r != 128) abl_copy_add_offsets(-16);
    if (h.colour_r != 128) return;
    abl_copy_home();
    task_sub_state(h)++;
}

static const BattleTaskFn k_copy_steps[] = {
    leap_start,              // 0
    leap_crouch,             // 1
    leap_rise,               // 2
    leap_fall,               // 3
    stamp_settle,            // 4
    stamp_crouch,            // 5
    stamp_hop,               // 6
    stamp_land,              // 7
    stamp_mark,              // 8
    fade_out,                // 9
    abl_end_brighten_child,  // 10
};

static void copy_run() {
    dispatch(k_copy_steps, task_sub_state(self()));
    if (abl_current_shown()) fld_queue_sprite();
}

static const BattleTaskFn k_copy_states[] = {copy_run};

void abl_effect_073() { dispatch(k_copy_states, task_state(self())); }
