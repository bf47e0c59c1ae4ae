// TABLES\AREAOBJ.TBL: the byte records that area code hands to the field itself (placement
// records of the actors it creates, the frame lists of its palette cycles), by area and number.
// The table file is read at start-up; each area's code looks its records up and reads them
// within their lengths.
#pragma once

#include <cstdint>

constexpr const char* AREA_OBJECT_TABLE_FILE = "TABLES\\AREAOBJ.TBL";
constexpr uint32_t AREA_OBJECT_MAX_RECORDS = 1024;

// A record of the file: the key, then the span of its bytes in the file's variable data.
struct AreaObjectEntry {
    uint16_t area;
    uint16_t number;
    uint32_t offset;
    uint32_t length;
};
static_assert(sizeof(AreaObjectEntry) == 12);

// A start-up loader: null when loaded, else the file name. Refused whole: an area past 199, a
// span of no bytes or outside the file, or a key given twice.
const char* area_load_object_table();
// The bytes of record (area, number) and their count; null (and 0) when the table has none.
const uint8_t* area_object_record(uint16_t area, uint16_t number, uint32_t* length);

// The step lists of an area's palette cycle by animation number (sys_start_palette_cycle): entry
// n is record (area, first + n). A list the cycle could run off (not whole 4-byte records, or not
// ending in a loop mark back into itself) is refused, with a line on stderr, and left out. False
// when no list was taken: no cycle is then worth starting.
constexpr int AREA_CYCLE_LIST_COUNT = 256;
using AreaCycleLists = const uint8_t* [AREA_CYCLE_LIST_COUNT];
bool area_object_cycle_lists(uint16_t area, uint16_t first, AreaCycleLists& lists);
