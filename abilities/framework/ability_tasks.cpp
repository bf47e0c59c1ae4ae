/*
 * Creates the tasks an ability runs on and keeps the links between them. A spawned task stores its
 * owner as a code, and the owner's child byte counts the tasks that will report back, so each way
 * of spawning must be matched by the right way of ending. Pools give a launcher private records
 * that run as if they were the current task, with the globals swapped in and put back around each
 * walk. The rest resolves target codes, guards palette effect slots by number and answers the
 * timing and target questions that effect states wait on.
 */
#include "abilities/ability_framework.h"

#include <cstring>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "core/data/data_files.h"
#include "core/party/characters.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

// Shared by all effects and not saved by abl_pool_run, so a value lasts only until another effect
// writes it. abl_within_radius_of takes its radius from entry 0.
int16_t g_effect_work[8];

constexpr uint8_t REACTION_STATE = 6;  // a combatant's hit reaction

// Returns null when no task is free, so callers must test it. The new task belongs to the current
// object and starts at step 0.
static BattleTask* spawn_owned(uint8_t type) {
    uint8_t slot = btl_task_spawn(TASK_EFFECT, type);
    if (slot == TASK_NONE) return nullptr;
    BattleTask& t = g_battle_tasks[slot];
    ObjectHead& h = t.head;
    task_state(h) = task_sub_state(h) = task_sub_state2(h) = task_parameter(h) = 0;
    t.owner = btl_owner_code(g_current_object);
    return &t;
}

BattleTask* abl_spawn_effect(uint8_t type) {
    BattleTask* t = spawn_owned(type);
    // Only a child that exists will count itself down again.
    if (t && g_current_object) task_children(*g_current_object)++;
    return t;
}

BattleTask* abl_spawn_effect_uncounted(uint8_t type) { return spawn_owned(type); }

BattleTask* abl_spawn_signal_effect(uint8_t type) {
    BattleTask* t = spawn_owned(type);
    // Nobody is left to count the owner's param below zero: give the signal now.
    if (!t && g_current_object) task_children(*g_current_object) = 255;
    return t;
}

// The acting combatant's head over a spawned task, then the task's own bytes again.
static BattleTask* copy_caster_over(BattleTask* t, uint8_t type) {
    if (!t) return nullptr;
    ObjectHead* caster = abl_caster();
    uint32_t owner = t->owner;
    if (caster) std::memcpy(&t->head, caster, sizeof(ObjectHead));
    ObjectHead& h = t->head;
    // The caster's flags have replaced the task's, so the active bit is set again; a caster hidden
    // at this moment gives a hidden copy. The timer, counter and child bytes also come from the
    // caster, so they must be set before use.
    h.flags = static_cast<uint8_t>(h.flags | OBJ_ACTIVE);
    t->owner = owner;
    task_category(h) = TASK_EFFECT;
    task_type(h) = type;
    task_state(h) = task_sub_state(h) = task_sub_state2(h) = task_parameter(h) = 0;
    return t;
}

BattleTask* abl_spawn_caster_copy(uint8_t type) { return copy_caster_over(abl_spawn_effect(type), type); }

BattleTask* abl_spawn_caster_copy_uncounted(uint8_t type) { return copy_caster_over(spawn_owned(type), type); }

BattleTask* abl_spawn_signal_caster_copy(uint8_t type) { return copy_caster_over(abl_spawn_signal_effect(type), type); }

BattleTask* abl_spawn_sibling(uint8_t type) {
    ObjectHead* owner = g_battle_task_owner;
    // Only a task keeps a child count; a combatant's byte there means something else.
    if (!owner || btl_owner_code(owner) < OWNER_TASK) return nullptr;
    BattleTask* t = spawn_owned(type);
    if (!t) return nullptr;
    // spawn_owned named the current task as owner. Naming the launcher instead makes the new
    // task's end count down the same byte that is raised here.
    t->owner = btl_owner_code(owner);
    task_children(*owner)++;
    return t;
}

void abl_owner_child_ended() {
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
}

bool abl_current_shown() {
    return g_current_object && (g_current_object->flags & OBJ_ACTIVE) && task_sub_state(*g_current_object) != 0;
}

// Owners are not counted down for records dropped here, so this is for setting up a pool, not for
// ending live children.
void abl_pool_clear(BattleTask* pool, int count) {
    for (int i = 0; i < count; i++) {
        ObjectHead& h = pool[i].head;
        h.flags = 0;
        task_state(h) = task_sub_state(h) = task_sub_state2(h) = task_parameter(h) = 0;
    }
}

// The whole record is zeroed, and null means the pool is full. No owner is counted up, so a record
// that ends by counting down needs the count raised by its taker, as abl_pool_take_sibling does.
BattleTask* abl_pool_take(BattleTask* pool, int count) {
    for (int i = 0; i < count; i++) {
        BattleTask& t = pool[i];
        if (t.head.flags & OBJ_ACTIVE) continue;
        std::memset(&t, 0, sizeof t);
        t.head.flags = OBJ_ACTIVE;
        t.owner = btl_owner_code(g_current_object);
        return &t;
    }
    return nullptr;
}

void abl_pool_run(BattleTask* pool, int count, BattleTaskFn handler) {
    ObjectHead* saved_object = g_current_object;
    BattleTask* saved_task = g_battle_task_current;
    ObjectHead* saved_owner = g_battle_task_owner;
    // A record taken by a handler at a higher index still runs in this walk; one at a lower index
    // waits for the next.
    for (int i = 0; i < count; i++) {
        BattleTask& t = pool[i];
        if (!(t.head.flags & OBJ_ACTIVE)) continue;
        // The record is the current task too, so the shared ends free the record, not the
        // launcher that walks the pool.
        g_current_object = &t.head;
        g_battle_task_current = &t;
        g_battle_task_owner = btl_owner_record(t.owner);
        handler();
    }
    g_current_object = saved_object;
    g_battle_task_current = saved_task;
    g_battle_task_owner = saved_owner;
}

BattleTask* abl_pool_take_sibling(BattleTask* pool, int count) {
    ObjectHead* owner = g_battle_task_owner;
    if (!owner || btl_owner_code(owner) < OWNER_TASK) return nullptr;
    BattleTask* t = abl_pool_take(pool, count);
    if (!t) return nullptr;
    t->owner = btl_owner_code(owner);
    task_children(*owner)++;
    return t;
}

void abl_run_with_model_table(uint32_t offset, const BattleTaskFn* steps, size_t count) {
    g_model_table = g_data_image + offset;
    dispatch_n(steps, count, task_sub_state(*g_current_object));
    // The framework's own table is put back, not the one in force before, so a call nested inside
    // another loses the outer table.
    g_model_table = g_data_image + ABL_MODEL_TABLE_OFFSET;
}

int abl_pool_live(const BattleTask* pool, int count) {
    int n = 0;
    for (int i = 0; i < count; i++) n += (pool[i].head.flags & OBJ_ACTIVE) ? 1 : 0;
    return n;
}

AbilityTarget abl_resolve_target(uint8_t code) {
    AbilityTarget t{COMBATANT_NONE, nullptr, nullptr, nullptr, nullptr};
    if (abl_is_group_target(code)) return t;
    if (btl_is_party(code)) {
        t.combatant = code;
        t.member = &g_party_actors[code];
        t.head = &t.member->head;
        t.character = sys_member_record(code, true);
    } else if (btl_is_enemy(code)) {
        t.combatant = code;
        // Enemy codes follow the three party codes, so code 5 is g_enemy_combatants[2]. A group
        // code has returned earlier with every pointer null, so callers must test head.
        t.enemy = &g_enemy_combatants[code - 3];
        t.head = &t.enemy->head;
    }
    return t;
}

bool abl_palette_slot_start(ObjectHead* object, int8_t red, int8_t green, int8_t blue,
                            uint8_t force_semi, uint8_t* slot) {
    if (!object) return false;
    uint8_t given = sys_start_palette_effect(object, red, green, blue, force_semi);
    if (given >= PALETTE_EFFECT_COUNT) return false;
    // On failure the caller's byte is left alone, which is why callers first fill it with a number
    // that means no slot.
    if (slot) *slot = given;
    return true;
}

void abl_palette_slot_set(uint8_t slot, const ObjectHead* owner, int8_t red, int8_t green, int8_t blue) {
    if (slot >= PALETTE_EFFECT_COUNT) return;
    PaletteEffectSlot& s = g_palette_effects[slot];
    // The owner must match because a slot can be given to another object once its effect stops.
    if (!(s.flags & PFX_IN_USE) || s.owner != owner) return;
    s.red = red;
    s.green = green;
    s.blue = blue;
}

// Ownership is not checked here, unlike in abl_palette_slot_set; target_slot_add does that for the
// target. The sums wrap as signed bytes, so 127 plus 1 gives -128.
void abl_palette_slot_add(uint8_t slot, int8_t red, int8_t green, int8_t blue) {
    if (slot >= PALETTE_EFFECT_COUNT) return;
    PaletteEffectSlot& s = g_palette_effects[slot];
    if (!(s.flags & PFX_IN_USE)) return;
    s.red = static_cast<int8_t>(s.red + red);
    s.green = static_cast<int8_t>(s.green + green);
    s.blue = static_cast<int8_t>(s.blue + blue);
}

ObjectHead* abl_caster() { return btl_combatant_head(g_action_actor); }

ObjectHead* abl_aim_record() {
    if (g_battle_target_record) return g_battle_target_record;
    ObjectHead* caster = abl_caster();
    // With neither the effect aims at itself and arrives at once.
    return caster ? caster : g_current_object;
}

void abl_finish_launcher() { btl_task_finish(); }

bool abl_animation_ended() {
    ObjectHead& o = *g_current_object;
    // A copy of a combatant without an animation has no end to wait for.
    return o.sequence == 0 || fld_advance_animation_once();
}

bool abl_animation_cycled() {
    ObjectHead& o = *g_current_object;
    return o.sequence == 0 || fld_advance_animation();
}

bool abl_cast_delay_over() {
    uint8_t& timer = task_timer(*g_current_object);
    // A cast parameter of 0 means no delay, not 255 frames of one.
    if (timer == 0) return true;
    // A timer of 3 answers false, false, then true, and stays at 0, so later calls keep answering
    // true.
    return --timer == 0;
}

bool abl_targets_out(uint8_t code) { return btl_present_targets(code).count == 0; }

// One reacting target is enough, and with no target present the answer is false.
bool abl_targets_reacting(uint8_t code) {
    const BattleTargets t = btl_present_targets(code);
    for (int i = 0; i < t.count; i++)
        if (btl_combatant_head(t.ids[i])->mode == REACTION_STATE) return true;
    return false;
}
