/*
 * Lets service code run without its screens and painters. Each screen double logs its name and
 * asks to leave through g_subscreen_mode, while the painters log where they were asked to draw.
 * They share one log, so the order of screens and drawing shows in a single list.
 */
#include "support/doubles/service_doubles.h"

#include "field/field.h"
#include "menus/service_mode.h"
#include "menus/service_windows.h"
#include "menus/framed_panel.h"

std::vector<std::string> g_service_double_calls;

void service_doubles_reset() { g_service_double_calls.clear(); }

#define WEAK __attribute__((weak))

// What the story writes to open a service: storage for programs without the service mode.
WEAK uint8_t g_shop_number;
WEAK uint8_t g_service_kind_default;

static void leave(const char* name) {
    g_service_double_calls.push_back(name);
    // A double that only logged would leave g_subscreen_mode as it was, and the screen would not
    // have asked to end.
    g_subscreen_mode = SERVICE_SCREEN_LEAVE;
}

WEAK void menu_run_service_kind3() { leave("menu_run_service_kind3"); }
WEAK void menu_run_party_change() { leave("menu_run_party_change"); }
WEAK void menu_run_note_service() { leave("menu_run_note_service"); }
WEAK void menu_run_inventory_service() { leave("menu_run_inventory_service"); }
WEAK void menu_run_teacher_service() { leave("menu_run_teacher_service"); }


// A window at x 16, y 32 logs as "menu_draw_note_list(16,32)". The window painters read the
// position through their pointer before this call, so it must not be null.
static void drawn(const char* name, int x, int y) {
    g_service_double_calls.push_back(std::string(name) + "(" + std::to_string(x) + "," + std::to_string(y) + ")");
}
WEAK void menu_draw_note_list(MenuWindow* w) { drawn("menu_draw_note_list", w->x, w->y); }
WEAK void menu_draw_skill_slots(MenuWindow* w) { drawn("menu_draw_skill_slots", w->x, w->y); }
WEAK void menu_draw_teacher_list(MenuWindow* w) { drawn("menu_draw_teacher_list", w->x, w->y); }
WEAK void menu_draw_teacher_pupils(MenuWindow* w) { drawn("menu_draw_teacher_pupils", w->x, w->y); }
WEAK void menu_draw_item88_counter(int16_t x, int16_t y) { drawn("menu_draw_item88_counter", x, y); }


static void called(const std::string& line) { g_service_double_calls.push_back(line); }
WEAK void menu_draw_framed_panel(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour_index) {
    called("menu_draw_framed_panel(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h) + "," + std::to_string(colour_index) + ")");
}
// The script itself is not logged: a test can count the runs but not tell which script each one
// was.
WEAK void fld_run_placement_script(const AreaScript&) { called("fld_run_placement_script"); }
