// The routines of areas 148 to 150 as their tables name them, for the tests that check the
// tables, and the searchlight's steps.
#pragma once

#include <cstdint>

#include "effects/fx_draw.h"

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
// The beam's parts between the projected source and spot, `angle` the screen angle from one to
// the other: the half fan round the spot, and the band's two quads.
void area_148_draw_spot_fan(const FxTarget& row, FxColour colour, const VertXYZ& spot, float width, int32_t angle);
void area_148_draw_beam_band(const FxTarget& row, FxColour colour, const VertXYZ& source, float w0, const VertXYZ& spot,
                             float w1, int32_t angle);

void area_149_entry();
void area_149_run_ride();
// Two sprays of kind 55 `d` cells along x from the view target, a cell to each side, on every
// fourth frame; none when the pool is full.
void area_149_spawn_spray(int d);

void area_150_choice_00();
void area_150_choice_01();
void area_150_choice_02();
int8_t area_150_step_trigger(int32_t x, int32_t z);
