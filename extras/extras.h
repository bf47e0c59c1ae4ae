// The extra games as the game loop reaches them.
#pragma once

#include <cstdint>

// One frame of the mode-9 game; moves the game sub-state to 2 when it ends.
void mini_run_mode9_game();
// One frame of the mode-10 game; moves the game sub-state to 2 when it ends.
void mini_run_shisu_game();
// Leader mode 9 at fishing spots, each field frame with g_current_object = the leader.
void mini_run_fishing_angler();

// The fishing mode's screens (game mode 8 sub-states 1 and 3) and its static frame while the
// mode leaves.
void mini_fishing_frame();
void mini_fishing_frame_static();
void mini_fishing_trade_frame();
// Puts the fish of the fishing spot in place as the mode starts.
void mini_spawn_fish();
// The community's stock roll, when a menu closes in a community area.
void mini_roll_community_stock();
// Counts a battle for the community.
void mini_commu_entry_tick();
// The fixed name of fish kind 22, which has no item record of its own.
extern uint8_t g_fish_kind22_name[16];
