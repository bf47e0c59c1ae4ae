// Ability 92 (and 194): a column of flame over each present combatant the target code means, 16
// frames apart, with two side glows; each target darkens and is marked by its own task once its
// flame has peaked and its three records have ended.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/flames/flames.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"

BattleTask g_abl_092_pool[ABL_092_POOL_COUNT];

static ObjectHead& self() { return *g_current_object; }

uint8_t abl_092_pool_alloc() {
    for (int i = 0; i < ABL_092_POOL_COUNT; i++) {
        ObjectHead& h = g_abl_092_pool[i].head;
        if (h.flags & OBJ_ACTIVE) continue;
        h.flags |= OBJ_ACTIVE;
        return static_cast<uint8_t>(i);
    }
    return 255;
}

static BattleTask* take_092_record() {
    const uint8_t i = abl_092_pool_alloc();
    return i == 255 ? nullptr : &g_abl_092_pool[i];
}

void abl_launch_092_start() {
    ObjectHead& h = self();
    for (BattleTask& r : g_abl_092_pool) r.head.flags = task_state(r.head) = task_sub_state(r.head) = 0;
    task_children(h) = 0;
    // A flame for each present combatant the code means, as the hit goes by.
    const BattleTargets targets = btl_present_targets(g_battle_target);
    for (int i = 0; i < targets.count; i++) {
        const uint8_t id = targets.ids[i];
        const uint8_t k = task_children(h);
        BattleTask* t = abl_spawn_effect(40);
        if (!t) continue;
        task_sub_state2(t->head) = static_cast<uint8_t>(btl_is_party(id) ? id : id - PARTY_COMBATANTS);
        task_parameter(t->head) = id;
        const ObjectHead* member = btl_combatant_head(id);
        t->head.x = member->x;
        t->head.z = member->z;
        t->head.height = member->height;
        task_timer(t->head) = static_cast<uint8_t>(16 * k + 1);
    }
    abl_flame_palette();
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {abl_launch_092_start, abl_launch_finish_when_idle};

void abl_092_pool_run() { abl_144_record_run(); }

void abl_launch_092() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_092_pool, ABL_092_POOL_COUNT, abl_092_pool_run);
}

// ---------------------------------------------------------------------------------------------
// Type 40: step the target's slot in its group, substep its combatant id, param its live records
// (bit 7: the flame peaked).

static uint8_t target_code() { return task_parameter(self()); }

void abl_effect_040_spawn() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_144_take_records(take_092_record);
    sys_play_se(0x100);
    task_sub_state(h)++;
}

void abl_effect_040_afflict() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    if (task_timer(h) != 16) return;
    const uint8_t code = target_code();
    if (ObjectHead* target = btl_combatant_head(code)) {
        sys_stop_object_palette_effects(target);
        sys_start_palette_effect(target, -8, -8, -8, 1);
    }
    btl_inflict_condition(code, 0x10);
    task_sub_state(h)++;
}

void abl_effect_040_finish() {
    ObjectHead& h = self();
    if (task_timer(h) > 0) task_timer(h)--;
    if (task_children(h) != 128) return;
    const uint8_t code = target_code();
    if (ObjectHead* target = btl_combatant_head(code)) sys_stop_object_palette_effects(target);
    abl_attach_combatant_tint(code);
    btl_mark_targets_hit(code);
    abl_owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_target_steps[] = {abl_effect_040_spawn, abl_effect_040_afflict, abl_144_wait_param_128,
                                              abl_effect_040_finish};

void abl_effect_040() {
    dispatch(k_target_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_144_draw_dark_disc();
    plat_geo_pop_matrix();
}
