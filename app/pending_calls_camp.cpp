// Weak placeholders for the camp menu's screens and painters not built yet. A screen comes
// straight back to the main list with the cursor kept.
#include "app/pending.h"
#include "menus/camp_menu.h"
#include "menus/camp_windows.h"
#include "menus/framed_panel.h"

static void back_to_main() { menu_camp_return_to_main(g_subscreen_cursor == 0 ? 3 : 4); }

PENDING void menu_run_camp_items() { PENDING_SAY("menu_run_camp_items"); back_to_main(); }
PENDING void menu_run_camp_abilities() { PENDING_SAY("menu_run_camp_abilities"); back_to_main(); }
PENDING void menu_run_camp_equipment() { PENDING_SAY("menu_run_camp_equipment"); back_to_main(); }
PENDING void menu_run_camp_formation() { PENDING_SAY("menu_run_camp_formation"); back_to_main(); }
PENDING void menu_run_camp_settings() { PENDING_SAY("menu_run_camp_settings"); back_to_main(); }
// The camp visit stays refused until its rule is built.
PENDING bool menu_camp_visit_allowed() { PENDING_SAY("menu_camp_visit_allowed"); return false; }
// The framed banner panel of the apprenticeship screen, drawn by effect kinds too: nothing yet.
PENDING void menu_draw_framed_panel(int16_t, int16_t, int16_t, int16_t, uint8_t) {
    PENDING_SAY("menu_draw_framed_panel");
}
