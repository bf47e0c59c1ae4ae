// The routines of areas 34 to 39 as their tables name them, for the tests that check the tables.
// Area 36's light pillar is areas/fixtures/light_pillars.cpp.
#pragma once

#include <cstdint>

void area_034_choice_00();
void area_034_callout_00();
void area_034_callout_01();

void area_035_callout_00();
void area_035_callout_01();
void area_035_callout_02();
void area_035_callout_03();

void area_037_choice_00();
void area_037_choice_03();  // also choice 4
void area_037_choice_05();
void area_037_choice_08();  // also choice 9
void area_037_choice_10();
void area_037_choice_13();  // also choice 14
void area_037_choice_15();
void area_037_choice_18();  // also choice 19
void area_037_choice_20();
void area_037_choice_21();
void area_037_callout_00();

void area_038_callout_00();
void area_038_callout_01();
void area_038_callout_02();
void area_038_callout_03();

void area_039_callout_00();
void area_039_callout_03();
void area_039_callout_04();
void area_039_callout_05();
void area_039_callout_06();
void area_039_callout_10();
void area_039_callout_11();
void area_039_callout_12();
void area_039_callout_13();
void area_039_callout_14();
void area_039_shake_start();
void area_039_shake_step();
