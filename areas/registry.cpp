// The registry of the areas' code: one entry per area number.
#include "areas/areas.h"
#include "core/flow/area_change.h"

// An area's tables live in the file of its area group (areas/area_NNN_MMM.cpp, in area order);
// its entry here names them. Areas whose code is not written yet have none.
const AreaCodeTables* g_area_code[AREA_COUNT] = {};

const AreaCodeTables* area_code_tables(uint16_t area) {
    return area < AREA_COUNT ? g_area_code[area] : nullptr;
}

void area_run_entry_hook() {
    if (g_area_number >= AREA_COUNT) return;
    const AreaRecord* r = g_area_records[g_area_number];
    if (r && r->entry_hook) r->entry_hook();
}

uint8_t g_area_handler_state[2];
uint8_t g_area_member_choice;

void area_clear_handler_state() {
    g_area_handler_state[0] = 0;
    g_area_handler_state[1] = 0;
}
