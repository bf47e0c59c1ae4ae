// The routines of areas 94 to 99 as their tables name them, for the tests that check the tables.
#pragma once

#include <cstdint>

void area_094_choice_00();
void area_094_choice_01();
void area_094_choice_02();
void area_094_choice_03();
void area_094_choice_04();
void area_094_callout_00();
void area_094_callout_01();
void area_094_callout_02();
void area_094_callout_03();
void area_094_callout_04();
void area_094_callout_05();
void area_094_callout_06();
void area_094_callout_07();
void area_094_callout_08();
void area_094_callout_09();
void area_094_callout_10();
void area_094_callout_11();
void area_094_callout_12();
void area_094_entry();

// Areas 95 and 96 share their callouts.
void area_095_callout_00();
void area_095_callout_01();
void area_095_callout_02();
void area_095_callout_03();
void area_095_callout_04();
void area_095_callout_05();
void area_095_callout_06();
void area_095_callout_07();

int8_t area_097_step_trigger(int32_t x, int32_t z);

void area_098_choice_00();
void area_098_choice_03();
void area_098_choice_05();
void area_098_callout_00();
void area_098_entry();

void area_099_callout_02();
void area_099_callout_03();
void area_099_callout_04();
void area_099_callout_05();
void area_099_entry();
