// The effect kinds' packet writers over the layer commit and the map-row lists.
#include "effects/fx_draw.h"
#include <algorithm>
#include <utility>

#include "core/media/camera.h"
#include "core/media/commit.h"
#include "effects/effects.h"
#include "field/actors/view.h"
#include "field/map/map_window.h"
#include "platform/frame_loop.h"

// Corners for fx_draw_set_piece_quad, which takes no vertex argument: fill all four before that
// call, in the local space of the matrix then loaded.
SVector g_fx_quad_vertices[4];
// Screen x and y of the latest fx_project_point. The next projection overwrites them, and so do
// the beam and helix writers below, so read them straight after the call.
float g_fx_screen_point[2];

// Last step of the writers here: hands the packet just filled at the cursor to a map row or a
// layer. A negative layer that is neither of the two row constants commits nothing.
void fx_commit(const FxTarget& target, uint32_t size) {
    if (target.layer == FX_TARGET_ROW) {
        fld_add_prim_at_row(target.x, target.z, target.row_offset, size);
    } else if (target.layer == FX_TARGET_ROW_LIST) {
        // Here row_offset is the row itself, not an offset from a position; x and z are ignored.
        fld_add_prim_to_row(target.row_offset, size);
    } else if (target.layer >= 0) {
        // The size is cut to 8 bits on this path only, so a packet sent to a layer must be under
        // 256 bytes: 260 would arrive as 4.
        sys_commit_primitive(static_cast<uint8_t>(target.layer), static_cast<uint8_t>(size));
    }
}

// The packet at the cursor, as the writers fill it before the commit.
template <typename T>
static T* at_cursor() {
    // Nothing here checks for room or moves the cursor, so each writer fetches the pointer anew
    // and finishes with it before its commit.
    return reinterpret_cast<T*>(g_prim_cursor);
}

// Writes the three colour bytes and nothing else, so the rest of the head stays as the packet's
// init left it. That is why the writers init first and colour afterwards.
static void set_rgb(PrimPacket& head, FxColour c) {
    head.r = c.r;
    head.g = c.g;
    head.b = c.b;
}

static void set_rgb(VertCXYZ& v, FxColour c) {
    v.r = c.r;
    v.g = c.g;
    v.b = c.b;
}

// Commits a state packet rather than a shape: it sets page, blending and dithering for primitives
// drawn after it, so it has to go to a target that is drawn before them.
void fx_draw_mode_page(const FxTarget& target, uint16_t texture_page, int dither, const RectI16* window) {
    plat_make_draw_mode(at_cursor<PrimDrawMode>(), 0, dither, texture_page, window);
    fx_commit(target, sizeof(PrimDrawMode));
}

void fx_draw_mode(const FxTarget& target, int colour_mode, int blend_mode, int vram_x, int vram_y, int dither,
                  const RectI16* window) {
    fx_draw_mode_page(target, plat_texture_page_word(colour_mode, blend_mode, vram_x, vram_y), dither, window);
}

// Corners run top left, top right, bottom left, bottom right. The first two take `top` and the
// last two `bottom`, so the colour blends down the screen; equal colours give a flat fill.
void fx_draw_gouraud_rect(const FxTarget& target, float x0, float y0, float x1, float y1, FxColour top,
                          FxColour bottom, bool semi) {
    auto* q = at_cursor<PrimGouraudQuad>();
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, semi);
    // In a Gouraud packet the first corner has no colour of its own: it uses the head's. The same
    // holds for the other Gouraud writers below.
    set_rgb(q->head, top);
    q->v0.x = x0;
    q->v0.y = y0;
    q->v1.x = x1;
    q->v1.y = y0;
    q->v2.x = x0;
    q->v2.y = y1;
    q->v3.x = x1;
    q->v3.y = y1;
    set_rgb(q->v1, top);
    set_rgb(q->v2, bottom);
    set_rgb(q->v3, bottom);
    fx_commit(target, sizeof(PrimGouraudQuad));
}

void fx_draw_flat_triangle(const FxTarget& target, const float points[3][2], FxColour colour, bool semi) {
    auto* t = at_cursor<PrimFlatTriangle>();
    plat_init_flat_triangle(t);
    plat_set_semi_transparent(t, semi);
    set_rgb(t->head, colour);
    for (int i = 0; i < 3; i++) {
        t->v[i].x = points[i][0];
        t->v[i].y = points[i][1];
    }
    fx_commit(target, sizeof(PrimFlatTriangle));
}

// `first` colours points[0] and `rest` the other two, so a bright `first` with a black `rest`
// fades away from that one corner, as the beam fan uses it.
void fx_draw_gouraud_triangle(const FxTarget& target, const float points[3][2], FxColour first, FxColour rest,
                              bool semi) {
    auto* t = at_cursor<PrimGouraudTriangle>();
    plat_init_gouraud_triangle(t);
    plat_set_semi_transparent(t, semi);
    set_rgb(t->head, first);
    t->v0.x = points[0][0];
    t->v0.y = points[0][1];
    t->v1.x = points[1][0];
    t->v1.y = points[1][1];
    t->v2.x = points[2][0];
    t->v2.y = points[2][1];
    set_rgb(t->v1, rest);
    set_rgb(t->v2, rest);
    fx_commit(target, sizeof(PrimGouraudTriangle));
}

void fx_draw_tile(const FxTarget& target, float x, float y, float w, float h, FxColour colour, bool semi) {
    auto* t = at_cursor<PrimTile>();
    plat_init_tile(t);
    plat_set_semi_transparent(t, semi);
    set_rgb(t->head, colour);
    t->x = x;
    t->y = y;
    t->w = w;
    t->h = h;
    fx_commit(target, sizeof(PrimTile));
}

// For points without a projected depth: passes PRIM_DEFAULT_Z to the overload that takes z.
void fx_draw_pixel(const FxTarget& target, float x, float y, FxColour colour, bool semi) {
    fx_draw_pixel(target, x, y, PRIM_DEFAULT_Z, colour, semi);
}

void fx_draw_pixel(const FxTarget& target, float x, float y, float z, FxColour colour, bool semi) {
    auto* t = at_cursor<PrimTile1>();
    plat_init_tile1(t);
    plat_set_semi_transparent(t, semi);
    set_rgb(t->head, colour);
    t->x = x;
    t->y = y;
    t->z = z;
    fx_commit(target, sizeof(PrimTile1));
}

// The packet gets a clut but no texture page, so the page must come from a draw mode in force when
// the sprite is drawn. The size is given once for screen and texture, so nothing is scaled.
void fx_draw_sprite(const FxTarget& target, float x, float y, uint16_t w, uint16_t h, uint8_t u, uint8_t v,
                    uint16_t clut, FxColour colour, bool semi) {
    auto* s = at_cursor<PrimSprite>();
    plat_init_sprite(s);
    plat_set_semi_transparent(s, semi);
    set_rgb(s->head, colour);
    s->x = x;
    s->y = y;
    s->u = u;
    s->v = v;
    s->clut = clut;
    s->w = w;
    s->h = h;
    fx_commit(target, sizeof(PrimSprite));
}

void fx_draw_full_screen_tint(int blend_mode, FxColour colour) {
    // The blend mode has to be in force before the rectangle, so the two go to different layers.
    // Here 320, 320 is a place in video memory; in the next call it is the far corner on screen.
    fx_draw_mode(fx_to_layer(6), 2, blend_mode, 320, 320, 1);
    fx_draw_gouraud_rect(fx_to_layer(2), 0, 0, 320, 320, colour, colour, true);
}

// Projects g_fx_quad_vertices with the matrix currently loaded, so a caller wanting a turned piece
// calls fx_push_turned_frame or fx_push_rotated_frame first and fx_pop_turned_frame afterwards.
void fx_draw_set_piece_quad(const FxTarget& target, uint32_t cell_code) {
    auto* q = at_cursor<PrimTexturedQuad>();
    plat_init_textured_quad(q);
    plat_set_raw_texture(q, 0);
    const SVector* v = g_fx_quad_vertices;
    int32_t cue = 0;
    plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v[0].x, &q->v[1].x, &q->v[2].x, &q->v[3].x, &cue);
    // Is given no vertices: the depths come from the projection just made, so no other projection
    // may come between the two calls.
    plat_geo_store_z_textured_quad(q);
    fld_draw_map_sprite(cell_code, q, 1);
    fx_commit(target, sizeof(PrimTexturedQuad));
}

void fx_push_turned_frame(const SVector& angles, const SVector& origin) {
    Matrix turned{};
    plat_geo_rotation_xyz(&angles, &turned);
    fx_push_rotated_frame(turned, origin);
}

// Loads a matrix that takes points from a local frame, turned by `rotation` and placed at
// `origin`, into view space. The previous matrix is saved first, so every call needs its own
// fx_pop_turned_frame.
void fx_push_rotated_frame(const Matrix& rotation, const SVector& origin) {
    plat_geo_push_matrix();
    Matrix turned{};
    // View times rotation: a vertex is turned in its own frame first and by the camera second.
    // Swapping the operands would turn it about the wrong axes.
    plat_geo_mul_matrix(&g_view_matrix, &rotation, &turned);
    LVector at;
    // The origin is a world position, so it is rotated by the view and then moved by the view's
    // translation: a rotated x of 100 with a translation of 50 gives 150.
    plat_geo_apply_matrix_sv(&g_view_matrix, &origin, &at);
    turned.t[0] = fx_wrap_add(at.x, g_view_matrix.t[0]);
    turned.t[1] = fx_wrap_add(at.y, g_view_matrix.t[1]);
    turned.t[2] = fx_wrap_add(at.z, g_view_matrix.t[2]);
    plat_geo_set_rotation(&turned);
    plat_geo_set_translation_current(&turned);
}

void fx_pop_turned_frame() { plat_geo_pop_matrix(); }

// Cuts the fraction toward zero and limits the result to the signed 16-bit range: -3.7 gives -3
// and 40000 gives 32767. The clamp comes before the cast because converting an out-of-range float
// to int is undefined.
int fx_screen_int(float v) {
    // Only NaN differs from itself. std::clamp would pass it through to the cast, so it becomes 0
    // here.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -32768.0f, 32767.0f));
}

// Takes x, z, height, in that order. The camera view must be loaded first; the beam and helix
// writers call sys_load_camera_view before their first projection.
VertXYZ fx_project_point(int32_t x, int32_t z, int32_t height) {
    const int32_t position[3] = {x, z, height};
    VertXYZ v = {};
    sys_project_world_point(position, &v);
    g_fx_screen_point[0] = v.x;
    g_fx_screen_point[1] = v.y;
    return v;
}

void fx_draw_line(const FxTarget& target, float x0, float y0, float x1, float y1, FxColour colour, bool semi) {
    auto* l = at_cursor<PrimFlatLine>();
    plat_init_flat_line(l);
    plat_set_semi_transparent(l, semi);
    set_rgb(l->head, colour);
    l->v[0].x = x0;
    l->v[0].y = y0;
    l->v[1].x = x1;
    l->v[1].y = y1;
    fx_commit(target, sizeof(PrimFlatLine));
}

void fx_draw_polyline3(const FxTarget& target, const float points[3][2], FxColour colour, bool semi) {
    auto* l = at_cursor<PrimFlatPolyline3>();
    plat_init_flat_polyline3(l);
    plat_set_semi_transparent(l, semi);
    set_rgb(l->head, colour);
    for (int i = 0; i < 3; i++) {
        l->v[i].x = points[i][0];
        l->v[i].y = points[i][1];
    }
    fx_commit(target, sizeof(PrimFlatPolyline3));
}

// The hardware splits a quad into triangles 0-1-2 and 1-2-3, so the points go in a zigzag, not
// round the outline; outline order would give a crossed shape.
void fx_draw_flat_quad(const FxTarget& target, const float points[4][2], FxColour colour, bool semi) {
    auto* q = at_cursor<PrimFlatQuad>();
    plat_init_flat_quad(q);
    plat_set_semi_transparent(q, semi);
    set_rgb(q->head, colour);
    for (int i = 0; i < 4; i++) {
        q->v[i].x = points[i][0];
        q->v[i].y = points[i][1];
    }
    fx_commit(target, sizeof(PrimFlatQuad));
}

void fx_draw_textured_rect(const FxTarget& target, float x0, float y0, float x1, float y1, uint8_t u0,
                           uint8_t v0, uint8_t u1, uint8_t v1, uint16_t texture_page, uint16_t clut,
                           FxColour colour, bool semi) {
    auto* q = at_cursor<PrimTexturedQuad>();
    plat_init_textured_quad(q);
    plat_set_semi_transparent(q, semi);
    set_rgb(q->head, colour);
    // Spreads the two opposite corners over the zigzag order: corner 1 is (x1, y0) with (u1, v0),
    // corner 2 is (x0, y1) with (u0, v1).
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    const uint8_t us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; i++) {
        q->v[i].x = xs[i];
        q->v[i].y = ys[i];
        q->v[i].u = us[i];
        q->v[i].v = vs[i];
        q->v[i].word = 0;
    }
    // Must follow the loop, which zeroes every corner's word. The clut travels in corner 0 and the
    // texture page in corner 1.
    q->v[0].word = clut;
    q->v[1].word = texture_page;
    fx_commit(target, sizeof(PrimTexturedQuad));
}

// The texture rows run from 0 to h, while the columns come from the caller. Corner 1's word, which
// holds the texture page in a textured quad, holds `glyph` here.
void fx_draw_glyph(const FxTarget& target, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t u0, uint8_t u1,
                   uint16_t glyph, uint16_t clut) {
    auto* p = at_cursor<PrimGlyphQuad>();
    plat_init_glyph_quad(p);
    // 128 is the neutral level for a tinted texture: texels keep their own brightness.
    p->head.r = p->head.g = p->head.b = 128;
    plat_set_semi_transparent(p, 1);
    const int16_t x1 = static_cast<int16_t>(x + w), y1 = static_cast<int16_t>(y + h);
    const uint8_t v1 = static_cast<uint8_t>(h);
    p->c[0] = {x, y, u0, 0, clut};
    p->c[1] = {x1, y, u1, 0, glyph};
    p->c[2] = {x, y1, u0, v1, 0};
    p->c[3] = {x1, y1, u1, v1, 0};
    fx_commit(target, sizeof(PrimGlyphQuad));
}

// ---------------------------------------------------------------------------------------------
// Packets from whole vertices

template <typename V>
static void put(V& p, const FxVertex& v) {
    p.x = v.x;
    p.y = v.y;
    p.z = v.z;
}

// Overload for vertices that carry a colour. A Gouraud packet's first vertex has none, so its
// writer puts v[0].c in the head.
static void put(VertCXYZ& p, const FxVertex& v) {
    set_rgb(p, v.c);
    // The explicit template argument picks the position-only version. A plain put(p, v) would
    // choose this overload again and recurse without end.
    put<VertCXYZ>(p, v);
}

// `word` means something different at each corner: the writers pass the clut for corner 0, the
// texture page for corner 1 and 0 for the rest.
template <typename V>
static void put(V& p, const FxVertex& v, uint16_t word) {
    put<V>(p, v);
    p.u = v.u;
    p.v = v.v;
    p.word = word;
}

static void put(VertCXYZUV& p, const FxVertex& v, uint16_t word) {
    p.r = v.c.r;
    p.g = v.c.g;
    p.b = v.c.b;
    // The template argument is needed here too; without it the call would resolve to this same
    // function.
    put<VertCXYZUV>(p, v, word);
}

void fx_draw_gouraud_triangle(const FxTarget& target, const FxVertex (&v)[3], bool semi) {
    auto* t = at_cursor<PrimGouraudTriangle>();
    plat_init_gouraud_triangle(t);
    plat_set_semi_transparent(t, semi);
    set_rgb(t->head, v[0].c);
    put(t->v0, v[0]);
    put(t->v1, v[1]);
    put(t->v2, v[2]);
    fx_commit(target, sizeof(PrimGouraudTriangle));
}

void fx_draw_gouraud_quad(const FxTarget& target, const FxVertex (&v)[4], bool semi) {
    auto* q = at_cursor<PrimGouraudQuad>();
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, semi);
    set_rgb(q->head, v[0].c);
    put(q->v0, v[0]);
    put(q->v1, v[1]);
    put(q->v2, v[2]);
    put(q->v3, v[3]);
    fx_commit(target, sizeof(PrimGouraudQuad));
}

// Uses only the positions of `v`, depth included; the vertex colours are ignored in favour of
// `colour`.
void fx_draw_flat_quad(const FxTarget& target, const FxVertex (&v)[4], FxColour colour, bool semi) {
    auto* q = at_cursor<PrimFlatQuad>();
    plat_init_flat_quad(q);
    plat_set_semi_transparent(q, semi);
    set_rgb(q->head, colour);
    for (int i = 0; i < 4; i++) put(q->v[i], v[i]);
    fx_commit(target, sizeof(PrimFlatQuad));
}

// Shared body of the tinted and raw writers. With `raw` set the texture is drawn without being
// multiplied by `colour`. The vertices' own colours are not used.
static void textured_quad(const FxTarget& target, const FxVertex (&v)[4], FxColour colour, uint16_t clut,
                          uint16_t texture_page, bool semi, bool raw) {
    auto* q = at_cursor<PrimTexturedQuad>();
    plat_init_textured_quad(q);
    plat_set_semi_transparent(q, semi);
    if (raw) plat_set_raw_texture(q, 1);
    set_rgb(q->head, colour);
    const uint16_t words[4] = {clut, texture_page, 0, 0};
    for (int i = 0; i < 4; i++) put(q->v[i], v[i], words[i]);
    fx_commit(target, sizeof(PrimTexturedQuad));
}

void fx_draw_textured_quad(const FxTarget& target, const FxVertex (&v)[4], FxColour colour, uint16_t clut,
                           uint16_t texture_page, bool semi) {
    textured_quad(target, v, colour, clut, texture_page, semi, false);
}

void fx_draw_gouraud_textured_quad(const FxTarget& target, const FxVertex (&v)[4], uint16_t clut,
                                   uint16_t texture_page, bool semi) {
    auto* q = at_cursor<PrimGouraudTexturedQuad>();
    plat_init_gouraud_textured_quad(q);
    plat_set_semi_transparent(q, semi);
    set_rgb(q->head, v[0].c);
    put(q->v0, v[0], clut);
    put(q->v1, v[1], texture_page);
    put(q->v2, v[2], 0);
    put(q->v3, v[3], 0);
    fx_commit(target, sizeof(PrimGouraudTexturedQuad));
}

// The copy within video memory is queued as a packet, so it happens at its target's place in the
// drawing order and not during this call.
void fx_draw_move_image(const FxTarget& target, const RectI16& source, uint32_t dest_x, uint32_t dest_y) {
    plat_make_move_image(at_cursor<PrimMoveImage>(), &source, dest_x, dest_y);
    fx_commit(target, sizeof(PrimMoveImage));
}

void fx_draw_gouraud_line(const FxTarget& target, const FxVertex (&v)[2], bool semi) {
    auto* l = at_cursor<PrimGouraudLine>();
    plat_init_gouraud_line(l);
    plat_set_semi_transparent(l, semi);
    set_rgb(l->head, v[0].c);
    put(l->v0, v[0]);
    put(l->v1, v[1]);
    fx_commit(target, sizeof(PrimGouraudLine));
}

void fx_draw_polyline4(const FxTarget& target, const FxVertex (&v)[4], FxColour colour, bool semi) {
    auto* l = at_cursor<PrimFlatPolyline4>();
    plat_init_flat_polyline4(l);
    plat_set_semi_transparent(l, semi);
    set_rgb(l->head, colour);
    for (int i = 0; i < 4; i++) put(l->v[i], v[i]);
    fx_commit(target, sizeof(PrimFlatPolyline4));
}

// ---------------------------------------------------------------------------------------------
// Field gimmicks

void fx_draw_gouraud_quad(const FxTarget& target, const float points[4][2], FxColour first, FxColour second,
                          bool semi) {
    auto* q = at_cursor<PrimGouraudQuad>();
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, semi);
    set_rgb(q->head, first);
    q->v0.x = points[0][0];
    q->v0.y = points[0][1];
    // v0 is filled separately because its colour sits in the head. Points 0 and 1 get `first`, 2
    // and 3 `second`, so the colour runs from edge 0-1 to edge 2-3.
    VertCXYZ* rest[3] = {&q->v1, &q->v2, &q->v3};
    for (int i = 0; i < 3; i++) {
        rest[i]->x = points[i + 1][0];
        rest[i]->y = points[i + 1][1];
        set_rgb(*rest[i], i == 0 ? first : second);
    }
    fx_commit(target, sizeof(PrimGouraudQuad));
}

// A point at `width` pixels from (x, y) toward `angle`.
static void fx_toward(float x, float y, float width, int32_t angle, float out[2]) {
    // The sine and cosine are fixed point with 4096 as 1.0: a width of 64 at a cosine of 2048
    // moves x by 32.
    out[0] = x + width * static_cast<float>(plat_geo_cos(angle)) / 4096.0f;
    out[1] = y + width * static_cast<float>(plat_geo_sin(angle)) / 4096.0f;
}

// Draws two quads that share the line from a to b, one toward each angle. The colour is full on
// that line and black at the outer edge. Both ends use the same angle within a quad, so its sides
// stay parallel even when the widths differ.
void fx_draw_beam_glow(const FxTarget& target, FxColour colour, float ax, float ay, float width_a, int32_t angle_a,
                       float bx, float by, float width_b, int32_t angle_b) {
    const int32_t angles[2] = {angle_a, angle_b};
    for (const int32_t angle : angles) {
        float q[4][2] = {{ax, ay}, {bx, by}};
        fx_toward(ax, ay, width_a, angle, q[2]);
        fx_toward(bx, by, width_b, angle, q[3]);
        fx_draw_gouraud_quad(target, q, colour, FX_BLACK, true);
    }
}

// Half a turn of glow round an end, from `from` in eight steps of 256.
constexpr int BEAM_FAN_TRIANGLES = 8;
constexpr int32_t BEAM_FAN_STEP = 256;
// Each triangle starts at the angle where the one before ended, so there are no gaps. From 1024
// the first covers 1024 to 1280 and the last 2816 to 3072.
void fx_draw_beam_fan(const FxTarget& target, FxColour colour, float x, float y, float width, int32_t from) {
    for (int i = 0; i < BEAM_FAN_TRIANGLES; i++) {
        float t[3][2] = {{x, y}};
        fx_toward(x, y, width, from + i * BEAM_FAN_STEP, t[1]);
        fx_toward(x, y, width, from + (i + 1) * BEAM_FAN_STEP, t[2]);
        fx_draw_gouraud_triangle(target, t, colour, FX_BLACK, true);
    }
}

// Glow size before scaling by depth, so the width in pixels depends on how far away each end is.
constexpr int16_t BEAM_GLOW_SIZE = 64;

// The glow's radius at a projected end: the size there, a pixel wider on odd frames.
float fx_beam_width(const FxBeamEnd& e, int16_t glow_size) {
    const int32_t position[3] = {e.x, e.z, e.height};
    const int16_t size[2] = {glow_size, 0};
    int16_t out[2] = {};
    sys_scale_by_depth(position, size, out);
    return static_cast<float>(out[0] + static_cast<int>(g_frame_counter & 1));
}

void fx_draw_laser_beam(const FxBeamEnd& a, const FxBeamEnd& b, const FxBeamStyle& style) {
    fx_draw_laser_beam_sized(a, b, style, BEAM_GLOW_SIZE);
}

// Projects both ends, then builds the beam on screen from an optional opaque core line, optional
// rounded ends and the glow along both sides. Each end gets its own width, so the beam tapers with
// distance.
void fx_draw_laser_beam_sized(const FxBeamEnd& a, const FxBeamEnd& b, const FxBeamStyle& style, int16_t glow_size) {
    const FxTarget& t = style.target;
    fx_draw_mode(t, 0, 1, 960, 0, 1);
    // Must come before the projections and the depth scaling in fx_beam_width.
    sys_load_camera_view();
    const VertXYZ pa = fx_project_point(a.x, a.z, a.height);
    const VertXYZ pb = fx_project_point(b.x, b.z, b.height);
    if (style.core_line) fx_draw_line(t, pa.x, pa.y, pb.x, pb.y, style.colour, false);
    // The beam's direction on screen, in units of 4096 to a turn. Adding 1024 or 3072 gives the
    // two perpendiculars along which the glow spreads.
    const int32_t angle = plat_geo_atan2(pb.y - pa.y, pb.x - pa.x);
    const float wa = fx_beam_width(a, glow_size), wb = fx_beam_width(b, glow_size);
    if (style.fans) {
        // The half turns face away from the beam. For one running right the angle is 0: the fan at
        // a goes from 1024 through 2048, the left, and the fan at b from 3072 through 4096, the
        // right. Their ends match the glow's side angles, so the outlines join.
        fx_draw_beam_fan(t, style.colour, pa.x, pa.y, wa, angle + 1024);
        fx_draw_beam_fan(t, style.colour, pb.x, pb.y, wb, angle + 3072);
    }
    fx_draw_beam_glow(t, style.colour, pa.x, pa.y, wa, angle + 1024, pb.x, pb.y, wb, angle + 3072);
    // Repeats the opening mode with dithering off, for styles that ask for it.
    if (style.closing_mode) fx_draw_mode(t, 0, 1, 960, 0, 0);
}

// Confines texture coordinates to `window` for the textured primitives drawn after it, until
// another window replaces it.
void fx_draw_texture_window(const FxTarget& target, const RectI16& window) {
    plat_make_texture_window(at_cursor<PrimTextureWindow>(), &window);
    fx_commit(target, sizeof(PrimTextureWindow));
}

void fx_draw_raw_textured_quad(const FxTarget& target, const FxVertex (&v)[4], uint16_t clut,
                               uint16_t texture_page, bool semi) {
    textured_quad(target, v, {128, 128, 128}, clut, texture_page, semi, true);
}

// Winds a textured strip upward round a vertical axis, one quad per step. Each edge spans from h -
// length up to h, cut off at the base and the top, so the strip grows out of the base and then
// runs up into the top.
void fx_draw_helix_band(const FxHelixBand& b) {
    // Climb per 256 units of angle: 16 steps make one full turn and rise 0x1000000.
    constexpr int64_t STEP = 0x100000;
    sys_load_camera_view();
    const int64_t base_h = b.base[2];
    // 64-bit heights: a top near the word's end must not wrap the loop round for ever.
    const auto edge = [&](int32_t angle, int64_t h, FxVertex out[2]) {
        // The cosine is not divided by 4096 here, so the radius counts in units of 4096 position
        // units: 10 reaches 40960 from the axis.
        const int32_t x = fx_wrap_add(b.base[0], fx_wrap_mul(plat_geo_cos(angle), b.radius));
        const int32_t z = fx_wrap_add(b.base[1], fx_wrap_mul(plat_geo_sin(angle), b.radius));
        const int64_t lower = std::max(h - b.length, base_h);
        const int64_t upper = std::min<int64_t>(h, b.top);
        const VertXYZ lo = fx_project_point(x, z, static_cast<int32_t>(lower));
        const VertXYZ hi = fx_project_point(x, z, static_cast<int32_t>(static_cast<uint32_t>(upper)));
        // u stays 0 because an edge is shared by two quads that need different values there; the
        // loop sets it on each quad's own copy.
        out[0] = {lo.x, lo.y, lo.z, b.colour, 0, b.v_lower};
        out[1] = {hi.x, hi.y, hi.z, b.colour, 0, b.v_upper};
        return std::pair<int32_t, int32_t>{x, z};
    };
    int32_t angle = b.angle;
    int64_t h = base_h;
    FxVertex last[2];
    // With a positive length and a top not below the base, this first edge has no height, so the
    // strip starts as a point.
    edge(angle, h, last);
    // Runs one full turn past the top, so a strip of length 0x1000000 has its lower end just reach
    // the top. With base 0 and top 0x200000 the end is 0x1200000, which makes 18 quads.
    const int64_t end = static_cast<int64_t>(b.top) + 0x1000000;
    while (h < end) {
        angle = fx_wrap_add(angle, 256);
        h += STEP;
        FxVertex next[2];
        const auto [x, z] = edge(angle, h, next);
        FxVertex q[4] = {last[0], last[1], next[0], next[1]};
        // The older edge takes u_from and the newer u_to, so the texture repeats on every quad.
        // Only the copies in q change; `next` becomes `last` untouched.
        q[0].u = q[1].u = b.u_from;
        q[2].u = q[3].u = b.u_to;
        // In row mode each quad is sorted at its newer edge's position, so the strip can pass both
        // behind and in front of things standing inside it. Otherwise all quads share one layer.
        const FxTarget t = b.layer == FX_TARGET_ROW ? fx_at_row(x, z, b.row_offset) : fx_to_layer(b.layer);
        fx_draw_textured_quad(t, q, b.colour, b.clut, b.texture_page, false);
        last[0] = next[0];
        last[1] = next[1];
    }
}
