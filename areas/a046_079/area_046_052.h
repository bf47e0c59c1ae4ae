// The routines of areas 46 to 52 as their tables name them, for the tests that check the
// tables, and area 52's block helpers.
#pragma once

#include <cstdint>

struct FieldActor;

// Area 48's lamp counter, 0..8 (area 48's lamp set piece reads it too).
extern uint8_t g_area_lamp_counter;

int8_t area_046_step_trigger(int32_t x, int32_t z);

void area_047_callout_00();
void area_047_callout_01();

void area_048_entry();
void area_048_choice_00();
void area_048_callout_00();
void area_048_callout_01();
void area_048_callout_02();
void area_048_callout_03();
void area_048_callout_04();
void area_048_callout_05();
int8_t area_048_arrival_trigger(int32_t x, int32_t z);

void area_049_choice_00();
void area_049_choice_01();
int8_t area_049_action_hook(int32_t tile_x, int32_t tile_z);
int8_t area_049_step_trigger(int32_t x, int32_t z);
void area_049_callout_00();
void area_049_callout_01();
void area_049_callout_02();
void area_049_callout_03();
void area_049_callout_04();
void area_049_callout_08();
void area_049_callout_09();
void area_049_callout_10();
void area_049_callout_11();
void area_049_callout_12();
void area_049_callout_17();
void area_049_callout_18();
void area_049_callout_19();
void area_049_callout_20();

void area_050_choice_00();
void area_050_choice_03();  // also area 68
void area_050_callout_00();

void area_051_entry();
void area_051_choice_00();
void area_051_callout_00();
void area_051_callout_01();

// Area 52's blocks: g_current_field_actor is the block; its first cell is the upper halves of
// x - 0x8000 and z - 0x8000. Words A and B (the saved attributes of its first and second row,
// byte = column) are its home_x and home_z.
int area_052_block_cells(int16_t* cell_x, int16_t* cell_z);
void area_052_release(int16_t cell_x, int16_t cell_z);
void area_052_move_right();
void area_052_release_right_column();
int8_t area_052_party_in_box(uint8_t entry_state);
void area_052_callout_00();
void area_052_callout_01();
void area_052_callout_02();
void area_052_callout_03();
void area_052_callout_04();
void area_052_callout_05();
void area_052_callout_06();
void area_052_spawn_b();
void area_052_callout_08();
int8_t area_052_action_hook(int32_t tile_x, int32_t tile_z);
