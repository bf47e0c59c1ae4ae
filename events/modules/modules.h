// The story modules that are built, as the module table names them. Each module's file holds
// its state table, its scenes, its talk table and its hooks, written with the scene toolkit
// (events/scene_toolkit.h).
#pragma once

#include "events/event_core.h"

extern const EventModule g_event_module_00;  // the prologue
extern const EventModule g_event_module_16;  // the attract demo
extern const EventModule g_event_module_18;
extern const EventModule g_event_module_19;

// Their entries (the step entry where a module has its own).
void evt_module00_run();
int8_t evt_module00_talk(FieldActor* actor);
int8_t evt_module00_step_hook(int32_t x, int32_t z);
void evt_module16_run();
int8_t evt_module16_talk(FieldActor* actor);
void evt_module18_run();
int8_t evt_module18_talk(FieldActor* actor);
void evt_module19_run();
int8_t evt_module19_talk(FieldActor* actor);
