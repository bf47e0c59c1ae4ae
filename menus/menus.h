// The camp menu and the service screens as the game loop reaches them.
#pragma once

#include <cstdint>

#include "menus/subscreen_state.h"

// One frame of the camp menu; moves the game sub-state from 1 to 2 when it closes.
void menu_run_camp_menu();
// One frame of the service screen; moves the game sub-state from 1 to 2 when it closes.
void menu_run_service_screen();

// Bytes of the apprenticeship screen that area question handlers write: its state (6 ends the
// question without taking a pupil) and its option byte (3 or 5).
extern uint8_t g_apprentice_state;
extern uint8_t g_apprentice_option;
