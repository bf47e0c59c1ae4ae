// The routines of areas 100 to 106 as their tables name them, for the tests that check the tables.
#pragma once

#include <cstdint>

void area_100_pillar_warp();
void area_100_callout_02();
void area_100_callout_03();
void area_100_callout_04();
void area_100_callout_06();
void area_100_callout_07();
// The pillar of kind `kind` lit at its place (tile 70, 52), with the device cell switched on.
void area_100_light_pillar(uint8_t kind);
void area_100_choose_destination();
void area_100_entry();

// The first k (0, 1, 2) whose character (5, 1, 2) is in the party; -1 for none.
int area_103_find_member();
void area_103_callout_00();
void area_103_callout_01();
void area_103_callout_02();
void area_103_callout_03();
void area_103_callout_04();
void area_103_callout_05();

void area_105_entry();
int8_t area_105_step_trigger(int32_t x, int32_t z);

void area_106_callout_00();
void area_106_callout_01();
void area_106_callout_02();
int8_t area_106_step_trigger(int32_t x, int32_t z);
void area_106_start_routine(uint8_t state);
