// Drawing order by depth within a map row, and the shared glow and shadow drawers.
#include "abilities/ability_framework.h"

#include <algorithm>

#include "core/media/commit.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// The caller has already built `count` primitives of `size` bytes from `first` on and moved
// g_prim_cursor past them. They are linked into one map row in falling key order, and `keys` is
// used up on the way.
void abl_depth_list_insert(int32_t x, int32_t z, int32_t* keys, uint8_t* first, uint8_t count,
                           uint8_t size, uint8_t row_offset) {
    const int row = fld_map_row_at(x, z, row_offset);
    if (row < 0 || row >= MAP_ROWS || !plat_prim_fits(size)) {
        // Nothing gets linked, so the whole batch is handed back by moving the cursor to where it
        // began.
        g_prim_cursor -= count * size;
        return;
    }
    PacketChain& list = g_row_lists[g_frame_index & 1][row][ROW_LIST_PRIMS];
    // Each pass picks the largest key left and zeroes it. Keys {5, 0, 9} link primitive 2, then 0,
    // and the last pass finds only zeros. A key of 0 on entry therefore leaves its primitive out,
    // and equal keys go in index order.
    for (int pass = 0; pass < count; pass++) {
        int best = 0;
        for (int i = 1; i < count; i++)
            if (keys[i] > keys[best]) best = i;
        if (keys[best] == 0) continue;
        keys[best] = 0;
        plat_chain_append(&list.tail, first + best * size);
    }
}

// Colour times timer easily passes a byte: 40 * 8 = 320 becomes 255 here, where a bare cast would
// wrap to 64.
static uint8_t level(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// The inner edge is the object's colour times its timer, so the halo dims as the timer falls. Its
// inner radius of 8, its eight segments and that colour match the rim of abl_draw_screen_disc, so
// the two join without a seam.
void abl_draw_glow_halo() {
    ObjectHead& o = *g_current_object;
    const uint8_t t = task_timer(o);
    abl_screen_ring(8, 8, 20, 0, abl_rgb(level(o.colour_r * t), level(o.colour_g * t), level(o.colour_b * t)), abl_grey(1),
                    ABL_AT_ROW);
}

// `trig` has 4096 as 1.0. The shift rounds down before the conversion to float, so points fall on
// whole pixels and negative offsets go one further out: -2896 * 8 gives -6, while +2896 * 8 gives
// 5.
static float screen_at(int16_t centre, int32_t trig, int radius) {
    return static_cast<float>(centre + ((trig * radius) >> 12));
}

// The centre grey reaches full white at timer 22 (22 * 12 = 264, held at 255), while the rim
// follows the object's own colour.
void abl_draw_screen_disc() {
    ObjectHead& o = *g_current_object;
    const uint8_t t = task_timer(o);
    abl_screen_fan(8, 8, abl_grey(level(t * 12)), abl_rgb(level(o.colour_r * t), level(o.colour_g * t), level(o.colour_b * t)),
                   ABL_AT_ROW);
}

// ABL_AT_ROW is tested while `layer` is still an int, before the narrowing to a byte. The row
// comes from the object's ground position, not from the screen point drawn at. On the layer path
// the size must fit a byte too.
static void commit_at(const ObjectHead& o, int layer, uint32_t size) {
    if (layer == ABL_AT_ROW) fld_add_prim_at_row(o.x, o.z, 2, size);
    else sys_commit_primitive(static_cast<uint8_t>(layer), static_cast<uint8_t>(size));
}

// The ring takes x from the sine and y from the cosine, so angle 0 points down the screen.
static float screen_sin(int16_t centre, int32_t a, int radius) { return screen_at(centre, plat_geo_sin(a), radius); }
static float screen_cos(int16_t centre, int32_t a, int radius) { return screen_at(centre, plat_geo_cos(a), radius); }

// The fan about a screen point: every vertex at the point's depth; committed to `layer`, or at the
// map row of `row_of` with ABL_AT_ROW.
static void fan_about(const VertXYZ& at, int count, int radius, AblRgb centre, AblRgb rim, const ObjectHead& row_of,
                      int layer) {
    if (count <= 0) return;
    // The angle step is a whole number, so the circle closes exactly only for counts that divide
    // 4096: 8 gives 512, but 12 gives 341 and ends 4 units short. The test above also keeps a
    // count of 0 out of this division.
    const int32_t step = 4096 / count;
    for (int k = 0; k < count; k++) {
        // When the packet buffer is full the fan stops here, and the triangles already committed
        // stay.
        if (!plat_prim_fits(sizeof(PrimGouraudTriangle))) return;
        const int32_t a0 = step * k, a1 = step * (k + 1);
        // The triangle is built in place at the cursor, and the loop counts on the commit to move
        // the cursor on before the next one.
        auto* p = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(p);
        plat_set_semi_transparent(p, 1);
        p->head.r = centre.r;
        p->head.g = centre.g;
        p->head.b = centre.b;
        // The first vertex holds a position only; its colour is the one in the packet head.
        p->v0 = at;
        p->v1 = {rim.r, rim.g, rim.b, 0, at.x + static_cast<float>((plat_geo_sin(a0) * radius) >> 12),
                 at.y + static_cast<float>((plat_geo_cos(a0) * radius) >> 12), at.z};
        p->v2 = {rim.r, rim.g, rim.b, 0, at.x + static_cast<float>((plat_geo_sin(a1) * radius) >> 12),
                 at.y + static_cast<float>((plat_geo_cos(a1) * radius) >> 12), at.z};
        commit_at(row_of, layer, sizeof(PrimGouraudTriangle));
    }
}

// The centre is the current object's stored screen point, so the object must have been projected
// before this call.
void abl_screen_fan(int count, int radius, AblRgb centre, AblRgb rim, int layer) {
    const ObjectHead& o = *g_current_object;
    fan_about({static_cast<float>(o.screen_x), static_cast<float>(o.screen_y), PRIM_DEFAULT_Z}, count, radius, centre, rim,
              o, layer);
}

// The current object still supplies the map row if the layer asks for one, though the fan is drawn
// about `at` and at its depth.
void abl_screen_fan_at(const VertXYZ& at, int count, int radius, AblRgb centre, AblRgb rim, uint8_t layer) {
    fan_about(at, count, radius, centre, rim, *g_current_object, layer);
}

void abl_screen_ring(int count, int inner, int outer, int outer_jitter, AblRgb near, AblRgb far, int layer) {
    ObjectHead& o = *g_current_object;
    if (count <= 0) return;
    const int32_t step = 4096 / count;
    for (int k = 0; k < count; k++) {
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
        const int32_t a0 = step * k, a1 = step * (k + 1);
        // `outer_jitter` is a bit mask, not a limit: 7 adds 0 to 7, but 4 adds only 0 or 4. Both
        // outer corners of a segment share one draw, so the rim steps between segments. A mask of
        // 0 leaves the random sequence untouched.
        const int rim = outer + (outer_jitter ? (plat_rand() & outer_jitter) : 0);
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        q->head.r = near.r;
        q->head.g = near.g;
        q->head.b = near.b;
        // Quad corners go in strip order, the inner pair and then the outer pair, each from a0 to
        // a1; going round the outline instead would cross the quad over itself.
        q->v0 = {screen_sin(o.screen_x, a0, inner), screen_cos(o.screen_y, a0, inner), PRIM_DEFAULT_Z};
        q->v1 = {near.r, near.g, near.b, 0, screen_sin(o.screen_x, a1, inner), screen_cos(o.screen_y, a1, inner), PRIM_DEFAULT_Z};
        q->v2 = {far.r, far.g, far.b, 0, screen_sin(o.screen_x, a0, rim), screen_cos(o.screen_y, a0, rim), PRIM_DEFAULT_Z};
        q->v3 = {far.r, far.g, far.b, 0, screen_sin(o.screen_x, a1, rim), screen_cos(o.screen_y, a1, rim), PRIM_DEFAULT_Z};
        commit_at(o, layer, sizeof(PrimGouraudQuad));
    }
}

void abl_sprite_setup(const AblSpriteLook& look) {
    ObjectHead& o = *g_current_object;
    o.texture_page = 29;
    o.sprite_v_offset = 0;
    o.colour_table = look.palette;
    o.colour_mode = look.bank;
    // The flag is only ever set here: a look without `semi` leaves an object that is already
    // semi-transparent as it is.
    if (look.semi) o.flags |= OBJ_SEMI_TRANSPARENT;
    o.colour_r = o.colour_g = o.colour_b = look.colour;
    o.blend_mode = look.blend;
    o.variant = 0;
    o.layer = look.layer;
    o.draw_flags = look.draw_flags;
    o.model_id = 0;
    o.depth_bias = look.depth_bias;
    // The scales are 16.16, so this is 1.0 on both axes.
    o.scale_x = o.scale_y = 0x10000;
    task_scale_mode(o) = look.scale_mode;
}

// The quad is built at the cursor but not committed: the caller makes sure there is room
// beforehand and commits sizeof(PrimGouraudQuad) afterwards. v[0] and v[1] form the edge coloured
// `near`, v[2] and v[3] the edge coloured `far`.
PrimGouraudQuad* abl_project_gouraud_quad(const SVector (&v)[4], const uint8_t near[3], const uint8_t far[3],
                                          bool store_depth) {
    auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, 1);
    int32_t dq = 0;
    plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &dq);
    // The depths come from the projection just made, so no other projection may come between the
    // two calls.
    if (store_depth) plat_geo_store_z_gouraud_quad(q);
    q->head.r = q->v1.r = near[0];
    q->head.g = q->v1.g = near[1];
    q->head.b = q->v1.b = near[2];
    q->v2.r = q->v3.r = far[0];
    q->v2.g = q->v3.g = far[1];
    q->v2.b = q->v3.b = far[2];
    return q;
}

// A point of the ground plane at `radius` along (sin a, cos a).
static SVector shadow_point(int32_t a, int radius) {
    return SVector{static_cast<int16_t>((plat_geo_sin(a) * radius) >> 12),
                   static_cast<int16_t>((plat_geo_cos(a) * radius) >> 12), 0, 0};
}

// The fan lies on the ground plane about the local origin, so it appears wherever the transform
// set before the call puts that origin. One draw mode goes in ahead and serves every triangle.
void abl_draw_shadow_fan(int segments, int radius, uint8_t centre, uint8_t rim, uint8_t layer) {
    if (segments <= 0) return;
    const int32_t step = 4096 / segments;
    const SVector middle = {0, 0, 0, 0};
    sys_commit_draw_mode(layer, 0x55);
    for (int k = 1; k <= segments; k++) {
        if (!plat_prim_fits(sizeof(PrimGouraudTriangle))) return;
        const SVector p0 = shadow_point(step * (k - 1), radius), p1 = shadow_point(step * k, radius);
        auto* p = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(p);
        plat_set_semi_transparent(p, 1);
        int32_t dq = 0;
        plat_geo_project3(&middle, &p0, &p1, &p->v0.x, &p->v1.x, &p->v2.x, &dq);
        plat_geo_store_z_gouraud_triangle(p);
        p->head.r = p->head.g = p->head.b = centre;
        p->v1.r = p->v1.g = p->v1.b = rim;
        p->v2.r = p->v2.g = p->v2.b = rim;
        sys_commit_primitive(layer, sizeof(PrimGouraudTriangle));
    }
}

// With the same grey at centre and rim the shadow is flat. Its 64 segments match those of
// abl_draw_shadow_ring, whose inner edge fits round it at the same radius and grey.
void abl_053_draw_shadow(int radius, uint8_t grey, uint8_t layer) { abl_draw_shadow_fan(64, radius, grey, grey, layer); }

// The caller chooses `step` apart from `segments`, so the ring may be an arc: 64 steps of 64 make
// the full 4096. No draw mode is sent here; the caller commits one to the same layer first.
void abl_draw_ground_ring(int segments, int32_t step, int near_radius, const uint8_t near[3], int far_radius,
                          const uint8_t far[3], uint8_t layer) {
    for (int k = 1; k <= segments; k++) {
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
        const int32_t a0 = step * (k - 1), a1 = step * k;
        const SVector v[4] = {shadow_point(a0, near_radius), shadow_point(a1, near_radius),
                              shadow_point(a0, far_radius), shadow_point(a1, far_radius)};
        abl_project_gouraud_quad(v, near, far, true);
        sys_commit_primitive(layer, sizeof(PrimGouraudQuad));
    }
}

// The ring fades from `grey` at `radius` to nearly black at twice that radius, giving a shadow a
// soft edge.
void abl_draw_shadow_ring(int radius, uint8_t grey, uint8_t layer) {
    static const uint8_t k_faded[3] = {1, 1, 1};
    const uint8_t inner[3] = {grey, grey, grey};
    sys_commit_draw_mode(layer, 0x55);
    abl_draw_ground_ring(64, 64, radius, inner, 2 * radius, k_faded, layer);
}

void abl_dust_square_draw(uint8_t grey, uint16_t mode_word, int layer) {
    // Corner angle and texel, in vertex order.
    static const int32_t k_angles[4] = {512, 1536, 3584, 2560};
    // These are the corners of a 32 x 32 texel cell at (0, 128), paired one to one with k_angles.
    static const uint8_t k_texels[4][2] = {{0, 128}, {32, 128}, {0, 160}, {32, 160}};
    const ObjectHead& o = *g_current_object;
    // Room is checked for both packets together, so a draw mode is not left behind without its
    // square.
    if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimTexturedQuad))) return;
    if (layer == ABL_AT_ROW)
        abl_draw_mode_at_row(o.x, o.z, 2, mode_word);
    else
        sys_commit_draw_mode(static_cast<uint8_t>(layer), mode_word);
    // The angles are the four diagonals, listed so that the corners come in strip order. With
    // radius 256 each coordinate is 2896 * 256 / 4096 = 181, either way, which makes a ground
    // square 362 units wide.
    SVector v[4];
    for (int i = 0; i < 4; i++)
        v[i] = SVector{static_cast<int16_t>((plat_geo_cos(k_angles[i]) * 256) >> 12),
                       static_cast<int16_t>((plat_geo_sin(k_angles[i]) * 256) >> 12), 0, 0};
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    int32_t dq = 0;
    plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v[0].x, &q->v[1].x, &q->v[2].x, &q->v[3].x, &dq);
    plat_geo_store_z_textured_quad(q);
    for (int i = 0; i < 4; i++) {
        q->v[i].u = k_texels[i][0];
        q->v[i].v = k_texels[i][1];
    }
    // A textured quad carries its palette word in the first vertex and its texture page word in
    // the second.
    q->v[0].word = plat_clut_word(0, 482);
    // (832, 256) is also the corner of the snapshot area in forms.h, so captures made there
    // replace the texels this page reads.
    q->v[1].word = plat_texture_page_word(0, 1, 832, 256);
    q->head.r = q->head.g = q->head.b = grey;
    if (layer == ABL_AT_ROW)
        fld_add_prim_at_row(o.x, o.z, 2, sizeof(PrimTexturedQuad));
    else
        sys_commit_primitive(static_cast<uint8_t>(layer), sizeof(PrimTexturedQuad));
}

// The mode affects what follows it in the same row list, so the primitive it is meant for must be
// added with the same x, z and row offset.
void abl_draw_mode_at_row(int32_t x, int32_t z, int row_offset, uint16_t word) {
    plat_make_draw_mode(reinterpret_cast<PrimDrawMode*>(g_prim_cursor), 0, 1, word, nullptr);
    fld_add_prim_at_row(x, z, row_offset, sizeof(PrimDrawMode));
}

static VertCXYZ coloured(uint8_t r, uint8_t g, uint8_t b, float x, float y) {
    return VertCXYZ{r, g, b, 0, x, y, PRIM_DEFAULT_Z};
}

// The quad stands on the object's screen point, with the task counter as half its width and the
// task timer as its height. At (160, 100) with counter 4 and timer 30 it covers x 156 to 164 and y
// 70 to 100, coloured at the foot and almost black at the top.
void abl_draw_ray_quad(uint8_t r, uint8_t g, uint8_t b) {
    ObjectHead& o = *g_current_object;
    abl_draw_mode_at_row(o.x, o.z, 0, 53);
    auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, 1);
    const float left = static_cast<float>(o.screen_x - task_counter(o));
    const float right = static_cast<float>(o.screen_x + task_counter(o));
    const float top = static_cast<float>(o.screen_y - task_timer(o));
    const float bottom = static_cast<float>(o.screen_y);
    q->head.r = q->head.g = q->head.b = 1;
    q->v0 = {left, top, PRIM_DEFAULT_Z};
    q->v1 = coloured(1, 1, 1, right, top);
    q->v2 = coloured(r, g, b, left, bottom);
    q->v3 = coloured(r, g, b, right, bottom);
    fld_add_prim_at_row(o.x, o.z, 0, sizeof(PrimGouraudQuad));
}

// `radius` is the distance from centre to corner, not half the side: 100 puts the edges about 70
// pixels from the object's screen point.
void abl_draw_screen_square(uint16_t mode_word, int radius, uint8_t u, uint8_t v, uint16_t clut, int blend, uint8_t r,
                            uint8_t g, uint8_t b) {
    ObjectHead& o = *g_current_object;
    // Corner angle and texel offset, in vertex order.
    static const int32_t k_angles[4] = {512, 1536, 3584, 2560};
    static const uint8_t k_texels[4][2] = {{0, 0}, {32, 0}, {0, 32}, {32, 32}};
    abl_draw_mode_at_row(o.x, o.z, 2, mode_word);
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    for (int i = 0; i < 4; i++) {
        q->v[i].x = screen_at(o.screen_x, plat_geo_cos(k_angles[i]), radius);
        q->v[i].y = screen_at(o.screen_y, plat_geo_sin(k_angles[i]), radius);
        // The cell is 32 texels wide and the sum is cut to a byte, so `u` and `v` must stay at 223
        // or below; 224 would wrap the far edge to 0.
        q->v[i].u = static_cast<uint8_t>(u + k_texels[i][0]);
        q->v[i].v = static_cast<uint8_t>(v + k_texels[i][1]);
    }
    q->v[0].word = clut;
    q->v[1].word = plat_texture_page_word(0, blend, 832, 256);
    q->head.r = r;
    q->head.g = g;
    q->head.b = b;
    fld_add_prim_at_row(o.x, o.z, 2, sizeof(PrimTexturedQuad));
}

// The square grows with the timer, two pixels of corner distance per count, so timer 10 gives
// radius 20.
void abl_draw_glow_square(uint16_t mode_word, int blend, uint8_t r, uint8_t g, uint8_t b) {
    abl_draw_screen_square(mode_word, 2 * task_timer(*g_current_object), 128, 32, plat_clut_word(32, 506), blend, r, g, b);
}

// `cos_for_x` picks where angle 0 lies: on the x axis when true, on the y axis when false, as in
// shadow_point. Points that are to share an edge need the same setting.
static SVector ground_point(int32_t a, int radius, int16_t height, bool cos_for_x) {
    const int32_t s = (plat_geo_sin(a) * radius) >> 12, c = (plat_geo_cos(a) * radius) >> 12;
    return SVector{static_cast<int16_t>(cos_for_x ? c : s), static_cast<int16_t>(cos_for_x ? s : c), height, 0};
}

// `count` times `step` sets the sweep, and only a product of 4096 closes the fan. The colour runs
// from `centre` in the middle to `rim` at the edge.
void abl_draw_ground_fan(int count, int32_t step, int radius, const uint8_t centre[3], const uint8_t rim[3],
                         uint16_t mode_word) {
    sys_commit_draw_mode(5, mode_word, 1);
    const SVector middle = {0, 0, 0, 0};
    for (int k = 1; k <= count; k++) {
        const SVector p0 = ground_point(step * (k - 1), radius, 0, false);
        const SVector p1 = ground_point(step * k, radius, 0, false);
        auto* p = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(p);
        plat_set_semi_transparent(p, 1);
        int32_t dq = 0;
        plat_geo_project3(&middle, &p0, &p1, &p->v0.x, &p->v1.x, &p->v2.x, &dq);
        plat_geo_store_z_gouraud_triangle(p);
        p->head.r = centre[0];
        p->head.g = centre[1];
        p->head.b = centre[2];
        p->v1.r = p->v2.r = rim[0];
        p->v1.g = p->v2.g = rim[1];
        p->v1.b = p->v2.b = rim[2];
        sys_commit_primitive(5, sizeof(PrimGouraudTriangle));
    }
    // Mode 21 follows the triangles so that later primitives in this layer do not inherit
    // `mode_word`.
    sys_commit_draw_mode(5, 21, 1);
}

void abl_draw_screen_fan(int radius, uint8_t centre) {
    ObjectHead& o = *g_current_object;
    sys_commit_draw_mode(3, 53, 1);
    // Sixteen steps of 512 make 8192, two full turns: k = 9 starts at 4096, the first angle again.
    // Each of the eight sectors is thus blended twice, and fewer steps would change the strength
    // of the glow.
    for (int k = 1; k <= 16; k++) {
        const int32_t a0 = 512 * (k - 1), a1 = 512 * k;
        auto* p = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(p);
        plat_set_semi_transparent(p, 1);
        p->head.r = p->head.g = p->head.b = centre;
        p->v0 = {static_cast<float>(o.screen_x), static_cast<float>(o.screen_y), PRIM_DEFAULT_Z};
        p->v1 = coloured(1, 1, 1, screen_at(o.screen_x, plat_geo_sin(a0), radius), screen_at(o.screen_y, plat_geo_cos(a0), radius));
        p->v2 = coloured(1, 1, 1, screen_at(o.screen_x, plat_geo_sin(a1), radius), screen_at(o.screen_y, plat_geo_cos(a1), radius));
        sys_commit_primitive(3, sizeof(PrimGouraudTriangle));
    }
    sys_commit_draw_mode(3, 21, 1);
}

void abl_draw_screen_rays(int32_t base, int length, uint8_t r, uint8_t g, uint8_t b) {
    ObjectHead& o = *g_current_object;
    sys_commit_draw_mode(3, 53, 1);
    for (int j = 0; j < 4; j++) {
        // The four rays are a quarter turn apart, and the mask keeps the angle within one turn:
        // base 3500 with j = 1 is 4524, which becomes 428. Taking x from the cosine makes angle 0
        // point right, unlike in the fans.
        const int32_t t = (base + 1024 * j) & 0xFFF;
        auto* l = reinterpret_cast<PrimGouraudLine*>(g_prim_cursor);
        plat_init_gouraud_line(l);
        plat_set_semi_transparent(l, 1);
        l->head.r = r;
        l->head.g = g;
        l->head.b = b;
        l->v0 = {static_cast<float>(o.screen_x), static_cast<float>(o.screen_y), PRIM_DEFAULT_Z};
        l->v1 = coloured(1, 1, 1, screen_at(o.screen_x, plat_geo_cos(t), length), screen_at(o.screen_y, plat_geo_sin(t), length));
        sys_commit_primitive(3, sizeof(PrimGouraudLine));
    }
    sys_commit_draw_mode(3, 21, 1);
}

// Each entry of `tops` is a radius and a height for the upper edge, while the lower edge stays at
// radius 128 and height 0. Segment k reads entries k - 1 and k, hence 65 entries; the last lies at
// the angle of the first and must equal it for the wall to close.
void abl_draw_ring_wall(const int16_t tops[65][2], uint8_t r, uint8_t g, uint8_t b) {
    ObjectHead& o = *g_current_object;
    for (int k = 1; k <= 64; k++) {
        const SVector top0 = ground_point(64 * (k - 1), tops[k - 1][0], tops[k - 1][1], true);
        const SVector top1 = ground_point(64 * k, tops[k][0], tops[k][1], true);
        const SVector bottom0 = ground_point(64 * (k - 1), 128, 0, true);
        const SVector bottom1 = ground_point(64 * k, 128, 0, true);
        // The segment is ordered by its new bottom point, moved along both axes alike.
        const int32_t x = o.x + 512 * bottom1.x, z = o.z + 512 * bottom1.x;
        // The factor 512 turns the bottom offset into 16.16 map units: 128 * 512 = 65536, or 1.0.
        // The mode and the quad use the same moved x and z, so they land in the same row.
        abl_draw_mode_at_row(x, z, 0, 53);
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        int32_t dq = 0;
        plat_geo_project4(&top0, &top1, &bottom0, &bottom1, &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &dq);
        plat_geo_store_z_gouraud_quad(q);
        // The upper edge is almost black and the lower one carries the colour, so the wall fades
        // out upwards.
        q->head.r = q->head.g = q->head.b = 1;
        q->v1.r = q->v1.g = q->v1.b = 1;
        q->v2.r = q->v3.r = r;
        q->v2.g = q->v3.g = g;
        q->v2.b = q->v3.b = b;
        fld_add_prim_at_row(x, z, 0, sizeof(PrimGouraudQuad));
    }
}

void abl_draw_screen_flash(uint8_t edge_r, uint8_t edge_g, uint8_t edge_b, uint8_t middle_r, uint8_t middle_g,
                           uint8_t middle_b) {
    sys_commit_draw_mode(1, 53, 1);
    // The upper quad runs from the top edge to the middle line, the lower one back out.
    for (int half = 0; half < 2; half++) {
        // Leaving the loop instead of returning still sends the closing draw mode below.
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) break;
        const float y0 = half == 0 ? 0.0f : 120.0f, y1 = half == 0 ? 120.0f : 240.0f;
        // Both halves have the middle colour at y = 120, so no seam shows where they meet.
        const bool edge_first = half == 0;
        const uint8_t r0 = edge_first ? edge_r : middle_r, g0 = edge_first ? edge_g : middle_g,
                      b0 = edge_first ? edge_b : middle_b;
        const uint8_t r1 = edge_first ? middle_r : edge_r, g1 = edge_first ? middle_g : edge_g,
                      b1 = edge_first ? middle_b : edge_b;
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        q->head.r = r0;
        q->head.g = g0;
        q->head.b = b0;
        q->v0 = {0.0f, y0, PRIM_DEFAULT_Z};
        q->v1 = coloured(r0, g0, b0, 319.0f, y0);
        q->v2 = coloured(r1, g1, b1, 0.0f, y1);
        q->v3 = coloured(r1, g1, b1, 319.0f, y1);
        sys_commit_primitive(1, sizeof(PrimGouraudQuad));
    }
    sys_commit_draw_mode(1, 21, 1);
}

// Palette step by spark size (palette 176 + step).
static const uint8_t k_spark_palette_steps[8] = {0, 1, 1, 2, 3, 4, 5, 5};

// The spark borrows the place of `at` but is drawn in screen space, so the current object is
// placed first and projected from there.
void abl_place_hit_spark(const ObjectHead* at, uint8_t size, uint8_t mirror) {
    ObjectHead& h = *g_current_object;
    abl_place_at(at, true);
    abl_project_current();
    h.layer = 0;
    h.texture_page = 29;
    h.sprite_v_offset = 0;
    h.draw_flags = 0x84;  // screen space
    h.model_id = 0;
    h.depth_bias = 0;
    h.colour_mode = 0;  // the palette bank
    // The mask comes before both uses, so palette and animation agree: size 9 acts as size 1, with
    // palette 177 and animation 1, and size 7 takes palette 181.
    size &= 7;
    h.colour_table = static_cast<uint8_t>(176 + k_spark_palette_steps[size]);
    h.variant = mirror;
    fld_set_animation(size);
}

// Only texels and the two words are written; positions and colours are the caller's part. v0 and
// v1 are the top edge, v2 and v3 the bottom one, and swapping u0 with u1 mirrors the band.
void abl_set_band_texels(PrimGouraudTexturedQuad* q, uint8_t u0, uint8_t u1, uint8_t v_top, uint8_t v_bottom,
                         uint16_t clut, uint16_t page) {
    q->v0.u = u0;
    q->v0.v = v_top;
    q->v0.word = clut;
    q->v1.u = u1;
    q->v1.v = v_top;
    q->v1.word = page;
    q->v2.u = u0;
    q->v2.v = v_bottom;
    q->v3.u = u1;
    q->v3.v = v_bottom;
}
