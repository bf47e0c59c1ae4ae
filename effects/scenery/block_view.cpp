// Area 189's map view: the view sits on its target at once, the field camera is rebuilt every
// frame, and on a redraw request the window of the block-tiled world that the view's sector
// looks over is rebuilt into the cell pairs and the ground lists of the frame being built.
#include <algorithm>

#include "effects/effects.h"
#include "effects/scenery/scenery.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "platform/geometry.h"
#include "platform/packets.h"

namespace {

constexpr int32_t VIEW_DISTANCE = 4500;

// Per view sector: the window's first cell relative to the view, and the cell steps per column
// and per two rows, along x and along z.
struct WindowWalk {
    int8_t x0, x_col, x_rows, z0, z_col, z_rows;
};
const WindowWalk k_window_walks[8] = {
    {-20, 1, 0, 14, 0, -2},  {-7, 1, -1, 21, -1, -1}, {14, 0, -2, 20, -1, 0}, {21, -1, -1, 7, -1, 1},
    {20, -1, 0, -14, 0, 2},  {7, -1, 1, -21, 1, 1},   {-14, 0, 2, -20, 1, 0}, {-21, 1, 1, -7, 1, -1},
};

int8_t corner(uint32_t word, int i) { return static_cast<int8_t>(word >> (8 * i)); }

// Vertex 0 of a cell on screen: the lower half of the screen is wider, as the ground fans out.
bool on_screen(const float xy[2]) {
    return (xy[1] > 120 && xy[0] > -200 && xy[0] < 520) || (xy[1] < 121 && xy[0] > -50 && xy[0] < 370);
}

void empty(PacketChain& c) {
    c.head = 0;
    c.tail = &c.head;
}

// The view position's cell as a byte, shifted so the window's origin lands above 0.
int32_t origin(int32_t first, int32_t pos) {
    return first - static_cast<uint8_t>((pos >> 8) + 128) + 256;
}

}  // namespace

void fx_block_map_fill_cell(uint32_t code, PrimTexturedQuad* packet) {
    // The pair may have held anything another area's map left; it is a plain textured quad now.
    plat_init_textured_quad(packet);
    plat_set_semi_transparent(packet, 0);
    packet->head.r = packet->head.g = packet->head.b = 128;
    const uint8_t u = static_cast<uint8_t>((code & 15) * 16), v = static_cast<uint8_t>(code & 0xF0);
    const uint8_t us[4] = {u, static_cast<uint8_t>(u + 15), u, static_cast<uint8_t>(u + 15)};
    const uint8_t vs[4] = {v, v, static_cast<uint8_t>(v + 15), static_cast<uint8_t>(v + 15)};
    for (int i = 0; i < 4; i++) {
        packet->v[i].u = us[i];
        packet->v[i].v = vs[i];
    }
    packet->v[0].word = static_cast<uint16_t>((((code >> 24) & 15) + 483) * 64);
    packet->v[1].word = 149;
}

void fx_block_map_rebuild_window() {
    PacketChain(&rows)[MAP_ROWS][ROW_LISTS] = g_row_lists[g_frame_index & 1];
    for (auto& row : rows) {
        empty(row[ROW_LIST_GROUND]);
        empty(row[ROW_LIST_UPPER]);
    }
    // This view collects none of the depth-sorted cells of the normal rebuild.
    g_deferred_cell_count = 0;
    if (!fx_block_field_loaded()) return;
    const int s = ((g_view_yaw + 256) >> 9) & 7;
    const WindowWalk& w = k_window_walks[s];
    // Window row i goes into the drawn list i rows in from the nearest; an odd sector's 56th row,
    // the farthest, has no drawn list left and is not built.
    const int row_count = std::min((s & 1) ? 56 : 44, MAP_DRAWN_ROWS), column_count = (s & 1) ? 28 : 40;
    const int32_t x0 = origin(w.x0, g_view_pos_x), z0 = origin(w.z0, g_view_pos_z);
    g_window_origin_x = x0;
    g_window_origin_z = z0;
    // Every rebuild hands out the pairs afresh; pair 0 stays the field's "none".
    for (int i = 0; i < CELL_PRIM_PAIRS; i++) g_cell_prim_free[i] = static_cast<uint16_t>(i);
    g_cell_prim_free_pos = 1;
    const int frame = g_frame_index & 1;
    for (int i = 0; i < row_count; i++)
        for (int j = 0; j < column_count; j++) {
            const int32_t cx = (w.x_rows * i) / 2 + w.x_col * j + x0;
            const int32_t cz = (w.z_rows * (i + 1)) / 2 + w.z_col * j + z0;
            const uint32_t q = fx_block_record(cx, cz);
            const uint32_t corners = fx_block_field_corners(q);
            const int16_t x = static_cast<int16_t>(cx * 128 - 16448), z = static_cast<int16_t>(cz * 128 - 16448);
            const int16_t x1 = static_cast<int16_t>(x + 128), z1 = static_cast<int16_t>(z + 128);
            const SVector v0 = {x, z, static_cast<int16_t>(-16 * corner(corners, 0)), 0};
            float xy0[2] = {0, 0};
            int32_t dq = 0;
            plat_geo_project(&v0, xy0, &dq);
            if (!on_screen(xy0)) continue;
            const uint16_t pair = fld_alloc_cell_prim_index();
            if (pair == 0) return;  // every pair taken: the rest of the window waits for the next rebuild
            PrimTexturedQuad* packet = &g_cell_prims[pair][frame];
            uint32_t code = 0;
            fld_definition_word(fx_block_field_cell_index(q), &code);
            fx_block_map_fill_cell(code, packet);
            const SVector v1 = {x1, z, static_cast<int16_t>(-16 * corner(corners, 1)), 0};
            const SVector v2 = {x, z1, static_cast<int16_t>(-16 * corner(corners, 2)), 0};
            const SVector v3 = {x1, z1, static_cast<int16_t>(-16 * corner(corners, 3)), 0};
            packet->v[0].x = xy0[0];
            packet->v[0].y = xy0[1];
            plat_geo_project3(&v1, &v2, &v3, &packet->v[1].x, &packet->v[2].x, &packet->v[3].x, &dq);
            plat_geo_store_z_textured_quad(packet);
            plat_chain_append(&rows[NEAREST_DRAWN_ROW - i][ROW_LIST_GROUND].tail, packet);
        }
}

void fx_block_map_update_view() {
    g_view_pos_x = fx_wrap_sub(0x800000, g_view_target_x) >> 8;
    g_view_pos_z = fx_wrap_sub(0x800000, g_view_target_z) >> 8;
    if (g_view_angles.x != g_view_prev_angles.x || g_view_angles.y != g_view_prev_angles.y ||
        g_view_angles.z != g_view_prev_angles.z) {
        g_map_redraw = 3;
        g_view_prev_angles = g_view_angles;
    }
    Matrix view = {};
    plat_geo_rotation_xyz(&g_view_angles, &view);
    // The view position wrapped into -16384..16383 geometry units: the world repeats every 256 cells.
    const SVector at = {static_cast<int16_t>((((g_view_pos_x >> 1) - 16384) & 0x7FFF) - 16384),
                        static_cast<int16_t>((((g_view_pos_z >> 1) - 16384) & 0x7FFF) - 16384),
                        static_cast<int16_t>(g_view_height >> 1), 0};
    LVector r = {};
    plat_geo_apply_matrix_sv(&view, &at, &r);
    const LVector t = {fx_wrap_add(g_view_offset_x, r.x), fx_wrap_add(g_view_offset_y, r.y),
                       fx_wrap_add(fx_wrap_add(g_view_distance_offset, r.z), VIEW_DISTANCE)};
    plat_geo_set_translation(&view, &t);
    plat_geo_set_rotation(&view);
    plat_geo_set_translation_current(&view);
    g_view_matrix = view;
    if (g_map_redraw) {
        fx_block_map_rebuild_window();
        g_map_redraw--;
    }
}
