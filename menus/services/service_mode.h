// The service mode's dispatcher: which service screen runs over the frozen field, the common
// set-up when a service starts, and the service person's pose undone when it ends.
//
// g_subscreen_mode indexes g_service_screens: 0 enter, 1 leave, then one screen per service
// kind (kind + 2). A screen ends by writing 1 into g_subscreen_mode.
#pragma once

#include <cstdint>

#include "menus/services/shop_stock.h"
#include "menus/subscreen_state.h"

enum : uint8_t {
    SERVICE_SCREEN_ENTER = 0,
    SERVICE_SCREEN_LEAVE = 1,
    SERVICE_SCREEN_FIRST_KIND = 2,  // service kind 0
};

enum : uint8_t {
    SERVICE_KIND_SHOP = 0,
    SERVICE_KIND_INN = 1,
    SERVICE_KIND_NONE = 2,
    SERVICE_KIND_TRAINING = 3,
    SERVICE_KIND_PARTY_CHANGE = 4,
    SERVICE_KIND_NOTE = 5,
    SERVICE_KIND_COLLECTOR = 6,
    SERVICE_KIND_TEACHERS = 7,
    SERVICE_KIND_FREE_REST = 8,
};

constexpr int8_t SERVICE_OBJECT_EVENT = -2;  // 254: opened by a story event
constexpr int8_t SERVICE_OBJECT_NONE = -1;   // 255: the party change of request 6
constexpr uint16_t PLAYER_FLAG_LOCKED = 0x100;  // the player lock a talk sets

using ServiceScreenFn = void (*)();
constexpr int SERVICE_SCREEN_COUNT = 11;
extern const ServiceScreenFn g_service_screens[SERVICE_SCREEN_COUNT];

extern uint8_t g_service_kind_default;  // used when no service person is set (1: the inn)
extern uint8_t g_shop_number;           // stock list and inn price of the running service
extern ShopStockList* g_shop_stock;     // stock list g_shop_number

// One frame of the service screen (game mode 7's frame, after the menu windows).
void menu_run_service_screen();
void menu_enter_service();
void menu_leave_service();

// The screens of the service kinds.
void menu_run_shop();               // kind 0
void menu_run_inn();                // kind 1
void menu_run_service_kind3();      // kind 3, attribute training
void menu_run_party_change();       // kind 4
void menu_run_note_service();       // kind 5
void menu_run_inventory_service();  // kind 6, the collector
void menu_run_teacher_service();    // kind 7
void menu_run_free_rest();          // kind 8
