// Areas 53 to 64. Area 59: the step trigger of its light pillar (areas/fixtures/light_pillars.cpp).
#include "areas/area_code.h"

const AreaCodeTables g_area_059_code = {.step_trigger = area_059_step_trigger};
