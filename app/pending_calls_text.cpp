// Weak placeholders for the calls of the text and window code into subsystems not built yet.
#include <cstdint>

#include "app/pending.h"
#include "battle/flow/battle_state.h"
#include "battle/display/battle_windows.h"
#include "menus/window_types.h"

PENDING void btl_window_member_rows() { PENDING_SAY("btl_window_member_rows"); }  // battle windows
PENDING void menu_window_type8() { PENDING_SAY("menu_window_type8"); }       // camp menu
