// The routines of areas 136 and 139 as their tables name them, for the tests that check the tables.
#pragma once

#include <cstdint>

void area_136_choice_00();
void area_136_choice_01();
void area_136_choice_02();
void area_136_callout_00();
void area_136_callout_01();
void area_136_callout_02();
void area_136_callout_03();
void area_136_callout_04();
void area_136_callout_05();
void area_136_callout_06();
void area_136_callout_07();
void area_136_callout_08();
void area_136_callout_09();
void area_136_callout_10();
void area_136_entry();

void area_139_callout_00();
int8_t area_139_action_hook(int32_t tile_x, int32_t tile_z);
