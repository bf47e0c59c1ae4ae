// Ability 14, the hop: one translucent copy of the caster hops onto the target, marks it, drops
// back toward the caster and darkens home.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"

// Runs one copy of the caster through a bounce off the target while the launcher waits. The
// launcher puts the copy in state 3, and the copy then steps itself through its sub-states: rise,
// home in, strike, rebound, return and brighten. Position, vertical speed and shadow size stay in
// the copy's own record between frames, so each step relies on what the previous one left there.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t COPY_TYPE = 35;
constexpr uint32_t ARRIVED = 0xC000;  // side of the cube around the copy

// ---------------------------------------------------------------------------------------------
// Launcher 55

static void launch_start() {
    BattleTask* copy = abl_launch_one_copy(COPY_TYPE, true, true);
    if (copy) task_state(copy->head) = 3;
    abl_mark_without(copy);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_wait_children_restore,  // 1
    btl_task_finish,                   // 2: the copy marked the targets
};

void abl_launch_014() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 35, state 3; timer is also the shadow's radius / 4

static ObjectHead* target() { return abl_aim_record(); }

static void hop_start() {
    ObjectHead& h = self();
    h.vertical_velocity = 128;
    h.work_word = -16;
    abl_copy_take_launcher_palette();
    task_timer(h) = 20;
    task_counter(h) = 7;
    task_sub_state(h)++;
}

// Seven frames of rise. The speed drops by 16 before each move, so the copy climbs 112 + 96 + ...
// + 16 = 448 units, and the timer falls from 20 to 13, shrinking the shadow.
static void hop_up() {
    ObjectHead& h = self();
    abl_move_by_angle_to_object(target(), 14336, 0);
    abl_vertical_step();
    task_timer(h)--;
    if (--task_counter(h) == 0) task_sub_state(h)++;
}

static void hop_in() {
    ObjectHead& h = self();
    abl_move_toward_object(target(), 96);
    if (task_timer(h) < 20) task_timer(h)++;
    if (!abl_object_in_cube(target(), ARRIVED)) return;
    // Loads the rebound: the speed runs 64, 56 and so on down to 0 over nine frames, then turns
    // negative.
    h.vertical_velocity = 72;
    h.work_word = -8;
    btl_mark_targets_hit(g_battle_target);
    if (!abl_caster_is_enemy()) abl_play_caster_sound(2, 0);
    sys_play_se(0x203);
    task_sub_state(h)++;
}

static void hop_back() {
    ObjectHead& h = self();
    fld_advance_animation_once();
    abl_move_by_angle_to_object(abl_caster(), 8192, 0);
    abl_vertical_step();
    const bool falling = h.vertical_velocity < 0;
    if (falling && task_timer(h) < 20) task_timer(h)++;
    if (!falling && (g_frame_counter & 1) && task_timer(h) > 0) task_timer(h)--;
    const ObjectHead* t = target();
    // Landing counts only while falling and below the target's height, so the overshoot is removed
    // by setting the height afterwards.
    if (!falling || h.height >= t->height) return;
    abl_copy_set_offsets(0);
    h.height = t->height;
    task_sub_state(h)++;
}

static void hop_brighten() {
    ObjectHead& h = self();
    abl_copy_add_offsets(16);
    // An exact match, so the steps of 16 must land on 192. Only then is the owner's child count
    // released.
    if (h.colour_r != 192) return;
    abl_owner_child_ended();
    task_sub_state(h)++;
}

static const BattleTaskFn k_hop_steps[] = {
    hop_start,                   // 0
    hop_up,                      // 1
    hop_in,                      // 2
    hop_back,                    // 3
    abl_effect_035_return_dark,  // 4
    hop_brighten,                // 5
    abl_effect_end,              // 6
};

void abl_effect_035_hop() {
    dispatch(k_hop_steps, task_sub_state(self()));
    ObjectHead& h = self();
    if (!abl_current_shown()) return;
    fld_queue_sprite();
    // The sub-state is read after the dispatch, so the shadow is already gone on the frame the
    // copy lands.
    if (task_timer(h) != 0 && task_sub_state(h) < 4) abl_copy_shadow(3);
}
