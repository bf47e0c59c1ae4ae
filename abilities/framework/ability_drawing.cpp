// Drawing order by depth within a map row, and the shared glow and shadow drawers.
#include "abilities/ability_framework.h"

#include <algorithm>

#include "core/media/commit.h"
#include "field/map/map_window.h"
#include "platform/geometry.h"
#include "platform/packets.h"

void abl_depth_list_insert(int32_t x, int32_t z, int32_t* keys, uint8_t* first, uint8_t count,
                           uint8_t size, uint8_t row_offset) {
    const int row = fld_map_row_at(x, z, row_offset);
    if (row < 0 || row >= MAP_ROWS || !plat_prim_fits(size)) {
        g_prim_cursor -= count * size;
        return;
    }
    PacketChain& list = g_row_lists[g_frame_index & 1][row][ROW_LIST_PRIMS];
    for (int pass = 0; pass < count; pass++) {
        int best = 0;
        for (int i = 1; i < count; i++)
            if (keys[i] > keys[best]) best = i;
        if (keys[best] == 0) continue;
        keys[best] = 0;
        plat_chain_append(&list.tail, first + best * size);
    }
}

static uint8_t level(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

void abl_draw_glow_halo() {
    ObjectHead& o = *g_current_object;
    const uint8_t t = task_timer(o);
    const uint8_t r = level(o.colour_r * t), g = level(o.colour_g * t), b = level(o.colour_b * t);
    for (int i = 0; i < 8; i++) {
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
        const int32_t a0 = i * 512, a1 = (i + 1) * 512;
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        auto px = [&](int32_t a, int rad) { return static_cast<float>(o.screen_x + ((plat_geo_cos(a) * rad) >> 12)); };
        auto py = [&](int32_t a, int rad) { return static_cast<float>(o.screen_y + ((plat_geo_sin(a) * rad) >> 12)); };
        q->head.r = r;
        q->head.g = g;
        q->head.b = b;
        q->v0 = {px(a0, 8), py(a0, 8), PRIM_DEFAULT_Z};
        q->v1 = {r, g, b, 0, px(a1, 8), py(a1, 8), PRIM_DEFAULT_Z};
        q->v2 = {1, 1, 1, 0, px(a0, 20), py(a0, 20), PRIM_DEFAULT_Z};
        q->v3 = {1, 1, 1, 0, px(a1, 20), py(a1, 20), PRIM_DEFAULT_Z};
        fld_add_prim_at_row(o.x, o.z, 2, sizeof(PrimGouraudQuad));
    }
}

void abl_draw_shadow_ring() {
    ObjectHead& o = *g_current_object;
    const int inner = task_children(o), outer = 2 * task_children(o);
    const uint8_t grey = level(4 * task_counter(o));
    // Committed in drawing order: the subtract mode, the ring, the usual mode again.
    sys_commit_draw_mode(5, 0x55);
    for (int i = 0; i < 64; i++) {
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) break;
        const int32_t a0 = i * 64, a1 = (i + 1) * 64;
        auto vertex = [](int32_t a, int rad) {
            return SVector{static_cast<int16_t>((plat_geo_cos(a) * rad) >> 12),
                           static_cast<int16_t>((plat_geo_sin(a) * rad) >> 12), 0, 0};
        };
        const SVector v[4] = {vertex(a0, inner), vertex(a1, inner), vertex(a0, outer), vertex(a1, outer)};
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        int32_t dq = 0;
        plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &dq);
        q->head.r = q->head.g = q->head.b = grey;
        q->v1.r = q->v1.g = q->v1.b = grey;
        q->v2.r = q->v2.g = q->v2.b = 1;
        q->v3.r = q->v3.g = q->v3.b = 1;
        sys_commit_primitive(5, sizeof(PrimGouraudQuad));
    }
    sys_commit_draw_mode(5, 0x15);
}
