/*
 * Reads the fishing text table into memory in one pass, reports failure by returning the table's
 * file name, and keeps one record in an array of its own.
 */
#include "extras/fishing/fishing_texts.h"

#include <cstring>

#include "core/data/table_file.h"
#include "extras/extras.h"

uint8_t g_fishing_texts[FISHING_TEXT_COUNT][FISHING_TEXT_SIZE + 1];
uint8_t g_fish_kind22_name[16];

const char* mini_load_fishing_text_table() {
    static const TableShape shape{FISHING_TEXT_TABLE_FILE, FISHING_TEXT_SIZE, FISHING_TEXT_COUNT, FISHING_TEXT_COUNT};
    TableFile t;
    // Nothing is written before the read succeeds, so on failure both arrays keep what they held.
    if (sys_read_table(shape, &t) != TBL_OK) return FISHING_TEXT_TABLE_FILE;
    std::memset(g_fishing_texts, 0, sizeof g_fishing_texts);  // the extra byte ends a full text
    for (uint32_t i = 0; i < FISHING_TEXT_COUNT; ++i) sys_table_record(t, i, g_fishing_texts[i], FISHING_TEXT_SIZE);
    static_assert(sizeof g_fish_kind22_name == FISHING_TEXT_SIZE);
    std::memcpy(g_fish_kind22_name, g_fishing_texts[FISHING_TEXT_KIND22_NAME], sizeof g_fish_kind22_name);
    return nullptr;
}
