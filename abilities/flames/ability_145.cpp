// Ability 145: three images appear beside the target 4 frames apart, grow and fade; the launcher
// marks the targets when the last has gone.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/flames/flames.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

static void launch_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    task_state(h) = 1;
    for (uint8_t k = 0; k < 3; k++)
        if (BattleTask* image = abl_spawn_effect(108)) {
            task_children(image->head) = k;
            task_timer(image->head) = static_cast<uint8_t>(1 + 4 * k);
        }
    abl_image_palette();
    sys_play_se(0x100);
    btl_inflict_condition(g_battle_target, 0x10);
}

static const BattleTaskFn k_launcher_states[] = {launch_start, abl_launch_wait_children, btl_task_finish_mark};

void abl_launch_145() { dispatch(k_launcher_states, task_state(self())); }

// Type 108: param the image's row of the offset table.
static void image_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    if (g_battle_target_record) abl_image_place(*g_battle_target_record, task_children(h));
    task_timer(h) = 0;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static const BattleTaskFn k_image_steps[] = {image_start, abl_state_glow_up, abl_end_fade_timer1};

void abl_effect_108() {
    dispatch(k_image_steps, task_sub_state(self()));
    if (abl_current_shown()) abl_texture_square_draw();
}
