// 3D model objects: their matrix, the light aimed from the camera, and their polygons built into
// textured quads for the row draw list.
#include <cstring>

#include "core/data/area_state.h"
#include "field/map/area_tables.h"
#include "field/objects/draw_pass.h"
#include "field/actors/view.h"
#include "platform/packets.h"

// Turns a model object's polygon records into textured quads in the packet area and hands the
// caller a depth for each, so that the row pass can order them among the sprites. The building
// routine looks up the model by area and number, chooses the area's polygons or the rewritten
// copy, makes the object's transform and light current, then projects and fills quad by quad. The
// transform and the building work on g_current_object, which must be set first. Starting a
// transform leaves a matrix pushed, and whoever started it has to pop it.
const AreaModelEntry* fld_model_entry(const ObjectHead& o) {
    if (g_area_number >= AREA_COUNT) return nullptr;
    const AreaRecord* area = g_area_records[g_area_number];
    if (!area || !area->model_list || o.model_id >= area->model_count) return nullptr;
    return &area->model_list[o.model_id];
}

void fld_init_model_object(uint16_t model_number) {
    ObjectHead& o = *g_current_object;
    o.flags |= OBJ_ACTIVE;
    o.draw_flags = DRAW_MODEL;
    o.model_flag = 1;
    o.scale_x = o.scale_y = 4096;
    o.model_id = model_number;
    o.sequence = 0;
    o.angle_x = o.angle_z = 0;
    // Facing becomes a yaw in 4096ths of a turn, 512 a step: facing 2 gives 2560, and facing 5
    // reaches 4096, which wraps to 0.
    o.yaw = ((o.facing & 7) * 512 + 1536) % 4096;
}

static SVector object_angles(const ObjectHead& o) {
    return SVector{static_cast<int16_t>(o.angle_x), static_cast<int16_t>(o.angle_z), static_cast<int16_t>(o.yaw), 0};
}

void fld_object_matrix(Matrix* out) {
    const ObjectHead& o = *g_current_object;
    const SVector angles = object_angles(o);
    plat_geo_rotation_xyz(&angles, out);
    // Positions are 16.16 cells; the shift leaves 128 units a cell and the subtraction puts the
    // origin at cell 128, so x = 0x810000 gives 128.
    const SVector point = {static_cast<int16_t>((o.x >> 9) - 16384), static_cast<int16_t>((o.z >> 9) - 16384),
                           static_cast<int16_t>(-(static_cast<int16_t>(o.height >> 16) / 2)), 0};
    // The point goes through the transform current at this moment, so this must run before
    // fld_apply_view_to_matrix replaces that transform.
    LVector t = {};
    plat_geo_rotate_translate(&point, &t);
    plat_geo_set_translation(out, &t);
}

void fld_apply_view_to_matrix(Matrix* m) {
    Matrix r = *m;
    plat_geo_mul_matrix(&g_view_matrix, m, &r);
    plat_geo_set_rotation(&r);
    plat_geo_set_translation_current(&r);
}

void fld_view_relative_point(int16_t out[3], const SVector* angles) {
    const SVector base_angles = {g_view_base_angles[0], g_view_base_angles[1], g_view_base_angles[2], 0};
    Matrix base = {}, object = {}, back = {};
    plat_geo_rotation_xyz(&base_angles, &base);
    const SVector axis = {0, 0, g_view_base_angles[3], 0};
    LVector world = {};
    plat_geo_apply_matrix_sv(&base, &axis, &world);
    plat_geo_rotation_xyz(angles, &object);
    // The transpose of a rotation is its inverse, so this brings the world direction into the
    // object's own axes, where the polygon normals are stored.
    plat_geo_transpose(&object, &back);
    LVector local = {};
    plat_geo_apply_matrix_lv(&back, &world, &local);
    out[0] = static_cast<int16_t>(local.x);
    out[1] = static_cast<int16_t>(local.y);
    out[2] = static_cast<int16_t>(local.z);
}

static int16_t polygon_word(const uint8_t* p, int i) {
    int16_t v;
    std::memcpy(&v, p + 2 * i, 2);
    return v;
}

ModelPolygonCopy g_model_own_polygons;

// The polygons the object is drawn from and their count; null when there are none to draw.
static const uint8_t* model_polygons(const ObjectHead& o, const AreaModelEntry& e, uint32_t* count) {
    if (o.sequence == MODEL_OWN_POLYGONS) {
        const ModelPolygonCopy& c = g_model_own_polygons;
        *count = o.frame_table < c.room ? o.frame_table : c.room;
        return c.polygons && *count ? c.polygons : nullptr;
    }
    *count = e.polygon_count;
    // The whole model or nothing: never half a model in the packet area or the list.
    const uint32_t bytes = *count * AREA_MODEL_POLYGON_SIZE;
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (*count == 0 || e.polygons > g_area_data_size || bytes > g_area_data_size - e.polygons) return nullptr;
    return g_area_data + e.polygons;
}

void fld_begin_model_transform() {
    const ObjectHead& o = *g_current_object;
    plat_geo_push_matrix();
    Matrix m = {};
    fld_object_matrix(&m);
    if (o.model_flag == 0) {
        // scale_x serves for the three axes; scale_y has no effect here.
        const LVector s = {o.scale_x, o.scale_x, o.scale_x};
        plat_geo_scale_matrix(&m, &s);
    }
    fld_apply_view_to_matrix(&m);
    const SVector angles = object_angles(o);
    int16_t light[3];
    fld_view_relative_point(light, &angles);
    Matrix l = {};
    // One row filled means one light; the other two rows stay zero.
    l.m[0][0] = light[0];
    l.m[0][1] = light[1];
    l.m[0][2] = light[2];
    plat_geo_set_light_matrix(&l);
}

uint16_t fld_model_texture_page(uint8_t model_flags) {
    // An opaque model gets blend 2 whatever its blend bits: flags 0x41 give 1, flags 0x01 give 2.
    const uint8_t blend = (model_flags & MODEL_SEMI_TRANSPARENT) ? (model_flags & MODEL_BLEND_MASK) : 2;
    return plat_texture_page_word(0, blend, 704, 256);
}

void fld_model_polygon_vertices(const uint8_t* p, SVector v[4]) {
    for (int k = 0; k < 4; k++) v[k] = {polygon_word(p, 1 + 3 * k), polygon_word(p, 2 + 3 * k), polygon_word(p, 3 + 3 * k), 0};
}

void fld_fill_model_quad(PrimTexturedQuad* q, const uint8_t* p, uint8_t model_flags, uint16_t page, const ObjectHead& o) {
    const uint8_t in[3] = {o.colour_r, o.colour_g, o.colour_b};
    uint8_t colour[3] = {in[0], in[1], in[2]};
    if (model_flags & MODEL_LIT) {
        const SVector normal = {polygon_word(p, 13), polygon_word(p, 14), polygon_word(p, 15), 0};
        plat_geo_light_colour(&normal, in, colour);
    }
    q->head.r = colour[0];
    q->head.g = colour[1];
    q->head.b = colour[2];
    for (int k = 0; k < 4; k++) {
        const uint16_t uv = static_cast<uint16_t>(polygon_word(p, 16 + k));
        q->v[k].u = static_cast<uint8_t>(uv & 0xFF);
        q->v[k].v = static_cast<uint8_t>(uv >> 8);
    }
    q->v[0].word = plat_clut_word(16 * (polygon_word(p, 0) & 63), 483);
    q->v[1].word = page;
    plat_set_semi_transparent(q, (model_flags & MODEL_SEMI_TRANSPARENT) ? 1 : 0);
}

uint32_t fld_add_model_primitives(SpriteListEntry* entries) {
    ObjectHead& o = *g_current_object;
    const AreaModelEntry* e = fld_model_entry(o);
    if (!e) return 0;
    uint32_t count = 0;
    const uint8_t* polygons = model_polygons(o, *e, &count);
    if (!polygons) return 0;
    uint32_t room = count;
    if (entries >= g_row_draw_list && entries <= g_row_draw_list + ROW_DRAW_LIST_MAX)
        room = static_cast<uint32_t>(g_row_draw_list + ROW_DRAW_LIST_MAX - entries);
    // Both limits are tested before the matrix is pushed, so this return needs no pop, and nothing
    // is half written.
    if (count > room || !plat_prim_fits(count * sizeof(PrimTexturedQuad))) return 0;

    fld_begin_model_transform();
    const uint16_t page = fld_model_texture_page(e->flags);
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t* p = polygons + i * AREA_MODEL_POLYGON_SIZE;
        SVector v[4];
        fld_model_polygon_vertices(p, v);
        auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
        plat_init_textured_quad(q);
        int32_t dq = 0;
        // Screen points go straight into the packet, while the four depths stay in g_geo_state for
        // the loop below.
        plat_geo_project4_z(&v[0], &v[1], &v[2], &v[3], &q->v[0].x, &q->v[1].x, &q->v[2].x, &q->v[3].x, &dq);
        int32_t depth = 0;
        for (int k = 0; k < 4; k++) depth = g_geo_state.sz[k] > depth ? g_geo_state.sz[k] : depth;
        fld_fill_model_quad(q, p, e->flags, page, o);
        // A quarter of the farthest vertex depth, 4000 giving 1000; the mask keeps bit 31 clear,
        // the bit that marks a sprite entry.
        entries[i] = {q, static_cast<uint32_t>(depth >> 2) & 0x7FFF, &o};
        g_prim_cursor += sizeof(PrimTexturedQuad);
    }
    plat_geo_pop_matrix();
    return count;
}
