// Recording doubles for what the party's movement and the leader call in routines not built yet:
// the fishing angler, the areas' own leader modes and the battle's looping animation step.
// Each call appends one line to g_party_calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern std::vector<std::string> g_party_calls;

// Empties the log.
void party_doubles_reset();
// How many log lines start with `prefix`.
int party_count(const std::string& prefix);
