// The routines of areas 124 to 131 as their tables name them, for the tests that check the tables.
#pragma once

#include <cstdint>

// Declares, per area, the choice and callout routines and the entry routines; all take and return
// nothing, so whatever they act on must come from shared state.
void area_124_entry();
void area_125_entry();

// The numbers in these names can have gaps: area 130 goes from callout 01 to 04, so a number is
// not a count.
void area_127_callout_00();

void area_128_choice_00();
void area_128_choice_01();
void area_128_callout_00();
void area_128_callout_01();
void area_128_entry();

void area_130_choice_00();
void area_130_callout_00();
void area_130_callout_01();
void area_130_callout_04();
void area_130_callout_05();
void area_130_callout_06();
void area_130_callout_07();
void area_130_callout_08();
void area_130_callout_09();
void area_130_callout_10();
void area_130_callout_11();
void area_130_callout_12();
void area_130_callout_13();
void area_130_callout_14();
void area_130_callout_15();

void area_131_choice_01();
void area_131_choice_02();
void area_131_choice_03();
void area_131_callout_00();
void area_131_callout_01();
void area_131_callout_04();
void area_131_callout_05();
void area_131_callout_06();
void area_131_callout_07();
void area_131_callout_08();
void area_131_callout_09();
void area_131_callout_10();
