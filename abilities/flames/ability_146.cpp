// Ability 146: the images of ability 145 beside every present member of the target side, 16
// frames apart, three per member 2 frames apart; each member is marked when its images have gone.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/flames/flames.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"

BattleTask g_abl_pool_146[ABL_POOL_146_COUNT];

static ObjectHead& self() { return *g_current_object; }

static void launch_start() {
    ObjectHead& h = self();
    for (BattleTask& r : g_abl_pool_146) r.head.flags = task_state(r.head) = task_sub_state(r.head) = 0;
    task_children(h) = 0;
    task_state(h) = 1;
    // One for each present combatant the code means, as the hit goes by.
    const BattleTargets targets = btl_present_targets(g_battle_target);
    for (int i = 0; i < targets.count; i++) {
        const uint8_t id = targets.ids[i];
        const uint8_t index = task_children(h);
        if (BattleTask* t = abl_spawn_effect(109)) {
            task_parameter(t->head) = id;
            task_children(t->head) = index;
            task_timer(t->head) = static_cast<uint8_t>(16 * index + 1);
        }
    }
    abl_image_palette();
}

static const BattleTaskFn k_launcher_states[] = {launch_start, abl_launch_wait_children, btl_task_finish_mark};

static void record_run();

void abl_launch_146() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_pool_146, ABL_POOL_146_COUNT, record_run);
}

// Type 109: substep (the work byte) its combatant, param its live images.
static void member_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    const uint8_t id = task_parameter(h);
    sys_play_se(0x100);
    abl_place_at(btl_combatant_head(id), true);
    task_children(h) = 0;
    task_sub_state(h)++;
    for (uint8_t k = 0; k < 3; k++) {
        BattleTask* r = abl_pool_take(g_abl_pool_146, ABL_POOL_146_COUNT);
        if (!r) continue;
        task_children(r->head) = k;
        task_timer(r->head) = static_cast<uint8_t>(1 + 2 * k);
        task_children(h)++;
    }
    btl_inflict_condition(id, 0x10);
}

static const BattleTaskFn k_member_steps[] = {member_start, abl_step_mark_work_target_end};

void abl_effect_109() { dispatch(k_member_steps, task_sub_state(self())); }

// Pool records: param the image's row.
static void image_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    if (g_battle_task_owner) abl_image_place(*g_battle_task_owner, task_children(h));
    task_sub_state(h)++;
}

static const BattleTaskFn k_image_steps[] = {image_start, abl_state_glow_up, abl_end_fade_timer1};

static void record_run() {
    dispatch(k_image_steps, task_sub_state(self()));
    if (abl_current_shown()) abl_texture_square_draw();
}
