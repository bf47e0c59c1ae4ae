// The per-area code as the core and the field reach it.
#pragma once

#include <cstdint>

#include "field/map/area_record.h"

// The two bytes of the area handlers' own state; game mode 0 clears them.
extern uint8_t g_area_handler_state[2];
void area_clear_handler_state();

// The compiled code of one area: its message-choice handlers (by choice kind), its routines
// (NPC behaviours and move-script callouts, by index) and its entry hook, each table with its
// count of entries.
struct AreaCodeTables {
    const AreaRoutine* choice_handlers;
    uint16_t choice_handler_count;
    const AreaRoutine* routines;
    uint16_t routine_count;
    AreaRoutine entry_hook;  // may be null
    // The story's fall-backs, each null where the area has none: the step and arrival triggers
    // take a 16.16 position, the action hook the cell before the leader; each answers non-zero
    // when it took the event.
    int8_t (*step_trigger)(int32_t x, int32_t z) = nullptr;
    int8_t (*arrival_trigger)(int32_t x, int32_t z) = nullptr;
    int8_t (*action_hook)(int32_t tile_x, int32_t tile_z) = nullptr;
};

// The code of area `area`; null when it has none. The field's only way into area code.
const AreaCodeTables* area_code_tables(uint16_t area);

// The registry behind the lookup, by area number: each area group's file defines the tables of
// its areas and the entry here names them; null for an area without code. Constant-initialised
// (nothing registers itself at start-up); tests may put synthetic tables in and take them out.
extern const AreaCodeTables* g_area_code[AREA_COUNT];

// The area loader's call after the placement script: the current area's entry hook, when it
// has one.
void area_run_entry_hook();

// A character id that area code leaves for the story preset that removes that member.
extern uint8_t g_area_member_choice;

// Ends an NPC behaviour: clears the behaviour request flag of g_current_field_actor.
void area_end_npc_behaviour();

// Leader mode 13 of area 189 (the hidden leader), each field frame with g_current_object = the
// leader.
void area_189_run_leader_mode13();
// Leader mode 12 (the hidden leader) of area 104, and of every other area that uses it.
void area_104_run_leader_mode12();
void area_121_run_leader_mode12();
// Effect kind 92 in areas 104 and 121: the model in the leader's place.
void area_104_run_kind92();
void area_121_run_kind92();
