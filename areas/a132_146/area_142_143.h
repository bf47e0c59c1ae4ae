// The routines of areas 142 and 143 as their tables name them, for the tests that check the tables.
#pragma once

void area_142_callout_00();

void area_143_choice_00();
void area_143_choice_03();
void area_143_choice_05();
void area_143_choice_06();
void area_143_callout_02();
void area_143_callout_03();
