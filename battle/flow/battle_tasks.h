// Battle tasks: the fixed pool of 48 BattleTask slots that every animated thing of a battle that
// is not a combatant runs in (numbers, sparks, icons, ability launchers and their effects), the
// spawn and free operations, the per-frame runner and the four category dispatchers.
//
// A task is an ObjectHead followed by its owner. The head's bytes keep their meaning for the
// sprite and animation layer; the accessors below name what a battle task makes of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "field/objects/object_head.h"

constexpr int BATTLE_TASK_COUNT = 48;
constexpr uint8_t TASK_NONE = 255;

enum : uint8_t {
    TASK_SPRITE = 0,
    TASK_EFFECT = 1,
    TASK_LAUNCHER = 2,
    TASK_ENEMY_FX = 3,
};

// An owner is kept as a 32-bit code: the pool in the high byte, the index in the low byte.
enum : uint32_t {
    OWNER_NONE = 0,
    OWNER_PARTY = 0x100,   // + party actor 0..2
    OWNER_ENEMY = 0x200,   // + enemy slot 0..7
    OWNER_TASK = 0x300,    // + task slot 0..47
};

struct BattleTask {
    ObjectHead head;
    uint32_t owner;  // OWNER_* code
};
static_assert(sizeof(BattleTask) == 132);
static_assert(offsetof(BattleTask, owner) == 128);

// Head bytes as a task uses them.
inline uint8_t& task_state(ObjectHead& h) { return h.mode; }
inline uint8_t& task_sub_state(ObjectHead& h) { return h.state; }
inline uint8_t& task_sub_state2(ObjectHead& h) { return h.sub_state; }
inline uint8_t& task_parameter(ObjectHead& h) { return h.sub_sub_state; }
inline uint8_t& task_type(ObjectHead& h) { return h.slot; }
inline uint8_t& task_category(ObjectHead& h) { return h.kind; }
inline uint8_t& task_variant(ObjectHead& h) { return h.behaviour_flags; }
inline uint8_t& task_timer(ObjectHead& h) { return h.step_frames; }
inline uint8_t& task_counter(ObjectHead& h) { return h.half_mark; }
inline uint8_t& task_children(ObjectHead& h) { return h.parameter; }
inline int32_t& task_work(ObjectHead& h, int i) { return i == 0 ? h.carrier : i == 1 ? h.carrier_offset : h.work_word; }
inline int32_t& task_value(ObjectHead& h) { return h.depth; }
inline uint8_t& task_scale_mode(ObjectHead& h) { return h.model_flag; }

extern BattleTask g_battle_tasks[BATTLE_TASK_COUNT];
extern BattleTask* g_battle_task_current;
extern ObjectHead* g_battle_task_owner;

// Owner codes and records.
uint32_t btl_owner_code(const ObjectHead* record);
ObjectHead* btl_owner_record(uint32_t code);

// The lowest free slot, marked in use with its category and type; 255 when all are in use
// (nothing is written then).
uint8_t btl_task_spawn(uint8_t category, uint8_t type);
// Frees the running task; answers 0. The handler returns at once.
int btl_task_free_current();
void btl_tasks_clear();
void btl_tasks_run();

void btl_task_dispatch_sprite();
void btl_task_dispatch_effect();
void btl_task_dispatch_launcher();
void btl_task_dispatch_enemy_fx();

// Shared states of launchers and effects.
bool btl_wait_owner_animation();
void btl_task_finish_mark();
void btl_task_finish();
// timer 0, next state.
void btl_state_reset_timer();
// Sub-state of a copy of a species' combatant shown beside an effect: animates the current task,
// queues it as a screen sprite and advances its sub-state once the action's effect is done.
void btl_species_copy_until_done();

// The launcher of an action whose spawn found the pool full: its targets are marked and the
// action is finished at once, so the action loop never waits for a launcher that is not there.
void btl_launcher_spawn_failed();

using BattleTaskFn = void (*)();
