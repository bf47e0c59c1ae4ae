// Recording doubles of the party roster's calls that the animation layer makes.
#pragma once

#include <cstdint>
#include <vector>

struct PartyModelCall {
    uint8_t id;
    uint8_t slot;
};
extern std::vector<PartyModelCall> g_party_model_calls;
