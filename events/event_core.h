// The story event core: the current story module and its entries.
//
// Exactly one of the 20 story modules is current (g_event_module). The core makes a module
// current, runs its run entry once per field, event and camp-menu frame, and forwards the
// field's talk, step, arrival and action calls to it, falling back to the per-area code when
// the module does not take a call.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"

struct FieldActor;

// Entries of a story module. Step and arrival answer 0 when they don't take the call; the
// action entry answers 0 or positive when it does (note the different sense).
using EventRunFn = void (*)();
using EventTalkFn = int8_t (*)(FieldActor* actor);
using EventPositionFn = int8_t (*)(int32_t x, int32_t z);  // 16.16 position
using EventCellFn = int8_t (*)(int32_t tile_x, int32_t tile_z);

struct EventModule {
    EventRunFn run;
    EventTalkFn talk;
    EventPositionFn step;
    EventPositionFn arrival;
    EventCellFn action;        // may be null
    // Length of the state table the run entry indexes by g_event_module_state (start, area
    // logic, scene runner, then scene s at 3 + s), so a restored state can be checked.
    uint8_t state_count;
};

constexpr uint8_t MODULE_STATE_START = 0;
constexpr uint8_t MODULE_STATE_AREA_LOGIC = 1;
constexpr uint8_t MODULE_STATE_SCENES = 2;
constexpr uint8_t MODULE_FIRST_SCENE_ENTRY = 3;

// The module that follows 15: the attract demo (16) is never advanced to.
constexpr int8_t ENDING_MODULE = 17;
constexpr uint16_t DAT_FILE_FIRST_MODULE = 774;  // + module number; only module 17 has a file
constexpr uint16_t TALK_ID_GLOBAL_HANDLER = 0x4000;

// Indexed by module number.
extern const EventModule* g_event_modules[STORY_MODULE_COUNT];

// The table sizes a restored scene state must fit: module states 0..states-1 and scene steps
// 0..scenes-1.
struct EventModuleTableSizes {
    uint8_t states;
    uint8_t scenes;
};
EventModuleTableSizes evt_module_table_sizes(uint8_t module);

// The shared step and arrival entry of modules that take nothing: 0 for any position.
int8_t evt_hook_return_false(int32_t x, int32_t z);

// Requests the current story module's data file (only module 17 has one); the caller waits for
// the load.
void evt_load_module_data();
// One story step: the current module's run entry, then the global event routines.
void evt_run_module();
// Makes story module `module` (0..19) current and runs its first step.
void evt_select_module(uint8_t module);
// Asks the next area load to make the next module current.
void evt_request_next_module();

// The talk of a field actor: bit 14 of its talk id sends it to the global object handlers,
// otherwise to the module's talk entry. The actor's talk handler is 0xFF afterwards.
int8_t evt_talk_to_object(FieldActor* actor);
// The leader's step start (16.16 destination), the arrival on a cell and the action button
// before a cell: non-zero when the module or the area took it. g_current_object survives.
int32_t evt_call_step_hook(int32_t x, int32_t z);
int32_t evt_call_arrival_hook(int32_t x, int32_t z);
int32_t evt_call_action_hook(int32_t tile_x, int32_t tile_z);

// A record of a module's action-zone list (constant data, file-style bytes).
struct TriggerZone {
    uint8_t area;
    uint8_t tile_x;
    uint8_t tile_z;
    uint8_t run_and_facing;    // bit 7: the run goes along z; low nibble: facing, 8 = any
    uint8_t length;            // 0: never matches
};
static_assert(sizeof(TriggerZone) == 5);
constexpr uint8_t TRIGGER_RUN_ALONG_Z = 0x80;
constexpr uint8_t TRIGGER_ANY_FACING = 8;
constexpr uint8_t TRIGGER_NONE = 255;

// Index of the first zone of the list holding the cell with a fitting leader facing; 255 when
// none does.
uint8_t evt_find_trigger_zone(const TriggerZone* zones, uint8_t count, uint8_t tile_x,
                              uint8_t tile_z);

// The per-area fall-backs of the hooks.
int32_t evt_area_step_triggers(int32_t x, int32_t z);
int32_t evt_area_arrival_triggers(int32_t x, int32_t z);
int32_t evt_area_action_hooks(int32_t tile_x, int32_t tile_z);
// Sends the party back to g_return_point when it steps onto the return cell; true when it did.
bool evt_check_return_warp(int32_t x, int32_t z);

// The areas whose code has an action hook, searched in this order. The hooks themselves are
// the areas' own code (areas/areas.h).
struct AreaActionHook {
    uint8_t area;
};
constexpr int AREA_ACTION_HOOK_COUNT = 28;
extern const AreaActionHook g_area_action_hooks[AREA_ACTION_HOOK_COUNT];
