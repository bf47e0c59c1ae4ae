// The test double of the area-code lookup: entry n is what area_code_tables(n) answers.
#pragma once


#include "areas/areas.h"

extern const AreaCodeTables* g_area_code_double[AREA_COUNT];
