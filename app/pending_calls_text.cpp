// Weak placeholders for the calls of the text and window code into subsystems not built yet.
#include <cstdint>

#include "battle/battle_state.h"
#include "battle/battle_windows.h"
#include "field/map_attributes.h"
#include "menus/window_types.h"

__attribute__((weak)) void btl_window_party_panel() {}  // battle windows
__attribute__((weak)) void btl_window_item_detail() {}  // battle windows
__attribute__((weak)) void btl_window_member_rows() {}  // battle windows
__attribute__((weak)) uint8_t g_battle_formation;       // battle state
__attribute__((weak)) void menu_window_type6() {}       // camp menu
__attribute__((weak)) void menu_window_type7() {}       // services
__attribute__((weak)) void menu_window_type8() {}       // camp menu
__attribute__((weak)) uint8_t g_subscreen_member;       // camp menu
__attribute__((weak)) uint8_t fld_attribute_at(int32_t, int32_t) { return 0; }  // field map
