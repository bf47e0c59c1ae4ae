/*
 * Checks the fixed-point geometry code against expected values worked out by hand or by a
 * floating-point reference: trigonometry, perspective projection, depth histories, the matrix
 * stack, matrix products and rotation builders. In matrices and sines 4096 means 1.0, and in
 * angles 4096 is a full turn. The projection calls share the globals g_geo_state and g_geo_matrix,
 * so tests that depend on these start with reset_geometry() and then read the state back between
 * calls. That state accumulates, so the order of the calls matters inside the history, stack and
 * setter tests.
 */
#include "platform/geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// The engine's start-up settings with an identity matrix and no translation.
void reset_geometry() {
    // Zeroing has to come first because the calls below store into the same struct:
    // plat_geo_set_screen_distance(), for one, fills half, dq_near and dq_far. It also clears the
    // depths in sz that an earlier test left behind.
    std::memset(&g_geo_state, 0, sizeof g_geo_state);
    plat_geo_init();
    plat_geo_set_offset(160, 120);
    plat_geo_set_screen_distance(1000);
    // With 4096 as 1.0 on the diagonal, a vertex reaches the projection with its x, y and z
    // unchanged, which keeps the expected values easy to work out.
    g_geo_matrix.m[0][0] = g_geo_matrix.m[1][1] = g_geo_matrix.m[2][2] = 4096;
}

SVector sv(int x, int y, int z) {
    return SVector{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z), 0};
}

// The two arrays are compared separately so that padding between m and t, whose contents are
// unspecified, cannot make equal matrices look different.
bool same_matrix(const Matrix& a, const Matrix& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0 && std::memcmp(a.t, b.t, sizeof a.t) == 0;
}

// Gives different matrices for different seeds, with negative elements among them. For seed 1 the
// elements run from 397 - 2000 = -1603 to 3573 - 2000 = 1573. From seed 10 on, the largest no
// longer fit 16 bits and wrap in the cast, which does no harm because the tests only need
// repeatable values.
Matrix sample_matrix(int seed) {
    Matrix m{};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) m.m[i][j] = static_cast<int16_t>((i * 3 + j + 1) * 397 * seed - 2000);
    m.t[0] = seed;
    m.t[1] = -seed;
    m.t[2] = seed * 100;
    return m;
}

}  // namespace

TEST(Geometry, TrigonometryAndSquareRoot) {
    struct Case {
        const char* what;
        int32_t got;
        int32_t want;
    };
    // Angles outside one turn must wrap, so 4096 + 512 gives the same sine as 512. The cosine is
    // the sine a quarter turn (1024) further on, and for INT_MAX that addition has to wrap to
    // INT_MIN + 1023. The arc tangent is signed, so straight down is -1024 and not 3072. Square
    // roots round down and give 0 for negative input: 46340 squared still fits below INT_MAX,
    // 46341 squared does not.
    const Case cases[] = {
        {"sin 0", plat_geo_sin(0), 0},
        {"sin 512", plat_geo_sin(512), 2896},
        {"sin 1024", plat_geo_sin(1024), 4096},
        {"sin 2048", plat_geo_sin(2048), 0},
        {"sin 3072", plat_geo_sin(3072), -4096},
        {"sin 4096+512", plat_geo_sin(4096 + 512), 2896},
        {"sin -1024", plat_geo_sin(-1024), -4096},
        {"sin 1", plat_geo_sin(1), 6},
        {"sin 1536", plat_geo_sin(1536), 2896},
        {"cos 0", plat_geo_cos(0), 4096},
        {"cos 2048", plat_geo_cos(2048), -4096},
        {"cos 1024", plat_geo_cos(1024), 0},
        {"cos INT_MAX", plat_geo_cos(INT_MAX), plat_geo_sin(INT_MIN + 1023)},
        {"atan2 up", plat_geo_atan2(1.0f, 0.0f), 1024},
        {"atan2 half turn", plat_geo_atan2(0.0f, -1.0f), 2049},
        {"atan2 right", plat_geo_atan2(0.0f, 1.0f), 0},
        {"atan2 down", plat_geo_atan2(-1.0f, 0.0f), -1024},
        {"atan2 diagonal", plat_geo_atan2(1.0f, 1.0f), 512},
        {"atan2 truncates toward zero", plat_geo_atan2(-1.0f, -1.0f), -1536},
        {"isqrt 0", plat_geo_isqrt(0), 0},
        {"isqrt 15", plat_geo_isqrt(15), 3},
        {"isqrt 16", plat_geo_isqrt(16), 4},
        {"isqrt INT_MAX", plat_geo_isqrt(INT_MAX), 46340},
        {"isqrt negative", plat_geo_isqrt(-5), 0},
        {"isqrt INT_MIN", plat_geo_isqrt(INT_MIN), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Geometry, SineTableMatchesItsFormula) {
    // The first quarter turn, both ends included, is checked entry by entry; the other quadrants
    // are sampled in the test above. Entry 1 is 4096 x sin(pi / 2048) = 6.28, rounded to 6.
    for (int i = 0; i <= 1024; i++)
        ASSERT_EQ(plat_geo_sin(i), std::lround(4096.0 * std::sin(i * M_PI / 2048.0))) << i;
}

TEST(Geometry, ProjectionNearClampDepthsAndDepthCue) {
    struct Case {
        int x, y, z;
        float sx, sy;
        int32_t depth;  // what enters the history
        int32_t dq;
    };
    // A coordinate is offset + 1000 x position / depth, so the first row gives 160 + 1000 x 100 /
    // 2000 = 210. The divisor never drops below half the screen distance, 500 here, but the depth
    // history keeps the real depth, raised to 0 if negative. The depth cue is 0 up to 13107 and
    // climbs to 4096 at 65536.
    const Case cases[] = {
        {100, 50, 2000, 210, 145, 2000, 0},
        {100, 50, 500, 360, 220, 500, 0},    // at the near limit
        {100, 50, 100, 360, 220, 100, 0},    // nearer: divided as if at 500
        {100, 50, 0, 360, 220, 0, 0},
        {100, 50, -50, 360, 220, 0, 0},      // behind: depth 0
        {-300, -200, 13107, 160 - 300000.0f / 13107, 120 - 200000.0f / 13107, 13107, 0},
        {0, 0, 32767, 160, 120, 32767, 1535},  // (32767 - 13107) / 52429 x 4096
    };
    for (const Case& c : cases) {
        reset_geometry();
        const SVector v = sv(c.x, c.y, c.z);
        float xy[2];
        // Starts at a value no case expects, so a projection that fails to write it cannot pass as
        // 0.
        int32_t dq = -1;
        const int32_t ot = plat_geo_project(&v, xy, &dq);
        EXPECT_FLOAT_EQ(xy[0], c.sx) << c.z;
        EXPECT_FLOAT_EQ(xy[1], c.sy) << c.z;
        EXPECT_EQ(g_geo_state.sz[3], c.depth) << c.z;
        EXPECT_EQ(ot, c.depth >> 2) << c.z;
        EXPECT_EQ(dq, c.dq) << c.z;
    }

    // The depth cue's far end, reached through the translation; and its ends scale with h.
    reset_geometry();
    // A vertex component holds 16 bits and stops at 32767, so only the translation can push the
    // depth past the cue's far end at 65536. The cue then stays at 4096 instead of growing
    // further.
    g_geo_matrix.t[2] = 70000;
    const SVector origin = sv(0, 0, 0);
    float xy[2];
    int32_t dq = 0;
    plat_geo_project(&origin, xy, &dq);
    EXPECT_EQ(dq, 4096);
    // Halving the distance halves the divisor limit and both cue ends: 13107 becomes 6553 and
    // 65536 becomes 32768.
    plat_geo_set_screen_distance(500);
    EXPECT_EQ(g_geo_state.half, 250);
    EXPECT_EQ(g_geo_state.dq_near, 6553);
    EXPECT_EQ(g_geo_state.dq_far, 32768);
    // A negative distance is accepted and its half is truncated toward zero: -3 / 2 gives -1,
    // where an arithmetic shift would give -2.
    plat_geo_set_screen_distance(-3);
    EXPECT_EQ(g_geo_state.half, -1);
    EXPECT_EQ(g_geo_state.dq_near, -39);
}

TEST(Geometry, HistoriesAndAverageDepths) {
    reset_geometry();
    // The depths are all below 500, so every screen x here is divided by 500, while the histories
    // still record 100, 200, 301 and 401.
    const SVector a = sv(10, 0, 100), b = sv(20, 0, 200), c = sv(30, 0, 301), d = sv(40, 0, 401);
    float s0[2], s1[2], s2[2], s3[2];
    int32_t dq;

    // One vertex at a time: both histories shift.
    plat_geo_project(&a, s0, &dq);
    plat_geo_project(&b, s0, &dq);
    plat_geo_project(&c, s0, &dq);
    EXPECT_EQ(g_geo_state.sz[1], 100);
    EXPECT_EQ(g_geo_state.sz[3], 301);
    float h0[2], h1[2], h2[2];
    // The oldest point comes first: h0 is a at 160 + 20 = 180, and h2 is c at 160 + 60 = 220.
    plat_geo_get_screen_xy3(h0, h1, h2);
    EXPECT_FLOAT_EQ(h0[0], 160 + 1000.0f * 10 / 500);
    EXPECT_FLOAT_EQ(h2[0], 160 + 1000.0f * 30 / 500);

    // project3 takes SZ0 from SZ3 and leaves the screen history alone.
    float v0[3], v1[3], v2[3], v3[3];
    // The depths before this call end in 301, which moves to sz[0]; d, a and b then fill sz[1] to
    // sz[3] with 401, 100 and 200. Dividing the sum by 12 takes the mean and the quarter in one
    // step: 701 / 12 = 58.
    const int32_t avg3 = plat_geo_project3_z(&d, &a, &b, v0, v1, v2, &dq);
    EXPECT_EQ(g_geo_state.sz[0], 301);
    EXPECT_EQ(avg3, (401 + 100 + 200) / 12);
    EXPECT_EQ(g_geo_state.avg_z, avg3);
    EXPECT_FLOAT_EQ(v0[2], 401 / 16384.0f);
    float now[2];
    plat_geo_get_screen_xy(now);
    EXPECT_FLOAT_EQ(now[0], h2[0]);

    // Four depths are averaged and quartered by one shift: 1002 >> 4 = 62. The plain
    // plat_geo_project4() below returns a quarter of the last vertex's depth instead, 401 >> 2 =
    // 100.
    const int32_t avg4 = plat_geo_project4_z(&a, &b, &c, &d, v0, v1, v2, v3, &dq);
    EXPECT_EQ(avg4, (100 + 200 + 301 + 401) >> 4);
    EXPECT_EQ(plat_geo_project4(&a, &b, &c, &d, s0, s1, s2, s3, &dq), 401 >> 2);
    int32_t ot = 0;
    plat_geo_get_ot_depth(&ot);
    EXPECT_EQ(ot, 100);

    // The register-based projection writes the screen history.
    const SVector three[3] = {c, b, a};
    plat_geo_load_vertices3(three);
    plat_geo_project_loaded3();
    plat_geo_get_screen_xy3(h0, h1, h2);
    EXPECT_FLOAT_EQ(h0[0], 160 + 1000.0f * 30 / 500);
    EXPECT_FLOAT_EQ(h2[0], 160 + 1000.0f * 10 / 500);
    EXPECT_EQ(g_geo_state.sz[0], 401);
    EXPECT_EQ(g_geo_state.sz[3], 100);

    const SVector far = sv(0, 0, 30000);
    // A single loaded vertex shifts the depths by one, so the 100 in sz[3] moves to sz[2]. This
    // call returns the depth cue, 16893 x 4096 / 52429 = 1319, and not a quarter of the depth.
    plat_geo_load_vertex(&far);
    EXPECT_EQ(plat_geo_project_loaded(), g_geo_state.dq);
    EXPECT_EQ(g_geo_state.dq, (30000 - 13107) * 4096 / 52429);
    EXPECT_EQ(g_geo_state.sz[2], 100);
    EXPECT_EQ(g_geo_state.sz[3], 30000);
}

TEST(Geometry, DepthWritersPutDepthOver16384IntoTheirVertices) {
    reset_geometry();
    // Four distinct depths show which entry each writer picks. Divided by 16384 they become 0,
    // 0.25, 0.5 and 1, which a float holds exactly, so plain equality is enough.
    g_geo_state.sz[0] = 0;
    g_geo_state.sz[1] = 4096;
    g_geo_state.sz[2] = 8192;
    g_geo_state.sz[3] = 16384;

    float z1 = 0;
    plat_geo_store_z1(&z1);
    EXPECT_EQ(z1, 1.0f);

    PrimGouraudTriangle gt{};
    // A triangle takes sz[1] to sz[3]; the quads below start at sz[0].
    plat_geo_store_z_gouraud_triangle(&gt);
    EXPECT_EQ(gt.v0.z, 0.25f);
    EXPECT_EQ(gt.v1.z, 0.5f);
    EXPECT_EQ(gt.v2.z, 1.0f);

    PrimGouraudTexturedQuad gq{};
    plat_geo_store_z_gouraud_textured_quad(&gq);
    EXPECT_EQ(gq.v0.z, 0.0f);
    EXPECT_EQ(gq.v3.z, 1.0f);
    // This variant gives the vertices the newest depth, sz[3], so v0 changes from 0 to 1.
    plat_geo_store_z_gouraud_textured_quad_one(&gq);
    EXPECT_EQ(gq.v0.z, 1.0f);
    EXPECT_EQ(gq.v2.z, 1.0f);

    PrimTexturedQuad tq{};
    plat_geo_store_z_textured_quad(&tq);
    EXPECT_EQ(tq.v[1].z, 0.25f);
    EXPECT_EQ(tq.v[3].z, 1.0f);
    EXPECT_EQ(tq.v[0].word, 0);  // the words beside the depths stay

    // Projected straight into a packet vertex.
    reset_geometry();
    const SVector v = sv(0, 0, 16384);
    PrimFlatTriangle ft{};
    int32_t dq;
    // Each pointer names the x of a packet vertex, and the projection writes three floats from
    // there. This relies on x, y and z lying next to each other in that order.
    plat_geo_project3_z(&v, &v, &v, &ft.v[0].x, &ft.v[1].x, &ft.v[2].x, &dq);
    EXPECT_EQ(ft.v[2].z, 1.0f);
    EXPECT_EQ(ft.v[2].x, 160.0f);
}

TEST(Geometry, MatrixStackHoldsTwenty) {
    reset_geometry();
    // The last round loads sample 21 and its push is dropped, so the first pop below must bring
    // back sample 20.
    for (int i = 0; i < GEO_STACK_DEPTH + 1; i++) {
        g_geo_matrix = sample_matrix(i + 1);
        plat_geo_push_matrix();  // the 21st is ignored
    }
    EXPECT_EQ(g_geo_state.stack_depth, GEO_STACK_DEPTH);
    for (int i = GEO_STACK_DEPTH; i >= 1; i--) {
        plat_geo_pop_matrix();
        const Matrix want = sample_matrix(i);
        EXPECT_TRUE(same_matrix(g_geo_matrix, want)) << i;
    }
    const Matrix before = g_geo_matrix;
    // Popping an empty stack must leave the current matrix as it is.
    plat_geo_pop_matrix();
    EXPECT_TRUE(same_matrix(g_geo_matrix, before));
    plat_geo_init();  // also empties the stack
    plat_geo_push_matrix();
    plat_geo_init();
    EXPECT_EQ(g_geo_state.stack_depth, 0);
}

TEST(Geometry, MatrixProductsWrapAndMayWriteIntoAnOperand) {
    const Matrix a = sample_matrix(3), b = sample_matrix(5);
    Matrix separate{};
    separate.t[0] = 77;
    plat_geo_mul_matrix(&a, &b, &separate);
    EXPECT_EQ(separate.t[0], 77);  // only the 3 x 3 part is written
    Matrix into_a = a, into_b = b;
    // Each call writes its result over one of its inputs. An implementation that stored elements
    // before it had read all of both operands would spoil the later sums, so both results are
    // compared with the one made in a separate matrix.
    plat_geo_mul_matrix(&into_a, &b, &into_a);
    plat_geo_mul_matrix(&a, &into_b, &into_b);
    EXPECT_EQ(std::memcmp(into_a.m, separate.m, sizeof separate.m), 0);
    EXPECT_EQ(std::memcmp(into_b.m, separate.m, sizeof separate.m), 0);
    // The three products are summed at full precision and shifted once. Here the sum is 23266860,
    // and shifting it by 12 gives 5680; shifting each product first could lose a unit or more.
    int32_t e01 = 0;
    for (int k = 0; k < 3; k++) e01 += a.m[0][k] * b.m[k][1];
    EXPECT_EQ(separate.m[0][1], static_cast<int16_t>(e01 >> 12));

    struct Case {
        const char* what;
        int32_t got;
        int32_t want;
    };
    Matrix id{};
    id.m[0][0] = id.m[1][1] = id.m[2][2] = 4096;
    Matrix ones{};
    for (auto& row : ones.m)
        for (auto& e : row) e = 4096;
    // An element of 1 lets the small input -3 reach the shift without being scaled up, which tells
    // an arithmetic shift from a division.
    Matrix tiny = id;
    tiny.m[1][1] = 1;
    LVector big{INT_MAX, -3, 0}, lout;
    plat_geo_apply_matrix_lv(&tiny, &big, &lout);
    const SVector full = sv(32767, 32767, 32767);
    SVector sout;
    plat_geo_apply_matrix_ss(&ones, &full, &sout);
    LVector wide;
    plat_geo_apply_matrix_sv(&ones, &full, &wide);
    Matrix scaled = id;
    LVector scale{8192, -4096, 0x7FFFFFFF};
    plat_geo_scale_matrix(&scaled, &scale);
    const Case cases[] = {
        {"32-bit product wraps", lout.x, -1},  // INT_MAX x 4096 wraps to -4096
        {"negative shifts arithmetically", lout.y, -1},  // -3 >> 12, not -3 / 4096
        {"16-bit result keeps its low half", sout.x, 32765},  // 98301 - 65536
        {"32-bit result keeps it all", wide.x, 98301},
        {"scale column 0", scaled.m[0][0], 8192},
        {"scale column 1", scaled.m[1][1], -4096},
        {"scale column 2 wraps", scaled.m[2][2], -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Geometry, RotationBuildersAgreeWithADoubleReference) {
    // Besides quarter and half turns, the list has negative angles and angles beyond a turn, so
    // wrapping is covered along with ordinary values.
    const int angles[][3] = {{0, 0, 0},     {1024, 0, 0},   {0, 1024, 0},     {0, 0, 1024},
                             {-682, 0, 512}, {300, 700, -1100}, {4000, 2222, 123}, {2048, 2048, 2048},
                             {-3000, 5000, 77}, {511, 1537, 3583}};
    // The reference takes the sine table's values; each of the two chained fixed-point products
    // truncates by up to a unit, so the builders may be up to two units below it.
    auto rot = [](int axis, int a) {
        // Taking the table's own sines keeps their rounding out of the comparison, leaving only
        // the truncation of the products to tolerate.
        const double c = plat_geo_cos(a) / 4096.0, s = plat_geo_sin(a) / 4096.0;
        double r[3][3] = {};
        if (axis == 0) { r[0][0] = 1; r[1][1] = c; r[1][2] = -s; r[2][1] = s; r[2][2] = c; }
        if (axis == 1) { r[0][0] = c; r[0][2] = s; r[1][1] = 1; r[2][0] = -s; r[2][2] = c; }
        if (axis == 2) { r[0][0] = c; r[0][1] = -s; r[1][0] = s; r[1][1] = c; r[2][2] = 1; }
        return std::to_array({std::to_array(r[0]), std::to_array(r[1]), std::to_array(r[2])});
    };
    auto mul = [](auto a, auto b) {
        decltype(a) out{};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                for (int k = 0; k < 3; k++) out[i][j] += a[i][k] * b[k][j];
        return out;
    };
    for (const auto& an : angles) {
        const SVector v = sv(an[0], an[1], an[2]);
        Matrix xyz{}, yxz{};
        xyz.t[1] = yxz.t[1] = 1234;
        plat_geo_rotation_xyz(&v, &xyz);
        plat_geo_rotation_yxz(&v, &yxz);
        // The factors stand in the order of the builder's name, but an[0] always turns about x,
        // an[1] about y and an[2] about z.
        const auto want_xyz = mul(mul(rot(0, an[0]), rot(1, an[1])), rot(2, an[2]));
        const auto want_yxz = mul(mul(rot(1, an[1]), rot(0, an[0])), rot(2, an[2]));
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                EXPECT_NEAR(xyz.m[i][j], want_xyz[i][j] * 4096, 2.0)
                    << an[0] << "," << an[1] << "," << an[2] << " [" << i << "][" << j << "]";
                EXPECT_NEAR(yxz.m[i][j], want_yxz[i][j] * 4096, 2.0)
                    << an[0] << "," << an[1] << "," << an[2] << " [" << i << "][" << j << "]";
            }
        EXPECT_EQ(xyz.t[1], 1234);  // the translation is left
        EXPECT_EQ(yxz.t[1], 1234);
    }
    // A single turn is applied on the left of what is there.
    Matrix m = sample_matrix(2);
    const Matrix before = m;
    EXPECT_EQ(plat_geo_rotate_x(1024, &m), &m);
    EXPECT_EQ(m.m[0][1], before.m[0][1]);
    EXPECT_EQ(m.m[1][1], -before.m[2][1]);
    EXPECT_EQ(m.m[2][1], before.m[1][1]);
}

TEST(Geometry, SettersNormalisingAndPassThroughColour) {
    reset_geometry();
    Matrix src = sample_matrix(4);
    // Only the 3 x 3 part is taken. The source's t[2] of 400 arrives with the separate translation
    // call below.
    plat_geo_set_rotation(&src);
    EXPECT_EQ(std::memcmp(g_geo_matrix.m, src.m, sizeof src.m), 0);
    EXPECT_EQ(g_geo_matrix.t[2], 0);
    plat_geo_set_translation_current(&src);
    EXPECT_EQ(g_geo_matrix.t[2], 400);
    Matrix t{};
    plat_geo_transpose(&src, &t);
    EXPECT_EQ(t.m[0][2], src.m[2][0]);
    LVector tr{1, 2, 3};
    plat_geo_set_translation(&t, &tr);
    EXPECT_EQ(t.t[2], 3);
    // The colours are stored times 16: 120 becomes 1920 and 1 becomes 16.
    plat_geo_set_back_colour(120, 120, 1);
    EXPECT_EQ(g_geo_state.back_r, 1920);
    EXPECT_EQ(g_geo_state.back_b, 16);

    // rotate-translate leaves its result in the registers as well.
    const SVector v = sv(1, 2, 3);
    LVector out;
    plat_geo_set_rotation(&t);  // any matrix
    plat_geo_rotate_translate(&v, &out, 1);
    EXPECT_EQ(out.z, g_geo_state.z);

    const LVector n{0, 4096, 4096};
    LVector nl;
    SVector ns;
    // The return value is the squared length, 2 x 4096 x 4096 = 33554432, while the output is
    // scaled to length 4096: 4096 / sqrt(2) = 2896.
    EXPECT_EQ(plat_geo_normalize_lv(&n, &nl), 33554432);
    EXPECT_EQ(nl.x, 0);
    EXPECT_EQ(nl.y, 2896);
    EXPECT_EQ(nl.z, 2896);
    const LVector zero{0, 0, 0};
    // A zero vector has no direction; it must give 0 and a zero result without dividing by its
    // length.
    EXPECT_EQ(plat_geo_normalize_sv(&zero, &ns), 0);
    EXPECT_EQ(ns.x | ns.y | ns.z, 0);
    const LVector neg{-3, 0, -4};
    plat_geo_normalize_sv(&neg, &ns);
    EXPECT_EQ(ns.x, -2457);  // -2457.6 truncated toward zero
    EXPECT_EQ(ns.z, -3276);

    // The light matrix is filled with nonzero values to show that the colour comes through
    // unchanged regardless of it.
    g_geo_state.light_matrix = sample_matrix(9);
    const uint8_t in[3] = {10, 200, 255};
    uint8_t col[3] = {};
    plat_geo_light_colour(&v, in, col);
    EXPECT_EQ(col[0], 10);
    EXPECT_EQ(col[2], 255);
}
