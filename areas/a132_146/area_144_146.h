// The routines of areas 144 to 146 as their tables name them, and area 145's beam, for the tests.
#pragma once

#include <cstdint>

void area_144_choice_00();
void area_144_choice_01();
void area_144_callout_00();
void area_144_callout_01();
void area_144_callout_02();
void area_144_callout_03();
void area_144_callout_04();
void area_144_callout_05();
void area_144_callout_06();

void area_145_choice_00();
void area_145_callout_00();
void area_145_drop_actor();
void area_145_callout_04();
void area_145_callout_05();
void area_145_callout_06();
void area_145_callout_07();
void area_145_callout_08();
int8_t area_145_step_trigger(int32_t x, int32_t z);
int8_t area_145_action_hook(int32_t tile_x, int32_t tile_z);
void area_145_draw_backdrop();  // set-piece sub-kind 96

// The beam at frame t of its firing (1, 2, ...): 1 while it still grows, 0 at the goal, 2 on a
// wall or once it has given out; each stage it reached spawns its segment (effect kind 63).
int area_145_beam_source(int t);
// A mirror's setting, 0..3, from its model's third angle.
uint8_t area_145_mirror_setting(uint8_t mirror);

void area_146_callout_02();
