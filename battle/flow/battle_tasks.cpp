/*
 * Runs the pool of battle tasks and translates between object heads and the owner codes stored in
 * them. Each pass walks the slots in index order, publishes the task, its head and its resolved
 * owner in globals, then dispatches by category and again by type, so handlers take no arguments
 * and are valid only inside that pass. A task lives until its handler frees it or the whole pool
 * is cleared. Launchers and effects report back to the action loop through g_battle_flags:
 * BF_RELEASE lets launchers start, BF_ACTION_DONE says the effect is over.
 */
#include "battle/flow/battle_tasks.h"

#include <cstring>

#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "battle/rules/effect_start.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/sprite_tasks.h"
#include "field/map/map.h"
#include "field/objects/sprite_layer.h"
#include "field/story_names.h"

BattleTask g_battle_tasks[BATTLE_TASK_COUNT];
BattleTask* g_battle_task_current;
ObjectHead* g_battle_task_owner;

// Finds the code by comparing addresses, pool by pool: the head of enemy slot 2 gives 0x202. A
// null or unknown head gives OWNER_NONE.
uint32_t btl_owner_code(const ObjectHead* record) {
    if (!record) return OWNER_NONE;
    for (int i = 0; i < PARTY_COMBATANTS; i++)
        if (record == btl_combatant_head(i)) return OWNER_PARTY + i;
    for (int i = 0; i < ENEMY_COMBATANTS; i++)
        if (record == &g_enemy_combatants[i].head) return OWNER_ENEMY + i;
    for (int i = 0; i < BATTLE_TASK_COUNT; i++)
        if (record == &g_battle_tasks[i].head) return OWNER_TASK + i;
    return OWNER_NONE;
}

// Reverses btl_owner_code with a range check: 0x205 is enemy slot 5, while 0x208 lies past the
// last slot and gives null.
ObjectHead* btl_owner_record(uint32_t code) {
    uint32_t index = code & 0xFF;
    switch (code & 0xFF00) {
    case OWNER_PARTY:
        return index < PARTY_COMBATANTS ? btl_combatant_head(static_cast<int>(index)) : nullptr;
    case OWNER_ENEMY:
        return index < ENEMY_COMBATANTS ? &g_enemy_combatants[index].head : nullptr;
    case OWNER_TASK:
        return index < BATTLE_TASK_COUNT ? &g_battle_tasks[index].head : nullptr;
    default:
        return nullptr;
    }
}

// Writes only the active flag, category and type. The owner keeps the slot's previous value, since
// clear_task does not reset it either, so a spawner that needs an owner must set it.
uint8_t btl_task_spawn(uint8_t category, uint8_t type) {
    for (int i = 0; i < BATTLE_TASK_COUNT; i++) {
        ObjectHead& h = g_battle_tasks[i].head;
        if (h.flags & OBJ_ACTIVE) continue;
        h.flags |= OBJ_ACTIVE;
        task_category(h) = category;
        task_type(h) = type;
        return static_cast<uint8_t>(i);
    }
    return TASK_NONE;
}

static void clear_task(ObjectHead& h) {
    h.flags = 0;
    task_state(h) = task_sub_state(h) = task_sub_state2(h) = 0;
    task_parameter(h) = task_type(h) = task_category(h) = 0;
    task_scale_mode(h) = 0;
    h.colour_r = h.colour_g = h.colour_b = 0;
}

// The current pointer still refers to the slot after this, so the handler must return before
// another spawn can take the slot over.
int btl_task_free_current() {
    if (g_battle_task_current) clear_task(g_battle_task_current->head);
    return 0;
}

void btl_tasks_clear() {
    for (BattleTask& t : g_battle_tasks) clear_task(t.head);
}

static const BattleTaskFn k_task_categories[] = {
    btl_task_dispatch_sprite,    // 0
    btl_task_dispatch_effect,    // 1
    btl_task_dispatch_launcher,  // 2
    btl_task_dispatch_enemy_fx,  // 3
};

void btl_tasks_run() {
    // Index order: a slot spawned above the running one runs in this same pass.
    for (int i = 0; i < BATTLE_TASK_COUNT; i++) {
        BattleTask& t = g_battle_tasks[i];
        if (t.head.flags == 0) continue;
        g_battle_task_current = &t;
        g_current_object = &t.head;
        // The owner is looked up anew for each task and is null for OWNER_NONE, so handlers have
        // to allow for a task without one.
        g_battle_task_owner = btl_owner_record(t.owner);
        dispatch(k_task_categories, task_category(t.head));
    }
}

void btl_task_dispatch_sprite() {
    dispatch(k_sprite_task_types, task_type(g_battle_task_current->head));
}

void btl_task_dispatch_effect() {
    dispatch(k_effect_task_types, task_type(g_battle_task_current->head));
}

void btl_task_dispatch_launcher() {
    // A launcher waits in its state 0 until the caster's release frame.
    if (!(g_battle_flags & BF_RELEASE)) return;
    btl_run_launcher(task_type(g_battle_task_current->head));
}

void btl_task_dispatch_enemy_fx() {
    dispatch(k_enemy_fx_task_types, task_type(g_battle_task_current->head));
}

// Advances the owner's animation, not the task's own, by making the owner the current object for
// one call. When it ends, the task's state moves on; without an owner the answer is false and the
// state stays.
bool btl_wait_owner_animation() {
    ObjectHead* self = g_current_object;
    bool ended = false;
    if (g_battle_task_owner) {
        g_current_object = g_battle_task_owner;
        ended = fld_advance_animation_once();
        g_current_object = self;
    }
    if (ended) task_state(g_battle_task_current->head)++;
    return ended;
}

void btl_task_finish_mark() {
    // Targets are marked before BF_ACTION_DONE is raised and the slot is freed.
    btl_mark_targets_hit(g_battle_target);
    btl_task_finish();
}

void btl_task_finish() {
    g_battle_flags |= BF_ACTION_DONE;
    btl_task_free_current();
}

void btl_state_reset_timer() {
    ObjectHead& h = g_battle_task_current->head;
    task_timer(h) = 0;
    task_state(h)++;
}

void btl_species_copy_until_done() {
    fld_advance_animation();
    fld_queue_screen_sprite();
    if (g_battle_flags & BF_ACTION_DONE) task_sub_state(g_battle_task_current->head)++;
}

void btl_launcher_spawn_failed() {
    btl_mark_targets_hit(g_battle_target);
    g_battle_flags |= BF_ACTION_DONE;
}
