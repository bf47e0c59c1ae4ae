// Areas 34 to 39. Area 36: the step trigger of its light pillar (areas/fixtures/light_pillars.cpp).
#include "areas/area_code.h"

const AreaCodeTables g_area_036_code = {.step_trigger = area_036_step_trigger};
