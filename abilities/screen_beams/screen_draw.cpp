/*
 * Turns screen points and colours into semi-transparent packets written in place at the shared
 * packet cursor, then committed. The fan and the ring are built from the triangle and the quad,
 * with their points found by stepping an angle. No draw mode is set here, so callers commit the
 * one they want beforehand.
 */
#include "abilities/screen_beams/screen_draw.h"

#include "core/media/commit.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Sine goes to x and cosine to y, so angle 0 points along +y and 1024 along +x: at 1024 the sine
// is 4096, and distance 16 gives 4096 * 16 >> 12 = 16 pixels. Headings from abl_beam_aim fit
// because it passes x before y to the arctangent.
AblScreenPoint abl_screen_along(AblScreenPoint p, int32_t angle, int distance) {
    return abl_screen_xy(p.x + ((plat_geo_sin(angle) * distance) >> 12), p.y + ((plat_geo_cos(angle) * distance) >> 12));
}

template <typename V>
static void put(V& v, AblScreenPoint p, AblRgb c) {
    v.r = c.r;
    v.g = c.g;
    v.b = c.b;
    v.x = static_cast<float>(p.x);
    v.y = static_cast<float>(p.y);
}

// The first vertex is separate because its colour sits in the packet's head, not in the vertex.
template <typename P>
static void put_first(P* packet, AblScreenPoint p, AblRgb c) {
    packet->head.r = c.r;
    packet->head.g = c.g;
    packet->head.b = c.b;
    packet->v0.x = static_cast<float>(p.x);
    packet->v0.y = static_cast<float>(p.y);
}

void abl_screen_triangle(const AblScreenPoint (&p)[3], const AblRgb (&c)[3]) {
    // The check must precede any write at the cursor; a packet that does not fit is skipped whole.
    if (!plat_prim_fits(sizeof(PrimGouraudTriangle))) return;
    auto* t = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
    plat_init_gouraud_triangle(t);
    plat_set_semi_transparent(t, 1);
    put_first(t, p[0], c[0]);
    put(t->v1, p[1], c[1]);
    put(t->v2, p[2], c[2]);
    sys_commit_primitive(3, sizeof(PrimGouraudTriangle));
}

// Points go in zig-zag order, two on one side and then the two opposite in the same direction, not
// round the outline.
void abl_screen_quad(const AblScreenPoint (&p)[4], const AblRgb (&c)[4]) {
    if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
    auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, 1);
    put_first(q, p[0], c[0]);
    put(q->v1, p[1], c[1]);
    put(q->v2, p[2], c[2]);
    put(q->v3, p[3], c[3]);
    sys_commit_primitive(3, sizeof(PrimGouraudQuad));
}

void abl_screen_textured_quad(const AblScreenPoint (&p)[4], const AblRgb (&c)[4], const uint8_t (&uv)[4][2],
                              uint16_t clut, uint16_t page) {
    if (!plat_prim_fits(sizeof(PrimGouraudTexturedQuad))) return;
    auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
    plat_init_gouraud_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    put_first(q, p[0], c[0]);
    put(q->v1, p[1], c[1]);
    put(q->v2, p[2], c[2]);
    put(q->v3, p[3], c[3]);
    q->v0.u = uv[0][0];
    q->v0.v = uv[0][1];
    // The packet has one colour-table word and one page word, carried by the first and second
    // vertices; the other two have none.
    q->v0.word = clut;
    q->v1.u = uv[1][0];
    q->v1.v = uv[1][1];
    q->v1.word = page;
    q->v2.u = uv[2][0];
    q->v2.v = uv[2][1];
    q->v3.u = uv[3][0];
    q->v3.v = uv[3][1];
    sys_commit_primitive(3, sizeof(PrimGouraudTexturedQuad));
}

void abl_screen_glow_fan(AblScreenPoint centre, int count, int radius, AblRgb centre_colour, AblRgb rim_colour) {
    // The count must not be zero, and one that divides 4096 closes the circle exactly: 16 gives
    // steps of 256, while 12 gives 341 and ends 4 units short.
    const int32_t step = 4096 / count;
    for (int j = 0; j < count; j++)
        abl_screen_triangle({centre, abl_screen_along(centre, j * step, radius), abl_screen_along(centre, (j + 1) * step, radius)},
                            {centre_colour, rim_colour, rim_colour});
}

void abl_screen_glow_ring(AblScreenPoint centre, int count, int inner, AblRgb inner_colour, int outer,
                          AblRgb outer_colour) {
    const int32_t step = 4096 / count;
    for (int j = 0; j < count; j++) {
        const int32_t a0 = j * step, a1 = (j + 1) * step;
        // Both inner points precede both outer ones at matching angles, as the quad's zig-zag
        // order needs.
        abl_screen_quad({abl_screen_along(centre, a0, inner), abl_screen_along(centre, a1, inner),
                         abl_screen_along(centre, a0, outer), abl_screen_along(centre, a1, outer)},
                        {inner_colour, inner_colour, outer_colour, outer_colour});
    }
}
