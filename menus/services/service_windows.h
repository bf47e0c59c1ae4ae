// The service screens' panels: menu windows of type 7. A screen opens a window by writing its
// fields (active, type 7, state, sub-state, position and the state's bytes) and steers it by
// changing them; the window only slides and draws, once per frame, in menu_window_type7.
#pragma once

#include <cstdint>

#include "core/ui/menu_windows.h"
#include "menus/window_types.h"  // menu_window_type7

constexpr uint8_t MENU_WINDOW_SERVICE = 7;

// Window states of type 7.
enum : uint8_t {
    SW_TITLE = 0,
    SW_MONEY = 1,
    SW_BUTTONS = 2,
    SW_CURSOR = 3,
    SW_HIGHLIGHT = 4,
    SW_MEMBER = 5,
    SW_EQUIPMENT = 6,
    SW_BUY_LIST = 7,
    SW_BUY_COUNTS = 8,
    SW_INVENTORY = 9,
    SW_SELL_QUANTITY = 10,
    SW_NOTE_LIST = 11,
    SW_SKILL_SLOTS = 12,
    SW_STATUS = 13,
    SW_CHOICE_BOX = 14,
    SW_TEACHER_LIST = 15,
    SW_TEACHER_NAME = 16,
    SW_TEACHER_PUPILS = 17,
    SW_ITEM88_COUNTER = 18,
    SW_STATE_COUNT = 19,
};

// The parameter bytes p0..p6 are MenuWindow::bytes, w0 and w1 words 0 and 1.
enum : uint8_t { SW_P0 = 0, SW_P1, SW_P2, SW_P3, SW_P4, SW_P5, SW_P6 };
constexpr uint8_t SW_NONE = 255;

// The title texts that carry the yes/no labels over them.
constexpr uint16_t SW_YES_NO_TEXT = 15;

// Drawing of the states with a content of their own.
void menu_draw_shop_buy_list(MenuWindow* w);
void menu_draw_shop_buy_counts(MenuWindow* w);
void menu_draw_shop_sell_quantity(MenuWindow* w);
void menu_draw_choice_box(MenuWindow* w);
void menu_draw_teacher_name(MenuWindow* w);
// Those of the NOTE service and the teacher overview.
void menu_draw_note_list(MenuWindow* w);
void menu_draw_skill_slots(MenuWindow* w);
void menu_draw_teacher_list(MenuWindow* w);
void menu_draw_teacher_pupils(MenuWindow* w);
void menu_draw_item88_counter(int16_t x, int16_t y);

// The standing slots of every service screen: the title bar and the pointing cursor.
enum : uint8_t { SW_SLOT_TITLE = 0, SW_SLOT_CURSOR = 21 };

MenuWindow& menu_service_window(uint8_t slot);
// The title bar's system text (0 none).
void menu_service_title(uint16_t text);
// The pointing cursor shown at (x, y), or hidden.
void menu_service_point(int x, int y);
void menu_service_cursor_off();
// A yes/no question on the title bar: the pointer over g_subscreen_choice's label, as the confirm
// prompt places it; left or right toggle the answer with `sound` (true when they did).
void menu_service_point_yes_no();
bool menu_service_toggle_yes_no(uint16_t sound);

// Opens service window `slot` in `state` at (x, y), starting sub-state `slide` (0 at rest);
// the parameter bytes and words are cleared, the list pointer set.
MenuWindow* menu_open_service_window(uint8_t slot, uint8_t state, int16_t x, int16_t y, uint8_t slide,
                                     void* list = nullptr);
