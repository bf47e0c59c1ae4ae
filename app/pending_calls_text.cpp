// Weak placeholders for the calls of the text and window code into subsystems not built yet.
#include <cstdint>

#include "app/pending.h"
#include "battle/battle_state.h"
#include "battle/battle_windows.h"
#include "menus/window_types.h"

PENDING void btl_window_party_panel() { PENDING_SAY("btl_window_party_panel"); }  // battle windows
PENDING void btl_window_item_detail() { PENDING_SAY("btl_window_item_detail"); }  // battle windows
PENDING void btl_window_member_rows() { PENDING_SAY("btl_window_member_rows"); }  // battle windows
PENDING void menu_window_type6() { PENDING_SAY("menu_window_type6"); }       // camp menu
PENDING void menu_window_type7() { PENDING_SAY("menu_window_type7"); }       // services
PENDING void menu_window_type8() { PENDING_SAY("menu_window_type8"); }       // camp menu
