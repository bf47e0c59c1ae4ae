// Abilities 76, 77, 180 and 181 (and items casting it): a glowing picture above the target, small
// or large, with a fountain of 16 or 24 sparks from a private pool, while the target glows.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/pictures/pictures.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/random.h"

BattleTask g_abl_076_pool[ABL_076_POOL_COUNT];

static ObjectHead& self() { return *g_current_object; }

// The launcher: substep is the form (1 large), param the live children (the picture and the
// sparks), counter the target's glow slot.

static void abl_launch_076_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_076_pool, ABL_076_POOL_COUNT);
    const bool large = g_action_kind == 4 && g_ability_current != 76 && g_ability_current != 180;
    task_parameter(h) = large ? 1 : 0;
    abl_place_on_target(true);
    task_children(h) = 0;
    task_timer(h) = 60;
    task_counter(h) = 0;
    task_state(h)++;
    if (BattleTask* t = abl_spawn_effect(98)) task_timer(t->head) = 1;
    sys_play_se(0x100);
    abl_clut_copy_translucent_rows(16);
}

static void launch_wait_children() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    task_timer(h) = 8;
    task_state(h)++;
}

static void abl_launch_076_glow_out() {
    ObjectHead& h = self();
    const uint8_t slot = task_counter(h);
    if (slot < PALETTE_EFFECT_COUNT && g_palette_effects[slot].owner == g_battle_target_record) abl_palette_slot_add(slot, -1, -1, -1);
    if (--task_timer(h) != 0) return;
    sys_stop_object_palette_effects(g_battle_target_record);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_076_start,                      // 0
    abl_launch_target_glow_start,      // 1: after 60 frames
    abl_launch_target_glow_up,         // 2: 8 frames
    launch_wait_children,              // 3
    abl_launch_076_glow_out,                   // 4: 8 frames
    abl_launch_finish_mark_when_idle,  // 5
};

void abl_launch_076() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_076_pool, ABL_076_POOL_COUNT, abl_glow_spark_run);
}

// Effect type 98: the picture; substep the form.

static void picture_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    if (ObjectHead* launcher = g_battle_task_owner) {
        task_parameter(h) = task_parameter(*launcher);
        abl_place_at(launcher, false);
    }
    abl_add_height(h.height, 192);
    task_timer(h) = 0;
    task_counter(h) = 60;
    task_sub_state(h)++;
}

static void picture_fade_in() {
    ObjectHead& h = self();
    if (++task_timer(h) != 16) return;
    const int sparks = task_parameter(h) ? 24 : 16;
    for (int k = 0; k < sparks; k++) {
        // Owned and counted by the launcher; a full pool skips the spark.
        BattleTask* s = abl_pool_take_sibling(g_abl_076_pool, ABL_076_POOL_COUNT);
        if (!s) continue;
        task_children(s->head) = static_cast<uint8_t>(k);
        task_timer(s->head) = static_cast<uint8_t>((plat_rand() & 15) + 16);
    }
    task_sub_state(h)++;
}

static const BattleTaskFn k_picture_steps[] = {
    picture_start,                // 0
    picture_fade_in,              // 1: 16 frames
    abl_state_counter_down_next,  // 2: 60 frames
    abl_effect_end_timer,         // 3: 16 frames
};

void abl_effect_098() {
    ObjectHead& h = self();
    dispatch(k_picture_steps, task_sub_state(h));
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    abl_project_current();
    const uint8_t grey = static_cast<uint8_t>(8 * task_timer(h));
    if (task_parameter(h)) abl_draw_screen_picture(56, 96, 8, 8, grey);
    else abl_draw_screen_picture(24, 64, 120, 8, grey);
}
