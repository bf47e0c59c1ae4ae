// Ability 15, the rush: a translucent copy of the caster rushes the target with four fading
// after-images; the copy alone marks it, bounces back, waits for the after-images and springs
// home.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t COPY_TYPE = 35;
constexpr uint32_t ARRIVED = 0xC000;  // side of the square around the target

// ---------------------------------------------------------------------------------------------
// Launcher 4

static void launch_start() {
    abl_launch_from_caster(8, 2);
    BattleTask* any = abl_spawn_afterimages(COPY_TYPE, true);
    BattleTask* lead = abl_spawn_caster_copy(COPY_TYPE);
    abl_hide_caster_for(lead ? lead : any);
    abl_mark_without(lead);
    abl_take_caster_palette(false);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_wait_children_restore,  // 1
    btl_task_finish,                   // 2: the lead copy marked the targets
};

void abl_launch_015() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 35, states 0 and 1

// Enemy casters do not wait for their own animation first.
static void skip_wait_for_enemies() { task_sub_state(self()) = static_cast<uint8_t>(task_sub_state(self()) + (abl_caster_is_enemy() ? 2 : 1)); }

static bool rushed_in() { return abl_copy_rush_in(ARRIVED); }

static void rush_start() {
    abl_copy_start_at_home();
    skip_wait_for_enemies();
}

static void rush_in() {
    ObjectHead& h = self();
    if (!rushed_in()) return;
    if (!abl_caster_is_enemy()) abl_play_caster_sound(2, 0);
    sys_play_se(0x203);
    btl_mark_targets_hit(g_battle_target);
    abl_bounce_start();
    task_sub_state(h)++;
}

static void bounce_back() {
    abl_bounce_step();
    if (--task_timer(self()) == 0) task_sub_state(self())++;
}

static void wait_afterimages() {
    ObjectHead& h = self();
    if (!g_battle_task_owner || task_children(*g_battle_task_owner) > 1) return;
    abl_copy_set_scale(0x10000, 0x10000);
    task_timer(h) = 8;
    task_sub_state(h)++;
}

// Squeezed thin and stretched up, then back at the caster's place and sprung out again.
static void spring_up() {
    ObjectHead& h = self();
    h.scale_x -= 0x2000;
    h.scale_y += 0xC00;
    h.height += 32 << 16;
    if (--task_timer(h) != 0) return;
    abl_copy_home();
    task_timer(h) = 8;
    task_sub_state(h)++;
}

static void spring_home() {
    ObjectHead& h = self();
    h.scale_x += 0x2000;
    h.scale_y -= 0x3000;
    if (--task_timer(h) != 0) return;
    abl_owner_child_ended();
    task_sub_state(h)++;
}

static const BattleTaskFn k_rush_steps[] = {
    rush_start,        // 0
    abl_wait_anim_end, // 1
    rush_in,           // 2
    bounce_back,       // 3
    wait_afterimages,  // 4
    spring_up,         // 5
    spring_home,       // 6
    abl_effect_end,    // 7
};

static void queue_copy() {
    if (abl_current_shown()) fld_queue_sprite();
}

void abl_effect_035_rush() {
    dispatch(k_rush_steps, task_sub_state(self()));
    queue_copy();
}

static void afterimage_start() {
    if (abl_afterimage_ready()) skip_wait_for_enemies();
}

static void afterimage_in() {
    if (!rushed_in()) return;
    abl_bounce_start();
    task_sub_state(self())++;
}

static const BattleTaskFn k_afterimage_steps[] = {
    afterimage_start,      // 0
    abl_wait_anim_end,     // 1
    afterimage_in,         // 2: no mark
    bounce_back,           // 3
    abl_effect_end_child,  // 4
};

void abl_effect_035_afterimage() {
    dispatch(k_afterimage_steps, task_sub_state(self()));
    queue_copy();
}
