/*
 * Rotates, translates and projects vertices in fixed point, where 4096 stands for 1.0 in matrices
 * and for a full turn in angles. The projection calls share one global state: the current matrix,
 * the screen offset and distance, and short histories of depths and screen points. Settings and
 * matrix must be in place before projecting. The getters and depth writers read what the latest
 * projection left, so they have to run before another projection replaces it.
 */
#include "platform/geometry.h"

#include <array>
#include <cmath>
#include <cstring>

GeometryState g_geo_state;

namespace {

// Quarter-turn sine, entry i = round(4096 x sin(i x pi / 2048)).
const std::array<uint16_t, 1025>& sin_table() {
    // Built on first use. The 1025th entry is the peak, 4096, which lets plat_geo_sin mirror the
    // table without a special case. Entry 512, an eighth of a turn, is 2896.
    static const std::array<uint16_t, 1025> table = [] {
        std::array<uint16_t, 1025> t{};
        for (int i = 0; i <= 1024; i++)
            t[i] = static_cast<uint16_t>(std::lround(4096.0 * std::sin(i * M_PI / 2048.0)));
        return t;
    }();
    return table;
}

// 32-bit products and sums wrap, as the fixed-point unit's did.
inline int32_t wmul(int32_t a, int32_t b) {
    // Worked out unsigned, since signed overflow is undefined in C++.
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t wadd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// With matrix rows scaled by 4096 the sum carries 12 fraction bits, which callers remove with >>
// 12. That shift rounds down, so -1 becomes -1 and not 0.
inline int32_t dot3(const int16_t* row, int32_t x, int32_t y, int32_t z) {
    return wadd(wadd(wmul(row[0], x), wmul(row[1], y)), wmul(row[2], z));
}

// Truncation toward zero; a value outside the 32-bit range (or NaN) gives INT32_MIN, as the
// processor's conversion does, instead of undefined behaviour.
inline int32_t trunc_i32(double d) {
    // Written as a negated range test because NaN fails every comparison and so lands here too.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// depth / 16384 (the multiplier is exactly 2^-14).
inline float depth_float(int32_t depth) { return static_cast<float>(depth) * 6.1035156e-5f; }

// Fading weight from 0 at dq_near to 4096 at dq_far, linear between them. With the bounds 13107
// and 65536, a depth of 39321 gives 26214 / 52429 x 4096, truncated to 2047.
int32_t depth_cue(int32_t z) {
    const GeometryState& g = g_geo_state;
    if (z < g.dq_near) return 0;
    if (z > g.dq_far) return 4096;
    return trunc_i32(static_cast<double>(z - g.dq_near) / (g.dq_far - g.dq_near) * 4096.0);
}

// Rotate, translate and divide one vertex. Leaves X, Y, Z in the state; returns the depth
// that enters the history.
void transform(const SVector* v) {
    GeometryState& g = g_geo_state;
    const Matrix& m = g.matrix;
    // The fraction is shifted out before the translation is added, so the translation is in whole
    // units, not scaled by 4096.
    g.x = wadd(dot3(m.m[0], v->x, v->y, v->z) >> 12, m.t[0]);
    g.y = wadd(dot3(m.m[1], v->x, v->y, v->z) >> 12, m.t[1]);
    g.z = wadd(dot3(m.m[2], v->x, v->y, v->z) >> 12, m.t[2]);
}

int32_t perspective(const SVector* v, float out[2]) {
    GeometryState& g = g_geo_state;
    transform(v);
    // Anything nearer than h / 2 projects as if it were at h / 2.
    const double d = g.z >= g.half ? g.z : g.half;
    // With h = 1000, x = 400, z = 2000 and an offset of 160 the result is 400000 / 2000 + 160 =
    // 360. At z = 100 the divisor is held at 500, giving 960. The product wraps once it leaves 32
    // bits, which at this h happens for x beyond about 2.1 million.
    out[0] = static_cast<float>(wmul(g.h, g.x) / d + g.offset_x);
    out[1] = static_cast<float>(wmul(g.h, g.y) / d + g.offset_y);
    // The history gets the real depth, not the clamped divisor; a vertex at or behind the eye
    // counts as 0.
    return g.z >= 1 ? g.z : 0;
}

// Drops the oldest of three points and puts the new one last. The two moved rows overlap, hence
// memmove.
void push_screen(const float xy[2]) {
    GeometryState& g = g_geo_state;
    std::memmove(g.sxy[0], g.sxy[1], sizeof(g.sxy[0]) * 2);
    g.sxy[2][0] = xy[0];
    g.sxy[2][1] = xy[1];
}

// Four depths, newest in sz[3]. Code that projects several vertices at once writes the slots
// itself, in the same order.
void push_depth(int32_t z) {
    GeometryState& g = g_geo_state;
    g.sz[0] = g.sz[1];
    g.sz[1] = g.sz[2];
    g.sz[2] = g.sz[3];
    g.sz[3] = z;
}

// Turns m further by multiplying the new rotation on the left, so it acts after the turns m
// already holds. m is both input and result, which plat_geo_mul_matrix allows. Its translation is
// not touched.
void rotation(int32_t angle, int axis, Matrix* m) {
    const int16_t c = static_cast<int16_t>(plat_geo_cos(angle));
    const int16_t s = static_cast<int16_t>(plat_geo_sin(angle));
    const int16_t ns = static_cast<int16_t>(-s);
    Matrix r{};
    if (axis == 0) {
        const int16_t rx[3][3] = {{4096, 0, 0}, {0, c, ns}, {0, s, c}};
        std::memcpy(r.m, rx, sizeof(r.m));
    } else if (axis == 1) {
        const int16_t ry[3][3] = {{c, 0, s}, {0, 4096, 0}, {ns, 0, c}};
        std::memcpy(r.m, ry, sizeof(r.m));
    } else {
        const int16_t rz[3][3] = {{c, ns, 0}, {s, c, 0}, {0, 0, 4096}};
        std::memcpy(r.m, rz, sizeof(r.m));
    }
    plat_geo_mul_matrix(&r, m, m);
}

// Covers the 3 x 3 part alone; the translation keeps whatever it held, also in the matrices built
// by the plat_geo_rotation functions.
void set_identity(Matrix* m) {
    std::memset(m->m, 0, sizeof(m->m));
    m->m[0][0] = m->m[1][1] = m->m[2][2] = 4096;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Trigonometry and arithmetic

int32_t plat_geo_sin(int32_t angle) {
    // The low 11 bits place the angle in a half turn, whose second quarter reads the table
    // backwards; bit 0x800 marks the negative half. For 3072, a is 1024, the entry is 4096 and the
    // result -4096. Masking makes negative angles work as well: -1024 gives the same.
    const int a = angle & 0x7FF;
    const int32_t value = a < 1024 ? sin_table()[a] : sin_table()[2048 - a];
    return (angle & 0x800) ? -value : value;
}

int32_t plat_geo_cos(int32_t angle) {
    // Cosine is sine a quarter turn on. The unsigned sum wraps for angles near INT32_MAX instead
    // of overflowing.
    return plat_geo_sin(static_cast<int32_t>(static_cast<uint32_t>(angle) + 1024u));
}

// The result is signed, from -2049 to 2049. A quarter turn comes to 1024.5 and is truncated to
// 1024.
int32_t plat_geo_atan2(float y, float x) {
    // 2048 / 3.14 rather than 2048 / pi: a half turn comes out as 2049.
    return trunc_i32(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 2048.0 *
                     0.3184713375796178);
}

int32_t plat_geo_isqrt(int32_t value) {
    // The square root of a negative value is NaN, whose conversion is undefined.
    if (value < 0) return 0;
    // Rounds down: 15 gives 3. A double holds every 32-bit integer exactly, so the argument loses
    // nothing.
    return trunc_i32(std::sqrt(static_cast<double>(value)));
}

// ---------------------------------------------------------------------------------------------
// Settings

void plat_geo_init() {
    // Sets the distance, the depth-cue range and an empty stack. The offset, the matrices and the
    // histories keep their values, so the offset needs its own call.
    GeometryState& g = g_geo_state;
    g.h = 1000;
    g.half = 500;
    g.dq_near = 13107;
    g.dq_far = 65536;
    g.stack_depth = 0;
}

void plat_geo_set_offset(int32_t x, int32_t y) {
    g_geo_state.offset_x = x;
    g_geo_state.offset_y = y;
}

// Also moves the near limit of the divide and scales the depth-cue range, so fading follows the
// distance: h = 500 gives 250, 6553 and 32768. The 64-bit constants matter, as 65536 x h leaves 32
// bits from h = 32768 on.
void plat_geo_set_screen_distance(int32_t h) {
    GeometryState& g = g_geo_state;
    g.h = h;
    g.half = h / 2;
    g.dq_near = static_cast<int32_t>(13107LL * h / 1000);
    g.dq_far = static_cast<int32_t>(65536LL * h / 1000);
}

// Scales 8-bit colours towards the 4096 unit: 255 becomes 4080. Inputs above 2047 would no longer
// fit 16 bits.
void plat_geo_set_back_colour(int32_t r, int32_t g, int32_t b) {
    g_geo_state.back_r = static_cast<int16_t>(r * 16);
    g_geo_state.back_g = static_cast<int16_t>(g * 16);
    g_geo_state.back_b = static_cast<int16_t>(b * 16);
}

void plat_geo_set_light_matrix(const Matrix* m) { g_geo_state.light_matrix = *m; }
void plat_geo_set_colour_matrix(const Matrix* m) { g_geo_state.colour_matrix = *m; }

// Replaces the 3 x 3 part alone; plat_geo_set_translation_current does the same for the
// translation, so a full change of matrix needs both.
void plat_geo_set_rotation(const Matrix* m) {
    std::memcpy(g_geo_matrix.m, m->m, sizeof(m->m));
}

void plat_geo_set_translation_current(const Matrix* m) {
    std::memcpy(g_geo_matrix.t, m->t, sizeof(m->t));
}

// A push on a full stack is dropped without a sign, while its matching pop still takes an entry.
// Nesting must therefore stay within GEO_STACK_DEPTH.
void plat_geo_push_matrix() {
    GeometryState& g = g_geo_state;
    if (g.stack_depth < GEO_STACK_DEPTH) g.stack[g.stack_depth++] = g.matrix;
}

void plat_geo_pop_matrix() {
    GeometryState& g = g_geo_state;
    // Popping an empty stack leaves the current matrix alone.
    if (g.stack_depth > 0) g.matrix = g.stack[--g.stack_depth];
}

// ---------------------------------------------------------------------------------------------
// Matrix and vector operations

void plat_geo_apply_matrix_sv(const Matrix* m, const SVector* v, LVector* out) {
    // Rotates without adding the matrix's translation; the same goes for the two variants below.
    const int32_t x = v->x, y = v->y, z = v->z;
    out->x = dot3(m->m[0], x, y, z) >> 12;
    out->y = dot3(m->m[1], x, y, z) >> 12;
    out->z = dot3(m->m[2], x, y, z) >> 12;
}

// Results are cut to 16 bits, so they must stay within -32768 .. 32767. The input is read before
// anything is written, so v and out may be the same vector.
void plat_geo_apply_matrix_ss(const Matrix* m, const SVector* v, SVector* out) {
    const int32_t x = v->x, y = v->y, z = v->z;
    out->x = static_cast<int16_t>(dot3(m->m[0], x, y, z) >> 12);
    out->y = static_cast<int16_t>(dot3(m->m[1], x, y, z) >> 12);
    out->z = static_cast<int16_t>(dot3(m->m[2], x, y, z) >> 12);
}

// Takes 32-bit components, but the products still wrap: against a coefficient of 4096 a component
// of 524288 already does.
void plat_geo_apply_matrix_lv(const Matrix* m, const LVector* v, LVector* out) {
    const int32_t x = v->x, y = v->y, z = v->z;
    out->x = dot3(m->m[0], x, y, z) >> 12;
    out->y = dot3(m->m[1], x, y, z) >> 12;
    out->z = dot3(m->m[2], x, y, z) >> 12;
}

// Computes a x b, so b acts on a vertex first. The product is collected in r because out may be a
// or b, as in rotation. The translation of out is not written.
void plat_geo_mul_matrix(const Matrix* a, const Matrix* b, Matrix* out) {
    int16_t r[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r[i][j] = static_cast<int16_t>(dot3(a->m[i], b->m[0][j], b->m[1][j], b->m[2][j]) >> 12);
    std::memcpy(out->m, r, sizeof(r));
}

Matrix* plat_geo_rotate_x(int32_t angle, Matrix* m) {
    rotation(angle, 0, m);
    return m;
}
Matrix* plat_geo_rotate_y(int32_t angle, Matrix* m) {
    rotation(angle, 1, m);
    return m;
}
Matrix* plat_geo_rotate_z(int32_t angle, Matrix* m) {
    rotation(angle, 2, m);
    return m;
}

// Since later turns multiply on the left, a vertex is turned about z first, then y, then x.
void plat_geo_rotation_xyz(const SVector* angles, Matrix* out) {
    set_identity(out);
    plat_geo_rotate_z(angles->z, out);
    plat_geo_rotate_y(angles->y, out);
    plat_geo_rotate_x(angles->x, out);
}

// Order on a vertex: z, then x, then y.
void plat_geo_rotation_yxz(const SVector* angles, Matrix* out) {
    set_identity(out);
    plat_geo_rotate_z(angles->z, out);
    plat_geo_rotate_x(angles->x, out);
    plat_geo_rotate_y(angles->y, out);
}

void plat_geo_set_translation(Matrix* m, const LVector* t) {
    m->t[0] = t->x;
    m->t[1] = t->y;
    m->t[2] = t->z;
}

// Multiplies column j by the scale of axis j, so a vertex is scaled along its own axes before it
// is rotated. 4096 keeps the size and 2048 halves it. An element of 4096 scaled by 32768, eight
// times, no longer fits 16 bits.
void plat_geo_scale_matrix(Matrix* m, const LVector* scale) {
    const int32_t s[3] = {scale->x, scale->y, scale->z};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) m->m[i][j] = static_cast<int16_t>(wmul(m->m[i][j], s[j]) >> 12);
}

// in and out must be different matrices, because elements are overwritten while others are still
// to be read. For a pure rotation the result is its inverse. The translation is not copied.
void plat_geo_transpose(const Matrix* in, Matrix* out) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) out->m[i][j] = in->m[j][i];
}

// Scales a vector to length 4096 and answers the squared length it had. (3, 0, 4) gives 2457.6, 0,
// 3276.8 and 25.
static double normalize(const LVector* in, double out[3]) {
    const double x = in->x, y = in->y, z = in->z;
    const double sq = x * x + y * y + z * z;
    double length = std::sqrt(sq);
    // A zero vector stays zero instead of turning into NaN.
    if (length == 0) length = 1;
    out[0] = x * 4096 / length;
    out[1] = y * 4096 / length;
    out[2] = z * 4096 / length;
    return sq;
}

int32_t plat_geo_normalize_lv(const LVector* in, LVector* out) {
    double n[3];
    const double sq = normalize(in, n);
    out->x = trunc_i32(n[0]);
    out->y = trunc_i32(n[1]);
    out->z = trunc_i32(n[2]);
    // A squared length beyond 32 bits comes back as INT32_MIN, so a negative answer means too
    // long.
    return trunc_i32(sq);
}

int32_t plat_geo_normalize_sv(const LVector* in, SVector* out) {
    double n[3];
    const double sq = normalize(in, n);
    // No component exceeds 4096 in size after normalising, so 16 bits are enough.
    out->x = static_cast<int16_t>(trunc_i32(n[0]));
    out->y = static_cast<int16_t>(trunc_i32(n[1]));
    out->z = static_cast<int16_t>(trunc_i32(n[2]));
    return trunc_i32(sq);
}

void plat_geo_light_colour(const SVector*, const uint8_t in[3], uint8_t out[3]) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

// ---------------------------------------------------------------------------------------------
// Projection

void plat_geo_rotate_translate(const SVector* v, LVector* out, int32_t) {
    const GeometryState& g = g_geo_state;
    // Stops before the divide, so the histories of depths and screen points stay as they were.
    transform(v);
    out->x = g.x;
    out->y = g.y;
    out->z = g.z;
}

// Pushes onto both histories, so after three calls the getters and plat_geo_store_z3 see those
// vertices in order. Answers a quarter of the depth, the scale used for ordering: 2000 gives 500.
int32_t plat_geo_project(const SVector* v, float* out, int32_t* dq) {
    float xy[2];
    const int32_t z = perspective(v, xy);
    push_screen(xy);
    push_depth(z);
    out[0] = xy[0];
    out[1] = xy[1];
    *dq = depth_cue(z);
    return z >> 2;
}

// Screen points go to the caller alone; the sxy history is not updated, so plat_geo_get_screen_xy
// still gives older points. The depth cue and the answer come from the last vertex.
int32_t plat_geo_project3(const SVector* v0, const SVector* v1, const SVector* v2, float* out0,
                          float* out1, float* out2, int32_t* dq, int32_t) {
    GeometryState& g = g_geo_state;
    // Leaves sz as three single pushes would: the former newest depth moves to slot 0.
    g.sz[0] = g.sz[3];
    g.sz[1] = perspective(v0, out0);
    g.sz[2] = perspective(v1, out1);
    g.sz[3] = perspective(v2, out2);
    *dq = depth_cue(g.sz[3]);
    return g.sz[3] >> 2;
}

int32_t plat_geo_project4(const SVector* v0, const SVector* v1, const SVector* v2,
                          const SVector* v3, float* out0, float* out1, float* out2, float* out3,
                          int32_t* dq) {
    GeometryState& g = g_geo_state;
    // Four vertices fill the whole depth history, so nothing older remains.
    g.sz[0] = perspective(v0, out0);
    g.sz[1] = perspective(v1, out1);
    g.sz[2] = perspective(v2, out2);
    g.sz[3] = perspective(v3, out3);
    *dq = depth_cue(g.sz[3]);
    return g.sz[3] >> 2;
}

// Each output needs room for three floats, the third being depth / 16384 (8192 gives 0.5).
int32_t plat_geo_project3_z(const SVector* v0, const SVector* v1, const SVector* v2, float* out0,
                            float* out1, float* out2, int32_t* dq) {
    GeometryState& g = g_geo_state;
    plat_geo_project3(v0, v1, v2, out0, out1, out2, dq);
    out0[2] = depth_float(g.sz[1]);
    out1[2] = depth_float(g.sz[2]);
    out2[2] = depth_float(g.sz[3]);
    // Mean of three depths divided by four, the same scale as the >> 2 elsewhere: 1200, 1500 and
    // 1800 give 4500 / 12 = 375.
    g.avg_z = wadd(wadd(g.sz[1], g.sz[2]), g.sz[3]) / 12;
    return g.avg_z;
}

int32_t plat_geo_project4_z(const SVector* v0, const SVector* v1, const SVector* v2,
                            const SVector* v3, float* out0, float* out1, float* out2,
                            float* out3, int32_t* dq) {
    GeometryState& g = g_geo_state;
    plat_geo_project4(v0, v1, v2, v3, out0, out1, out2, out3, dq);
    out0[2] = depth_float(g.sz[0]);
    out1[2] = depth_float(g.sz[1]);
    out2[2] = depth_float(g.sz[2]);
    out3[2] = depth_float(g.sz[3]);
    // Mean of four, again divided by four: four depths of 2000 give 8000 >> 4 = 500.
    g.avg_z = wadd(wadd(g.sz[0], g.sz[1]), wadd(g.sz[2], g.sz[3])) >> 4;
    return g.avg_z;
}

// Keeps a copy, so the caller's vertex may change before plat_geo_project_loaded runs.
void plat_geo_load_vertex(const SVector* v) { g_geo_state.v0 = *v; }

void plat_geo_load_vertices3(const SVector v[3]) {
    g_geo_state.v0 = v[0];
    g_geo_state.v1 = v[1];
    g_geo_state.v2 = v[2];
}

// Like plat_geo_project, but the results stay in the state for the getters, and the answer is the
// depth cue instead of the ordering depth.
int32_t plat_geo_project_loaded() {
    GeometryState& g = g_geo_state;
    float xy[2];
    const int32_t z = perspective(&g.v0, xy);
    push_screen(xy);
    push_depth(z);
    g.dq = depth_cue(z);
    return g.dq;
}

// Unlike plat_geo_project3, it writes the screen points into sxy, in vertex order, ready for
// plat_geo_get_screen_xy3.
void plat_geo_project_loaded3() {
    GeometryState& g = g_geo_state;
    g.sz[0] = g.sz[3];
    g.sz[1] = perspective(&g.v0, g.sxy[0]);
    g.sz[2] = perspective(&g.v1, g.sxy[1]);
    g.sz[3] = perspective(&g.v2, g.sxy[2]);
    g.dq = depth_cue(g.sz[3]);
}

void plat_geo_get_screen_xy(float out[2]) {
    out[0] = g_geo_state.sxy[2][0];
    out[1] = g_geo_state.sxy[2][1];
}

// Oldest point first, which is vertex order after plat_geo_project_loaded3 or three single
// projections.
void plat_geo_get_screen_xy3(float a[2], float b[2], float c[2]) {
    const GeometryState& g = g_geo_state;
    a[0] = g.sxy[0][0];
    a[1] = g.sxy[0][1];
    b[0] = g.sxy[1][0];
    b[1] = g.sxy[1][1];
    c[0] = g.sxy[2][0];
    c[1] = g.sxy[2][1];
}

// The same value plat_geo_project answers, for callers that used the loaded-vertex calls.
void plat_geo_get_ot_depth(int32_t* out) { *out = g_geo_state.sz[3] >> 2; }

// ---------------------------------------------------------------------------------------------
// Depth writers. Packets of one layout share a writer.

void plat_geo_store_z1(float* z) { *z = depth_float(g_geo_state.sz[3]); }

void plat_geo_store_z3(float* z0, float* z1, float* z2) {
    // Slots 1 to 3 hold a triangle's depths in vertex order; after a four-vertex projection they
    // are those of its last three vertices.
    const int32_t* sz = g_geo_state.sz;
    *z0 = depth_float(sz[1]);
    *z1 = depth_float(sz[2]);
    *z2 = depth_float(sz[3]);
}

// Slot 0 belongs to the primitive just after a four-vertex projection or four single ones; after a
// triangle it still holds an older depth.
void plat_geo_store_z4(float* z0, float* z1, float* z2, float* z3) {
    const int32_t* sz = g_geo_state.sz;
    *z0 = depth_float(sz[0]);
    *z1 = depth_float(sz[1]);
    *z2 = depth_float(sz[2]);
    *z3 = depth_float(sz[3]);
}

// Gives all four corners the newest depth, so a quad placed from one projected point lies flat at
// that depth.
static void store_z_one4(float* z0, float* z1, float* z2, float* z3) {
    *z0 = *z1 = *z2 = *z3 = depth_float(g_geo_state.sz[3]);
}

// The writers from here on fill just the z fields of a packet and must run before the next
// projection changes sz. The number of corners picks the slots read.
void plat_geo_store_z_flat_triangle(PrimFlatTriangle* p) {
    plat_geo_store_z3(&p->v[0].z, &p->v[1].z, &p->v[2].z);
}
void plat_geo_store_z_textured_triangle(PrimTexturedTriangle* p) {
    plat_geo_store_z3(&p->v[0].z, &p->v[1].z, &p->v[2].z);
}
void plat_geo_store_z_gouraud_triangle(PrimGouraudTriangle* p) {
    plat_geo_store_z3(&p->v0.z, &p->v1.z, &p->v2.z);
}
void plat_geo_store_z_gouraud_polyline3(PrimGouraudPolyline3* p) {
    plat_geo_store_z3(&p->v0.z, &p->v1.z, &p->v2.z);
}
void plat_geo_store_z_flat_quad(PrimFlatQuad* p) {
    plat_geo_store_z4(&p->v[0].z, &p->v[1].z, &p->v[2].z, &p->v[3].z);
}
void plat_geo_store_z_textured_quad(PrimTexturedQuad* p) {
    plat_geo_store_z4(&p->v[0].z, &p->v[1].z, &p->v[2].z, &p->v[3].z);
}
void plat_geo_store_z_gouraud_quad(PrimGouraudQuad* p) {
    plat_geo_store_z4(&p->v0.z, &p->v1.z, &p->v2.z, &p->v3.z);
}
void plat_geo_store_z_gouraud_textured_quad(PrimGouraudTexturedQuad* p) {
    plat_geo_store_z4(&p->v0.z, &p->v1.z, &p->v2.z, &p->v3.z);
}
void plat_geo_store_z_gouraud_polyline4(PrimGouraudPolyline4* p) {
    plat_geo_store_z4(&p->v0.z, &p->v1.z, &p->v2.z, &p->v3.z);
}
void plat_geo_store_z_textured_quad_one(PrimTexturedQuad* p) {
    store_z_one4(&p->v[0].z, &p->v[1].z, &p->v[2].z, &p->v[3].z);
}
void plat_geo_store_z_gouraud_textured_quad_one(PrimGouraudTexturedQuad* p) {
    store_z_one4(&p->v0.z, &p->v1.z, &p->v2.z, &p->v3.z);
}
