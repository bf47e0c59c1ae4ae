// Sub-steps and shorthands that the chapters from module 3 on repeat: a count, a cast script or a
// look at a spot and then the next sub-step; the field dark or shown again on a script's cue.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"
#include "events/modules/chapter_names.h"
#include "events/scene_toolkit.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/story_names.h"

namespace chapter {

// A camera pan to (tilt, the current middle angle, yaw); skipped when no effect object is free.
inline void pan(int16_t tilt, int16_t yaw, uint8_t frames) {
    evt_start_camera_pan(tilt, g_view_middle_angle, yaw, frames);
}
inline void count_then(uint16_t wait, uint8_t next) {
    g_scene_wait = wait;
    g_scene_substep = next;
}
inline void cast_then(uint8_t n, uint8_t next) {
    fld_run_cast_script(n);
    g_scene_substep = next;
}
inline void view_target(int32_t x, int32_t z) {
    g_view_target_x = x;
    g_view_target_z = z;
}
// The view at (x, z) with the map rebuilt there.
inline void look_at(int32_t x, int32_t z) {
    view_target(x, z);
    fld_init_map();
}
// Byte 0 = Cue: the field not drawn, then sub-step Next.
template <uint8_t Cue, uint8_t Next>
void wait_dark() {
    if (s0 != Cue) return;
    g_field_draw_flags = 0;
    g_scene_substep = Next;
}
// Once the count has run out: the field drawn, byte 0 moved on, sub-step Next.
template <uint8_t Next>
void show_and_cue() {
    if (!evt_scene_countdown()) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    ++s0;
    g_scene_substep = Next;
}

}  // namespace chapter
