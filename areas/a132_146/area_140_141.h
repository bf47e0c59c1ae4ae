// The routines of areas 140 and 141 as their tables name them, for the tests that check the tables.
#pragma once

#include <cstdint>

void area_140_choice_00();
void area_140_callout_00();
void area_140_steer_cart();
int8_t area_140_step_trigger(int32_t x, int32_t z);
int8_t area_140_action_hook(int32_t tile_x, int32_t tile_z);

void area_141_choice_00();
void area_141_callout_00();
void area_141_callout_01();
void area_141_callout_02();
void area_141_callout_03();
void area_141_entry();
int8_t area_141_action_hook(int32_t tile_x, int32_t tile_z);

// Area 141's gates and line: which of them and whether with their first codes.
enum : uint8_t {
    AREA_141_GATE_A,
    AREA_141_GATE_B,
    AREA_141_GATE_C,
    AREA_141_GATE_D,
    AREA_141_LINE_E,
};
void area_141_set_gate(uint8_t gate, bool first);
// Cell line `line` (the two of gate A, then B, C and D, then line E) with its first or second
// code, along z or, with bit 7 of its length, along x.
constexpr uint8_t AREA_141_CELL_LINE_COUNT = 9;
void area_141_set_cell_line(uint8_t line, bool first);

// The placement records of the story spawners in TABLES\AREAOBJ.TBL: (141, n), n from 0 in
// spawner order, two for the spawners of two actors.
constexpr uint16_t AREA_141_RECORD_COUNT = 8;
