// The routines of areas 40 to 44 as their tables name them, and the puzzle, circuit and block
// helpers their routines share, for the tests.
#pragma once

#include <cstdint>

struct FieldActor;

// ---- area 40: the floor panels and the barrier ----
void area_040_entry();
void area_040_choice_00();
void area_040_choice_01();
void area_040_choice_02();
void area_040_choice_03();
void area_040_choice_04();
void area_040_choice_05();
void area_040_callout_00();
void area_040_callout_01();
int8_t area_040_arrival_trigger(int32_t x, int32_t z);
// The barrier opens when the four switches (module 4's flags 8-11) read exactly 5; 1 when open.
int area_040_update_barrier();
// The pulsing quads over the panel cells of attribute 80 that show a packet this frame.
void area_040_draw_panels();
void area_040_clear_panel_cells();
// Whether the panel of cell (x, z) stands on; false outside the drawn window.
bool area_040_panel_is_on(int32_t x, int32_t z);
// Marks the cell one whole step behind the leader at (x, z), when it lies in the square.
void area_040_mark_previous_cell(int32_t x, int32_t z);
// 1 (and the way out opened) when every panel matches the solution.
int area_040_check_solution();
// The panel square and the solution, by row (z - 32) and column (x - 148).
constexpr int AREA_040_PANEL_X = 148;
constexpr int AREA_040_PANEL_Z = 32;
constexpr int AREA_040_PANELS = 4;
extern const uint8_t g_area_040_solution[AREA_040_PANELS][AREA_040_PANELS];

// ---- area 41 ----
void area_041_choice_00();
void area_041_choice_01();
void area_041_choice_03();
void area_041_choice_04();
void area_041_choice_07();  // also choice 8
void area_041_callout_02();
void area_041_callout_03();
void area_041_callout_04();

// ---- area 42: the timed circuit ----
void area_042_entry();
void area_042_choice_00();
void area_042_callout_00();
void area_042_callout_01();
void area_042_callout_02();
void area_042_callout_03();
void area_042_callout_04();
void area_042_callout_05();
int8_t area_042_step_trigger(int32_t x, int32_t z);
// 1 when the four people have been reached: the finish starts.
int area_042_check_circuit();
// The prize of the circuit (0..2): the hidden object placed in zone 0, kept between visits.
extern uint8_t g_area_042_prize;

// ---- area 43 ----
void area_043_callout_00();
void area_043_callout_01();
void area_043_callout_02();

// ---- area 44: the sliding blocks ----
void area_044_entry();
int8_t area_044_action_hook(int32_t tile_x, int32_t tile_z);
void area_044_set_block_cells();
// Block k (extra actor k: 0 block A, 1 block B) starts 4 cells in facing `d` over 32 frames;
// the members standing on it ride along.
void area_044_push_block(uint8_t d, uint8_t k);
