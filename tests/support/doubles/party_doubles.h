// Recording doubles for what the party's movement and the leader call in routines not built yet:
// the fishing angler, the areas' own leader modes and the party action units.
// Each call appends one line to g_party_calls; the answers are set in g_party_answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PartyDoubleAnswers {
    int action_frames = 0;  // calls of each party action before its unit ends it
};

extern std::vector<std::string> g_party_calls;
extern PartyDoubleAnswers g_party_answers;

// Empties the log and puts the answers back.
void party_doubles_reset();
// How many log lines start with `prefix`.
int party_count(const std::string& prefix);
