// Recording doubles for what the story event core and its scenes call in subsystems not built
// yet: the effect pool's allocation, cast scripts and battle requests. Real definitions replace
// them. The areas' story hooks come from the area-code double
// (support/doubles/area_code_doubles.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>


extern std::vector<std::string> g_story_calls;

// Empties the log and resets the controls.
void story_doubles_reset();
// How many log lines equal `line`.
int story_count(const std::string& line);
