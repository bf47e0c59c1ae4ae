// The global event routines and the global object handlers, as the event core reaches them.
#pragma once

#include <cstdint>

struct FieldActor;

constexpr int EVENT_ROUTINE_COUNT = 64;   // g_event_routine indexes them
constexpr int OBJECT_HANDLER_COUNT = 66;

// One step of the global event routines: the initialisation of a new game, else the running
// routine.
void evt_run_global_events();
// The global object handler numbered by the actor's talk handler, with the global flags.
int8_t evt_call_object_handler(FieldActor* actor);
