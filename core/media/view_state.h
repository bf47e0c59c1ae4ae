// The field camera's position and angles, which the camera helpers and the screen transitions
// read and the field's map scroll and view actor keep (field/actors/view.h holds the rest of the
// view state and defines these).
#pragma once

#include <cstdint>

#include "platform/geometry.h"

// Tilt, the middle angle and yaw, 4096 units per turn.
extern SVector g_view_angles;
inline int16_t& g_view_tilt = g_view_angles.x;
inline int16_t& g_view_yaw = g_view_angles.z;

// The view position in 1/256-cell units, negated; the height in height units.
extern int32_t g_view_pos_x;
extern int32_t g_view_pos_z;
extern int32_t g_view_height;

// Camera offsets set by story effects.
extern int16_t g_view_offset_x;
extern int16_t g_view_offset_y;
extern int16_t g_view_distance_offset;
