// The names the later chapters give to state that the area code and the field name otherwise.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "field/objects/draw_pass.h"

// Area 189's day clock, counted per leader step by the crossing's code.
inline uint16_t& g_day_clock = g_travel_steps;
// The facing the leader takes on the next arrival in area 189.
inline uint8_t& g_return_facing = g_return_point.facing;
// With sprite layer 4: 0 takes the depth sub-key from z, else from x.
inline uint8_t& g_sprite_sort_axis = g_battle_depth_axis;
// The entry zone of the area the party has just left.
inline uint8_t& g_previous_entry_zone = g_prev_area_zone;
