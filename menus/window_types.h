// Camp and service window handlers: menu window types 6 to 8, run by the menu window scheduler
// with the window in g_current_window.
#pragma once

#include <cstdint>

void menu_window_type6();  // camp screens
void menu_window_type7();  // service screens
void menu_window_type8();  // camp item and ability screens

// g_subscreen_member: the party position a camp or service screen has selected; list windows
// grey entries for it.
#include "menus/subscreen_state.h"
