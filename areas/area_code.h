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

// Area code that the tables of other subsystems name.
struct FieldActor;
// Object handlers 26 (the teacher) and 33 (the record entry) of area 116.
int8_t area_116_object_handler_26(FieldActor* actor, uint8_t* global_flags);
int8_t area_116_object_handler_33(FieldActor* actor, uint8_t* global_flags);
// The switches of areas 117 and 118 (global flag 133 turns both areas' belts).
int8_t area_117_action_hook(int32_t tile_x, int32_t tile_z);
int8_t area_118_action_hook(int32_t tile_x, int32_t tile_z);
