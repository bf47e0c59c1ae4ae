// INTERIM: weak least forms of the framework helpers the modules call, until the framework's
// bodies are merged (then this file goes).
#include <cstring>

#include "abilities/ability_framework.h"
#include "battle/actors/enemy_actions.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "field/objects/animation.h"
#include "platform/geometry.h"

// A normal definition of the same function elsewhere replaces the weak one at link time without a
// duplicate symbol error.
#define WEAK __attribute__((weak))

WEAK ObjectHead* abl_caster() { return g_battle_task_owner; }

WEAK BattleTask* abl_spawn_caster_copy(uint8_t type) {
    uint8_t slot = btl_task_spawn(TASK_EFFECT, type);
    if (slot == TASK_NONE) return nullptr;
    BattleTask& t = g_battle_tasks[slot];
    // The copy overwrites the whole head, so the active flag, category, type and state fields have
    // to be set after it; otherwise the new task would carry the actor's own. Without a record the
    // head stays as the spawn left it.
    if (g_action_actor_record) std::memcpy(&t.head, g_action_actor_record, sizeof(ObjectHead));
    t.head.flags |= OBJ_ACTIVE;
    t.owner = btl_owner_code(g_current_object);
    task_category(t.head) = TASK_EFFECT;
    task_type(t.head) = type;
    task_state(t.head) = task_sub_state(t.head) = task_sub_state2(t.head) = task_parameter(t.head) = 0;
    task_children(*g_current_object)++;
    return &t;
}

// Hands out the first inactive entry, or null when the pool is full. Only the active flag and
// owner are written, so other fields keep their old values. The owner is whatever object is
// current at the call.
WEAK BattleTask* abl_pool_take(BattleTask* pool, int count) {
    for (int i = 0; i < count; i++) {
        if (pool[i].head.flags & OBJ_ACTIVE) continue;
        pool[i].head.flags |= OBJ_ACTIVE;
        pool[i].owner = btl_owner_code(g_current_object);
        return &pool[i];
    }
    return nullptr;
}

WEAK void abl_pool_run(BattleTask* pool, int count, BattleTaskFn handler) {
    ObjectHead* co = g_current_object;
    BattleTask* ct = g_battle_task_current;
    ObjectHead* ow = g_battle_task_owner;
    // Activity is tested as each entry is reached: one taken by a handler at a higher index runs
    // in this same pass, one at a lower index waits for the next.
    for (int i = 0; i < count; i++) {
        if (!(pool[i].head.flags & OBJ_ACTIVE)) continue;
        g_current_object = &pool[i].head;
        g_battle_task_current = &pool[i];
        g_battle_task_owner = btl_owner_record(pool[i].owner);
        handler();
    }
    // Handlers ran with these globals pointing at pool entries, so the calling task gets its own
    // context back.
    g_current_object = co;
    g_battle_task_current = ct;
    g_battle_task_owner = ow;
}

WEAK void abl_finish_launcher() {
    g_battle_flags |= BF_ACTION_DONE;
    btl_task_free_current();
}

WEAK void abl_project_current() {
    ObjectHead& h = *g_current_object;
    // Subtracting 16384 after the shift by 9 puts the origin at 0x800000: that coordinate gives 0,
    // and 0x800200 gives 1.
    SVector v{static_cast<int16_t>((h.x >> 9) - 16384), static_cast<int16_t>((h.z >> 9) - 16384),
              static_cast<int16_t>(-(h.height / 2)), 0};
    float out[2];
    int32_t dq;
    plat_geo_project(&v, out, &dq);
    h.screen_x = static_cast<int16_t>(out[0]);
    h.screen_y = static_cast<int16_t>(out[1]);
}

WEAK void abl_turn_combatant(uint8_t pose, uint8_t enemy_animation) {
    ObjectHead* saved = g_current_object;
    if (!g_battle_task_owner) return;
    if (g_action_actor < 3) {
        g_current_object = g_battle_task_owner;
        // Poses are offset by facing, so pose 8 with facing 2 selects animation 10.
        fld_set_animation(static_cast<uint8_t>(g_battle_task_owner->facing + pose));
        g_current_object = saved;
    } else {
        btl_enemy_play_animation_as_current(g_action_actor, enemy_animation);
    }
}

WEAK void abl_play_caster_sound(uint8_t, uint8_t) {}
WEAK uint8_t abl_caster_cast_param_a() { return 13; }

WEAK bool abl_palette_slot_start(ObjectHead* object, int8_t red, int8_t green, int8_t blue, uint8_t force_semi,
                                 uint8_t* slot) {
    uint8_t n = sys_start_palette_effect(object, red, green, blue, force_semi);
    // On failure *slot is left untouched, so callers must check the result before using it.
    if (n == PALETTE_NONE) return false;
    if (slot) *slot = n;
    return true;
}

WEAK void abl_clear_current_task() {
    ObjectHead& h = *g_current_object;
    // Clearing the flags frees a pool entry for abl_pool_take, and the zeroed steps make its next
    // user start from step 0.
    h.flags = 0;
    task_state(h) = task_sub_state(h) = task_sub_state2(h) = task_parameter(h) = 0;
}

WEAK void abl_move_toward_object(ObjectHead*, int16_t) {}
WEAK bool abl_object_in_cube(ObjectHead*, uint32_t) { return true; }
