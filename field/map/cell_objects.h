// The cell objects of the map block: small drawing programs attached to map cells (props,
// panels, steam, animated, shaded and rotating polygons, billboards, fences, shade overlays and
// the switches that swap cells), indexed for the window and drawn row by row.
#pragma once

#include <cstdint>

#include "field/map/map_window.h"

constexpr int CELL_OBJECT_KINDS = 77;

// Per window slot (the ring positions of g_map_window): the word position of the cell's record
// head in the map block plus 1, or 0.
extern uint16_t g_cell_object_index[WINDOW_ROWS][WINDOW_COLUMNS];

// The ground-wave grid that the ground-wave ability effect writes and the wave kinds (40-43)
// read: bit 0 of the flags exchanges x and z; the origin is in cells; each grid byte moves the
// ground by 16 height units.
constexpr int GROUND_WAVE_ROWS = 17;
constexpr int GROUND_WAVE_COLUMNS = 15;
struct GroundWaveGrid {
    uint8_t flags;
    int16_t origin_x;
    int16_t origin_z;
    int8_t cells[GROUND_WAVE_ROWS][GROUND_WAVE_COLUMNS];
};
extern GroundWaveGrid g_ground_wave;

// Indexes the cell objects of the cells inside the window; run at map start and after every
// window shift. A later record for the same cell wins.
void fld_index_cell_objects();
// Splices the row's ground list onto layer 6, then draws the cell objects of the row's slots.
void fld_draw_row_cell_objects(int row);
// Switch the kind-35 objects of cell (x, z) on or off; true when a cell-change record was
// switched. A cell outside the window is switched on its record in the block's list (the last
// one for it), so it shows the change when it scrolls in.
bool fld_cell_state_on(int32_t x, int32_t z);
bool fld_cell_state_off(int32_t x, int32_t z);
// Clears the attribute of (x, z) and takes away the props of the visible cell (x + 1, z).
void fld_clear_cell(int32_t x, int32_t z);
// The ground-wave displacement at a model-space point; 0 outside the grid.
int32_t fld_ground_wave_offset(int32_t model_x, int32_t model_z);
// Whether the switch of visible cell (x, z) stands on: bit 0 of the head of the cell-change
// record its switch object (kinds 35 to 37) names. False outside the window or without one.
bool fld_cell_state_is_on(int32_t x, int32_t z);
// Rewrites the kinds of the cell objects in every record the window indexes: a kind found in
// `from` becomes the kind at the same place in `to`, the other 24 bits of the word stay. The walk
// stops at each record's end, at an object of length 0 and at the block's end.
void fld_swap_window_cell_kinds(const uint8_t* from, const uint8_t* to, int count);
