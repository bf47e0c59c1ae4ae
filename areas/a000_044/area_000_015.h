// The routines of areas 0 to 15 as their tables name them (choice n, callout n, entry hooks,
// the object handler and the fidget's states), for the tests that check the tables.
#pragma once

#include <cstdint>

struct FieldActor;

void area_000_choice_00();
void area_000_choice_01();
void area_000_callout_00();
void area_000_callout_01();

void area_001_callout_00();
void area_001_callout_01();

void area_002_choice_00();

void area_003_choice_00();
void area_003_choice_03();  // also choice 4
void area_003_callout_00();  // also area 8's callout 12
void area_003_callout_01();
int8_t area_003_object_handler_22(FieldActor* actor, uint8_t* global_flags);

void area_004_choice_00();

void area_005_choice_00();  // also areas 10 and 15
void area_005_choice_01();  // also area 10
void area_005_choice_02();
void area_005_choice_03();

void area_007_callout_04();
void area_007_callout_06();
void area_007_callout_07();

void area_008_choice_00();
void area_008_callout_00();
void area_008_callout_01();
void area_008_callout_02();
void area_008_callout_03();
void area_008_callout_04();
void area_008_callout_05();
void area_008_callout_10();
void area_008_callout_11();

void area_010_choice_02();
void area_010_choice_03();
void area_010_callout_00();

void area_011_entry();
void area_011_callout_00();
void area_011_callout_01();

void area_012_callout_00();

void area_013_choice_00();
void area_013_callout_00();
void area_013_callout_01();
void area_013_callout_02();
void area_013_callout_03();
void area_013_callout_04();

void area_015_entry();
void area_015_callout_00();
void area_015_callout_04();
void area_015_callout_05();
void area_015_fidget_start();
void area_015_fidget_start_b();
void area_015_fidget_wait();
