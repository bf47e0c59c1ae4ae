// The fishing's game texts that come from data: the info banner's 13 texts, its four extra
// symbols, the fixed name of fish kind 22 and the tackle menu's three tab names, one table file
// of 16-byte records.
#pragma once

#include <cstdint>

constexpr const char* FISHING_TEXT_TABLE_FILE = "TABLES\\FISHTXT.TBL";
constexpr int FISHING_TEXT_SIZE = 16;
constexpr int BANNER_TEXT_COUNT = 13;
constexpr int BANNER_SYMBOL_COUNT = 4;
enum : uint8_t {
    FISHING_TEXT_BANNER = 0,                                       // 0..12
    FISHING_TEXT_SYMBOL = BANNER_TEXT_COUNT,                       // 13..16
    FISHING_TEXT_KIND22_NAME = BANNER_TEXT_COUNT + BANNER_SYMBOL_COUNT,  // 17
    FISHING_TEXT_TAB = FISHING_TEXT_KIND22_NAME + 1,                // 18..20 the tackle menu's tabs
    FISHING_TEXT_COUNT = FISHING_TEXT_TAB + 3,
};

// Each text with a terminator after its 16 bytes.
extern uint8_t g_fishing_texts[FISHING_TEXT_COUNT][FISHING_TEXT_SIZE + 1];
// Null, or the name of the table file when it is missing or damaged.
const char* mini_load_fishing_text_table();
