// Cell primitives: the ring of free quad pairs, texturing from cell codes, the rebuild that
// projects the window's cells into the row lists, and packets linked by map row.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/media/commit.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/actors/view.h"

// Turns the cells in the window ring into textured quads, row by row, for the current frame.
// fld_build_cell_prims empties the frame's row lists, gives a visible cell a pair of quads (one
// per frame) from a shared free ring, textures it from the map block's definition words, projects
// it and links it into a list of its row. Walls and overlays take pairs from the same ring, so
// releasing a window entry has to hand those back as well. Pair index 0 means no pair throughout.
// Lookups and refills by cell go through the window entry, and fld_draw_row_cells later splices a
// row's upper list onto a draw layer.
CellPrimInfo g_cell_prim_info[CELL_PRIM_PAIRS];
uint16_t g_cell_prim_free[CELL_PRIM_PAIRS];
// Next slot to take from; 0 means empty, because taking the last slot wraps the position to 0.
uint16_t g_cell_prim_free_pos;
uint8_t g_map_row_progress;
uint8_t g_window_skip;
// Row in bits 24-31, lowest corner byte plus 128 in bits 16-23, pair index in the low 16 bits, so
// comparing the upper half orders by row, then height.
uint32_t g_deferred_cells[DEFERRED_CELL_MAX];
uint16_t g_deferred_cell_count;

static constexpr uint8_t MAP_STAGE_NARROW_WINDOW = 35;

// Returns 0 when no pair is left, so callers can store the result directly as "no wall" or "no
// quad". The quads and info of the pair still hold what the last user left.
uint16_t fld_alloc_cell_prim_index() {
    if (g_cell_prim_free_pos == 0) return 0;  // all 1023 in use
    const uint16_t index = g_cell_prim_free[g_cell_prim_free_pos];
    g_cell_prim_free_pos = static_cast<uint16_t>((g_cell_prim_free_pos + 1) % CELL_PRIM_PAIRS);
    return index;
}

// Steps back and stores, which makes the ring a stack: the pair freed last is handed out first. An
// index must be freed once per allocation; a second free would give the same pair to two users.
void fld_free_cell_prim_index(uint16_t index) {
    g_cell_prim_free_pos = static_cast<uint16_t>((g_cell_prim_free_pos + CELL_PRIM_PAIRS - 1) % CELL_PRIM_PAIRS);
    g_cell_prim_free[g_cell_prim_free_pos] = index;
}

// A cell's overlay links go with its pair: freed with it, and never inherited by the next cell
// that takes the pair.
static void drop_overlay_links(uint16_t index) {
    for (int vertex : {2, 3}) {
        const uint16_t overlay = fld_cell_overlay_link(index, vertex);
        if (overlay && overlay < CELL_PRIM_PAIRS) fld_free_cell_prim_index(overlay);
        fld_set_cell_overlay_link(index, vertex, 0);
    }
}

// Gives back the cell's walls, overlays and own pair, then clears the flags with the index. The
// entry keeps its x and z, so a later rebuild can give the cell a new pair.
void fld_release_window_entry(MapWindowEntry* entry) {
    const uint16_t index = entry->prim & CELL_PRIM_INDEX_MASK;
    if (index) {
        CellPrimInfo& info = g_cell_prim_info[index];
        if (info.x_wall) fld_free_cell_prim_index(info.x_wall);
        if (info.z_wall) fld_free_cell_prim_index(info.z_wall);
        drop_overlay_links(index);
        fld_free_cell_prim_index(index);
        info = CellPrimInfo{};
    }
    entry->prim = 0;
}

// A u32 of the map block at a byte offset; 0 past the block.
static uint32_t block_word(uint32_t at) {
    // Compares against size - 4 instead of adding 4 to the offset, so an offset near the top of
    // the range cannot wrap past the check.
    if (at > g_map_info.size - 4) return 0;
    const uint8_t* p = g_field_map + at;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

struct TexCorner {
    uint8_t u, v;
};

// Corner order is that of the corner heights: 0 (-x, -z), 1 (+x, -z), 2 (-x, +z), 3 (+x, +z). Bits
// 8-11 choose the source: all clear addresses a tile directly, so 0x23 gives u 48-63 and v 32-47;
// bit 11 reads table B; otherwise table A is read.
static void cell_code_corners(uint32_t code, TexCorner c[4]) {
    const int set = (code >> 28) & 3;
    if ((code & 0xF00) == 0) {
        // A 16 x 16 tile addressed directly.
        const uint8_t u = static_cast<uint8_t>((code & 0xF) * 16), v = static_cast<uint8_t>(((code >> 4) & 0xF) * 16);
        c[0] = {u, v};
        c[1] = {static_cast<uint8_t>(u + 15), v};
        c[2] = {u, static_cast<uint8_t>(v + 15)};
        c[3] = {static_cast<uint8_t>(u + 15), static_cast<uint8_t>(v + 15)};
    } else if (code & 0x800) {
        const uint32_t table = uint32_t{g_map_info.header.tile_tables[set][1]} * 4;
        // Table B entries take 8 bytes and give all four corners freely, u before v, from the top
        // byte of each word down.
        const uint32_t at = table + 8 * (code & 0x7FF);
        const uint32_t w0 = block_word(at), w1 = block_word(at + 4);
        c[0] = {static_cast<uint8_t>(w0 >> 24), static_cast<uint8_t>(w0 >> 16)};
        c[1] = {static_cast<uint8_t>(w0 >> 8), static_cast<uint8_t>(w0)};
        c[2] = {static_cast<uint8_t>(w1 >> 24), static_cast<uint8_t>(w1 >> 16)};
        c[3] = {static_cast<uint8_t>(w1 >> 8), static_cast<uint8_t>(w1)};
    } else {
        const uint32_t table = uint32_t{g_map_info.header.tile_tables[set][0]} * 4;
        // Table A entries take 4 bytes: u, v and the spans to the far corners. Bits 8-10 only
        // select this table, so 0x105 reads entry 5.
        const uint32_t w = block_word(table + 4 * (code & 0xFF));
        const uint8_t u = static_cast<uint8_t>(w >> 24), v = static_cast<uint8_t>(w >> 16);
        const uint8_t du = static_cast<uint8_t>(w >> 8), dv = static_cast<uint8_t>(w);
        c[0] = {u, v};
        c[1] = {static_cast<uint8_t>(u + du), v};
        c[2] = {u, static_cast<uint8_t>(v + dv)};
        c[3] = {static_cast<uint8_t>(u + du), static_cast<uint8_t>(v + dv)};
    }
    if (code & 0x40000) {  // a quarter turn, before the mirrors
        const TexCorner t[4] = {c[2], c[0], c[3], c[1]};
        std::memcpy(c, t, sizeof t);
    }
    if (code & 0x10000) {
        std::swap(c[0], c[1]);
        std::swap(c[2], c[3]);
    }
    if (code & 0x20000) {
        std::swap(c[0], c[2]);
        std::swap(c[1], c[3]);
    }
}

// Writes texture, colour and blending into count consecutive quads and leaves their positions
// alone. The words of vertices 2 and 3 must stay untouched as well, since overlay links are kept
// there.
void fld_draw_map_sprite(uint32_t code, PrimTexturedQuad* first, int count) {
    TexCorner c[4];
    cell_code_corners(code, c);
    const int set = (code >> 28) & 3;
    const int table = (code >> 24) & 15;
    const bool four_bit = (code & 0x80000000u) != 0;
    // Four-bit palettes lie side by side on row 483, eight-bit ones take a row each: table 3 gives
    // (48, 483) or (0, 486).
    const uint16_t clut = four_bit ? plat_clut_word(16 * table, 483) : plat_clut_word(0, 483 + table);
    const uint16_t page = static_cast<uint16_t>((four_bit ? 0 : 1) << 7 | ((code >> 12) & 3) << 5 | 0x10 |
                                                ((5 + 2 * set) & 15));
    // The mask drops bits 16-18, which are the mirrors and the turn, and leaves brightness in
    // steps of 8.
    const uint8_t bright = static_cast<uint8_t>((code >> 16) & 0xF8);
    for (int i = 0; i < count; i++) {
        PrimTexturedQuad& q = first[i];
        for (int k = 0; k < 4; k++) {
            q.v[k].u = c[k].u;
            q.v[k].v = c[k].v;
        }
        q.v[0].word = clut;
        q.v[1].word = page;
        q.head.r = q.head.g = q.head.b = bright;
        plat_set_semi_transparent(&q, (code >> 15) & 1);
    }
}

// The definition word k; 0 past the block.
static uint32_t definition(uint32_t k) {
    uint32_t w = 0;
    return fld_definition_word(k, &w) ? w : 0;
}

// Textures one frame's quads of the cell and its walls and returns the flags for the entry; the
// caller must combine them with the index. The pair and the wall pairs must already be set,
// because they decide how many definition words are read.
uint16_t fld_set_cell_textures(MapWindowEntry* entry, int32_t cx, int32_t cz, int frame) {
    const uint16_t index = entry->prim & CELL_PRIM_INDEX_MASK;
    CellPrimInfo& info = g_cell_prim_info[index];
    uint32_t n = fld_cell_index(cx, cz);
    const uint32_t ground = definition(n);
    fld_draw_map_sprite(ground, &g_cell_prims[index][frame], 1);
    uint16_t flags = 0;
    if (ground & 0x40000000u) flags |= CELL_UPPER;
    if (ground & 0x4000u) flags |= CELL_DEFERRED;
    // Words follow in the order ground, z wall, x wall, and an absent wall takes no word: with
    // cell index 100, the x wall reads word 102 beside a z wall and word 101 without one.
    if (info.z_wall) {
        const uint32_t code = definition(++n);
        fld_draw_map_sprite(code, &g_cell_prims[info.z_wall][frame], 1);
        // Bit 30 works the other way round for walls: set, it puts the wall in the ground list,
        // while on the ground quad it selects the upper list.
        if (code & 0x40000000u) flags |= CELL_Z_WALL_GROUND;
    }
    if (info.x_wall) {
        const uint32_t code = definition(++n);
        // A zero word means this side shows no wall despite the height step, so its pair goes back
        // to the ring.
        if (code == 0) {
            fld_free_cell_prim_index(info.x_wall);
            info.x_wall = 0;
        } else {
            fld_draw_map_sprite(code, &g_cell_prims[info.x_wall][frame], 1);
            if (code & 0x40000000u) flags |= CELL_X_WALL_GROUND;
        }
    }
    return flags;
}

static void empty_chain(PacketChain& c) {
    c.head = 0;
    // The tail points at the chain's own head, so the first append fills the head. A chain must
    // therefore not be copied or moved while in use.
    c.tail = &c.head;
}

// Signed height of one corner. Off the map the word is 0, so a raised cell on the map's edge sees
// a lower neighbour and gets a wall.
static int8_t corner_byte(int32_t cx, int32_t cz, int i) {
    return static_cast<int8_t>(fld_corner_word(cx, cz) >> (8 * i));
}

// Model-space point of corner i of cell (cx, cz); a cell spans 128 units, a corner byte 16.
static SVector corner_point(int32_t cx, int32_t cz, int i) {
    // Cells are centred on whole coordinates, hence the 64: cell 130 spans x 192 to 320. The
    // vertical axis is negated, so a corner byte of 3 becomes -48.
    const int32_t x = (cx - 128) * 128 - 64 + ((i & 1) ? 128 : 0);
    const int32_t z = (cz - 128) * 128 - 64 + ((i & 2) ? 128 : 0);
    return SVector{static_cast<int16_t>(x), static_cast<int16_t>(z), static_cast<int16_t>(-16 * corner_byte(cx, cz, i)), 0};
}

static void project_quad(PrimTexturedQuad& q, const SVector v[4]) {
    int32_t dq = 0;
    plat_geo_project4_z(&v[0], &v[1], &v[2], &v[3], &q.v[0].x, &q.v[1].x, &q.v[2].x, &q.v[3].x, &dq);
}

// Columns to leave out at each side of the window. At yaw 512 with no distance offset it is 352 /
// 50 - 1 = 6; a yaw 100 away gives 4, and an offset of 1300 takes off 2 more.
static int window_width_skip() {
    int yaw = std::abs(g_view_yaw - 512);
    int k = (352 - yaw) / 50 - 1;
    if (k < 0) k = 0;
    k -= g_view_distance_offset / 650;
    if (k < 0) k = 0;
    if (g_map_draw_state & 0x80) k = std::max(k - 2, 0);
    if (g_map_stage == MAP_STAGE_NARROW_WINDOW) k = 0;
    // At half the columns the rebuild's column loop is already empty; the cap matters because a
    // negative distance offset raises the count.
    return std::min(k, WINDOW_COLUMNS / 2);
}

// Links the cell's quad by its two flags. Deferred alone sets the cell aside on some sprite layers
// and otherwise uses the row's ground list; upper alone uses the upper list; both together use the
// ground list of the row before.
static void place_cell(int row, int limit_row, const MapWindowEntry& e, int frame, PacketChain (&rows)[MAP_ROWS][ROW_LISTS]) {
    const uint16_t index = e.prim & CELL_PRIM_INDEX_MASK;
    if (!(e.prim & CELL_UPPER)) {
        if ((e.prim & CELL_DEFERRED) &&
            (g_field_sprite_layer == 6 || (g_field_sprite_layer == 4 && row > limit_row))) {
            int lowest = 127;
            for (int i = 0; i < 4; i++) lowest = std::min<int>(lowest, corner_byte(e.x, e.z, i));
            // With the array full, the cell is left out of this frame's drawing.
            if (g_deferred_cell_count < DEFERRED_CELL_MAX)
                g_deferred_cells[g_deferred_cell_count++] =
                    static_cast<uint32_t>(row) << 24 | static_cast<uint32_t>(lowest + 128) << 16 | index;
        } else {
            fld_append_cell_quad(&rows[row][ROW_LIST_GROUND].tail, index, frame);
        }
    } else if (e.prim & CELL_DEFERRED) {
        // Row 0 has no row before it and keeps the quad in its own list.
        fld_append_cell_quad(&rows[row > 0 ? row - 1 : 0][ROW_LIST_GROUND].tail, index, frame);
    } else {
        fld_append_cell_quad(&rows[row][ROW_LIST_UPPER].tail, index, frame);
    }
}

void fld_build_cell_prims() {
    const int frame = g_frame_index & 1;
    PacketChain(&rows)[MAP_ROWS][ROW_LISTS] = g_row_lists[frame];
    for (auto& row : rows) {
        empty_chain(row[ROW_LIST_GROUND]);
        empty_chain(row[ROW_LIST_UPPER]);
    }
    g_map_draw_state &= static_cast<uint8_t>(~1);
    g_deferred_cell_count = 0;
    const int k = window_width_skip();
    g_window_skip = static_cast<uint8_t>(k);
    // The window row of the view target plus 8; on sprite layer 4, place_cell defers cells only
    // beyond it.
    const int limit_row = ((g_view_target_x >> 16) - g_window_origin_x) + ((g_view_target_z >> 16) - g_window_origin_z) + 8;
    for (int r = 0; r < MAP_DRAWN_ROWS; r++) {
        for (int c = k; c < WINDOW_COLUMNS - k; c++) {
            MapWindowEntry& e = fld_window_entry(r, c);
            // An entry at (0, 0) is an empty slot; bit 0 of the draw state records that this
            // rebuild met one.
            if (e.x == 0 && e.z == 0) {
                fld_release_window_entry(&e);
                g_map_draw_state |= 1;
                continue;
            }
            SVector v[4];
            for (int i = 0; i < 4; i++) v[i] = corner_point(e.x, e.z, i);
            float screen[3];
            int32_t dq = 0;
            plat_geo_project(&v[0], screen, &dq);
            // Only corner 0 is tested, so the wide margins keep cells whose other corners may
            // still reach the screen. Written as a negated range, the test also rejects a
            // coordinate that is not a number.
            if (!(screen[0] >= -50 && screen[0] <= 370 && screen[1] >= -200 && screen[1] <= 290)) {
                fld_release_window_entry(&e);
                continue;
            }
            uint16_t index = e.prim & CELL_PRIM_INDEX_MASK;
            if (index) {
                CellPrimInfo& info = g_cell_prim_info[index];
                // The other frame's quads are still untextured after allocation. The value is the
                // frame plus 1, so 2 textures frame 1 here and 0 means nothing is due.
                if (info.pending_frame) {
                    const uint16_t flags = fld_set_cell_textures(&e, e.x, e.z, info.pending_frame - 1);
                    e.prim = static_cast<uint16_t>(index | flags);
                    info.pending_frame = 0;
                }
            } else {
                index = fld_alloc_cell_prim_index();
                if (!index) continue;  // tried again on the next rebuild
                // Set before texturing, because fld_set_cell_textures finds the pair through the
                // entry.
                e.prim = index;
                CellPrimInfo& info = g_cell_prim_info[index];
                info = CellPrimInfo{};
                // The pair may have been a wall or an overlay: its spare words link nothing yet.
                for (int vertex : {2, 3}) fld_set_cell_overlay_link(index, vertex, 0);
                // A wall is needed where either end of the neighbour's facing edge lies below this
                // cell's edge; the higher cell owns the wall, and equal heights need none. If the
                // ring is empty the cell simply has no wall until it is released and set up again.
                if (corner_byte(e.x + 1, e.z, 2) < corner_byte(e.x, e.z, 3) ||
                    corner_byte(e.x + 1, e.z, 0) < corner_byte(e.x, e.z, 1))
                    info.x_wall = fld_alloc_cell_prim_index();
                if (corner_byte(e.x, e.z + 1, 1) < corner_byte(e.x, e.z, 3) ||
                    corner_byte(e.x, e.z + 1, 0) < corner_byte(e.x, e.z, 2))
                    info.z_wall = fld_alloc_cell_prim_index();
                const uint16_t flags = fld_set_cell_textures(&e, e.x, e.z, frame);
                e.prim = static_cast<uint16_t>(index | flags);
                info.pending_frame = static_cast<uint16_t>((frame ^ 1) + 1);
            }
            PrimTexturedQuad& quad = g_cell_prims[index][frame];
            project_quad(quad, v);
            // Must follow the projection: linking the quad copies its screen corners into the
            // overlays.
            place_cell(r, limit_row, e, frame, rows);
            const CellPrimInfo& info = g_cell_prim_info[index];
            if (info.x_wall) {
                // Top edge the cell's +x side, bottom edge the neighbour's -x side below it.
                const SVector w[4] = {v[3], v[1], corner_point(e.x + 1, e.z, 2), corner_point(e.x + 1, e.z, 0)};
                PrimTexturedQuad& wall = g_cell_prims[info.x_wall][frame];
                project_quad(wall, w);
                plat_chain_append(&rows[r][(e.prim & CELL_X_WALL_GROUND) ? ROW_LIST_GROUND : ROW_LIST_UPPER].tail, &wall);
            }
            if (info.z_wall) {
                // Top edge this cell's +z side, bottom edge the -z side of the next cell along z.
                const SVector w[4] = {v[2], v[3], corner_point(e.x, e.z + 1, 0), corner_point(e.x, e.z + 1, 1)};
                PrimTexturedQuad& wall = g_cell_prims[info.z_wall][frame];
                project_quad(wall, w);
                plat_chain_append(&rows[r][(e.prim & CELL_Z_WALL_GROUND) ? ROW_LIST_GROUND : ROW_LIST_UPPER].tail, &wall);
            }
        }
    }
    // The index is not compared, and the stable sort keeps cells of equal row and height in the
    // order the loop met them.
    std::stable_sort(g_deferred_cells, g_deferred_cells + g_deferred_cell_count,
                     [](uint32_t a, uint32_t b) { return (a >> 16) < (b >> 16); });
}

// Finds a cell by its diagonals: with origin (100, 100), cell (103, 101) has r = 4 and d = 2, so
// row 4, column 1. Within a row d goes in steps of 2, so halving it gives neighbouring columns.
// The slot's stored coordinates are compared because it may hold another cell or none.
static MapWindowEntry* window_entry_of(int32_t x, int32_t z) {
    const int32_t dx = x - g_window_origin_x, dz = z - g_window_origin_z;
    const int32_t r = dx + dz, d = dx - dz;
    if (r < 0 || r >= WINDOW_ROWS || d < 0 || d >= WINDOW_ROWS) return nullptr;
    MapWindowEntry& e = fld_window_entry(r, d / 2);
    if (e.x != x || e.z != z || (e.x == 0 && e.z == 0)) return nullptr;
    return &e;
}

uint16_t fld_cell_prim_index(int32_t x, int32_t z) {
    const MapWindowEntry* e = window_entry_of(x, z);
    return e ? static_cast<uint16_t>(e->prim & CELL_PRIM_INDEX_MASK) : 0;
}

PrimTexturedQuad* fld_cell_prim(int32_t x, int32_t z) {
    const uint16_t index = fld_cell_prim_index(x, z);
    return index ? &g_cell_prims[index][g_frame_index & 1] : nullptr;
}

// The pair of a visible cell's quad `layer`, or 0.
static uint16_t cell_layer_pair(int32_t x, int32_t z, uint32_t layer) {
    const uint16_t index = fld_cell_prim_index(x, z);
    if (!index) return 0;
    const CellPrimInfo& info = g_cell_prim_info[index];
    return layer == 0 ? index : layer == 1 ? info.z_wall : layer == 2 ? info.x_wall : 0;
}

// Changes only the quads, not the block or the entry's flags, so the look lasts until the cell is
// textured from its definition words again. False when the cell has no such quad at present.
bool fld_refill_cell_quad(int32_t x, int32_t z, uint32_t layer, uint32_t code, bool both_frames) {
    const uint16_t pair = cell_layer_pair(x, z, layer);
    if (!pair) return false;
    if (both_frames) fld_draw_map_sprite(code, &g_cell_prims[pair][0], 2);
    else fld_draw_map_sprite(code, &g_cell_prims[pair][g_frame_index & 1], 1);
    return true;
}

void fld_fill_cell_pair(uint16_t index, uint32_t code) {
    if (index == 0 || index >= CELL_PRIM_PAIRS) return;
    fld_draw_map_sprite(code, &g_cell_prims[index][0], 2);
}

// The links live in the frame 1 quad alone and serve both frames. Vertices 0 and 1 are refused
// because their words hold the palette and the texture page.
static uint16_t* overlay_word(uint16_t index, int vertex) {
    if (index == 0 || index >= CELL_PRIM_PAIRS || (vertex != 2 && vertex != 3)) return nullptr;
    return &g_cell_prims[index][1].v[vertex].word;
}

uint16_t fld_cell_overlay_link(uint16_t index, int vertex) {
    const uint16_t* w = overlay_word(index, vertex);
    return w ? *w : 0;
}

// Only stores the link: a pair that was linked before is not freed here and must be given back
// separately.
void fld_set_cell_overlay_link(uint16_t index, int vertex, uint16_t pair) {
    if (uint16_t* w = overlay_word(index, vertex)) *w = pair;
}

// Links the quad and then its overlays, giving them the same screen corners so they cover it
// exactly. Links of the overlays themselves are not followed.
void fld_append_cell_quad(uint32_t** tail, uint16_t index, int frame) {
    if (index == 0 || index >= CELL_PRIM_PAIRS) return;
    PrimTexturedQuad& quad = g_cell_prims[index][frame];
    plat_chain_append(tail, &quad);
    for (int vertex : {2, 3}) {
        const uint16_t overlay = fld_cell_overlay_link(index, vertex);
        // A pair linked to itself would be appended twice and close the chain into a loop.
        if (overlay == 0 || overlay >= CELL_PRIM_PAIRS || overlay == index) continue;
        PrimTexturedQuad& over = g_cell_prims[overlay][frame];
        for (int k = 0; k < 4; k++) {
            over.v[k].x = quad.v[k].x;
            over.v[k].y = quad.v[k].y;
            over.v[k].z = quad.v[k].z;
        }
        plat_chain_append(tail, &over);
    }
}

// In effect each coordinate is rounded up to a whole cell: with origin (125, 125), a point at
// (130.0, 130.0) lands on row 10, the row of its cell, and one at (130.5, 130.5) on row 12.
int fld_map_row_at(int32_t x, int32_t z, int row_offset) {
    const int32_t cx = (x >> 16) - ((x & 0xFFFF) == 0 ? 1 : 0);
    const int32_t cz = (z >> 16) - ((z & 0xFFFF) == 0 ? 1 : 0);
    return cx + cz - g_window_origin_x - g_window_origin_z + row_offset + 2;
}

void fld_add_prim_at_row(int32_t x, int32_t z, int row_offset, uint32_t size) {
    fld_add_prim_to_row(fld_map_row_at(x, z, row_offset), size);
}

// The packet must already be built at the cursor. If the row is out of range or it does not fit,
// the cursor stays and the next packet is built over it.
void fld_add_prim_to_row(int row, uint32_t size) {
    if (row < 0 || row >= MAP_ROWS || !plat_prim_fits(size)) return;
    plat_chain_append(&g_row_lists[g_frame_index & 1][row][ROW_LIST_PRIMS].tail, g_prim_cursor);
    g_prim_cursor += size;
}

// Commits a draw mode packet to layer 6 even when the row has no upper quads, then splices the
// upper list onto the sprite layer, or onto layer 6 when that number is out of range.
void fld_draw_row_cells(int row) {
    if (row < 0 || row >= MAP_ROWS) return;
    auto* mode = reinterpret_cast<PrimDrawMode*>(g_prim_cursor);
    plat_make_draw_mode(mode, 0, 0, 149, nullptr);
    sys_commit_primitive(6, sizeof(PrimDrawMode));
    PacketChain& upper = g_row_lists[g_frame_index & 1][row][ROW_LIST_UPPER];
    if (upper.tail == &upper.head || upper.tail == nullptr) return;
    const uint8_t layer = g_field_sprite_layer < OT_LAYERS ? g_field_sprite_layer : 6;
    *g_layer_tails[layer] = upper.head;
    // The layer's tail now points into the row's list, so later packets of the layer follow its
    // last quad; emptying the list before drawing would cut the layer's chain.
    g_layer_tails[layer] = upper.tail;
}
