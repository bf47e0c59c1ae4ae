// The start menu: new game, continue, settings.
#pragma once

// One frame of the start menu; it ends by restarting slot 0 as the game loop.
void sys_run_start_menu();
