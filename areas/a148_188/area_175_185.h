// The routines of the community areas 175 to 185 as their tables name them, for the tests that
// check the tables: the eleven areas share one entry hook, action hook, step trigger, two callouts
// and choice table (entry 27 included); area 175 adds callouts 2 to 7.
#pragma once

#include <cstdint>

void area_commu_entry();
int8_t area_commu_action_hook(int32_t tile_x, int32_t tile_z);
int8_t area_175_step_trigger(int32_t x, int32_t z);
void area_commu_callout_00();
void area_commu_callout_01();

void area_commu_choice_00();
void area_commu_choice_01();
void area_commu_choice_02();
void area_commu_choice_03();
void area_commu_choice_04();
void area_commu_choice_05();
void area_commu_choice_06();
void area_commu_choice_07();  // 7 and 8
void area_commu_choice_09();
void area_commu_choice_10();
void area_commu_choice_11();  // 11 and 12
void area_commu_choice_14();
void area_commu_choice_15();
void area_commu_choice_16();  // 16 and 17
void area_commu_choice_19();
void area_commu_choice_20();
void area_commu_choice_21();
void area_commu_choice_22();
void area_commu_choice_23();
void area_commu_choice_24();
void area_commu_choice_25();
void area_commu_choice_26();
void area_commu_choice_27();
void area_commu_choice_28();

void area_175_callout_02();
void area_175_callout_03();
void area_175_shake();
void area_175_callout_05();
void area_175_callout_06();
void area_175_callout_07();

// Set-piece sub-kind 103 of area 185: the ring of 256 points, each frame.
void area_175_draw_ring();
