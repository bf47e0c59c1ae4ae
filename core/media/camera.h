// Camera helpers for code that draws 3D primitives over the field: the field camera as the
// current geometry matrix, projection of map positions, sizes scaled by depth, and winding.
//
// Map positions are x, z and height, each 16.16; in model space one cell is 128 units.
#pragma once

#include <cstdint>

#include "platform/geometry.h"
#include "platform/packets.h"

// The camera sits this far in front of the view position along the view axis.
constexpr int32_t CAMERA_DISTANCE = 4500;
// The projection's screen distance that sizes are scaled by.
constexpr int32_t CAMERA_SCREEN_DISTANCE = 1000;

void sys_load_camera_view();
// Model-space form of a map position.
SVector sys_world_to_model(const int32_t position[3]);
// Screen x, y and depth / 16384 of the position under the current matrix.
void sys_project_world_point(const int32_t position[3], VertXYZ* out);
// size x 1000 / view depth for both values; 0 for a point at or behind the camera plane.
void sys_scale_by_depth(const int32_t position[3], const int16_t size[2], int16_t out[2]);
// 1 (not 4096) on the diagonal, 0 elsewhere; the translation is left.
void sys_set_unit_diagonal_matrix(Matrix* m);
// (c.y - b.y)(b.x - a.x) - (b.y - a.y)(c.x - b.x), truncated: its sign is the winding.
int sys_winding_cross2d(const float a[2], const float b[2], const float c[2]);
