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

// The apprenticeship screen of global event routine 4: its state bytes cleared before it runs,
// then one frame of it per frame for the teacher in g_event_routine_param. Its last step writes
// g_event_routine_state = 3.
void menu_reset_apprentice_screen();
void menu_run_apprentice_screen();
