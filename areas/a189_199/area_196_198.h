// The routines of areas 196 to 198 as their tables name them, for the tests that check the
// tables.
#pragma once

#include <cstdint>

void area_196_callout_00();
void area_196_callout_01();
void area_196_callout_02();

void area_197_callout_00();
void area_197_callout_01();
void area_197_callout_02();
void area_197_callout_03();
void area_197_callout_04();
void area_197_callout_05();
void area_197_callout_06();
void area_197_shake();
void area_197_callout_08();
void area_197_callout_09();
int8_t area_197_step_trigger(int32_t x, int32_t z);

void area_198_callout_00();
void area_198_callout_03();
// The object sinks and darkens, the script's loop counter its frame count.
void area_198_sink_fade();
void area_198_callout_05();
void area_198_shiver();
void area_198_callout_07();
// Every eighth frame once scratch 0 reaches 3: one figure falls, two past 3.
void area_198_rain();
void area_198_callout_10();
void area_198_callout_11();
// A falling figure on a free field actor, from the area's placement record, at a random cell
// outside the lower corner block (cells x 16..25 with z 11..20).
void area_198_drop_actor();
