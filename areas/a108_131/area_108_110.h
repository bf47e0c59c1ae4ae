// Areas 108 to 110 as their tables name them, for the tests that check the tables.
#pragma once

#include <cstdint>

void area_108_choice_00();
void area_108_choice_01();
void area_108_callout_00();
void area_108_callout_01();
void area_108_callout_02();
void area_108_callout_03();
void area_108_push_block();
void area_108_callout_05();
void area_108_callout_06();
void area_108_callout_07();
void area_108_callout_08();
void area_108_callout_09();
void area_108_callout_10();
void area_108_callout_11();
void area_108_callout_12();
void area_108_callout_15();
int8_t area_108_action_hook(int32_t tile_x, int32_t tile_z);
// The four cells of the block's floor: raised (height step 14, attribute 17) or lowered (0, 0).
void area_108_raise_floor(uint8_t raise);
// The current object to the block's next place on path table 0 (A) or 1 (B), by the block's
// move script.
void area_108_place_on_path(uint8_t table);

int8_t area_109_action_hook(int32_t tile_x, int32_t tile_z);

void area_110_entry();
