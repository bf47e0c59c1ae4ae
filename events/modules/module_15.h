// What the two files of story module 15 share: scenes 4 to 6 (module_15_later.cpp), which the
// state table in module_15.cpp names, and the operations both halves are written with.
#pragma once

#include <cstdint>

#include "events/modules/chapter_steps.h"
#include "events/scene_toolkit.h"

namespace module15 {

using namespace chapter;

void scene_4();
void scene_5();
void scene_6();

// The module's camera pan (kind 19, or 49 which also moves the camera distance) kept in
// g_module15_effect_slot: 1 when an effect object was free, else 0 with the slot 255.
int pan(uint8_t kind, int16_t tilt, int16_t middle, int16_t yaw, uint8_t frames, int16_t distance);
// A pan of kind 19 from the current tilt and middle angle to `yaw`, and one of kind 49 that keeps
// the angles and moves the camera distance to `distance`.
bool pan_yaw(int16_t tilt, int16_t yaw, uint8_t frames);
bool pan_distance(uint8_t frames, int16_t distance);
bool pan_ended();
// The shake switched off, its offset taken back.
void shake_off();
// An area change with its music (255: none); `next` is the sub-step it goes on from.
void go(uint16_t area, int32_t x, int32_t z, uint8_t entry, uint8_t music, uint8_t next);
bool faded();
// Once the count has run out: byte 0 one on, sub-step Next.
template <uint8_t Next>
void countdown_then_cue() {
    if (!evt_scene_countdown()) return;
    ++s0;
    g_scene_substep = Next;
}
// Byte 0 = Cue: count Wait, sub-step Next.
template <uint8_t Cue, uint16_t Wait, uint8_t Next>
void cue_then_count() {
    if (s0 == Cue) count_then(Wait, Next);
}
// Positions in tiles as 16.16.
constexpr int32_t tiles(double t) { return static_cast<int32_t>(t * 65536); }

}  // namespace module15
