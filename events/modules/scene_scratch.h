// Values a scene carries from one sub-step to a later one, shared by the story modules and not
// saved: a position and a byte put aside, two members of the second party list, and the slots
// of the last camera pans whose end a later sub-step waits for.
#pragma once

#include <cstdint>

extern uint8_t g_scene_save_byte;
extern int32_t g_scene_save_x;
extern int32_t g_scene_save_z;
extern uint8_t g_scene_save_members[2];
extern uint8_t g_scene_pan_slot;
extern uint8_t g_scene_pan_slot_b;

// A scene's "late countdown": the wait is tested before it is counted down, so a count of w takes
// w + 1 frames and leaves 65535 behind.
bool evt_scene_late_countdown();

// A camera pan to (tilt, the current middle angle, yaw) whose slot goes to `slot` (255 when
// no effect object was free, which a later wait for its end takes as ended); false then.
bool evt_scene_pan_kept(uint8_t& slot, int16_t tilt, int16_t yaw, uint8_t frames);
