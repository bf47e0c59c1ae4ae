// Abilities 75 and 179: seven sprites in a ring about the target; the target's glow rises by 2 as
// each finishes and falls back once all have.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/pictures/pictures.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint32_t SPRITE_SET = 0xE0000;
constexpr uint8_t SPRITES = 7;

// The launcher: param counts the finished sprites, substep the sprites made (the glow follows
// those, so a sprite the full pool refused is not waited for), counter the glow slot, timer the
// glow level on the way down.

static void launch_start() {
    ObjectHead& h = self();
    abl_place_on_target(false);
    task_children(h) = 0;
    task_parameter(h) = 0;
    task_state(h)++;
    for (uint8_t k = 0; k < SPRITES; k++) {
        BattleTask* t = abl_spawn_effect_uncounted(37);
        if (!t) continue;
        task_children(t->head) = k;
        task_timer(t->head) = static_cast<uint8_t>(1 + 5 * k);
        task_parameter(h)++;
    }
    sys_stop_object_palette_effects(g_battle_target_record);
    task_counter(h) = PALETTE_EFFECT_COUNT;
    abl_palette_slot_start(g_battle_target_record, 0, 0, 0, 1, &task_counter(h));
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 16, false);
    sys_play_se(0x100);
}

static void launch_glow_follow() {
    ObjectHead& h = self();
    const int8_t level = static_cast<int8_t>(2 * task_children(h));
    abl_palette_slot_set(task_counter(h), g_battle_target_record, level, level, level);
    if (task_children(h) < task_parameter(h)) return;
    task_timer(h) = static_cast<uint8_t>(level);
    task_state(h)++;
}

static void launch_glow_down() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) > 2 ? task_timer(h) - 2 : 0);
    const int8_t level = static_cast<int8_t>(task_timer(h));
    abl_palette_slot_set(task_counter(h), g_battle_target_record, level, level, level);
    if (task_timer(h) != 0) return;
    abl_release_target_slot(task_counter(h));
    btl_mark_targets_hit(g_battle_target);
    abl_finish_launcher();
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,        // 0
    launch_glow_follow,  // 1
    launch_glow_down,    // 2
};

void abl_launch_075() { dispatch(k_launcher_states, task_state(self())); }

// Effect type 37: one sprite of the ring, k in param.

static void sprite_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    const uint8_t k = task_children(h);
    abl_place_round_owner((k & 7) * 512, 10);
    if (g_battle_task_owner) h.height = g_battle_task_owner->height;
    abl_add_height(h.height, 384);
    abl_sprite_setup({160, 0, 4, 4, 1, 0, 0, false});
    fld_set_animation(static_cast<uint8_t>(k / 3));
    task_sub_state(h)++;
}

static void sprite_play() {
    if (!abl_animation_ended()) return;
    if (g_battle_task_owner) task_children(*g_battle_task_owner)++;
    btl_task_free_current();
}

static const BattleTaskFn k_sprite_steps[] = {
    sprite_start,  // 0
    sprite_play,   // 1
};

void abl_effect_037() {
    abl_run_with_model_table(SPRITE_SET, k_sprite_steps, 2);
    ObjectHead& h = self();
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    g_model_table = g_data_image + SPRITE_SET;
    fld_queue_sprite();
    g_model_table = g_data_image + ABL_MODEL_TABLE_OFFSET;
}
