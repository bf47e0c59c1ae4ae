// Areas 191 to 193, the towns at the ends of area 189's crossing: the inns (routines 53 and 54)
// that rest the party and reset the crossing's counters, the townspeople chosen by how the
// crossing went, the set pieces that reset the counters on global flag 119, and area 193, where
// the crossing starts and ends (routine 57). The member lines are declared in areas/areas.h.
#pragma once

#include <cstdint>

void area_191_entry();
void area_192_entry();
void area_193_entry();

void area_191_choice_00();
void area_191_choice_01();
void area_191_choice_02();
void area_191_choice_03();
void area_191_choice_04();
void area_191_choice_05();
void area_192_choice_05();
void area_193_choice_00();
void area_193_choice_01();
void area_193_choice_02();
void area_193_choice_04();

void area_191_callout_00();
void area_191_callout_01();
// A sprite that swells and shrinks by an eighth of its size a frame, four frames each way, while
// it drifts by its x velocity, for 255 frames (a local machine on byte 4).
void area_191_pulse_sprite();
void area_193_callout_00();

int8_t area_191_step_trigger(int32_t x, int32_t z);
int8_t area_192_step_trigger(int32_t x, int32_t z);
int8_t area_193_step_trigger(int32_t x, int32_t z);

// The inn's rest: every character on the roster whole (HP, AP, no status bits), and each party
// actor's copy of its record refreshed.
void area_191_rest_party();

// Set-piece sub-kinds 77 and 78: once global flag 119 is set, the crossing's counters reset as
// area 191's inn resets them (a new cycle, the alternate map state on) or as area 192's (half a
// cycle, the alternate state off), and the object frees itself.
void area_191_advance_on_flag119();
void area_192_reset_on_flag119();

// The townspeople: AREAOBJ.TBL records (town, 6 v + i) for i = 0..5 are the sprite placement
// records (kind 0, 17 bytes) of variant v.
constexpr int AREA_TOWN_PEOPLE = 6;
