// Fixed-point geometry in the manner of a console's geometry coprocessor: 3 x 3 matrices with
// 4096 = 1.0 and an integer translation, a 20-deep matrix stack, rotation builders, vector
// transforms, and rotate-translate-perspective into the 320 x 240 screen as floats.
//
// Angles are 4096 units per turn. Products and sums are 32-bit and wrap; every >> 12 is an
// arithmetic shift; floating-point results are converted to integers by truncation toward zero.
// The last projections stay in registers (screen-position and depth histories) that depth
// writers copy into packets as depth / 16384.
#pragma once

#include <cstdint>

#include "platform/packets.h"

struct SVector {
    int16_t x, y, z;
    int16_t pad;  // so that vertex arrays step by four halves
};
static_assert(sizeof(SVector) == 8);

struct LVector {
    int32_t x, y, z;
};
static_assert(sizeof(LVector) == 12);

struct Matrix {
    int16_t m[3][3];  // row by row, 4096 = 1.0
    int16_t pad;
    int32_t t[3];
};
static_assert(sizeof(Matrix) == 32);

constexpr int GEO_ONE = 4096;
constexpr int GEO_STACK_DEPTH = 20;

struct GeometryState {
    Matrix matrix;  // the current rotation and translation used by every projection
    Matrix stack[GEO_STACK_DEPTH];
    int32_t stack_depth;
    int32_t h;     // screen distance
    int32_t half;  // h / 2: the near limit of the projection
    int32_t offset_x, offset_y;
    int32_t dq_near, dq_far;
    SVector v0, v1, v2;  // vertex registers
    int32_t x, y, z;     // the last rotate-translate result
    float sxy[3][2];     // screen-position history, [2] newest
    int32_t sz[4];       // depth history, [3] newest
    int32_t avg_z;       // last average depth
    int32_t dq;          // last depth cue of the register-based projections
    Matrix light_matrix;
    Matrix colour_matrix;
    int16_t back_r, back_g, back_b;
};

extern GeometryState g_geo_state;
inline Matrix& g_geo_matrix = g_geo_state.matrix;

// Trigonometry and arithmetic.
int32_t plat_geo_sin(int32_t angle);
int32_t plat_geo_cos(int32_t angle);
// atan2(y, x) in 4096 units per turn, scaled by 2048 / 3.14 (a half turn gives 2049).
int32_t plat_geo_atan2(float y, float x);
// Truncated square root; a negative value answers 0.
int32_t plat_geo_isqrt(int32_t value);

// Settings.
void plat_geo_init();
void plat_geo_set_offset(int32_t x, int32_t y);
void plat_geo_set_screen_distance(int32_t h);
void plat_geo_set_back_colour(int32_t r, int32_t g, int32_t b);
void plat_geo_set_light_matrix(const Matrix* m);
void plat_geo_set_colour_matrix(const Matrix* m);
void plat_geo_set_rotation(const Matrix* m);
void plat_geo_set_translation_current(const Matrix* m);
// Ignored when 20 are stacked.
void plat_geo_push_matrix();
// Ignored when the stack is empty.
void plat_geo_pop_matrix();

// Matrix and vector operations (no translation).
void plat_geo_apply_matrix_sv(const Matrix* m, const SVector* v, LVector* out);
void plat_geo_apply_matrix_ss(const Matrix* m, const SVector* v, SVector* out);
void plat_geo_apply_matrix_lv(const Matrix* m, const LVector* v, LVector* out);
// out's 3 x 3 part = (a x b) >> 12; out may be a or b.
void plat_geo_mul_matrix(const Matrix* a, const Matrix* b, Matrix* out);
// m = R x m; return m.
Matrix* plat_geo_rotate_x(int32_t angle, Matrix* m);
Matrix* plat_geo_rotate_y(int32_t angle, Matrix* m);
Matrix* plat_geo_rotate_z(int32_t angle, Matrix* m);
// out's 3 x 3 part = Rx x Ry x Rz; the translation is left.
void plat_geo_rotation_xyz(const SVector* angles, Matrix* out);
// out's 3 x 3 part = Ry x Rx x Rz.
void plat_geo_rotation_yxz(const SVector* angles, Matrix* out);
void plat_geo_set_translation(Matrix* m, const LVector* t);
// Column j scaled by scale j (4096 = 1.0).
void plat_geo_scale_matrix(Matrix* m, const LVector* scale);
// in and out must differ.
void plat_geo_transpose(const Matrix* in, Matrix* out);
// out = in x 4096 / length (length 0 counts as 1); returns the squared length.
int32_t plat_geo_normalize_lv(const LVector* in, LVector* out);
int32_t plat_geo_normalize_sv(const LVector* in, SVector* out);
// The colour passes through unchanged.
void plat_geo_light_colour(const SVector* normal, const uint8_t in[3], uint8_t out[3]);

// Projection through g_geo_matrix. Screen outputs are two floats (x, y); vertex outputs are
// three floats (x, y, z), so a packet vertex's &v.x serves as one. The trailing argument some
// callers pass is ignored.
void plat_geo_rotate_translate(const SVector* v, LVector* out, int32_t unused = 0);
// One vertex: both histories shift; returns SZ3 >> 2.
int32_t plat_geo_project(const SVector* v, float* out, int32_t* dq);
// SZ0 takes SZ3, depths to SZ1..SZ3; the screen history is left alone. Returns SZ3 >> 2.
int32_t plat_geo_project3(const SVector* v0, const SVector* v1, const SVector* v2, float* out0,
                          float* out1, float* out2, int32_t* dq, int32_t unused = 0);
// Depths to SZ0..SZ3; returns SZ3 >> 2.
int32_t plat_geo_project4(const SVector* v0, const SVector* v1, const SVector* v2,
                          const SVector* v3, float* out0, float* out1, float* out2, float* out3,
                          int32_t* dq);
// As project3 with z = depth / 16384 in each output; returns (SZ1 + SZ2 + SZ3) / 12.
int32_t plat_geo_project3_z(const SVector* v0, const SVector* v1, const SVector* v2, float* out0,
                            float* out1, float* out2, int32_t* dq);
// As project4 with z outputs; returns (SZ0 + SZ1 + SZ2 + SZ3) >> 4.
int32_t plat_geo_project4_z(const SVector* v0, const SVector* v1, const SVector* v2,
                            const SVector* v3, float* out0, float* out1, float* out2,
                            float* out3, int32_t* dq);

// Register-based projection.
void plat_geo_load_vertex(const SVector* v);
void plat_geo_load_vertices3(const SVector v[3]);
int32_t plat_geo_project_loaded();
void plat_geo_project_loaded3();
void plat_geo_get_screen_xy(float out[2]);
void plat_geo_get_screen_xy3(float a[2], float b[2], float c[2]);
void plat_geo_get_ot_depth(int32_t* out);

// Depth writers: depth / 16384 as a float.
void plat_geo_store_z1(float* z);
void plat_geo_store_z3(float* z0, float* z1, float* z2);
void plat_geo_store_z4(float* z0, float* z1, float* z2, float* z3);
void plat_geo_store_z_flat_triangle(PrimFlatTriangle* p);
void plat_geo_store_z_textured_triangle(PrimTexturedTriangle* p);
void plat_geo_store_z_gouraud_triangle(PrimGouraudTriangle* p);
void plat_geo_store_z_gouraud_polyline3(PrimGouraudPolyline3* p);
void plat_geo_store_z_flat_quad(PrimFlatQuad* p);
void plat_geo_store_z_textured_quad(PrimTexturedQuad* p);
void plat_geo_store_z_gouraud_quad(PrimGouraudQuad* p);
void plat_geo_store_z_gouraud_textured_quad(PrimGouraudTexturedQuad* p);
void plat_geo_store_z_gouraud_polyline4(PrimGouraudPolyline4* p);
// All four vertices take SZ3.
void plat_geo_store_z_textured_quad_one(PrimTexturedQuad* p);
void plat_geo_store_z_gouraud_textured_quad_one(PrimGouraudTexturedQuad* p);
