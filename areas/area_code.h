// The code tables of every area that has code. Each is defined in the source of its area group
// (areas/aNNN_MMM/area_NNN_MMM.cpp) and named by the registry (areas/registry.cpp); one line per
// area, in area order.
#pragma once

#include "areas/areas.h"

extern const AreaCodeTables g_area_036_code;
extern const AreaCodeTables g_area_059_code;
extern const AreaCodeTables g_area_100_code;
extern const AreaCodeTables g_area_112_code;
extern const AreaCodeTables g_area_116_code;
extern const AreaCodeTables g_area_117_code;
extern const AreaCodeTables g_area_118_code;
extern const AreaCodeTables g_area_119_code;
extern const AreaCodeTables g_area_120_code;
extern const AreaCodeTables g_area_143_code;
extern const AreaCodeTables g_area_146_code;
