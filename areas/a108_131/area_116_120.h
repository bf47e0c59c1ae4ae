// The routines of areas 116 to 120, as their tables name them (choice n, callout n, hooks and
// object handlers), for the tests that check the tables.
#pragma once

#include <cstdint>

struct FieldActor;

void area_116_choice_00();
void area_116_choice_03();  // also choice 4
int8_t area_116_object_handler_26(FieldActor* actor, uint8_t* global_flags);
int8_t area_116_object_handler_33(FieldActor* actor, uint8_t* global_flags);

void area_117_choice_00();
void area_117_choice_01();
void area_117_choice_02();
void area_117_callout_00();
void area_117_callout_01();
void area_117_callout_02();
void area_117_callout_03();
int8_t area_117_action_hook(int32_t tile_x, int32_t tile_z);

void area_118_callout_00();
int8_t area_118_action_hook(int32_t tile_x, int32_t tile_z);

void area_119_choice_00();
void area_119_callout_00();
void area_119_callout_01();
void area_119_callout_02();
void area_119_callout_04();
void area_119_callout_05();
void area_119_callout_06();
void area_119_callout_07();
void area_119_callout_08();
void area_119_callout_09();
void area_119_callout_10();
void area_119_callout_11();

void area_120_choice_00();
void area_120_choice_01();
void area_120_choice_02();
