// The extra games as the game loop reaches them.
#pragma once

// One frame of the mode-9 game; moves the game sub-state to 2 when it ends.
void mini_run_mode9_game();
// One frame of the mode-10 game; moves the game sub-state to 2 when it ends.
void mini_run_shisu_game();
// Leader mode 9 at fishing spots, each field frame with g_current_object = the leader.
void mini_run_fishing_angler();
