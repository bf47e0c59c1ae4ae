// Areas 100 to 106. Area 100: the step trigger of its light pillar (areas/fixtures/light_pillars.cpp).
#include "areas/area_code.h"

const AreaCodeTables g_area_100_code = {.step_trigger = area_100_step_trigger};
