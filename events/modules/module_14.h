// What the two files of story module 14 share: the later scenes 5 to 7 (module_14_later.cpp),
// which the state table in module_14.cpp names, and the operations both halves are written with.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"
#include "events/modules/chapter_steps.h"
#include "events/scene_toolkit.h"

namespace module14 {

using namespace chapter;

void scene_5();
void scene_6();
void scene_7();

constexpr uint8_t k_kind_pan = 19, k_kind_pan_distance = 49;

// A pan to (tilt, the current middle angle, yaw), kept in g_module14_effect_slot; true when an
// effect object was free.
bool pan(int16_t tilt, int16_t yaw, uint8_t frames);
// The same with the camera distance moving to `distance` (kind 49).
bool pan_distance(int16_t tilt, int16_t middle, int16_t yaw, uint8_t frames, int16_t distance);
// The effect in g_module14_effect_slot has ended (none counts as ended).
bool pan_ended();
// One frame of the quake with amplitude a; the stop takes its offset back.
void quake(int16_t a);
void quake_stop();
// The member lines of the two lists.
void member_line_1();
void member_line_2();
// The area change of a scene; `next` is the sub-step it goes on from.
void go(uint16_t area, int32_t x, int32_t z, uint8_t entry, uint8_t next);
void no_fades();
void no_music();
// The fade has ended.
bool faded();
// Draw 0x1f or 0.
void draw_all();
void draw_none();
// The three party actors' animation mode: 1 scales their sprites by depth.
void party_scaled_by_depth();
// An effect on the ground at (x, z), 128 above it; the slot or 255.
uint8_t effect_on_ground(uint8_t kind, int32_t x, int32_t z);

}  // namespace module14
