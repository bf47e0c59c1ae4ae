// Sub-steps that wait for a script's cue in byte 0 and then move on, as chapters 6 and 7 write
// them: the cue alone, a message, or a camera pan that must not be lost (the sub-step stays
// until an effect object is free).
#pragma once

#include <cstdint>

#include "core/flow/transitions.h"
#include "events/modules/chapter_names.h"
#include "events/scene_toolkit.h"
#include "field/actors/view.h"
#include "field/story_names.h"

namespace scene_waits {

using chapter::s0;

inline bool waiting_for(uint8_t cue) { return s0 != cue; }

template <uint8_t Cue, uint8_t Next>
void wait_cue() {
    if (s0 == Cue) g_scene_substep = Next;
}
template <uint8_t Next>
void after_fade() {
    if (g_fade_busy == 0) g_scene_substep = Next;
}
template <uint16_t Message, uint8_t Next>
void message_then() {
    evt_scene_message(Message, Next);
}

inline void pan_or_stay(int16_t tilt, int16_t yaw, uint8_t frames, uint8_t next) {
    evt_scene_camera_pan(tilt, yaw, frames, WhenPoolFull::STAY, next);
}
// A tilt or yaw of CURRENT is the angle as it stands when the pan starts.
constexpr int16_t CURRENT = INT16_MIN;
template <uint8_t Cue, int16_t Tilt, int16_t Yaw, uint8_t Frames, uint8_t Next>
void wait_pan() {
    if (s0 != Cue) return;
    pan_or_stay(Tilt == CURRENT ? g_view_tilt : Tilt, Yaw == CURRENT ? g_view_yaw : Yaw, Frames, Next);
}

}  // namespace scene_waits
