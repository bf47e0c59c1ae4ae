// What the two files of story module 2 share: the scenes of its later half, which the state
// table in module_02.cpp names.
#pragma once

#include <cstdint>

#include "events/modules/chapter_names.h"
#include "events/scene_toolkit.h"

namespace module02 {

using namespace chapter;

// Scenes 14 to 19, 21 and 23 to 27 (module_02_later.cpp).
void scene_14();
void scene_15();
void scene_16();
void scene_17();
void scene_18();
void scene_19();
void scene_21();
void scene_23();
void scene_24();
void scene_25();
void scene_26();
void scene_27();

}  // namespace module02
