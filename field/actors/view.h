// The field camera's state, kept by the map scroll and the view actor and read by the camera
// helpers and the screen transitions.
#pragma once

#include <cstdint>

#include "core/media/view_state.h"  // the camera's position, angles and offsets
#include "platform/geometry.h"

// Map rebuild passes still due: 2 after a move or cell change, 3 after a turn.
extern uint8_t g_map_redraw;

// Where the view should be (16.16); the map scroll glides the view position toward it.
extern int32_t g_view_target_x;
extern int32_t g_view_target_z;

// The area's view base words: tilt, middle angle, yaw (4096 units per turn) and view distance
// (4096 = 1.0), added to the view angles by the camera steps and read by the draw pass.
extern int16_t g_view_base_angles[4];
// From the current area's lighting block: its light colour and view words; an area without
// one gets a colour matrix of zeros and 2560, 0, 0, 4096. The area loader runs it.
void fld_apply_area_lighting();

// The map scroll's view state.
extern int16_t g_view_scroll_speed;   // 1/256 cells per frame
extern int16_t g_view_height_step;    // height units per frame while the view scrolls
extern uint8_t g_view_scrolling;      // 1 while the view moves toward its target
extern SVector g_view_prev_angles;    // the angles of the last rebuild
// Movement that has not yet shifted the window, 256 per cell.
extern int16_t g_scroll_offset_x;
extern int16_t g_scroll_offset_y;
// The field camera, built by the map scroll every field frame and left current.
extern Matrix g_view_matrix;
