// Ability 22: three translucent copies of the caster flicker about its place through the cast;
// copy 0 marks the target, then all three darken away.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t COPIES = 3;

// Where each copy stands on even frames: x, z from the launcher's place before the turn by the
// facing.
static const int32_t k_flicker_offsets[COPIES][2] = {{0x2000, 0}, {0, 0x2000}, {0, -0x2000}};

// ---------------------------------------------------------------------------------------------
// Launcher 53

static void launch_start() {
    abl_launch_from_caster(12, 2);
    BattleTask* first = nullptr;
    BattleTask* any = nullptr;
    for (uint8_t k = 0; k < COPIES; k++) {
        BattleTask* t = abl_spawn_caster_copy(31);
        if (!t) continue;
        task_state(t->head) = 3;
        task_children(t->head) = k;
        if (k == 0) first = t;
        any = t;
    }
    abl_mark_without(first);
    abl_take_caster_palette(false);
    abl_hide_caster_for(any);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_wait_children_restore,  // 1
    btl_task_finish,                   // 2: copy 0 marked the targets
};

void abl_launch_022() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 31, state 3

static void flicker_start() {
    ObjectHead& h = self();
    abl_copy_set_offsets(176);
    h.depth_bias = 1;
    abl_copy_take_launcher_palette();
    abl_place_at(g_battle_task_owner, true);
    const int32_t* offset = k_flicker_offsets[task_children(h) % COPIES];
    abl_set_turned_velocity(offset[0], offset[1]);
    task_timer(h) = abl_caster_cast_param_a();
    task_sub_state(h)++;
}

// Odd frames at the launcher's place with the pose going on, even frames at the copy's offset;
// true when the count ran out on an odd frame.
static bool flicker() {
    ObjectHead& h = self();
    const ObjectHead* home = g_battle_task_owner ? g_battle_task_owner : &h;
    if (!(g_frame_counter & 1)) {
        h.x = home->x + h.velocity_x;
        h.z = home->z + h.velocity_z;
        return false;
    }
    h.x = home->x;
    h.z = home->z;
    fld_advance_animation_once();
    return abl_cast_delay_over();
}

static void flicker_cast() {
    ObjectHead& h = self();
    if (!flicker()) return;
    task_timer(h) = static_cast<uint8_t>(task_children(h) + 4);
    task_sub_state(h)++;
}

static void flicker_strike() {
    ObjectHead& h = self();
    if (!flicker()) return;
    if (task_children(h) == 0) {
        abl_play_caster_sound(2, 4);
        btl_mark_targets_hit(g_battle_target);
    }
    task_sub_state(h)++;
}

static void darken() {
    ObjectHead& h = self();
    if (h.colour_r != 128) abl_copy_add_offsets(-3);
    if (h.colour_r != 128) return;
    abl_owner_child_ended();
    task_sub_state(h)++;
}

static const BattleTaskFn k_flicker_steps[] = {
    flicker_start,      // 0
    flicker_cast,       // 1
    flicker_strike,     // 2
    abl_wait_anim_end,  // 3
    darken,             // 4
    abl_effect_end,     // 5
};

void abl_effect_031_flicker() {
    dispatch(k_flicker_steps, task_sub_state(self()));
    if (abl_current_shown()) fld_queue_sprite();
}
