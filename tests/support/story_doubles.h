// Recording doubles for what the story event core and its scenes call in subsystems not built
// yet: the global event routines and object handlers, the areas' story hooks, the player lock,
// the effect pool's allocation, cast scripts and battle requests. Real definitions replace them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "areas/areas.h"

extern std::vector<std::string> g_story_calls;
// What evt_call_object_handler answers.
extern int8_t g_story_object_handler_result;
// What area_story_hooks answers for g_story_hooks_area; null for every other area.
extern uint16_t g_story_hooks_area;
extern AreaStoryHooks g_story_area_hooks;

// Empties the log and resets the controls.
void story_doubles_reset();
// How many log lines equal `line`.
int story_count(const std::string& line);
