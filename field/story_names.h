// The names the story code gives to field state that the field engine names otherwise.
#pragma once

#include <cstdint>

#include "field/view.h"

// The middle one of the three view angles.
inline int16_t& g_view_middle_angle = g_view_angles.y;
// The camera's depth offset.
inline int16_t& g_camera_distance = g_view_distance_offset;
