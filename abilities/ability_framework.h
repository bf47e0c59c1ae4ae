// The ability effect framework every module is written on: spawning counted children, the
// private pools of task-shaped records, the single records behind a target code, palette-effect
// slots, the two matrix helpers and the shared work words. The caster, movement, proximity,
// drawing-order, palette and stat-change helpers are in ability_helpers.h; the shared launcher
// states and effect sub-states in ability_states.h.
//
// Task bytes as the modules name them (accessors of battle/flow/battle_tasks.h):
//   state = task_state, substate = task_sub_state, step = task_sub_state2,
//   substep (the work byte) = task_parameter, type = task_type, category = task_category,
//   timer = task_timer, counter = task_counter, param (the children byte) = task_children;
//   vel_x, vel_z, vel_h = velocity_x, velocity_z, vertical_velocity; pos_x, pos_z, pos_h = x, z,
//   height.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abilities/ability_helpers.h"
#include "abilities/ability_states.h"
#include "battle/flow/battle_tasks.h"

struct CharacterRecord;
struct EnemyCombatant;
struct PartyActor;

// Where the battle's sprite-set table lives; a sprite effect that points g_model_table at its
// own set for one state routine sets it back here.
constexpr uint32_t ABL_MODEL_TABLE_OFFSET = 0xB0000;
// Row of the colour tables an ability data file brings, in g_clut_backup and g_clut_image.
constexpr int ABL_CLUT_ROW = 26;
// The palette work row that copies of combatants draw with.
constexpr int ABL_WORK_ROW = 2;

// Eight work words through which draw routines hand sizes, radii and colour levels to each
// other; word 0 is the radius abl_within_radius_of reads.
extern int16_t g_effect_work[8];

// Child tasks. The new task is a category-1 task of `type` owned by the current task, with its
// four state bytes 0; it is counted in the current task's param only when it was spawned. Null
// when every slot is in use: the spawner writes nothing and the module goes on without it.
BattleTask* abl_spawn_effect(uint8_t type);
// The same without counting (an effect that does not end the owner's wait).
BattleTask* abl_spawn_effect_uncounted(uint8_t type);
// The child that ends the owner's wait by its signal (param counted once below zero, read as
// 255). When it cannot be made the signal is given at once, so the owner never waits for it.
BattleTask* abl_spawn_signal_effect(uint8_t type);
// A caster copy: a counted child over which the acting combatant's 128-byte head is copied, then
// owner, category 1, type and the state bytes 0 are written. Null when the pool is full.
BattleTask* abl_spawn_caster_copy(uint8_t type);
// A caster copy outside the count (an after-image its owner does not wait for).
BattleTask* abl_spawn_caster_copy_uncounted(uint8_t type);
// A caster copy that ends its owner's wrap wait itself (param written 255): uncounted, and when it
// cannot be made the signal is given at once, so the owner never waits for it.
BattleTask* abl_spawn_signal_caster_copy(uint8_t type);
// A child of the current task's owner: owned and counted there (an effect that spawns more of
// its launcher's children). Null when the pool is full or there is no owner.
BattleTask* abl_spawn_sibling(uint8_t type);
// A child's end as its owner counts it: the owner's param - 1 (nothing without an owner).
void abl_owner_child_ended();
// True while the current task is in use and past its first sub-state: what most effects draw.
bool abl_current_shown();

// Private pools of task-shaped records (owner in the last word).
void abl_pool_clear(BattleTask* pool, int count);
// The first free record, marked in use and owned by the current task; null when all are taken.
BattleTask* abl_pool_take(BattleTask* pool, int count);
// Runs `handler` on every record in use, in order, with the record current (g_current_object,
// g_battle_task_current) and its owner as g_battle_task_owner; restores all three.
void abl_pool_run(BattleTask* pool, int count, BattleTaskFn handler);
int abl_pool_live(const BattleTask* pool, int count);
// A record owned by the current task's owner and counted in its param (an effect that takes more
// of its launcher's records); null when all are taken or the owner is no task.
BattleTask* abl_pool_take_sibling(BattleTask* pool, int count);

// Runs steps[substate] of the current task with g_model_table at the module's own sprite set
// (data-image `offset`), then points it back at the battle's.
void abl_run_with_model_table(uint32_t offset, const BattleTaskFn* steps, size_t count);

// The single records behind a target code. A group code (bit 0x40 or 0x80) or an id past 10
// gives no records: it is never read as one combatant's id.
struct AbilityTarget {
    uint8_t combatant;           // 0..10, COMBATANT_NONE for a group or no combatant
    ObjectHead* head;            // the combatant's head
    PartyActor* member;          // party side
    CharacterRecord* character;  // party side: the battle copy of its character record
    EnemyCombatant* enemy;       // enemy side
};
AbilityTarget abl_resolve_target(uint8_t code);
// True for a code naming a group rather than one combatant.
inline bool abl_is_group_target(uint8_t code) { return (code & 0xC0) != 0; }

// Palette-effect slots. The slot number is written to *slot only when one was given, so a 255
// never lands in a task byte; the add refuses a number past the table or a slot not in use.
bool abl_palette_slot_start(ObjectHead* object, int8_t red, int8_t green, int8_t blue,
                            uint8_t force_semi, uint8_t* slot);
void abl_palette_slot_add(uint8_t slot, int8_t red, int8_t green, int8_t blue);
// Writes the slot's offsets, only while it is in use and still `owner`'s.
void abl_palette_slot_set(uint8_t slot, const ObjectHead* owner, int8_t red, int8_t green, int8_t blue);

// The current task's animation, advanced once and held at its end: true at the end, and also
// for a task with no animation at all, which has no end to wait for.
bool abl_animation_ended();
// The same, looping: true when a cycle has completed (or there is no animation).
bool abl_animation_cycled();
// A cast delay counting down in timer: timer - 1, true at 0. A delay of 0 (a caster whose cast
// parameter is 0) is over at once instead of wrapping to 255 frames.
bool abl_cast_delay_over();

// A target code's combatants: out when the single combatant, or every one of the group, is out
// of action; reacting while a present combatant of the code that is not out is in its hit
// reaction (state 6).
bool abl_targets_out(uint8_t code);
bool abl_targets_reacting(uint8_t code);

// Matrices. Each pushes the current geometry matrix; the caller pops it (plat_geo_pop_matrix)
// after drawing, also when nothing was drawn.
void abl_set_current_matrix();
void abl_set_owner_matrix();
// As abl_set_current_matrix with the height of the owner.
void abl_set_current_matrix_owner_height();
// As abl_set_current_matrix at another height (the high half of a height word).
void abl_set_current_matrix_at_height(int16_t height);
// As abl_set_current_matrix, turned about the vertical axis: a quarter turn when the task's
// facing is odd, an eighth turn always.
void abl_set_current_matrix_by_facing();
void abl_set_current_matrix_yaw45();
// Pushes, then the camera matrix times the rotation of the angles (x, y, z) with the translation
// of the 16.16 point (x, z, pos_h), as abl_set_current_matrix for a point that is not a task's.
void abl_set_matrix_at(int32_t x, int32_t z, int32_t pos_h, int16_t ax, int16_t ay, int16_t az);
// As abl_set_current_matrix, its rotation times that of the angles (x, y, z), at the height
// raised by `raise` height units.
void abl_set_current_matrix_turned(int16_t ax, int16_t ay, int16_t az, int16_t raise);

// The launcher's owner: the caster's head.
ObjectHead* abl_caster();
// Done bit and free: the common end of every launcher.
void abl_finish_launcher();
