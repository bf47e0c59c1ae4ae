// The test double of the area-code lookup: entry n is what area_code_tables(n) answers.
#pragma once

#include <vector>

#include "areas/areas.h"

extern const AreaCodeTables* g_area_code_double[AREA_COUNT];

// The recording double of area 85's palette shift (until the area is built): each call's delta.
extern std::vector<int> g_shift_palette_calls;
// area_143_darken_palettes: the modes asked for, in order.
extern std::vector<int> g_darken_palette_calls;
