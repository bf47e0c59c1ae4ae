// The routines of areas 67 to 74 as their tables name them, for the tests that check the
// tables, and the shake states that area 79 shares.
#pragma once

#include <cstdint>

void area_067_choice_00();
void area_067_choice_01();
void area_067_choice_02();
void area_067_callout_00();
void area_067_callout_01();
void area_067_callout_02();
void area_067_callout_03();
void area_067_callout_04();
void area_067_callout_05();
void area_067_callout_06();
void area_067_callout_07();
void area_067_callout_08();
void area_067_callout_09();
void area_067_callout_10();
void area_067_callout_11();
void area_067_callout_12();
void area_067_callout_13();
void area_067_callout_14();
void area_067_callout_16();
void area_067_callout_17();
void area_067_callout_18();

void area_068_choice_00();
void area_068_choice_01();
void area_068_choice_02();
void area_068_callout_00();
void area_068_callout_01();
void area_068_callout_02();
void area_068_callout_03();
void area_068_callout_04();
void area_068_callout_05();
void area_068_callout_07();
void area_068_callout_08();
void area_068_shake_start();
void area_068_shake_step();
void area_068_shake_step_b();

void area_069_callout_00();
void area_069_shake_start();  // also area 79
void area_069_shake_step();

void area_071_callout_00();
void area_071_callout_01();

void area_072_entry();
void area_073_entry();

void area_074_choice_00();
void area_074_choice_03();
void area_074_callout_00();
