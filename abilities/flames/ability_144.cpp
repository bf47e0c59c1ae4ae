// Ability 144: a flame column at the target with two side glows over a dark disc; the target is
// marked when the disc has grown, and the effect ends once the flame has peaked and all three
// records are gone.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/flames/flames.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"

// Drives a flame task and a fixed pool of records that make up the column and its glows. The
// launcher empties the pool, places the flame on the target and then runs the records each frame
// after its own step. The flame task takes the records, darkens and marks the target, waits for
// the peak and ends once its records are gone.
BattleTask g_abl_pool_144[ABL_POOL_144_COUNT];

static ObjectHead& self() { return *g_current_object; }

static void launch_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    // The pool is static and outlives a cast, so anything left in it has to be cleared before
    // records are taken.
    for (BattleTask& r : g_abl_pool_144) r.head.flags = task_state(r.head) = task_sub_state(r.head) = 0;
    if (BattleTask* flame = abl_spawn_effect(54)) {
        if (g_battle_target_record) {
            flame->head.x = g_battle_target_record->x;
            flame->head.z = g_battle_target_record->z;
            flame->head.height = g_battle_target_record->height;
        }
    }
    abl_flame_palette();
    task_state(h) = 1;
}

static const BattleTaskFn k_launcher_states[] = {launch_start, abl_launch_finish_when_idle};

void abl_launch_144() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_pool_144, ABL_POOL_144_COUNT, abl_144_record_run);
}

// ---------------------------------------------------------------------------------------------
// Type 54: param its live records, bit 7 once the flame has peaked.

static BattleTask* take_144_record() { return abl_pool_take(g_abl_pool_144, ABL_POOL_144_COUNT); }

static void owner_start() {
    ObjectHead& h = self();
    task_timer(h) = 0;
    abl_144_take_records(take_144_record);
    sys_play_se(0x100);
    task_sub_state(h)++;
}

// Reaches 16 in 8 frames of 2, which works only because owner_start sets the timer to 0.
// owner_finish later counts the same timer down by 1 a frame.
static void owner_darken() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    if (task_timer(h) != 16) return;
    if (g_battle_target_record) {
        sys_stop_object_palette_effects(g_battle_target_record);
        sys_start_palette_effect(g_battle_target_record, -8, -8, -8, 1);
    }
    btl_mark_targets_hit(g_battle_target);
    task_sub_state(h)++;
}

static void owner_finish() {
    ObjectHead& h = self();
    if (task_timer(h) > 0) task_timer(h)--;
    // Bit 7 marks the peak and the lower bits count live records, so 0x83 still means three are
    // running. Only 0x80 means both that the peak has passed and that no record is left.
    if (task_children(h) != 0x80) return;
    if (g_battle_target_record) sys_stop_object_palette_effects(g_battle_target_record);
    abl_attach_combatant_tint(g_battle_target);
    abl_owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_owner_steps[] = {owner_start, owner_darken, abl_144_wait_param_128, owner_finish};

void abl_effect_054() {
    dispatch(k_owner_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_144_draw_dark_disc();
    plat_geo_pop_matrix();
}
