// The routines of areas 80 to 92 as their tables name them, for the tests that check the tables.
#pragma once

#include <cstdint>

void area_080_choice_00();
void area_080_callout_03();

void area_081_choice_00();
void area_081_choice_01();
void area_081_callout_00();
void area_081_callout_01();
void area_081_callout_02();

void area_082_callout_00();
void area_082_callout_01();
void area_082_callout_02();
void area_082_callout_03();

void area_084_callout_00();

void area_085_entry();
void area_085_callout_00();
void area_085_callout_01();
void area_085_callout_02();
void area_085_callout_03();
void area_085_callout_04();
void area_085_callout_05();
void area_085_callout_06();
void area_085_callout_07();
void area_085_callout_08();
void area_085_callout_09();

void area_086_entry();
int8_t area_086_action_hook(int32_t tile_x, int32_t tile_z);
// The first party slot whose member, once its step ends, stands within its reach of cell
// (x, z); -1 for none.
int area_086_party_in_cell(int32_t x, int32_t z);

void area_090_choose_service();

void area_091_choice_00();
void area_091_choice_03();
void area_091_run_gate_object();
void area_091_draw_light_disc(int32_t radius, uint8_t brightness);
// Set piece sub-kind 71: the ripple while g_area_effect_state is set.
void area_091_draw_set_piece();

void area_092_choice_00();
void area_092_choice_01();
void area_092_choice_02();
void area_092_choice_03();
void area_092_callout_00();
void area_092_callout_01();
void area_092_callout_02();
void area_092_callout_03();
void area_092_callout_04();
void area_092_callout_05();
void area_092_callout_06();
void area_092_callout_07();
