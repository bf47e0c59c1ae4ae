// Recording doubles for what the party's movement and the leader call in routines not built yet:
// object queries, the party roster's HP and AP, the leader's special modes and the followers.
// Each call appends one line to g_party_calls; the answers are set in g_party_answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PartyDoubleAnswers {
    int action_frames = 0;       // calls of each party action before its unit ends it
    const uint16_t* palette = nullptr;  // fld_party_model_palette
};

extern std::vector<std::string> g_party_calls;
extern PartyDoubleAnswers g_party_answers;

// Empties the log and puts the answers back.
void party_doubles_reset();
// How many log lines start with `prefix`.
int party_count(const std::string& prefix);
