// The routines of areas 132 to 134 as their tables name them, for the tests that check the tables.
#pragma once

void area_132_callout_00();
void area_132_callout_01();
void area_132_callout_02();
void area_132_callout_03();
void area_132_callout_04();
void area_132_draw_backdrop();  // set-piece sub-kind 95

void area_133_choice_00();
void area_133_callout_00();
void area_133_callout_03();

void area_134_callout_00();
void area_134_callout_01();
void area_134_callout_02();
void area_134_callout_04();
void area_134_callout_05();
void area_134_callout_06();
void area_134_callout_07();
void area_134_callout_08();
void area_134_callout_10();
void area_134_callout_11();
void area_134_callout_12();
void area_134_callout_14();
void area_134_callout_15();
