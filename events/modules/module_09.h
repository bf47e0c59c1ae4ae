// What the two files of story module 9 share: its start state, area logic and first scenes
// (module_09.cpp), which the state table in module_09_later.cpp names, and the ramps both halves
// move the camera with.
#pragma once

#include <cstdint>

#include "events/modules/chapter_names.h"
#include "events/scene_toolkit.h"

namespace module09 {

using namespace chapter;

constexpr uint16_t k_bit_held = bit(3);
// Flag 62 of module 6's block, which this chapter's scenes set and clear.
constexpr uint8_t k_module6 = 6, k_module6_flag = 62;
void set_module6_flag(bool on);

// One frame of a camera-distance ramp: the distance moves by `step`, s3 counts the frames and
// the map is redrawn; once s3 is `frames` or more the distance is `end`, s3 is 0 and the ramp is
// over (true).
bool ramp(int16_t step, uint8_t frames, int16_t end);

void area_logic();
void scene_1();
void scene_2();
void scene_3();
void scene_4();
void scene_5();
void scene_6();
void scene_7();
void scene_8();

}  // namespace module09
