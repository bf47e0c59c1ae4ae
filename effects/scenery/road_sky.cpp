// Area 60's road (21): a tilted view under a screen-fixed sky (ground band, scrolling clouds, a
// white glow under the horizon) and a four-cell-wide road kept flat at the view's row and rising
// half a step per row away from it, so it seems to curve over a crest wherever the party walks.
// Area 156's sea (98): travelling waves through the corner heights round the view, with the area's
// first extra actor kept on the surface.
#include "effects/effects.h"
#include "effects/scenery/scenery.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

constexpr int ROAD_ROW = 42;
constexpr int32_t ROAD_FIRST_COLUMN = 45, ROAD_LAST_COLUMN = 48;
constexpr uint32_t ROAD_LEVEL = 0x20202020;  // every corner 32
constexpr int16_t ROAD_TILT = -832;
constexpr int16_t SEA_VIEW_DISTANCE = 1500;
constexpr int SEA_WINDOW = 35;

// Per frame buffer: the cells' first link before the road's packets went ahead of them, and the
// road's last link word this frame (null until the first).
uint32_t s_cells_head[2];
uint32_t* s_road_last[2];

bool in_packet_buffer(uint32_t link, int frame) {
    const uint32_t first = plat_link_offset(g_packet_buffers[frame]);
    const uint32_t at = link & LINK_OFFSET_MASK;
    return !(link & LINK_BARE) && at >= first && at < first + PACKET_BUFFER_SIZE;
}

// The road's packets of two frames ago still lie ahead of this buffer's cells, in a packet area
// that has been reused since; the cells' list is put back as the map left it.
void road_frame_begins() {
    const int f = g_frame_index & 1;
    PacketChain& cells = g_row_lists[f][ROAD_ROW][ROW_LIST_GROUND];
    if (in_packet_buffer(cells.head, f)) cells.head = s_cells_head[f];
    s_cells_head[f] = cells.head;
    s_road_last[f] = nullptr;
}

// Draws through `draw` into row 42's packet list, then moves what it linked there ahead of the
// row's cells, after the road's packets so far.
template <typename Draw>
void ahead_of_cells(Draw draw) {
    const int f = g_frame_index & 1;
    PacketChain& prims = g_row_lists[f][ROAD_ROW][ROW_LIST_PRIMS];
    uint32_t* const before = prims.tail;
    draw(fx_to_row_list(ROAD_ROW));
    if (prims.tail == before) return;  // dropped: the packet area is full
    const uint32_t first = *before;
    uint32_t* const last = prims.tail;
    prims.tail = before;
    PacketChain& cells = g_row_lists[f][ROAD_ROW][ROW_LIST_GROUND];
    if (!cells.tail || cells.tail == &cells.head) return;  // a row without cells draws nothing
    uint32_t& link = s_road_last[f] ? *s_road_last[f] : cells.head;
    *last = link;
    link = first;
    s_road_last[f] = last;
}

void fx_set_piece_21_init() {
    g_view_tilt = ROAD_TILT;
    plat_geo_set_offset(160, 144);
    g_current_object->state = 1;
}

void clouds() {
    const int32_t s = static_cast<int32_t>((g_frame_counter >> 3) & 255);
    for (int j = 0; j < 3; j++) {
        const int32_t x0 = s + 256 * j - 256, x1 = x0 + 256;
        float left = static_cast<float>(x0), right = static_cast<float>(x1);
        uint8_t u0 = 0, u1 = 255;
        // Clipped to the screen in u, so the texture keeps its place under the edge.
        if (x0 < 0) {
            left = 0;
            u0 = static_cast<uint8_t>(-x0);
        } else if (x1 > 320) {
            right = 320;
            u1 = static_cast<uint8_t>(63 - x0);
        }
        const FxVertex v[4] = {
            {left, 0, PRIM_DEFAULT_Z, FX_BLACK, u0, 0},
            {right, 0, PRIM_DEFAULT_Z, FX_BLACK, u1, 0},
            {left, 64, PRIM_DEFAULT_Z, FX_BLACK, u0, 63},
            {right, 64, PRIM_DEFAULT_Z, FX_BLACK, u1, 63},
        };
        ahead_of_cells([&](const FxTarget& t) { fx_draw_raw_textured_quad(t, v, 0x7980, 153, false); });
    }
}

void road_corner(int32_t x, int32_t z, int b01, int b23) {
    const uint32_t lo = static_cast<uint32_t>(b01 + 32), hi = static_cast<uint32_t>(b23 + 32);
    fld_set_corner_word(x, z, lo | lo << 8 | hi << 16 | hi << 24);
}

// Rows outside the map, and columns past its width, are left alone (the writer skips them).
void road_heights() {
    const int32_t zc = fx_high_half(g_view_target_z);
    for (int32_t x = ROAD_FIRST_COLUMN; x <= ROAD_LAST_COLUMN; x++) {
        fld_set_corner_word(x, zc + 3, ROAD_LEVEL);
        for (int i = 0; i < 10; i++) road_corner(x, zc + i + 4, i / 2, (i + 1) / 2);
        fld_set_corner_word(x, zc - 3, ROAD_LEVEL);
        for (int i = 0; i < 14; i++) road_corner(x, zc - i - 4, (i + 1) / 2, i / 2);
    }
}

void fx_set_piece_21_run() {
    fx_scenery_ground_band(224, 56);
    road_frame_begins();
    clouds();
    ahead_of_cells([](const FxTarget& t) { fx_draw_mode_page(t, 181, 1); });
    const int32_t o = fx_wrap_sub(g_view_target_x, 0x2D0000) >> 15;
    const float bottom[5] = {static_cast<float>(90 - o), static_cast<float>(87 - o), static_cast<float>(85 - o),
                             static_cast<float>(87 - o), static_cast<float>(90 - o)};
    ahead_of_cells([&](const FxTarget& t) { fx_scenery_glow(t, 64, bottom, {255, 255, 255}); });
    ahead_of_cells([](const FxTarget& t) { fx_draw_mode_page(t, 181, 0); });
    road_heights();
}

void (*const k_road_states[])() = {fx_set_piece_21_init, fx_set_piece_21_run};

}  // namespace

void fx_set_piece_21() { dispatch(k_road_states, g_current_object->state); }

void fx_set_piece_21_link_prim(uint32_t size) {
    ahead_of_cells([size](const FxTarget& t) { fx_commit(t, size); });
}

// The wave runs by column: column j of the window is three frames ahead of column j - 1.
void fx_set_piece_98() {
    EffectObject& o = *g_current_object;
    g_view_distance_offset = SEA_VIEW_DISTANCE;
    const int32_t xv = fx_high_half(g_view_target_x), zv = fx_high_half(g_view_target_z);
    const bool first = o.state == 0;
    if (first) {
        fx_corner_wave_take_authored();
        o.state = 1;
    }
    fx_corner_wave_frame(first, xv - 20, zv - 20);
    for (int j = 0; j < SEA_WINDOW; j++) {
        const int32_t a = fx_corner_wave_offset(3 * j), b = fx_corner_wave_offset(3 * j + 3);
        const int32_t offset[4] = {a, b, a, b};
        for (int i = 0; i < SEA_WINDOW; i++) fx_corner_wave_set(xv - 20 + j, zv - 20 + i, offset);
    }
    ObjectHead& boat = g_extra_actors[0].head;
    boat.height = fx_with_high_half(boat.height, fld_ground_height(boat.x, boat.z));
    boat.vertical_velocity = 0;
    g_map_redraw = 2;
}
