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

// The crossing of area 189 begun afresh: the leader's facing on arrival (g_return_point.facing,
// `g_return_facing` elsewhere), no steps, cycles or hunger, the supply 240 and the alternate map
// state on.
void area_travel_start(uint8_t facing);

// States 20 to 22 of the routines where the crossing of area 189 ends (58 in area 150, 57 in
// 193): once no request stands, area message 37 (module 14's flag 3 set) or 32; when it has
// closed, the party records back and sound stream 0; when that is done, scratch 0 = 1, music
// 149, the fade in, the field drawn, module 14's flag 3 and global flag 138 cleared, and the
// routine ends. Other states do nothing.
void area_travel_homecoming();

// The calling object takes extra actor 0's x, z and height word.
void area_callout_copy_extra0();
