// The routines of areas 169 to 173 as their tables name them, for the tests that check the tables.
#pragma once

#include <cstdint>

// Gives the area routines external names so that table entries can be compared with them. Entry
// hooks, choices and callouts take nothing and return nothing, working on the engine's globals;
// the triggers take a 16.16 position. An answer of 1 from a trigger means a routine was started,
// but 0 does not rule it out, as the step triggers of 170 and 171 can start one and still answer
// 0.
void area_169_entry();
int8_t area_169_arrival_trigger(int32_t x, int32_t z);

void area_170_choice_00();
void area_170_choice_01();
void area_170_choice_02();
void area_170_choice_03();
void area_170_callout_00();
void area_170_callout_01();
void area_170_entry();
int8_t area_170_step_trigger(int32_t x, int32_t z);

void area_171_check_passage();
void area_171_callout_01();
void area_171_entry();
int8_t area_171_arrival_trigger(int32_t x, int32_t z);
int8_t area_171_step_trigger(int32_t x, int32_t z);

void area_172_choice_00();
void area_172_callout_00();
void area_172_callout_01();
void area_172_fall_fade_in();
void area_172_fade_in_moving();
void area_172_shake();
void area_172_callout_05();
void area_172_callout_06();
void area_172_callout_07();
void area_172_entry();
int8_t area_172_step_trigger(int32_t x, int32_t z);
void area_172_run_kind165();
void area_172_draw_caption(int16_t x, int16_t y);
void area_172_draw_wipe(int16_t x, int16_t y);

void area_173_callout_00();
void area_173_callout_01();
void area_173_callout_02();
void area_173_callout_03();
void area_173_callout_04();
void area_173_callout_05();
void area_173_callout_06();
void area_173_entry();
int8_t area_173_arrival_trigger(int32_t x, int32_t z);
