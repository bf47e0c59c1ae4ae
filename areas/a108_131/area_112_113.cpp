// Areas 112 and 113. Area 112: the step trigger of its light pillar (areas/fixtures/light_pillars.cpp).
#include "areas/area_code.h"

const AreaCodeTables g_area_112_code = {.step_trigger = area_112_step_trigger};
