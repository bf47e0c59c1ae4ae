// What the two files of story module 1 share: the scenes of its later half, which the state
// table in module_01.cpp names.
#pragma once

#include <cstdint>

#include "events/modules/chapter_names.h"
#include "events/scene_toolkit.h"

namespace module01 {

using namespace chapter;

// Scenes 10 to 15, 17, 18 and 20 to 23 (module_01_later.cpp).
void scene_10();
void scene_11();
void scene_12();
void scene_13();
void scene_14();
void scene_15();
void scene_17();
void scene_18();
void scene_20();
void scene_21();
void scene_22();
void scene_23();

}  // namespace module01
