// The code tables of every area that has code. Each is defined in the source of its area group
// (areas/aNNN_MMM/area_NNN_MMM.cpp) and named by the registry (areas/registry.cpp); one line per
// area, in area order.
#pragma once

#include "areas/areas.h"

// Makes the per-area code tables visible across source files, so that the registry can refer to
// tables defined in many area groups. Each line only declares; the table's contents, such as its
// callout list, count and step trigger, are filled in where it is defined. The extern matters: a
// const object at namespace scope is otherwise private to its source file in C++. An area's source
// must therefore include this header before defining its table, or the definition stays local and
// the registry's reference fails to link.
extern const AreaCodeTables g_area_000_code;
extern const AreaCodeTables g_area_001_code;
extern const AreaCodeTables g_area_002_code;
extern const AreaCodeTables g_area_003_code;
extern const AreaCodeTables g_area_004_code;
extern const AreaCodeTables g_area_005_code;
// The digits are the area number, not a position in the list: 005 is followed by 007, as area 6
// has no table declared here. A name without a definition does no harm until something refers to
// it, and then the link fails.
extern const AreaCodeTables g_area_007_code;
extern const AreaCodeTables g_area_008_code;
extern const AreaCodeTables g_area_010_code;
extern const AreaCodeTables g_area_011_code;
extern const AreaCodeTables g_area_012_code;
extern const AreaCodeTables g_area_013_code;
extern const AreaCodeTables g_area_014_code;
extern const AreaCodeTables g_area_015_code;
extern const AreaCodeTables g_area_018_code;
extern const AreaCodeTables g_area_019_code;
extern const AreaCodeTables g_area_020_code;
extern const AreaCodeTables g_area_021_code;
extern const AreaCodeTables g_area_022_code;
extern const AreaCodeTables g_area_023_code;
extern const AreaCodeTables g_area_024_code;
extern const AreaCodeTables g_area_025_code;
extern const AreaCodeTables g_area_026_code;
extern const AreaCodeTables g_area_027_code;
extern const AreaCodeTables g_area_028_code;
extern const AreaCodeTables g_area_029_code;
extern const AreaCodeTables g_area_032_code;
extern const AreaCodeTables g_area_034_code;
extern const AreaCodeTables g_area_035_code;
extern const AreaCodeTables g_area_036_code;
extern const AreaCodeTables g_area_037_code;
extern const AreaCodeTables g_area_038_code;
extern const AreaCodeTables g_area_039_code;
extern const AreaCodeTables g_area_040_code;
extern const AreaCodeTables g_area_041_code;
extern const AreaCodeTables g_area_042_code;
extern const AreaCodeTables g_area_043_code;
extern const AreaCodeTables g_area_044_code;
extern const AreaCodeTables g_area_046_code;
extern const AreaCodeTables g_area_047_code;
extern const AreaCodeTables g_area_048_code;
extern const AreaCodeTables g_area_049_code;
extern const AreaCodeTables g_area_050_code;
extern const AreaCodeTables g_area_051_code;
extern const AreaCodeTables g_area_052_code;
extern const AreaCodeTables g_area_053_code;
extern const AreaCodeTables g_area_055_code;
extern const AreaCodeTables g_area_056_code;
extern const AreaCodeTables g_area_057_code;
extern const AreaCodeTables g_area_059_code;
extern const AreaCodeTables g_area_060_code;
extern const AreaCodeTables g_area_061_code;
extern const AreaCodeTables g_area_062_code;
extern const AreaCodeTables g_area_063_code;
extern const AreaCodeTables g_area_064_code;
extern const AreaCodeTables g_area_067_code;
extern const AreaCodeTables g_area_068_code;
extern const AreaCodeTables g_area_069_code;
extern const AreaCodeTables g_area_071_code;
extern const AreaCodeTables g_area_072_code;
extern const AreaCodeTables g_area_073_code;
extern const AreaCodeTables g_area_074_code;
// Numbers jump from 074 to 100 here, so code that walks the areas can't assume that neighbouring
// numbers both have tables.
extern const AreaCodeTables g_area_100_code;
extern const AreaCodeTables g_area_112_code;
extern const AreaCodeTables g_area_116_code;
extern const AreaCodeTables g_area_117_code;
extern const AreaCodeTables g_area_118_code;
extern const AreaCodeTables g_area_119_code;
extern const AreaCodeTables g_area_120_code;
extern const AreaCodeTables g_area_143_code;
extern const AreaCodeTables g_area_146_code;
