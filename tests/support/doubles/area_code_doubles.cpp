/*
 * Answers area lookups from pointers the tests fill in; unset entries and areas out of range give
 * null.
 */
#include "support/doubles/area_code_doubles.h"

#include "field/actors/field_actor.h"

const AreaCodeTables* g_area_code_double[AREA_COUNT];

__attribute__((weak)) const AreaCodeTables* area_code_tables(uint16_t area) {
    return area < AREA_COUNT ? g_area_code_double[area] : nullptr;
}

__attribute__((weak)) uint8_t g_area_member_choice;

