// The routines of areas 153 to 168 as their tables name them, for the tests that check the
// tables. Areas 153 and 154 share one choice table; 156 to 165 have no code.
#pragma once

#include <cstdint>

void area_153_choice_00();
void area_155_choice_00();
void area_166_choice_01();

void area_167_choice_00();
void area_167_choice_01();
void area_167_choice_02();
void area_167_choice_03();
void area_167_callout_00();
void area_167_callout_01();
void area_167_callout_02();
void area_167_callout_03();
void area_167_callout_04();
void area_167_callout_05();
void area_167_callout_06();
void area_167_callout_07();
void area_167_callout_09();
void area_167_callout_10();
int8_t area_167_arrival_trigger(int32_t x, int32_t z);
int8_t area_167_action_hook(int32_t tile_x, int32_t tile_z);
void area_167_entry();

void area_168_choice_00();
void area_168_choice_01();
void area_168_choice_04();
void area_168_choice_05();
void area_168_choice_06();
void area_168_choice_07();
