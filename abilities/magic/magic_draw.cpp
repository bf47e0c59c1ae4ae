/*
 * Wraps projection, packet building and linking into single calls for the ability modules, and
 * adds two helpers for turning and placing. The packet writers follow one path: set up a packet in
 * place at g_prim_cursor, project through the current matrix, store the depths, then colour. They
 * neither load a matrix nor commit, so the caller sets the matrix first and commits each packet
 * before asking for the next, which would otherwise be built at the same cursor.
 */
#include "abilities/magic/magic_draw.h"

#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/camera.h"
#include "core/media/commit.h"
#include "field/map/map_window.h"

// Sine goes to x and cosine to y, so angle 0 with radius 128 gives (0, 128) and a quarter turn,
// 1024, gives (128, 0).
SVector abl_circle_point(int32_t angle, int radius, int z) {
    return abl_vec((plat_geo_sin(angle) * radius) >> 12, (plat_geo_cos(angle) * radius) >> 12, z);
}

SVector abl_view_point(int32_t x, int32_t z, int32_t pos_h) {
    const int32_t p[3] = {x, z, pos_h};
    return sys_world_to_model(p);
}

void abl_layer_mode(uint8_t layer, uint16_t word) { sys_commit_draw_mode(layer, word, 1); }

// The size is narrowed to a byte, so it must stay below 256: 256 would be passed on as 0.
void abl_commit_layer(uint8_t layer, uint32_t size) { sys_commit_primitive(layer, static_cast<uint8_t>(size)); }

void abl_commit_row(int32_t x, int32_t z, int row_offset, uint32_t size) { fld_add_prim_at_row(x, z, row_offset, size); }

// T is deduced from the init function, which ties the packet type to its initialiser. The
// transparency flag is set after init so that init cannot overwrite it.
template <typename T>
static T* at_cursor(void (*init)(T*), bool semi) {
    T* p = reinterpret_cast<T*>(g_prim_cursor);
    init(p);
    plat_set_semi_transparent(p, semi ? 1 : 0);
    return p;
}

// In the Gouraud kinds this is the colour of vertex 0, which has no colour field of its own.
static void head_colour(PrimPacket& h, AblRgb c) {
    h.r = c.r;
    h.g = c.g;
    h.b = c.b;
}

static void vertex_colour(VertCXYZ& v, AblRgb c) {
    v.r = c.r;
    v.g = c.g;
    v.b = c.b;
}

PrimFlatTriangle* abl_put_flat_triangle(const SVector (&v)[3], AblRgb c, bool semi) {
    auto* p = at_cursor(plat_init_flat_triangle, semi);
    int32_t dq = 0;
    plat_geo_project3(&v[0], &v[1], &v[2], &p->v[0].x, &p->v[1].x, &p->v[2].x, &dq);
    // Takes no vertices: it uses the depths the projection just left in the geometry state, so no
    // other projection may come between.
    plat_geo_store_z_flat_triangle(p);
    head_colour(p->head, c);
    return p;
}

PrimFlatQuad* abl_put_flat_quad(const SVector (&v)[4], AblRgb c, bool semi) {
    auto* p = at_cursor(plat_init_flat_quad, semi);
    int32_t dq = 0;
    plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &p->v[0].x, &p->v[1].x, &p->v[2].x, &p->v[3].x, &dq);
    plat_geo_store_z_flat_quad(p);
    head_colour(p->head, c);
    return p;
}

PrimGouraudTriangle* abl_put_gouraud_triangle(const SVector (&v)[3], const AblRgb (&c)[3], bool semi) {
    auto* p = at_cursor(plat_init_gouraud_triangle, semi);
    int32_t dq = 0;
    plat_geo_project3(&v[0], &v[1], &v[2], &p->v0.x, &p->v1.x, &p->v2.x, &dq);
    plat_geo_store_z_gouraud_triangle(p);
    head_colour(p->head, c[0]);
    vertex_colour(p->v1, c[1]);
    vertex_colour(p->v2, c[2]);
    return p;
}

PrimGouraudQuad* abl_put_gouraud_quad(const SVector (&v)[4], const AblRgb (&c)[4], bool semi) {
    auto* p = at_cursor(plat_init_gouraud_quad, semi);
    int32_t dq = 0;
    plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &p->v0.x, &p->v1.x, &p->v2.x, &p->v3.x, &dq);
    plat_geo_store_z_gouraud_quad(p);
    head_colour(p->head, c[0]);
    vertex_colour(p->v1, c[1]);
    vertex_colour(p->v2, c[2]);
    vertex_colour(p->v3, c[3]);
    return p;
}

PrimFlatLine* abl_put_flat_line(const SVector& a, const SVector& b, AblRgb c, bool semi) {
    auto* p = at_cursor(plat_init_flat_line, semi);
    int32_t dq = 0;
    plat_geo_project(&a, &p->v[0].x, &dq);
    // Each end's depth is stored before the next point is projected; storing both at the end would
    // give them both b's depth.
    plat_geo_store_z1(&p->v[0].z);
    plat_geo_project(&b, &p->v[1].x, &dq);
    plat_geo_store_z1(&p->v[1].z);
    head_colour(p->head, c);
    return p;
}

PrimGouraudPolyline3* abl_put_gouraud_polyline3(const SVector (&v)[3], const AblRgb (&c)[3], bool semi) {
    auto* p = at_cursor(plat_init_gouraud_polyline3, semi);
    int32_t dq = 0;
    plat_geo_project3(&v[0], &v[1], &v[2], &p->v0.x, &p->v1.x, &p->v2.x, &dq);
    plat_geo_store_z_gouraud_polyline3(p);
    head_colour(p->head, c[0]);
    vertex_colour(p->v1, c[1]);
    vertex_colour(p->v2, c[2]);
    return p;
}

PrimGouraudPolyline4* abl_put_gouraud_polyline4(const SVector (&v)[4], const AblRgb (&c)[4], bool semi) {
    auto* p = at_cursor(plat_init_gouraud_polyline4, semi);
    int32_t dq = 0;
    plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &p->v0.x, &p->v1.x, &p->v2.x, &p->v3.x, &dq);
    plat_geo_store_z_gouraud_polyline4(p);
    head_colour(p->head, c[0]);
    vertex_colour(p->v1, c[1]);
    vertex_colour(p->v2, c[2]);
    vertex_colour(p->v3, c[3]);
    return p;
}

PrimTexturedQuad* abl_put_textured_quad(const SVector (&v)[4], const uint8_t (&uv)[4][2], uint16_t page,
                                        uint16_t clut, AblRgb c, bool semi) {
    auto* p = at_cursor(plat_init_textured_quad, semi);
    int32_t dq = 0;
    plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &p->v[0].x, &p->v[1].x, &p->v[2].x, &p->v[3].x, &dq);
    plat_geo_store_z_textured_quad(p);
    for (int i = 0; i < 4; i++) {
        p->v[i].u = uv[i][0];
        p->v[i].v = uv[i][1];
    }
    p->v[0].word = clut;
    p->v[1].word = page;
    head_colour(p->head, c);
    return p;
}

// The newest depth sits in sz[3] whether one, three or four points were projected. Read it before
// projecting anything else. It is a quarter of the raw depth: 4000 gives 1000.
int32_t abl_last_depth() { return g_geo_state.sz[3] >> 2; }

// The battle's rotation works in place on an object's facing and velocity, so a zeroed scratch
// object carries the pair through it and no live object changes.
AblTurned abl_turned(uint8_t facing, int32_t x, int32_t z) {
    ObjectHead turned{};
    turned.facing = facing;
    turned.velocity_x = x;
    turned.velocity_z = z;
    btl_rotate_by_facing(&turned);
    return {turned.velocity_x, turned.velocity_z};
}

// The facing flag has no effect when the target code resolves to no record.
void abl_place_on_target(bool facing) {
    const ObjectHead* record = abl_resolve_target(g_battle_target).head;
    if (record) abl_place_at(record, facing);
    else abl_centre_current_on_targets();
}
