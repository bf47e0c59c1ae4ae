// The routines of areas 186 to 188 as their tables name them, for the tests that check the
// tables, and the start of area 186's ride.
#pragma once

#include <cstdint>

// The ride of area 186 toward area 173: the view, the camera and extra actor 0 at the ride's
// start, view script and routine 39 at `state` (0 toward zone 1's side, 10 back) for 150
// frames; the player is not locked.
void area_186_start_ride(uint8_t state);
void area_186_entry();

void area_187_choice_00();

void area_188_entry();
void area_188_choice_00();
void area_188_choice_01();
void area_188_choice_02();
void area_188_choice_03();
void area_188_callout_00();
void area_188_callout_01();
void area_188_callout_02();
void area_188_callout_04();
void area_188_callout_05();
void area_188_callout_06();
void area_188_callout_07();
void area_188_callout_08();
void area_188_callout_09();
