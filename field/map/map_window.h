// The visible window of the map: 56 rows by 28 columns of cells around the view, each shown by a
// pre-built pair of textured quads (one per frame buffer) that is re-projected only when the view
// moves, and the per-row packet lists the draw pass splices in row order.
//
// A map row is a line of constant x + z counted from the far edge; window slot (r, c) shows cell
// x = c + (r + 1) / 2 + ox, z = r / 2 + oz - c of the window origin (ox, oz).
#pragma once

#include <cstdint>

#include "platform/geometry.h"
#include "platform/packets.h"

constexpr int WINDOW_ROWS = MAP_ROWS;  // 56
// The draw pass walks row lists 0 to MAP_DRAWN_ROWS - 1, far to near; the last list is never
// drawn, so whatever fills the lists puts its nearest row into NEAREST_DRAWN_ROW.
constexpr int MAP_DRAWN_ROWS = MAP_ROWS - 1;
constexpr int NEAREST_DRAWN_ROW = MAP_DRAWN_ROWS - 1;
constexpr int WINDOW_COLUMNS = 28;
constexpr int DEFERRED_CELL_MAX = WINDOW_ROWS * WINDOW_COLUMNS;

// The primitive word of a window entry.
enum : uint16_t {
    CELL_PRIM_INDEX_MASK = 0x0FFF,
    CELL_Z_WALL_GROUND = 0x1000,
    CELL_X_WALL_GROUND = 0x2000,
    CELL_DEFERRED = 0x4000,  // water: merged with the row's objects
    CELL_UPPER = 0x8000,
};

struct MapWindowEntry {
    uint8_t x;      // both 0: the slot shows nothing
    uint8_t z;
    uint16_t prim;  // index in bits 0-11 and the CELL_ flags
};

// Bookkeeping beside each pair of g_cell_prims.
struct CellPrimInfo {
    uint16_t pending_frame;  // 0 both copies current; f + 1 the copy of frame f still to texture
    uint16_t x_wall;         // pair index of the +x wall, 0 none
    uint16_t z_wall;
};

extern MapWindowEntry g_map_window[WINDOW_ROWS][WINDOW_COLUMNS];  // ring rows and columns
extern CellPrimInfo g_cell_prim_info[CELL_PRIM_PAIRS];
extern uint16_t g_cell_prim_free[CELL_PRIM_PAIRS];
extern uint16_t g_cell_prim_free_pos;
extern int32_t g_window_origin_x;
extern int32_t g_window_origin_z;
extern uint8_t g_window_row_base;
extern uint8_t g_window_column_base;
extern uint8_t g_window_skip;  // columns left out at each side by the last rebuild
extern uint32_t g_deferred_cells[DEFERRED_CELL_MAX];
extern uint16_t g_deferred_cell_count;
// Bit 0: the last rebuild met slots without ground; bit 7: a world-map style area.
extern uint8_t g_map_draw_state;
// The draw pass's row-progress byte, cleared by every map start and view re-centring. The draw
// pass links every row in one go, so nothing waits on it.
extern uint8_t g_map_row_progress;
// Area 82's light sequence writes 0 here while it paints its own backdrop and 1 to give the
// map's backdrop command the screen back.
inline uint8_t& g_map_backdrop_on = g_map_draw_state;
// The per-visit stage byte of story and area code (0 at map start); map condition 0xFExx.
extern uint8_t g_map_stage;
inline uint8_t& g_area_effect_state = g_map_stage;
inline uint8_t& g_area_effect_step = g_map_stage;
inline uint8_t& g_set_piece_signal = g_map_stage;  // the set pieces' name for it

// The ring slot of window row r, column c.
inline MapWindowEntry& fld_window_entry(int r, int c) {
    return g_map_window[(g_window_row_base + 1 + r) % WINDOW_ROWS][(g_window_column_base + 1 + c) % WINDOW_COLUMNS];
}

void fld_init_map();
// The window's slots filled afresh from the origin, as the map's start fills them: the quads the
// slots held are dropped (the free list starts over), then the map's initial cell changes and
// its commands run. The cell objects are left to be indexed again.
void fld_fill_window_from_origin();
// Every window slot recomputed from the window origin, as fld_init_map fills them, and the cell
// objects indexed again: for code that has moved the origin by more than a shift (a looping
// passage). The quads the slots held are released and redrawn.
void fld_rebuild_window_cells();
// The cell of window slot (row, column) from the current origin; (0, 0) off the shown map.
void fld_window_cell_coords(int row, int column, MapWindowEntry* entry);
void fld_shift_window_right();
void fld_shift_window_left();
void fld_shift_window_forward();
void fld_shift_window_back();
void fld_set_view_height(int32_t height);

uint16_t fld_alloc_cell_prim_index();
void fld_free_cell_prim_index(uint16_t index);
void fld_release_window_entry(MapWindowEntry* entry);

// Textures `count` consecutive quads from one cell code; positions are left alone.
void fld_draw_map_sprite(uint32_t code, PrimTexturedQuad* first, int count);
// Textures frame `frame`'s copies of a window entry's pair and walls; answers the CELL_ flags.
uint16_t fld_set_cell_textures(MapWindowEntry* entry, int32_t cx, int32_t cz, int frame);
void fld_build_cell_prims();

// The cell-primitive index shown at world cell (x, z); 0 outside the window or none.
uint16_t fld_cell_prim_index(int32_t x, int32_t z);
// This frame buffer's quad of that index, or null.
PrimTexturedQuad* fld_cell_prim(int32_t x, int32_t z);
// The quads a visible cell shows: `layer` 0 its ground, 1 its +z wall, 2 its +x wall. Refills
// this frame buffer's copy (or both copies) from `code`; false when the cell is not visible or
// shows no such quad.
bool fld_refill_cell_quad(int32_t x, int32_t z, uint32_t layer, uint32_t code, bool both_frames);
// Fills both copies of pair `index` from `code`; pair 0 (none) and indexes past the pairs are
// left alone.
void fld_fill_cell_pair(uint16_t index, uint32_t code);
// A pair's overlay link: the spare word of vertex 2 or 3 (`vertex`) of its second packet, 0 for
// none. Pair 0, indexes past the pairs and other vertices read 0 and are never written.
uint16_t fld_cell_overlay_link(uint16_t index, int vertex);
void fld_set_cell_overlay_link(uint16_t index, int vertex, uint16_t pair);
// Appends the quad of cell pair `index` for frame buffer `frame` through `tail`, then its linked
// overlay pairs (vertex 2's, then vertex 3's), each laid over the cell's own screen points.
void fld_append_cell_quad(uint32_t** tail, uint16_t index, int frame);
// The window row of a map position (16.16) plus `row_offset`.
int fld_map_row_at(int32_t x, int32_t z, int row_offset);
// Links the packet at g_prim_cursor into list 2 of the position's map row and advances the
// cursor by `size`; nothing outside rows 0..55 or past the packet area's limit.
void fld_add_prim_at_row(int32_t x, int32_t z, int row_offset, uint32_t size);
// The same into list 2 of window row `row` itself.
void fld_add_prim_to_row(int row, uint32_t size);
void fld_draw_row_cells(int row);
