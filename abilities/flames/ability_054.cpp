// Ability 54: copies of the targets squeezed thin and tall spring back to their size while the
// real targets are hidden; the launcher marks once the last copy has ended. Against formation 55
// the targets only flinch and are marked 30 frames later.
#include <cstring>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/actors/enemy_actions.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

// A copy of the combatant's head as a type-44 task of the launcher; hidden only once its copy
// exists, so a full pool leaves nobody hidden.
static void copy_combatant(uint8_t id) {
    ObjectHead* real = btl_combatant_head(id);
    if (!real) return;
    const uint8_t n = btl_task_spawn(TASK_EFFECT, 44);
    if (n == TASK_NONE) return;
    BattleTask& t = g_battle_tasks[n];
    std::memcpy(&t.head, real, sizeof(ObjectHead));
    ObjectHead& h = t.head;
    h.flags = static_cast<uint8_t>(h.flags | OBJ_ACTIVE);
    t.owner = btl_owner_code(&self());
    task_state(h) = 0;
    task_sub_state(h) = 0;
    task_category(h) = TASK_EFFECT;
    task_type(h) = 44;
    task_children(h) = id;  // the combatant it copies
    task_children(self())++;
    real->flags = static_cast<uint8_t>(real->flags | OBJ_HIDDEN);
}

static void launch_start() {
    ObjectHead& h = self();
    if (g_battle_formation == 55) {
        btl_inflict_condition(g_battle_target, 0x10);
        task_timer(h) = 30;
        task_state(h) = 3;
        return;
    }
    task_children(h) = 0;
    task_state(h) = 1;
    // A copy of each present combatant the code means, as the hit goes by.
    const BattleTargets targets = btl_present_targets(g_battle_target);
    for (int i = 0; i < targets.count; i++) {
        const uint8_t id = targets.ids[i];
        if (btl_is_enemy(id)) {
            btl_enemy_play_animation_as_current(id, 4);
        } else {
            ObjectHead* saved = g_current_object;
            g_current_object = btl_combatant_head(id);
            fld_set_animation(static_cast<uint8_t>((g_current_object->facing & 7) + 16));
            g_current_object = saved;
        }
        copy_combatant(id);
    }
    sys_play_se(256);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                        // 0
    abl_launch_mark_when_idle,           // 1
    btl_task_finish,                     // 2
    abl_launch_finish_mark_after_timer,  // 3: formation 55
};

void abl_launch_054() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 44: vel_x, vel_z the scale speeds, aux_a, aux_b (carrier, carrier_offset) their
// accelerations, the scale words the sprite's size.

static void copy_start() {
    ObjectHead& h = self();
    abl_place_at(btl_combatant_head(task_children(h)), false);
    h.scale_x = h.scale_y = 0x10000;
    task_scale_mode(h) = 2;
    h.velocity_x = -3168;
    h.velocity_z = 4224;
    h.carrier = 96;
    h.carrier_offset = -128;
    task_sub_state(h)++;
}

static void scale_step() {
    ObjectHead& h = self();
    h.velocity_x += h.carrier;
    h.velocity_z += h.carrier_offset;
    h.scale_x += h.velocity_x;
    h.scale_y += h.velocity_z;
}

static void copy_squeeze() {
    ObjectHead& h = self();
    fld_advance_animation();
    scale_step();
    if (h.velocity_x != 0) return;
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static void copy_hold() {
    ObjectHead& h = self();
    fld_advance_animation();
    if (--task_timer(h) != 0) return;
    h.carrier = 96;
    h.carrier_offset = -128;
    task_sub_state(h)++;
}

static void copy_spring() {
    ObjectHead& h = self();
    fld_advance_animation();
    scale_step();
    if (h.velocity_x == 3072) task_sub_state(h)++;
}

static void copy_settle() {
    ObjectHead& h = self();
    if (!abl_animation_ended()) return;
    if (ObjectHead* real = btl_combatant_head(task_children(h)))
        real->flags = static_cast<uint8_t>(real->flags & ~OBJ_HIDDEN);
    task_sub_state(h)++;
}

static const BattleTaskFn k_copy_steps[] = {copy_start, copy_squeeze, copy_hold, copy_spring, copy_settle,
                                            abl_effect_end_child};

void abl_effect_044() {
    dispatch(k_copy_steps, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}
