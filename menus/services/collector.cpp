// The collector (service kind 6): a shop that only buys, through the shop's selling steps, and
// pays 50 times the price for items 43 to 54.
#include "core/ui/menu_windows.h"
#include "menus/menu_helpers.h"
#include "menus/services/service_mode.h"
#include "menus/services/service_windows.h"
#include "menus/services/shop.h"
#include "platform/dispatch.h"

namespace {

enum : uint8_t { SLOT_MONEY = 1, SLOT_SELL_LIST = 7 };
enum : uint8_t { STATE_OPEN = 0, STATE_CLOSE = 1, STATE_SELL = 2, STATE_LEAVE = 3 };
constexpr uint8_t SLIDE_OUT = 1, SLIDE_IN = 2;
constexpr uint8_t CLOSE_FRAMES = 5;

void open() {
    menu_open_service_window(SW_SLOT_TITLE, SW_TITLE, 20, -20, SLIDE_IN);
    menu_open_service_window(SLOT_MONEY, SW_MONEY, 104, -20, SLIDE_IN);
    menu_open_service_window(SW_SLOT_CURSOR, SW_CURSOR, 0, 0, 0)->active = 0;
    g_shop_sell_special = 1;
    g_shop_has_equipment = 0;
    g_subscreen_substate = 0;  // the sell list comes in with the first selling step
    g_subscreen_state = STATE_SELL;
}

void close() {
    menu_service_window(SW_SLOT_TITLE).sub_state = SLIDE_OUT;
    menu_service_window(SLOT_MONEY).sub_state = SLIDE_OUT;
    menu_service_window(SLOT_SELL_LIST).sub_state = SLIDE_OUT;
    menu_service_cursor_off();
    g_subscreen_timer = CLOSE_FRAMES;
    g_subscreen_state = STATE_LEAVE;
}

void leave() {
    if (menu_timer_done()) g_subscreen_mode = SERVICE_SCREEN_LEAVE;
}

const ServiceScreenFn k_states[] = {
    open,                // 0
    close,               // 1
    menu_run_shop_sell,  // 2: its last step sets state 1
    leave,               // 3
};

}  // namespace

void menu_run_inventory_service() { dispatch(k_states, g_subscreen_state); }
