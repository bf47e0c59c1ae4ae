// The routines of areas 53 to 64 as their tables name them, for the tests that check the
// tables.
#pragma once

#include <cstdint>

void area_053_choice_00();

void area_055_choice_00();
void area_055_choice_03();

void area_056_choice_00();
void area_056_choice_01();
void area_056_choice_02();
void area_056_choice_03();
void area_056_choice_04();
void area_056_choice_05();
void area_056_choice_06();
void area_056_choice_07();
void area_056_choice_08();
void area_056_choice_09();
void area_056_choice_10();
void area_056_choice_11();
void area_056_choice_12();
void area_056_choice_13();
void area_056_choice_14();
void area_056_callout_00();
void area_056_drop_start();
void area_056_drop_fall();
void area_056_drop_end();

void area_057_choice_00();
void area_057_callout_00();
void area_057_callout_01();

void area_059_choice_00();
void area_059_choice_03();  // also areas 61 and a later one
void area_059_callout_02();
void area_059_callout_03();

void area_060_entry();

void area_061_choice_00();

void area_062_callout_00();

void area_063_entry();
void area_064_entry();
