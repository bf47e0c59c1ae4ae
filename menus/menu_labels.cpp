/*
 * Reads the label table into zeroed slots one byte longer than a record and hands the labels out
 * by number, so the load has to succeed before a screen draws them.
 */
#include "menus/menu_labels.h"

#include <cstring>

#include "core/data/table_file.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"

uint8_t g_menu_labels[MENU_LABEL_COUNT][MENU_LABEL_SIZE + 1];

const uint8_t* menu_label(uint8_t n) {
    return n < MENU_LABEL_COUNT ? sys_checked_table_text(MENU_LABEL_TABLE_FILE, n, g_menu_labels[n]) : k_text_end;
}

const char* menu_load_label_table() {
    static const TableShape shape{MENU_LABEL_TABLE_FILE, MENU_LABEL_SIZE, MENU_LABEL_COUNT, MENU_LABEL_COUNT};
    TableFile t;
    // A failed read returns before the clearing, so labels already loaded stay as they were.
    if (sys_read_table(shape, &t) != TBL_OK) return MENU_LABEL_TABLE_FILE;
    std::memset(g_menu_labels, 0, sizeof g_menu_labels);  // the extra byte ends a full label
    for (uint32_t i = 0; i < MENU_LABEL_COUNT; ++i) sys_table_record(t, i, g_menu_labels[i], MENU_LABEL_SIZE);
    return nullptr;
}
