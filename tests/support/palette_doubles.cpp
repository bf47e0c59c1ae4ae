// Weak stand-ins for the game loop's frame routines and the field's current object and camera
// state; the game loop and the field engine replace them.
#include "support/palette_doubles.h"

#include "core/transitions.h"
#include "field/object_head.h"
#include "field/view.h"
#include "platform/packets.h"

int g_double_field_frames;
int g_double_menu_frames;

void palette_doubles_reset() {
    g_double_field_frames = 0;
    g_double_menu_frames = 0;
}

// game loop frame routines
__attribute__((weak)) void sys_field_frame() { ++g_double_field_frames; }
__attribute__((weak)) void sys_menu_frame() { ++g_double_menu_frames; }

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
