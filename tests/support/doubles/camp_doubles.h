// Recording doubles for the camp screens and painters not built yet. Each screen double comes
// straight back to the main list, as tarn's stand-ins do; the camp visit's rule answers
// g_camp_double_visit_allowed. The framed panel double records "menu_draw_framed_panel(x,y,w,h,c)".
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> g_camp_double_calls;
extern bool g_camp_double_visit_allowed;

void camp_doubles_reset();
