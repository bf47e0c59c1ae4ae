// Weak placeholders for the calls of the text and window code into subsystems not built yet.
#include <cstdint>

#include "battle/battle_state.h"
#include "battle/battle_windows.h"
#include "core/message_window.h"
#include "core/panel_painters.h"
#include "field/map_attributes.h"
#include "menus/window_types.h"

// message window text logic
__attribute__((weak)) MessageWindowState g_message_window;
__attribute__((weak)) uint16_t& g_message_flags = g_message_window.flags;
__attribute__((weak)) uint16_t& g_message_id = g_message_window.message_id;
__attribute__((weak)) int8_t& g_message_choice = g_message_window.choice;
__attribute__((weak)) uint8_t sys_update_message_window() { return 0; }  // message window text logic
__attribute__((weak)) const uint8_t* sys_system_text(uint16_t) {  // message window text logic
    static const uint8_t empty[1] = {0};
    return empty;
}
__attribute__((weak)) void btl_window_party_panel() {}  // battle windows
__attribute__((weak)) void btl_window_item_detail() {}  // battle windows
__attribute__((weak)) void btl_window_member_rows() {}  // battle windows
__attribute__((weak)) uint8_t g_battle_formation;       // battle state
__attribute__((weak)) void menu_window_type6() {}       // camp menu
__attribute__((weak)) void menu_window_type7() {}       // services
__attribute__((weak)) void menu_window_type8() {}       // camp menu
__attribute__((weak)) uint8_t g_subscreen_member;       // camp menu
__attribute__((weak)) uint8_t fld_attribute_at(int32_t, int32_t) { return 0; }  // field map
// panel painters
__attribute__((weak)) void sys_draw_menu_frame(int16_t, int16_t, int16_t, int16_t, uint8_t) {}
__attribute__((weak)) void sys_draw_button_row(int16_t, int16_t, uint8_t, uint8_t) {}
__attribute__((weak)) void sys_draw_equip_choice_window(MenuWindow*) {}
__attribute__((weak)) void sys_draw_equip_compare_panel(uint8_t, int16_t, int16_t, const uint8_t*, uint8_t, MenuWindow*) {}
