// The global event routines and the global object handlers.
//
// Besides the current story module one global event routine may run: a small state machine on
// g_event_routine_state, started by area code, object handlers, message-choice handlers, the
// field's cell buttons or a scene writing g_event_routine (and its parameter and state). It runs
// once per frame after the module's run entry until it ends itself by clearing the routine, its
// state and its parameter. Most routines are area or community code; the ones here are the
// story core's own. Talks to actors whose talk id has bit 14 set go to the object handlers.
#pragma once

#include <bit>
#include <cstdint>

#include "core/data/game_state.h"

struct FieldActor;

constexpr int EVENT_ROUTINE_COUNT = 64;   // g_event_routine indexes them
constexpr int OBJECT_HANDLER_COUNT = 66;

using EventRoutineFn = void (*)();
// (the actor talked to, the global flags); the result goes back to the talk's caller.
using ObjectHandlerFn = int8_t (*)(FieldActor* actor, uint8_t* global_flags);

extern const EventRoutineFn g_event_routines[EVENT_ROUTINE_COUNT];
extern const ObjectHandlerFn g_object_handlers[OBJECT_HANDLER_COUNT];

// The routines of the story core, by number, and the entry states and parameter others start
// them with.
enum : uint8_t {
    EVENT_ROUTINE_NONE = 0,
    EVENT_ROUTINE_APPRENTICE = 4,
    EVENT_ROUTINE_TRAVEL = 5,
    EVENT_ROUTINE_MESSAGE_216 = 6,
    EVENT_ROUTINE_REST = 10,
    EVENT_ROUTINE_WORLD_MAP_INFO = 27,
    EVENT_ROUTINE_GENE_PICKUP = 44,
    EVENT_ROUTINE_WARP_GATE = 55,
};
// The rest routine: rest; open the inn; rest, then open the inn. An end message of 255 is none.
constexpr uint8_t REST_STATE_REST = 0;
constexpr uint8_t REST_STATE_SERVICES = 5;
constexpr uint8_t REST_STATE_REST_THEN_SERVICES = 20;
constexpr uint8_t REST_PARAM_NO_MESSAGE = 255;
// The apprenticeship routine's entry state that waits for the area's screen to be ready.
constexpr uint8_t APPRENTICE_STATE_WAIT_AREA = 5;
// The warp gate's choice handler moves it on to warp.
constexpr uint8_t WARP_GATE_STATE_WARP = 2;
// The state the apprenticeship screen writes when it has finished.
constexpr uint8_t APPRENTICE_STATE_DONE = 3;

// The record entries the gene pickup makes: the owned-gene word seen as the flag functions' byte
// array (bit n of byte n >> 3 is bit n of the word).
static_assert(std::endian::native == std::endian::little);
inline uint8_t* const g_record_flags = reinterpret_cast<uint8_t*>(&g_game_state.owned_genes);
constexpr int RECORD_FLAG_COUNT = 32;

// One step of the global event routines: the initialisation of a new game, else the running
// routine.
void evt_run_global_events();
// The new game's start: the routine state cleared and the first 128 global flags set to their
// initial values.
void evt_init_global_events();
// Calls the running routine once.
void evt_run_global_event_routine();
// The end of every routine: the player released and the routine, its state and its parameter
// cleared (starters rely on a state of 0 while no routine runs).
void evt_finish_event_routine();
// The global object handler numbered by the actor's talk handler, with the global flags; 0 for
// a handler byte past the table.
int8_t evt_call_object_handler(FieldActor* actor);

// Routine 4: the apprenticeship screen of teacher g_event_routine_param.
void evt_routine_apprentice();
// Routine 5: travel p (0..5) by a cast script and an area change.
void evt_routine_travel();
// Routine 6: area message 216.
void evt_routine_show_message_216();
// Routine 10: rest, open the inn, or both; area message g_event_routine_param at the end.
void evt_routine_rest();
// Routine 27: the current world-map area's information routine.
void evt_routine_world_map_info();
// Routine 44: gene g_event_routine_param is picked up and its object leaves the field.
void evt_routine_gene_pickup();
// Routine 55: the warp gate into the community areas.
void evt_routine_warp_gate();

// Object handler 1: scratch byte 0 = 240.
int8_t evt_object_handler_01(FieldActor* actor, uint8_t* global_flags);
