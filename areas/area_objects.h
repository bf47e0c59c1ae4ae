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
