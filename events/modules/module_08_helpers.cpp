// The scene values the story modules share, and the waits and pans written with them.
#include "events/modules/scene_scratch.h"

#include "core/data/game_state.h"
#include "events/scene_toolkit.h"
#include "field/story_names.h"

uint8_t g_scene_save_byte;
int32_t g_scene_save_x;
int32_t g_scene_save_z;
uint8_t g_scene_save_members[2];
uint8_t g_scene_pan_slot = 255;
uint8_t g_scene_pan_slot_b = 255;

bool evt_scene_late_countdown() { return g_scene_wait-- == 0; }

bool evt_scene_pan_kept(uint8_t& slot, int16_t tilt, int16_t yaw, uint8_t frames) {
    slot = evt_start_camera_pan(tilt, g_view_middle_angle, yaw, frames);
    return slot != 255;
}
