// The menu screens' own labels that are game texts of the data: the teacher list's header, its
// completion mark, the pupils box, the item-88 counter and the NOTE service's choice box.
#pragma once

#include <cstdint>

constexpr int MENU_LABEL_SIZE = 16;
enum : uint8_t {
    MENU_LABEL_TEACHER_LIST = 0,
    MENU_LABEL_TEACHER_COMPLETE = 1,
    MENU_LABEL_PUPILS = 2,
    MENU_LABEL_ITEM88 = 3,
    MENU_LABEL_NOTE_CHOICE = 4,  // the box's title, then its rows: arrange, cost high first, low first
    MENU_LABEL_COUNT = 8,
};
constexpr const char* MENU_LABEL_TABLE_FILE = "TABLES\\MENULBL.TBL";

// Each label with a terminator after its 16 bytes.
extern uint8_t g_menu_labels[MENU_LABEL_COUNT][MENU_LABEL_SIZE + 1];

// Label n as a screen draws it: an empty one is named on standard error once.
const uint8_t* menu_label(uint8_t n);

// Null, or the name of the table file that failed.
const char* menu_load_label_table();
