/*
 * Stands in for the service screens: each one logs its name and ends at once through leave,
 * without drawing or waiting for input. The log is shared with the animation double, so the order
 * between them is kept.
 */
#include "support/service_doubles.h"

#include "field/field.h"
#include "menus/service_mode.h"

std::vector<std::string> g_service_double_calls;

void service_doubles_reset() { g_service_double_calls.clear(); }

#define WEAK __attribute__((weak))

static void leave(const char* name) {
    g_service_double_calls.push_back(name);
    // Resetting the log does not restore this mode.
    g_subscreen_mode = SERVICE_SCREEN_LEAVE;
}

WEAK void menu_run_service_kind3() { leave("menu_run_service_kind3"); }
WEAK void menu_run_party_change() { leave("menu_run_party_change"); }
WEAK void menu_run_note_service() { leave("menu_run_note_service"); }
WEAK void menu_run_inventory_service() { leave("menu_run_inventory_service"); }
WEAK void menu_run_teacher_service() { leave("menu_run_teacher_service"); }
WEAK void menu_run_shop() { leave("menu_run_shop"); }
WEAK void menu_run_free_rest() { leave("menu_run_free_rest"); }

// Logs the key as a number and leaves g_subscreen_mode alone.
WEAK void fld_choose_actor_animation(uint8_t key) {
    g_service_double_calls.push_back("fld_choose_actor_animation(" + std::to_string(key) + ")");
}
