// Area 189, the open map crossed in leader mode 13: the entry hook, the two choices, routine 50
// and the mode (steering in 16 facings, the step counters, the supply and hunger, the encounters).
// The mode's routines work on the leader (g_party_actors[0], g_current_object).
#pragma once

#include <cstdint>

void area_189_entry();
void area_189_choice_00();
void area_189_choice_01();

// The mode's states and their pieces.
void area_189_mode13_start();
void area_189_mode13_place();
void area_189_mode13_steer();
void area_189_mode13_move();
void area_189_mode13_turn();
void area_189_mode13_stop();
void area_189_mode13_step_frame();
void area_189_mode13_step_end();
void area_189_mode13_begin_step();
void area_189_mode13_exit_map();
void area_189_mode13_open_menu();
// The pad's directions: 0 none, 1 forward, 2 a turn (the facing and turn step set).
uint8_t area_189_mode13_read_pad();
// Hunger: 2 % of base maximum HP from each of the 8 characters (never below 1 HP), and one
// max-HP penalty point for each below 9.
void area_189_starve_damage();
void area_189_starve_penalty();

// Mode 13's steps per facing (x, z per frame before doubling), by facing 0..15.
extern const int16_t g_mode13_directions[16][2];
