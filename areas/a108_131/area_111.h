// Area 111, the sliding-block room, as its tables name it, for the tests that check the tables.
#pragma once

#include <cstdint>

// The room's grid: 7 rows of 4 bytes, two columns a byte (the even column in the high nibble; the
// eighth nibble of a row is 15). 0 free, 1..3 block b (extra actor b - 1), 15 the centre block.
constexpr int AREA_111_GRID = 7;
extern uint8_t area_111_grid[AREA_111_GRID][4];
// The nibble of grid cell (col, row); 15 outside the grid.
uint8_t area_111_cell(int col, int row);

void area_111_set_cell_attr(int col, int row, uint8_t code);
void area_111_start_push(uint8_t facing);

void area_111_choice_00();
void area_111_choice_01();
void area_111_callout_00();
void area_111_slide_block();
void area_111_hand_push_to_block();
void area_111_callout_03();
void area_111_callout_04();
void area_111_commit_block();
void area_111_pass_push_on();
void area_111_slide_view();
void area_111_move_beside_block();
void area_111_entry();
int8_t area_111_arrival_trigger(int32_t x, int32_t z);
