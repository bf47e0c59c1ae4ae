// The static data of the 200 areas: TABLES\AREAS.TBL, one record per area in area order.
//
// A record is pairs of u32 (offset, length or count) into the file's variable data; offset 0 is
// a null list. Script lists are arrays of 8-byte {u32 offset, u32 length} entries, the
// alternative lists an array of 8-byte {u32 offset, u32 count} entries whose list holds count + 1
// alternatives. Fixed records (models, points, exits, alternatives, examine points, regions) are
// in the layouts of field/map/area_record.h, little-endian; the lighting block is a Matrix (nine
// i16, a pad i16, three i32) and four i16.
#pragma once

#include <cstddef>
#include <cstdint>

#include "field/map/area_record.h"

constexpr const char* AREA_TABLE_FILE = "TABLES\\AREAS.TBL";

struct AreaFileSpan {
    uint32_t offset;  // 0: none
    uint32_t size;    // bytes of a script or block, entries of a list
};
static_assert(sizeof(AreaFileSpan) == 8);

struct AreaFileRecord {
    AreaFileSpan placement_script;     // bytes
    AreaFileSpan examine_scripts;      // script list
    AreaFileSpan models;               // AreaModelEntry
    AreaFileSpan model_points;         // AreaModelPoint
    AreaFileSpan move_scripts;         // script list
    AreaFileSpan cast_scripts;         // script list
    AreaFileSpan party_move_scripts;   // script list
    AreaFileSpan view_scripts;         // script list
    AreaFileSpan exits;                // AreaExitRecord
    AreaFileSpan exit_alternatives;    // alternative lists
    AreaFileSpan examine_points;       // ExaminePoint
    AreaFileSpan lighting;             // bytes: AREA_FILE_LIGHTING_SIZE
    AreaFileSpan encounter_regions;    // EncounterRegion
    uint8_t area_flags;
    uint8_t last_examine_point;        // must be count - 1 when the list is there
    uint8_t unused_106[2];
};
static_assert(sizeof(AreaFileRecord) == 108);
static_assert(offsetof(AreaFileRecord, exits) == 64);
static_assert(offsetof(AreaFileRecord, area_flags) == 104);

constexpr uint32_t AREA_FILE_SCRIPT_ENTRY_SIZE = 8;
constexpr uint32_t AREA_FILE_LIGHTING_SIZE = 40;

// Loads and resolves AREAS.TBL into g_area_records; answers null, or the file name when the file
// is missing or damaged (then the records loaded before stay). An entry of the start-up loaders.
const char* fld_load_area_tables();

// The loaded area data; scripts of the records point into it.
extern const uint8_t* g_area_data;
extern uint32_t g_area_data_size;

// The writable encounter regions of area `area` (entry hooks change them); null past the list.
EncounterRegion* fld_area_region(uint16_t area, uint32_t index);
uint16_t fld_area_region_count(uint16_t area);
// Model point n of the current area, writable (scenes steer a model by one); null past the list.
AreaModelPoint* fld_area_model_point(uint32_t n);
// Model n of the current area's list and its first `count` polygons (40 bytes each), writable for
// this visit (scenes move and break up a model); null past the list or the model's polygons.
AreaModelEntry* fld_area_model(uint32_t n);
uint8_t* fld_area_model_polygons(uint32_t n, uint32_t count);
// Area `area`'s models, their polygons and its model points back as the table holds them; each load of the area
// starts from these, so what a scene did to them lasts for its visit only.
void fld_restore_area_models(uint16_t area);
// The first region of the area holding cell (cx, cz); none: kind 0, zone 0, music 255.
const EncounterRegion& fld_find_encounter_region(uint16_t area, int32_t cx, int32_t cz);
