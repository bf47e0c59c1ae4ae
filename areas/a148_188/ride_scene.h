// What the area code of areas 148 to 199 shares: the looping ride scenes (areas 149 and 186 and
// the rides after them), a routine started with the player locked (and the row trigger that
// starts one), and the callout that puts an object on extra actor 0.
#pragma once

#include <cstdint>

// A ride scene loops between two view positions: at an end the window origin, the view target,
// the view actor and extra actor 0 jump by `cells` along the axis and the view position word
// (g_view_pos_x or _z) is set to `view_word`, then the window's cells are rebuilt. With
// `grounded` the view actor, the view height and extra actor 0 also take the ground height at
// their new places (a ride over land rather than water).
enum class RideAxis : uint8_t { X, Z };
void area_shift_ride_scene(RideAxis axis, int32_t cells, int32_t view_word, bool grounded);
// The view position word along the axis.
int32_t area_ride_view_word(RideAxis axis);

// States 0 and 1 of the routines that board the ride of area 149 (31 in area 148, 32 in 167):
// cast script 0, then once the scene puts 24 in scratch 3 the routine ends with the player still
// locked, global flag 70 is set and area 149 is entered at (x, z) by `entry`.
void area_board_ride_149(int32_t x, int32_t z, uint8_t entry);

// Locks the player and starts global routine `routine` at `state`; its parameter is left as
// it was.
void area_lock_routine(uint8_t routine, int8_t state);

// The arrival trigger over the cells x0..x1 of map row `row` (16.16 x and z): routine `routine`
// at state 0, locked; 1 when the step was taken, else 0.
int8_t area_row_trigger(int32_t x, int32_t z, int32_t row, int32_t x0, int32_t x1, uint8_t routine);

// The calling object takes extra actor 0's x, z and height word.
void area_callout_copy_extra0();
