// Areas 142 and 143. Area 143: the step trigger of its light pillar (areas/fixtures/light_pillars.cpp).
#include "areas/area_code.h"

const AreaCodeTables g_area_143_code = {.step_trigger = area_143_step_trigger};
