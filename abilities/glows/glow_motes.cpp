// The screen-space mote drawing the glow particles and the twinkles share.
#include "abilities/glows/glow_motes.h"

#include "abilities/ability_helpers.h"
#include "abilities/magic/magic_draw.h"
#include "field/map/map_window.h"
#include "platform/packets.h"

// Builds each mote from three additive groups round one screen point: a disc, four spokes and four
// rays. glow_mote_draw passes the same AblMoteAt to each, so they share position, map row and
// brightness. Each group sets its draw mode, then fills and links primitives one by one at
// g_prim_cursor. The offset table serves the launch step, which subtracts y: row 1, {-16, 56},
// starts a mote 16 to 23 pixels left of its owner and 56 to 63 above.
const int8_t k_glow_mote_offsets[32][2] = {
    {8, 56},  {-16, 56}, {0, 24},  {-16, 32}, {-8, 48}, {0, 40},   {-8, 40}, {16, 32},
    {0, 24},  {16, 56},  {8, 40},  {16, 48},  {-8, 56}, {-16, 24}, {0, 32},  {-16, 40},
    {0, 48},  {-8, 32},  {8, 48},  {16, 24},  {8, 48},  {-16, 48}, {0, 16},  {-16, 22},
    {-8, 40}, {0, 32},   {-8, 32}, {16, 22},  {0, 16},  {16, 48},  {8, 40},  {16, 48},
};

// trig is fixed point with 4096 as one. The shift rounds down to whole pixels: length 5 at 2048
// gives +2, at -2048 gives -3.
static float along(int16_t centre, int32_t trig, int length) {
    return static_cast<float>(centre + ((trig * length) >> 12));
}

// Carries no colour: a primitive's first vertex takes its colour from the head.
static VertXYZ centre_of(const AblMoteAt& at) {
    return {static_cast<float>(at.screen_x), static_cast<float>(at.screen_y), PRIM_DEFAULT_Z};
}

static VertCXYZ at_point(AblRgb c, float x, float y) { return {c.r, c.g, c.b, 0, x, y, PRIM_DEFAULT_Z}; }

static void link(const AblMoteAt& at, uint32_t size) { fld_add_prim_at_row(at.x, at.z, ABL_ROW_OFFSET, size); }

static void group_mode(const AblMoteAt& at) { abl_draw_mode_at_row(at.x, at.z, ABL_ROW_OFFSET, ABL_WORD_ADD); }

void abl_twinkle_disc_draw(const AblMoteAt& at, int radius, AblRgb centre) {
    group_mode(at);
    const AblRgb rim = abl_grey(at.brightness);
    for (int k = 0; k < 8; k++) {
        // When the packet space runs out the remaining wedges are dropped; those already linked
        // stay.
        if (!plat_prim_fits(sizeof(PrimGouraudTriangle))) return;
        // 4096 is a full turn, so each wedge spans an eighth; at k = 7, a1 is 4096 and meets the
        // first wedge's edge, closing the disc.
        const int32_t a0 = 512 * k, a1 = 512 * (k + 1);
        auto* p = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(p);
        plat_set_semi_transparent(p, 1);
        p->head.r = centre.r;
        p->head.g = centre.g;
        p->head.b = centre.b;
        p->v0 = centre_of(at);
        p->v1 = at_point(rim, along(at.screen_x, plat_geo_sin(a0), radius), along(at.screen_y, plat_geo_cos(a0), radius));
        p->v2 = at_point(rim, along(at.screen_x, plat_geo_sin(a1), radius), along(at.screen_y, plat_geo_cos(a1), radius));
        link(at, sizeof(PrimGouraudTriangle));
    }
}

// Four angles a quarter turn apart, turning one step of 32 every two frames.
static int32_t spoke_angle(uint32_t a0, int j) { return static_cast<int32_t>(((a0 + 8 * j) & 31) * 128); }

void abl_twinkle_spokes_draw(const AblMoteAt& at, uint32_t a0, int length) {
    group_mode(at);
    // Motes are drawn at brightness 16 or less, so this peaks at 96; above 42 it would wrap the
    // byte.
    const uint8_t c = static_cast<uint8_t>(6 * at.brightness);
    for (int j = 0; j < 4; j++) {
        if (!plat_prim_fits(sizeof(PrimGouraudLine))) return;
        const int32_t t = spoke_angle(a0, j);
        auto* l = reinterpret_cast<PrimGouraudLine*>(g_prim_cursor);
        plat_init_gouraud_line(l);
        plat_set_semi_transparent(l, 1);
        l->head.r = l->head.g = l->head.b = c;
        l->v0 = centre_of(at);
        // Grey 1 adds almost nothing, so the spoke fades out towards its tip.
        l->v1 = at_point(abl_grey(1), along(at.screen_x, plat_geo_cos(t), length), along(at.screen_y, plat_geo_sin(t), length));
        link(at, sizeof(PrimGouraudLine));
    }
}

// Unlike the spokes, rays are brightest halfway out and nearly black at both ends. The caller's a0
// is 4 steps ahead, an eighth turn, which puts them between the spokes.
void abl_twinkle_rays_draw(const AblMoteAt& at, uint32_t a0, int length) {
    group_mode(at);
    const AblRgb mid = abl_grey(6 * at.brightness);
    for (int j = 0; j < 4; j++) {
        if (!plat_prim_fits(sizeof(PrimGouraudPolyline3))) return;
        const int32_t t = spoke_angle(a0, j);
        const int32_t c = plat_geo_cos(t), s = plat_geo_sin(t);
        auto* l = reinterpret_cast<PrimGouraudPolyline3*>(g_prim_cursor);
        plat_init_gouraud_polyline3(l);
        plat_set_semi_transparent(l, 1);
        l->head.r = l->head.g = l->head.b = 1;
        l->v0 = centre_of(at);
        l->v1 = at_point(mid, along(at.screen_x, c, length / 2), along(at.screen_y, s, length / 2));
        l->v2 = at_point(abl_grey(1), along(at.screen_x, c, length), along(at.screen_y, s, length));
        link(at, sizeof(PrimGouraudPolyline3));
    }
}
