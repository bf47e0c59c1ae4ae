// Area 135 as its tables name it, for the tests that check the tables.
#pragma once

#include <cstdint>

// The slot of the demonstration's picture window (effect kind 102), 255 for none.
extern uint8_t g_area_135_demo_slot;

// The first active kind-10 field actor other than g_current_object standing exactly at (x, z);
// -1 for none.
int area_135_block_at(int32_t x, int32_t z);
// How many of the stack's four places (0x208000, 0xc8000 + i x 0x20000) hold a block in a row
// from the first: 0..4.
uint8_t area_135_stack_height();
// Starts g_current_object's vertical move to height h (height units) and stops its x and z.
void area_135_move_to_height(int32_t h);
void area_135_show_caption(uint16_t n);
void area_135_view_follow(int16_t speed);

void area_135_choice_00();
void area_135_choice_01();
void area_135_choice_02();
void area_135_choice_03();
void area_135_callout_00();
void area_135_callout_01();
void area_135_callout_02();
void area_135_go_to_stop();
void area_135_ride_platform();
void area_135_callout_05();
void area_135_callout_06();
void area_135_callout_07();
void area_135_callout_08();
void area_135_settle_block();
void area_135_callout_10();
void area_135_raise_block_floor();
void area_135_restore_block_floor();
void area_135_callout_13();
void area_135_callout_14();
void area_135_callout_15();
void area_135_callout_16();
void area_135_callout_17();
void area_135_callout_18();
void area_135_callout_19();
int8_t area_135_action_hook(int32_t tile_x, int32_t tile_z);
int8_t area_135_step_trigger(int32_t x, int32_t z);
void area_135_entry();
