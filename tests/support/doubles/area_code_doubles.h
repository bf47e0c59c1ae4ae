// The test double of the area-code lookup: entry n is what area_code_tables(n) answers.
#pragma once

#include "areas/areas.h"

extern const AreaCodeTables* g_area_code_double[AREA_COUNT];

// Calls of the double of area_end_npc_behaviour, which ends the behaviour as the real one does
// (programs that link the area handlers get the real one).
extern int g_area_end_behaviour_calls;
