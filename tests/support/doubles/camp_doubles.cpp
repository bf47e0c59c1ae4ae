/*
 * Logs each camp screen's name and returns to the main list at once, so a test can follow which
 * screens were opened. The panel painter only logs its arguments.
 */
#include "support/doubles/camp_doubles.h"

#include "menus/camp_menu.h"
#include "menus/camp_windows.h"
#include "menus/framed_panel.h"

std::vector<std::string> g_camp_double_calls;
bool g_camp_double_visit_allowed;

void camp_doubles_reset() {
    g_camp_double_calls.clear();
    g_camp_double_visit_allowed = false;
}

#define WEAK __attribute__((weak))

static void back(const char* name) {
    g_camp_double_calls.push_back(name);
    // The argument depends on the sub-screen cursor as the screen was entered: 0 gives 3, any
    // other value gives 4.
    menu_camp_return_to_main(g_subscreen_cursor == 0 ? 3 : 4);
}

WEAK void menu_run_camp_items() { back("menu_run_camp_items"); }
WEAK void menu_run_camp_abilities() { back("menu_run_camp_abilities"); }
WEAK void menu_run_camp_equipment() { back("menu_run_camp_equipment"); }
WEAK void menu_run_camp_formation() { back("menu_run_camp_formation"); }
WEAK void menu_run_camp_settings() { back("menu_run_camp_settings"); }
WEAK bool menu_camp_visit_allowed() { return g_camp_double_visit_allowed; }

// Numbers are joined without spaces: a call with 8, 16, 100, 40 and 2 logs
// "menu_draw_framed_panel(8,16,100,40,2)".
WEAK void menu_draw_framed_panel(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour_index) {
    g_camp_double_calls.push_back("menu_draw_framed_panel(" + std::to_string(x) + "," + std::to_string(y) + "," +
                                  std::to_string(w) + "," + std::to_string(h) + "," +
                                  std::to_string(colour_index) + ")");
}
