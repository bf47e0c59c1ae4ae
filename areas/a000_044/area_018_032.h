// The routines of areas 18 to 32 as their tables name them, for the tests that check the tables.
#pragma once

#include <cstdint>

// Declares the routines so that code outside the .cpp can compare them with the table entries. The
// number in a choice or callout name is its position in that area's table, and a routine used in
// several places is declared once. Gaps in the numbers are positions filled by shared helpers, by
// another area's routine or by a routine that does nothing.
void area_018_entry();
void area_018_callout_00();
void area_018_callout_01();  // also area 19's callout 6

void area_019_callout_00();
void area_019_callout_01();
void area_019_callout_05();

void area_020_entry();

void area_021_choice_01();
void area_021_choice_02();
void area_021_choice_03();  // also choice 4

void area_022_choice_00();
void area_022_choice_01();
void area_022_choice_02();
void area_022_callout_00();

void area_023_callout_00();
void area_023_callout_01();
void area_023_callout_02();
void area_023_callout_03();

void area_025_callout_00();

void area_026_choice_00();
void area_026_choice_01();
void area_026_callout_00();
void area_026_callout_01();
void area_026_callout_02();
void area_026_callout_03();
void area_026_callout_04();
void area_026_callout_05();
void area_026_callout_06();
void area_026_callout_07();
void area_026_callout_08();
void area_026_callout_11();
void area_026_callout_12();
void area_026_callout_13();
void area_026_callout_14();

void area_027_choice_00();
void area_027_choice_01();
void area_027_choice_02();
void area_027_choice_03();
void area_027_choice_04();
void area_027_callout_00();
void area_027_callout_01();

void area_028_callout_02();

void area_029_entry();

void area_032_choice_00();
void area_032_callout_00();
void area_032_callout_01();
void area_032_callout_02();
void area_032_callout_03();
void area_032_callout_04();
void area_032_callout_05();
// These four are not table entries: callouts 0 and 1 dispatch to them, the start routine first and
// then the step routine.
void area_032_fade_out_start();
void area_032_fade_out_step();
void area_032_fade_in_start();
void area_032_fade_in_step();
