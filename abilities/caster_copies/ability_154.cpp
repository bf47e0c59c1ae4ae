// Ability 154: the caster is hidden while a double of it plays the casting pose in its place;
// then six images pulse in a row in front of the target, and the last one to end brings the mark.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/data/data_files.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t EFFECT_TYPE = 82;
constexpr uint8_t IMAGES = 6;
constexpr uint32_t IMAGE_MODEL_TABLE = 0xE0000;

// ---------------------------------------------------------------------------------------------
// Launcher 35; timer is brought to 0 by the double at the end of its animation

static void launch_start() {
    ObjectHead& h = self();
    abl_turn_combatant(12, 2);
    task_children(h) = 0;  // the double counts itself when it is made
    BattleTask* twin = abl_spawn_caster_copy(EFFECT_TYPE);
    if (twin) task_state(twin->head) = 1;
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 16, false);
    abl_hide_caster_for(twin);
    // Only the double lowers it: without one there is nothing to wait for.
    task_timer(h) = twin ? 1 : 0;
    task_state(h)++;
}

static void launch_images() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    // A cell and a half in front of the target, facing as it does.
    abl_place_ahead_of(abl_aim_record(), 0, -0x18000, 0);
    sys_play_se(0x100);
    for (uint8_t k = 0; k < IMAGES; k++) {
        BattleTask* t = abl_spawn_effect(EFFECT_TYPE);
        if (!t) continue;
        task_children(t->head) = k;
        task_timer(t->head) = static_cast<uint8_t>(3 * k + 1);
    }
    task_state(h)++;
}

static void launch_show() {
    ObjectHead& h = self();
    if (task_timer(h) != 0) return;
    abl_turn_combatant(4, 0);
    if (ObjectHead* caster = abl_caster()) caster->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    btl_inflict_condition(g_battle_target, 0x10);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    launch_images,                     // 1
    launch_show,                       // 2
    abl_launch_finish_mark_when_idle,  // 3: once the images are gone
};

void abl_launch_154() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 82, state 1: the double

static void twin_cast() {
    if (!abl_copy_cast_to_cue()) return;
    abl_owner_child_ended();
    task_sub_state(self())++;
}

static void twin_pose_end() {
    if (!abl_animation_ended()) return;
    if (g_battle_task_owner && task_timer(*g_battle_task_owner) != 0) task_timer(*g_battle_task_owner)--;
    task_sub_state(self())++;
}

static const BattleTaskFn k_twin_steps[] = {
    abl_state_cast_delay,  // 0
    twin_cast,             // 1
    twin_pose_end,         // 2
    abl_effect_end,        // 3
};

static void twin() {
    dispatch(k_twin_steps, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}

// ---------------------------------------------------------------------------------------------
// Type 82, state 0: an image; param is its place in the row

static void image_place() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // Half a cell apart, going away from the target.
    abl_place_ahead_of(g_battle_task_owner, 0, task_children(h) * 0x8000, 0);
    h.draw_flags = 4;
    h.texture_page = 29;
    h.sprite_v_offset = 0;
    h.colour_table = 160;
    h.colour_mode = 0;
    h.layer = 3;
    h.variant = h.facing & 1;
    h.depth_bias = 0;
    h.model_id = 0;
    abl_copy_set_scale(0x8000, 0x8000);
    fld_set_animation(0);
    fld_advance_animation();
    task_timer(h) = 0;
    task_sub_state(h)++;
}

// Up to 1.5 x 2.5 in four frames, and back down again.
static void image_grow() {
    ObjectHead& h = self();
    h.scale_x += 0x4000;
    h.scale_y += 0x8000;
    if (++task_timer(h) == 4) task_sub_state(h)++;
}

static void image_shrink() {
    ObjectHead& h = self();
    h.scale_x -= 0x4000;
    h.scale_y -= 0x8000;
    if (--task_timer(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_image_steps[] = {
    image_place,   // 0
    image_grow,    // 1
    image_shrink,  // 2
};

static void image() {
    sys_commit_draw_mode(3, 0x35, 1);
    abl_run_with_model_table(IMAGE_MODEL_TABLE, k_image_steps, std::size(k_image_steps));
    if (abl_current_shown()) fld_queue_sprite();
}

static const BattleTaskFn k_effect_states[] = {
    image,  // 0
    twin,   // 1
};

void abl_effect_082() { dispatch(k_effect_states, task_state(self())); }
