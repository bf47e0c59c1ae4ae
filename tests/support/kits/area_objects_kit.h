// Records of TABLES\AREAOBJ.TBL for tests of the area code that reads them: the table is written
// with the given rows and loaded as the start-up loads it.
#pragma once

#include <cstdint>
#include <vector>

struct AreaObjectRow {
    uint16_t area;
    uint16_t number;
    std::vector<uint8_t> bytes;
};

// True when the table of `rows` loaded; it then stands until the next load.
bool kit_load_area_objects(const std::vector<AreaObjectRow>& rows);

// Area 141's eight scene records as the story spawners read them: party-model records 0 to 4,
// sprite records 5 to 7.
std::vector<AreaObjectRow> kit_area_141_scene_records();
