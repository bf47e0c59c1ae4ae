/*
 * Checks the camera matrix and the conversions built on it: map position to model space, size and
 * point projection by depth, the unit diagonal and the 2D winding test. The fixture zeroes the
 * view globals and puts the projection centre at 160,120. Tests then set view values and call
 * sys_load_camera_view, which writes g_geo_matrix; it has to run again after a view global
 * changes, and before depth or projection is tested.
 */
#include "core/media/camera.h"

#include <gtest/gtest.h>

#include <climits>

#include "field/actors/view.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat_geo_init();
        plat_geo_set_offset(160, 120);
        g_view_angles = SVector{0, 0, 0, 0};
        g_view_pos_x = g_view_pos_z = g_view_height = 0;
        g_view_offset_x = g_view_offset_y = g_view_distance_offset = 0;
    }
    // Heights carry 16 fraction bits. Multiplying, unlike a left shift, is well defined for
    // negative units in older C++ standards too.
    static int32_t height(int units) { return units * 65536; }
};

// With the view globals at zero the matrix is the identity, where 4096 stands for one, and the
// camera sits 4500 away along z.
TEST_F(CameraTest, ViewTranslationFromPositionAndOffsets) {
    sys_load_camera_view();
    EXPECT_EQ(g_geo_matrix.t[0], 0);
    EXPECT_EQ(g_geo_matrix.t[1], 0);
    EXPECT_EQ(g_geo_matrix.t[2], 4500);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(g_geo_matrix.m[r][c], r == c ? 4096 : 0);

    g_view_pos_x = 201;  // halved by a shift
    // The shift rounds down, so -101 becomes -51, where a division would give -50. The offsets are
    // added after the halving and are not halved themselves.
    g_view_pos_z = -101;
    g_view_height = 60;
    g_view_offset_x = 3;
    g_view_offset_y = -4;
    g_view_distance_offset = 10;
    sys_load_camera_view();
    EXPECT_EQ(g_geo_matrix.t[0], 100 + 3);
    EXPECT_EQ(g_geo_matrix.t[1], -51 - 4);
    EXPECT_EQ(g_geo_matrix.t[2], 30 + 10 + 4500);

    // A quarter turn of yaw carries the position round with it.
    g_view_yaw = 1024;
    sys_load_camera_view();
    EXPECT_EQ(g_geo_matrix.m[2][2], 4096);
    EXPECT_EQ(g_geo_matrix.t[2], 30 + 10 + 4500);
    // After 1024 of 4096 angle units, the halved 100 and -51 have changed axes. Taking off the
    // offsets 3 and -4 first shows that those do not turn with the view.
    EXPECT_EQ(std::abs(g_geo_matrix.t[0] - 3), 51);
    EXPECT_EQ(std::abs(g_geo_matrix.t[1] + 4), 100);
}

// The map centre 0x800000 becomes the model origin, and 512 map units make one model unit: 0x18000
// / 512 = 192. Height is halved and negated with rounding toward zero, so 5 gives -2 and -3 gives
// 1.
TEST_F(CameraTest, MapPositionsToModelSpace) {
    struct Case {
        int32_t pos[3];
        SVector want;
    } cases[] = {
        {{0x800000, 0x800000, 0}, {0, 0, 0, 0}},
        {{0, 0, 0}, {-16384, -16384, 0, 0}},
        {{0x810000, 0x818000, height(5)}, {128, 192, -2, 0}},
        {{0x800000, 0x800000, height(-3)}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        const SVector v = sys_world_to_model(c.pos);
        EXPECT_EQ(v.x, c.want.x);
        EXPECT_EQ(v.y, c.want.y);
        EXPECT_EQ(v.z, c.want.z);
    }
}

TEST_F(CameraTest, ScaleByDepthAndProjection) {
    sys_load_camera_view();
    // Model z -2500 puts the point 2000 in front of the camera.
    const int32_t at_2000[3] = {0x800000, 0x800000, height(5000)};
    // At depth 4500 - 2500 = 2000 both extents come out halved.
    const int16_t size[2] = {32, 16};
    int16_t out[2] = {};
    sys_scale_by_depth(at_2000, size, out);
    EXPECT_EQ(out[0], 16);
    EXPECT_EQ(out[1], 8);

    VertXYZ p = {};
    sys_project_world_point(at_2000, &p);
    EXPECT_FLOAT_EQ(p.x, 160);
    EXPECT_FLOAT_EQ(p.y, 120);
    EXPECT_FLOAT_EQ(p.z, 2000.0f / 16384.0f);

    // In the camera plane and behind it a size has no extent.
    for (int h : {9000, 10000}) {
        // Height 9000 gives model z -4500 and so depth 0; height 10000 gives depth -500. The
        // outputs are preset to 99 to show that zeros are really written.
        const int32_t pos[3] = {0x800000, 0x800000, height(h)};
        out[0] = out[1] = 99;
        sys_scale_by_depth(pos, size, out);
        EXPECT_EQ(out[0], 0) << h;
        EXPECT_EQ(out[1], 0) << h;
    }
}

TEST_F(CameraTest, UnitDiagonalLeavesTheTranslation) {
    Matrix m = {};
    for (auto& row : m.m)
        for (int16_t& v : row) v = 7;
    m.t[0] = 11;
    // The diagonal is a plain 1 here, not the 4096 of a fixed-point identity.
    sys_set_unit_diagonal_matrix(&m);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m.m[r][c], r == c ? 1 : 0);
    EXPECT_EQ(m.t[0], 11);
}

TEST_F(CameraTest, WindingSignAndTruncation) {
    struct Case {
        float a[2], b[2], c[2];
        int want;
    } cases[] = {
        {{0, 0}, {1, 0}, {1, 1}, 1},
        {{0, 0}, {1, 1}, {1, 0}, -1},
        {{0, 0}, {1, 1}, {2, 2}, 0},
        {{0, 0}, {1.5f, 0}, {1.5f, 1.5f}, 2},
        {{0, 0}, {1.5f, 1.5f}, {1.5f, 0}, -2},
        {{0, 0}, {1e20f, 0}, {1e20f, 1e20f}, INT_MAX},
        {{0, 0}, {1e20f, 1e20f}, {1e20f, 0}, INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(sys_winding_cross2d(c.a, c.b, c.c), c.want);
}

}  // namespace
