// The routines of areas 148 to 150 as their tables name them, for the tests that check the
// tables, and the searchlight's steps.
#pragma once

#include <cstdint>

void area_148_choice_00();
void area_148_choice_01();
void area_148_callout_00();
void area_148_callout_01();
void area_148_callout_03();
void area_148_callout_04();
void area_148_callout_05();
int8_t area_148_arrival_trigger(int32_t x, int32_t z);
int8_t area_148_action_hook(int32_t tile_x, int32_t tile_z);

// The searchlight (effect kind 126) on g_current_object: its three states and their steps.
void area_148_searchlight_start();
void area_148_searchlight_sweep();
void area_148_searchlight_pause();
void area_148_searchlight_aim();
void area_148_searchlight_set_velocity();
void area_148_searchlight_catch();
void area_148_draw_searchlight();

void area_149_entry();
void area_149_run_ride();

void area_150_choice_00();
void area_150_choice_01();
void area_150_choice_02();
int8_t area_150_step_trigger(int32_t x, int32_t z);
