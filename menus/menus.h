// The camp menu and the service screens as the game loop reaches them.
#pragma once

#include <cstdint>

#include "menus/subscreen_state.h"

// One frame of the camp menu; moves the game sub-state from 1 to 2 when it closes.
void menu_run_camp_menu();
// One frame of the service screen; moves the game sub-state from 1 to 2 when it closes.
void menu_run_service_screen();
