#include "support/doubles/area_code_doubles.h"

#include "field/actors/field_actor.h"

const AreaCodeTables* g_area_code_double[AREA_COUNT];

__attribute__((weak)) const AreaCodeTables* area_code_tables(uint16_t area) {
    return area < AREA_COUNT ? g_area_code_double[area] : nullptr;
}

int g_area_end_behaviour_calls;
__attribute__((weak)) uint8_t g_area_member_choice;
__attribute__((weak)) void area_end_npc_behaviour() {
    ++g_area_end_behaviour_calls;
    if (g_current_field_actor) g_current_field_actor->script.flags &= static_cast<uint8_t>(~SCRIPT_BEHAVIOUR);
}
