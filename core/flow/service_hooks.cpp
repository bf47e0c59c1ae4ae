/*
 * Gathers field, battle and menu routines and the address of g_battle_formation into one constant
 * table, so that code holding the table can call them without naming them.
 */
#include "core/data/service_hooks.h"

#include "battle/display/battle_windows.h"
#include "battle/flow/battle_state.h"
#include "core/data/area_state.h"
#include "field/map/area_record.h"
#include "field/map/map_attributes.h"
#include "field/party/party.h"
#include "menus/window_types.h"

// Answers null for an area number past the table, an area with no record and a record with no
// handlers. `kind` is used as the index unchecked, so the caller must keep it within the area's
// list.
static AreaRoutine area_choice_handler(uint8_t kind) {
    if (g_area_number >= AREA_COUNT) return nullptr;
    const AreaRecord* a = g_area_records[g_area_number];
    if (!a || !a->choice_handlers) return nullptr;
    return a->choice_handlers[kind];
}

// Constant-initialised, so every entry is there before any code runs.
const ServiceHooks g_service_hooks = {
    fld_party_actor_record,
    fld_party_actor_position,
    fld_count_group_members,
    fld_attribute_at,
    area_choice_handler,
    {
        btl_window_party_panel,  // 3
        btl_window_item_detail,  // 4
        btl_window_member_rows,  // 5
        menu_window_type6,       // 6 camp screens
        menu_window_type7,       // 7 service screens
        menu_window_type8,       // 8 camp item and ability screens
    },
    &g_battle_formation,
};
