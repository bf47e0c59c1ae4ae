// The per-area record of the 200 field areas and the records it points at.
//
// The static data of every area comes from TABLES\AREAS.TBL, checked whole and resolved at
// start-up (field/map/area_tables.h). Scripts are read in place in the loaded area data; a reference
// that an object keeps to a script is its byte offset there. The lists of fixed records are held
// decoded, each with its count. Every reader fetches the record afresh through
// g_area_records[g_area_number].
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/geometry.h"

constexpr int AREA_COUNT = 200;
// Message choices of kinds 0..127 go to the area's handlers; a non-null table has this many.
constexpr int AREA_CHOICE_KINDS = 128;

using AreaRoutine = void (*)();

// A byte script of the area data, with its length; bytes null: no script.
struct AreaScript {
    const uint8_t* bytes;
    uint32_t length;
};

// One entry of the area's 3D model list (8 bytes).
struct AreaModelEntry {
    uint16_t polygon_count;
    int8_t row_bias;        // depth-key row bias; also the platform radius in half cells
    uint8_t flags;
    uint32_t polygons;      // area-data offset of polygon_count 40-byte polygons
};
static_assert(sizeof(AreaModelEntry) == 8);
constexpr uint32_t AREA_MODEL_POLYGON_SIZE = 40;

// A point a model object carries with it, in model units.
struct AreaModelPoint {
    int16_t x;
    int16_t z;
    int16_t height;
};
static_assert(sizeof(AreaModelPoint) == 6);

// One exit of an area (12 bytes).
struct AreaExitRecord {
    uint8_t x;             // first exit cell
    uint8_t z;
    uint16_t destination;  // area; 0xFFFF a conditional exit
    uint16_t dest_x;       // 8.8 cells, bits 7-15 used; conditional exit: alternative list index
    uint16_t dest_z;
    uint8_t run_direction;  // 0: cells x .. x + length - 1 on row z; else z .. in column x
    uint8_t run_length;     // at least 1
    uint8_t entry;          // bits 0-3 and 7: entry index; bits 4-6 passed on by the exit search
    uint8_t pad;
};
static_assert(sizeof(AreaExitRecord) == 12);
static_assert(offsetof(AreaExitRecord, destination) == 2);
static_assert(offsetof(AreaExitRecord, dest_x) == 4);
static_assert(offsetof(AreaExitRecord, dest_z) == 6);
static_assert(offsetof(AreaExitRecord, run_direction) == 8);
static_assert(offsetof(AreaExitRecord, entry) == 10);

constexpr uint16_t AREA_EXIT_CONDITIONAL = 0xFFFF;

// The 16.16 position of an 8.8 exit destination word: destinations fall on half cells.
constexpr int32_t fld_exit_destination(uint16_t word) {
    return static_cast<int32_t>(static_cast<uint32_t>(word & 0xFF80) << 8);
}

// One alternative of a conditional exit (10 bytes); a list holds count + 1, the last the
// default.
struct ExitAlternative {
    uint16_t destination;
    uint16_t dest_x;
    uint16_t dest_z;
    uint8_t module;  // story module whose flag block is tested
    uint8_t flag;    // flag number in that block
    uint8_t entry;
    uint8_t pad;
};
static_assert(sizeof(ExitAlternative) == 10);
static_assert(offsetof(ExitAlternative, module) == 6);
static_assert(offsetof(ExitAlternative, entry) == 8);

// An examine or treasure point (8 bytes).
struct ExaminePoint {
    uint8_t x;
    uint8_t z;
    uint8_t facing_run;    // bits 0-3 facing (8 any), bit 7 the run goes along z
    uint8_t run_length;
    uint8_t value[2];      // message point: u16 with bit 15; treasure: flag number, item or money
    uint8_t kind;          // message kind, or treasure category (255 money)
    uint8_t reserved;
};
static_assert(sizeof(ExaminePoint) == 8);

// A rectangle of cells with its encounter rate, zone and music (8 bytes).
struct EncounterRegion {
    uint8_t x0;
    uint8_t z0;
    uint8_t x1;            // inclusive
    uint8_t z1;
    uint8_t encounter_kind;  // 0 no random battles
    uint8_t zone;
    uint8_t music;
    uint8_t music_variant;
};
static_assert(sizeof(EncounterRegion) == 8);

// Light colour and view base angles of an area.
struct AreaLightingBlock {
    Matrix light_colour;
    int16_t base_tilt;
    int16_t base_middle;
    int16_t base_yaw;
    int16_t view_distance;  // 4096 = 1.0
};

// In memory; fields in this order, each list with its count.
struct AreaRecord {
    AreaScript placement_script;             // never empty
    const AreaScript* examine_scripts;       // by the low 12 bits of a talk id; null: none
    const AreaModelEntry* model_list;
    const AreaModelPoint* model_points;      // null: none
    const AreaScript* move_scripts;
    const AreaScript* cast_scripts;
    const AreaScript* party_move_scripts;
    const AreaScript* view_scripts;
    const AreaExitRecord* exits;             // null: no exits
    const ExitAlternative* const* exit_alternatives;
    const uint8_t* exit_alternative_counts;
    const ExaminePoint* examine_points;      // null: none, whatever last_examine_point says
    uint8_t last_exit;
    uint8_t last_examine_point;
    uint8_t area_flags;                      // copied into g_area_flags at every load
    uint8_t pad;
    const AreaRoutine* choice_handlers;      // null, or AREA_CHOICE_KINDS entries (null: none)
    const AreaLightingBlock* lighting;       // null: the default view words
    const AreaRoutine* area_routines;        // behaviours and move-script callouts
    AreaRoutine entry_hook;                  // run after the placement script; may be null
    uint16_t examine_script_count;
    uint16_t model_count;
    uint16_t model_point_count;
    uint16_t move_script_count;
    uint16_t cast_script_count;
    uint16_t party_move_script_count;
    uint16_t view_script_count;
    uint16_t exit_count;                     // last_exit + 1, or 0
    uint16_t exit_alternative_list_count;
    uint16_t examine_point_count;            // 0 when examine_points is null
    uint16_t area_routine_count;
};

extern const AreaRecord* g_area_records[AREA_COUNT];

// A script of one of the record's lists by index; empty (bytes null) past the list or for a
// null entry.
inline AreaScript fld_area_script(const AreaScript* list, uint16_t count, uint32_t index) {
    if (!list || index >= count) return AreaScript{nullptr, 0};
    return list[index];
}
