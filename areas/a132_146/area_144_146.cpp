// Areas 144 to 146. Area 146: the step trigger of its light pillar (areas/fixtures/light_pillars.cpp).
#include "areas/area_code.h"

const AreaCodeTables g_area_146_code = {.step_trigger = area_146_step_trigger};
