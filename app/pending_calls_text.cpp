// Weak placeholders for the calls of the text and window code into subsystems not built yet.
#include <cstdint>

#include "app/pending.h"
#include "battle/flow/battle_state.h"
#include "battle/display/battle_windows.h"
#include "menus/services/service_windows.h"
#include "menus/window_types.h"

PENDING void btl_window_member_rows() { PENDING_SAY("btl_window_member_rows"); }  // battle windows
// service windows of the NOTE service and the teacher overview
PENDING void menu_draw_note_list(MenuWindow*) { PENDING_SAY("menu_draw_note_list"); }
PENDING void menu_draw_skill_slots(MenuWindow*) { PENDING_SAY("menu_draw_skill_slots"); }
PENDING void menu_draw_teacher_list(MenuWindow*) { PENDING_SAY("menu_draw_teacher_list"); }
PENDING void menu_draw_teacher_pupils(MenuWindow*) { PENDING_SAY("menu_draw_teacher_pupils"); }
PENDING void menu_draw_item88_counter(int16_t, int16_t) { PENDING_SAY("menu_draw_item88_counter"); }
PENDING void menu_window_type8() { PENDING_SAY("menu_window_type8"); }       // camp menu
