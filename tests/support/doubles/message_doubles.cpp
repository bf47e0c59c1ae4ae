// Weak stand-ins for what the message window and the panel painters reach in subsystems not
// built yet: the camp menu's yes/no answer and the area records.
#include <cstdint>

#include "field/map/area_record.h"
#include "menus/menus.h"

__attribute__((weak)) const AreaRecord* g_area_records[AREA_COUNT];
