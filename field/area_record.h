// The per-area record of the 200 field areas and the records it points at.
//
// Records and everything they point to are static data read in place; tables of pointers in the
// record are indexed without a bound check (the script data is trusted). Every reader fetches
// the record afresh through g_area_records[g_area_number].
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/geometry.h"

constexpr int AREA_COUNT = 200;

struct ExaminePoint;  // free-walk checks
struct CastScript;    // cast scripts

using AreaRoutine = void (*)();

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

// Light colour and view base angles of an area.
struct AreaLightingBlock {
    Matrix light_colour;
    int16_t base_tilt;
    int16_t base_middle;
    int16_t base_yaw;
    int16_t view_distance;  // 4096 = 1.0
};

// In memory; fields in this order.
struct AreaRecord {
    const uint8_t* placement_script;         // never null
    const uint8_t* const* examine_scripts;   // by the low 12 bits of a talk id
    const uint8_t* model_list;               // 8-byte model entries; never null
    const int16_t* model_points;             // x, z, height triples
    const uint8_t* const* move_scripts;      // never null
    const CastScript* const* cast_scripts;
    const uint8_t* const* party_move_scripts;
    const uint8_t* const* view_scripts;
    const AreaExitRecord* exits;             // null: no exits
    const ExitAlternative* const* exit_alternatives;
    const uint8_t* exit_alternative_counts;
    const ExaminePoint* examine_points;      // null: none, whatever last_examine_point says
    uint8_t last_exit;
    uint8_t last_examine_point;
    uint8_t area_flags;                      // copied into g_area_flags at every load
    uint8_t pad;
    const AreaRoutine* choice_handlers;      // by the message choice kind 0..127
    const AreaLightingBlock* lighting;       // null: the default view words
    const AreaRoutine* area_routines;        // behaviours and move-script callouts
    AreaRoutine entry_hook;                  // run after the placement script; may be null
};

extern const AreaRecord* g_area_records[AREA_COUNT];
