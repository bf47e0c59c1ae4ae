/*
 * Computes sphere and ground-plane points in fixed point and turns them into Gouraud-shaded quads
 * for ability effects. Sines and cosines come scaled so that 4096 means 1.0, hence the shift by 12
 * after multiplying by one. The points are relative to the current matrix, which the caller has to
 * set beforehand.
 */
#include "abilities/ground/ground_drawing.h"

#include "abilities/ability_framework.h"
#include "core/media/commit.h"
#include "field/map/map_window.h"
#include "platform/packets.h"

SVector abl_sphere_point(int32_t lat, int32_t lon, int32_t r) {
    // At latitude 3072 the cosine is 0, so every longitude meets at the apex; at 2048 it is -1.0
    // and across becomes -r.
    const int32_t across = (plat_geo_cos(lat) * r) >> 12;
    return SVector{static_cast<int16_t>((across * plat_geo_sin(lon)) >> 12),
                   static_cast<int16_t>((across * plat_geo_cos(lon)) >> 12),
                   static_cast<int16_t>((plat_geo_sin(lat) * r) >> 12), 0};
}

static SVector band_point(int32_t angle, int32_t radius) {
    return SVector{static_cast<int16_t>((plat_geo_sin(angle) * radius) >> 12),
                   static_cast<int16_t>((plat_geo_cos(angle) * radius) >> 12), 0, 0};
}

void abl_draw_crescent(int phase, int base, int bulge, int inner, const uint8_t outer[32], uint8_t inner_grey,
                       int layer) {
    const ObjectHead& o = *g_current_object;
    const uint8_t in[3] = {inner_grey, inner_grey, inner_grey};
    SVector outer_prev{}, inner_prev{};
    for (int k = 0; k < 32; k++) {
        // The mask wraps past a full turn: phase 60 with k 5 gives 65 & 63 = 1, so angle 64.
        const int32_t angle = ((phase + k) & 63) * 64;
        const int32_t reach = base + ((plat_geo_sin(64 * k) * bulge) >> 12);
        const SVector outer_now = band_point(angle, reach), inner_now = band_point(angle, inner);
        if (k > 0 && plat_prim_fits(sizeof(PrimGouraudQuad))) {
            const uint8_t out[3] = {outer[k], outer[k], outer[k]};
            const SVector v[4] = {outer_prev, outer_now, inner_prev, inner_now};
            abl_project_gouraud_quad(v, out, in, true);
            if (layer == ABL_AT_ROW)
                fld_add_prim_at_row(o.x, o.z, 2, sizeof(PrimGouraudQuad));
            else
                sys_commit_primitive(static_cast<uint8_t>(layer), sizeof(PrimGouraudQuad));
        }
        // Advances even when a quad was skipped for lack of packet room, so the next quad still
        // spans one step.
        outer_prev = outer_now;
        inner_prev = inner_now;
    }
}

void abl_draw_glow_ring(int segments, int32_t step, int outer, int inner, uint8_t grey) {
    static const uint8_t k_dark[3] = {1, 1, 1};
    const uint8_t lit[3] = {grey, grey, grey};
    sys_commit_draw_mode(5, 53);
    abl_draw_ground_ring(segments, step, outer, lit, inner, k_dark, 5);
    sys_commit_draw_mode(5, 21);
}
