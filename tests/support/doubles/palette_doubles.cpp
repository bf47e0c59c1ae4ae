// Weak stand-ins for the field's current object and camera state; the field engine replaces
// them.

#include "field/objects/object_head.h"
#include "field/actors/view.h"
#include "platform/packets.h"

// field engine: current object and camera state
__attribute__((weak)) ObjectHead* g_current_object;
__attribute__((weak)) SVector g_view_angles;
__attribute__((weak)) int32_t g_view_pos_x;
__attribute__((weak)) int32_t g_view_pos_z;
__attribute__((weak)) int32_t g_view_height;
__attribute__((weak)) int16_t g_view_offset_x;
__attribute__((weak)) int16_t g_view_offset_y;
__attribute__((weak)) int16_t g_view_distance_offset;
__attribute__((weak)) uint8_t g_map_redraw;
