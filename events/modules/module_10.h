// What the two files of story module 10 share: the area logic and first scenes (module_10.cpp),
// the later scenes (module_10_later.cpp) and the quake and pan steps both halves use.
#pragma once

#include <cstdint>

#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/ui/message_window.h"
#include "events/modules/module_08_09_steps.h"
#include "events/modules/story_area_names.h"
#include "events/modules/scene_scratch.h"

// Non-zero while the chapter's quake shakes the camera.
extern uint8_t g_module10_quake;
// The slot of the last pan or waited-for effect (255: none was free, which counts as ended).
inline uint8_t& g_module10_effect_slot = g_scene_pan_slot;

namespace module10 {

using namespace chapter;

// Quake off takes back the offset the shake has added, wherever in its cycle it stands.
void quake(bool on);
// One frame of the quake while it is on.
void run_quake();
// A pan whose slot goes to g_module10_effect_slot; false when the pool was full.
inline bool pan10(int16_t tilt, int16_t yaw, uint8_t frames) {
    return evt_scene_pan_kept(g_module10_effect_slot, tilt, yaw, frames);
}
inline bool pan_ended() { return evt_effect_ended(g_module10_effect_slot); }
inline void no_fades() {
    g_area_transition = 255;
    g_area_exit_fade = 255;
}
inline void fade_then(uint8_t kind, uint8_t then) {
    sys_start_fade(kind);
    next(then);
}
// A pan angle of k_cur is the angle as it stands.
constexpr int16_t k_cur = INT16_MIN;
// The view target and the view actor on (x, z), the map rebuilt there.
void refocus(int32_t x, int32_t z);

void area_logic();
void scene_1();
void scene_2();
void scene_3();
void scene_4();
void scene_5();
void scene_6();
void scene_7();
void scene_10();
void scene_11();
void scene_12();
void scene_13();

}  // namespace module10
