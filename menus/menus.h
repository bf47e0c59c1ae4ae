// The camp menu and the service screens as the game loop reaches them.
#pragma once

#include <cstdint>

#include "core/item_use.h"  // g_subscreen_state

// Sub-screen of the camp menu or the service mode, with its sub-state.
extern uint8_t g_subscreen_mode;
extern uint8_t g_subscreen_substate;
// Field actor whose talk opened the service mode; 254 opened by an event, 255 the party change.
extern int8_t g_service_object;

// One frame of the camp menu; moves the game sub-state from 1 to 2 when it closes.
void menu_run_camp_menu();
// One frame of the service screen; moves the game sub-state from 1 to 2 when it closes.
void menu_run_service_screen();
