// The world-map style areas' tables: choice 0 answers the running routine's question (a warp
// gate's routine 55 among others), area 33's two cell callouts, the entry hooks of 65, 87 and
// 152, and routine 11, which the step trigger of the neighbouring area 46 starts.
#include "areas/world_map/world_map_handlers.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "field/field.h"

namespace {

constexpr uint16_t k_from_area_60 = 60;
constexpr uint16_t k_player_flag_cleared = 0x2000;

}  // namespace

// The third value is 0 for all eight cells. They form two blocks of two by two, 58 to 59 by 28 to
// 29 and 58 to 59 by 31 to 32; row 30 between them is not in the list.
void area_033_clear_gate_cells() {
    static const AreaCellCode k_cells[] = {{58, 28, 0}, {59, 28, 0}, {58, 29, 0}, {59, 29, 0},
                                           {58, 31, 0}, {59, 31, 0}, {58, 32, 0}, {59, 32, 0}};
    area_callout_set_cells(k_cells);
}
void area_033_clear_path_cells() {
    static const AreaCellCode k_cells[] = {{17, 21, 0}, {17, 22, 0}, {18, 22, 0}};
    area_callout_set_cells(k_cells);
}

void area_065_entry() {
    // The complement is computed as int and has its high bits set; the cast cuts it to 0xDFFF, so
    // the other fifteen flag bits survive.
    if (g_prev_area == k_from_area_60) g_player_flags &= static_cast<uint16_t>(~k_player_flag_cleared);
}

void area_152_entry() {
    // The list is not one continuous range: 119 to 138 are left alone.
    static const uint8_t k_flags[] = {117, 118, 139, 140, 141, 142};
    for (uint8_t f : k_flags) sys_clear_flag(g_global_flags, f);
}

// Runs as a state machine with two ways in. State 0 moves to 1 and waits for cue 2; state 10
// starts a cast script, moves to 11 and waits for cue 0. Nothing here leads from the first path to
// the second, so state 10 must be set from elsewhere.
void area_045_event_routine_11() {
    uint8_t& cue = g_script_scratch[1];
    switch (g_event_routine_state) {
    case 0: g_event_routine_state = 1; return;
    case 1:
        if (cue != 2) return;
        fld_unlock_player();
        // The cue is reset once it has been consumed, so the value 2 doesn't linger in the shared
        // scratch byte.
        cue = 0;
        break;
    case 10:
        fld_run_cast_script(1);
        g_event_routine_state = 11;
        return;
    case 11:
        if (cue != 0) return;
        fld_unlock_player();
        break;
    default: return;
    }
    // Reached only through the two breaks, after the player has been unlocked. Each waiting state
    // returns earlier and so keeps the routine running.
    g_event_routine = 0;
    g_event_routine_state = 0;
}

namespace {

constexpr AreaRoutine k_world_map_choices[] = {area_choice_routine_state2};
// Position is the callout number: index 0 clears the gate cells, index 1 the path cells.
// Reordering would swap them.
constexpr AreaRoutine k_033_callouts[] = {area_033_clear_gate_cells, area_033_clear_path_cells};

// Members not named in the initializer get their defaults, so an area without a hook has a null
// entry_hook.
constexpr AreaCodeTables world_map_tables(AreaRoutine entry_hook = nullptr) {
    return {.choice_handlers = k_world_map_choices,
            .choice_handler_count = area_count(k_world_map_choices),
            .entry_hook = entry_hook};
}
constexpr AreaCodeTables area_033_tables() {
    AreaCodeTables t = world_map_tables();
    t.routines = k_033_callouts;
    t.routine_count = area_count(k_033_callouts);
    return t;
}

}  // namespace

// constinit forces these tables to be built at compile time, so no other static initializer can
// see them unfilled.
constinit const AreaCodeTables g_area_016_code = world_map_tables();
constinit const AreaCodeTables g_area_033_code = area_033_tables();
constinit const AreaCodeTables g_area_045_code = world_map_tables();
constinit const AreaCodeTables g_area_065_code = world_map_tables(area_065_entry);
// Area 87 shares area 65's hook, so a change to that function affects both areas.
constinit const AreaCodeTables g_area_087_code = world_map_tables(area_065_entry);
constinit const AreaCodeTables g_area_088_code = world_map_tables();
constinit const AreaCodeTables g_area_115_code = world_map_tables();
constinit const AreaCodeTables g_area_151_code = world_map_tables();
constinit const AreaCodeTables g_area_152_code = world_map_tables(area_152_entry);
