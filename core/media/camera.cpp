// Camera helpers over the geometry library.
#include "core/media/camera.h"

#include <climits>

#include "core/media/view_state.h"

// Sets the field camera as the geometry library's current matrix and turns map positions into
// model space, screen points and scaled sizes. The camera's translation is the halved view
// position, rotated, plus the view offsets and CAMERA_DISTANCE. Projection and depth scaling use
// whatever matrix is current, so sys_load_camera_view comes first when the field camera is wanted.
void sys_load_camera_view() {
    Matrix view = {};
    plat_geo_rotation_xyz(&g_view_angles, &view);
    const SVector pos = {static_cast<int16_t>(g_view_pos_x >> 1),
                         static_cast<int16_t>(g_view_pos_z >> 1),
                         static_cast<int16_t>(g_view_height >> 1), 0};
    LVector t = {};
    plat_geo_apply_matrix_sv(&view, &pos, &t);
    const LVector translation = {t.x + g_view_offset_x, t.y + g_view_offset_y,
                                 t.z + g_view_distance_offset + CAMERA_DISTANCE};
    plat_geo_set_translation(&view, &translation);
    plat_geo_set_rotation(&view);
    plat_geo_set_translation_current(&view);
}

SVector sys_world_to_model(const int32_t position[3]) {
    // One cell is 65536 >> 9 = 128 units, and taking off 16384 puts cell 128 at the origin. Height
    // is halved and negated: 100 becomes -50.
    return SVector{static_cast<int16_t>((position[0] >> 9) - 16384),
                   static_cast<int16_t>((position[1] >> 9) - 16384),
                   static_cast<int16_t>(-((position[2] >> 16) / 2)), 0};
}

void sys_project_world_point(const int32_t position[3], VertXYZ* out) {
    const SVector v = sys_world_to_model(position);
    int32_t dq = 0;
    plat_geo_project(&v, &out->x, &dq);
    plat_geo_store_z1(&out->z);
}

void sys_scale_by_depth(const int32_t position[3], const int16_t size[2], int16_t out[2]) {
    const SVector v = sys_world_to_model(position);
    LVector view = {};
    plat_geo_rotate_translate(&v, &view);
    // A size of 64 at depth 4000 gives 64 * 1000 / 4000 = 16.
    for (int i = 0; i < 2; ++i)
        out[i] = view.z > 0 ? static_cast<int16_t>(size[i] * CAMERA_SCREEN_DISTANCE / view.z) : 0;
}

void sys_set_unit_diagonal_matrix(Matrix* m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m->m[r][c] = r == c ? 1 : 0;
}

int sys_winding_cross2d(const float a[2], const float b[2], const float c[2]) {
    const float cross = (c[1] - b[1]) * (b[0] - a[0]) - (b[1] - a[1]) * (c[0] - b[0]);
    // Points far off screen must not turn into an undefined conversion.
    if (!(cross > static_cast<float>(INT_MIN))) return cross < 0 ? INT_MIN : 0;
    // INT_MAX becomes 2147483648 as a float, one more than an int holds, so an equal value must be
    // caught before the cast too.
    if (cross >= static_cast<float>(INT_MAX)) return INT_MAX;
    return static_cast<int>(cross);
}
