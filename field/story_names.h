// The names the story code gives to field state that the field engine names otherwise.
#pragma once

#include <cstdint>

#include "field/script/move_script_state.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"

// The middle one of the three view angles.
inline int16_t& g_view_middle_angle = g_view_angles.y;
// The camera's depth offset, and the offsets added to its position each frame.
inline int16_t& g_camera_distance = g_view_distance_offset;
inline int16_t& g_camera_offset_x = g_view_offset_x;
inline int16_t& g_camera_offset_y = g_view_offset_y;
inline int16_t& g_camera_offset_z = g_view_distance_offset;
// The view position the map scroll moves toward the view target.
inline int32_t& g_view_position_x = g_view_pos_x;
inline int32_t& g_view_position_z = g_view_pos_z;
// Non-zero while the view moves; the height added to the view each frame meanwhile.
inline uint8_t& g_view_catch_up = g_view_scrolling;
inline int16_t& g_view_vertical_step = g_view_height_step;
// The move-script state the interpreter is running; callouts move its program counter.
inline MoveScriptState*& g_script_context = g_current_move_state;
// One frame of a yaw turn toward an angle in degrees (fld_turn_view).
inline bool fld_turn_view_yaw(int16_t target_degrees, int8_t step_degrees) {
    return fld_turn_view(target_degrees, step_degrees);
}
