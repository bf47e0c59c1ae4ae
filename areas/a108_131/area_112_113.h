// Areas 112 and 113 as their tables name them, for the tests that check the tables.
#pragma once

#include <cstdint>

void area_112_pillar_warp();
void area_112_callout_02();
void area_112_choose_destination();
void area_112_choice_01();
void area_112_choice_02();
int8_t area_112_action_hook(int32_t tile_x, int32_t tile_z);
// Whether a party member, where its running step ends, stands in one of the keep-out zones.
bool area_112_party_in_zones();

void area_113_choice_00();
void area_113_choice_03();
// The angler's reward by the fishing rank: its message shown; answers routine 62's next state.
int8_t area_113_give_reward();
