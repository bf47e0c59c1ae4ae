// The camp menu and the service screens as the game loop reaches them.
#pragma once

#include <cstdint>

#include "menus/subscreen_state.h"

// One frame of the camp menu; moves the game sub-state from 1 to 2 when it closes.
void menu_run_camp_menu();
// One frame of the service screen; moves the game sub-state from 1 to 2 when it closes.
void menu_run_service_screen();

// The apprenticeship screen of global event routine 4: its state bytes cleared before it runs,
// then one frame of it per frame for the teacher in g_event_routine_param; its last step
// advances g_event_routine_state (2 to 3).
void menu_reset_apprentice_screen();
void menu_run_apprentice_screen();

// The screen's state (0 decide, 1 first meeting, 2 talk, 3 join, 4 leave, 5 lessons, 6 end) and
// its bytes. Area question handlers write the state (6 ends the visit without taking a pupil)
// and the option byte (3 or 5), which the screen clears and never reads.
extern uint8_t g_apprentice_state;
extern uint8_t g_apprentice_substate;
extern uint8_t g_apprentice_member;  // party position under the cursor
extern uint8_t g_apprentice_answer;  // 0 yes, 1 no or cancelled
extern uint8_t g_apprentice_timer;   // the panels' slide, 0 at rest
extern uint8_t g_apprentice_option;

