// What the two files of story module 7 share: the closing scene 6 (module_07_closing.cpp), which
// the state table in module_07.cpp names.
#pragma once

#include "events/modules/chapter_steps.h"
#include "events/modules/scene_waits.h"
#include "events/scene_toolkit.h"

namespace module07 {

using namespace chapter;
using namespace scene_waits;

void scene_6();

// The trigger cells of area 85's action zone, and the codes its logic writes there.
constexpr int16_t k_zone_x = 37, k_zone_z = 61;
constexpr uint8_t k_attr_action = 81, k_attr_after_battle = 80;

}  // namespace module07
