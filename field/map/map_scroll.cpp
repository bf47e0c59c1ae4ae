// The map window and the view scroll: the window's start, its shifts as the view glides toward
// its target, and the camera matrix of the field.
#include <cstring>

#include "core/data/area_state.h"
#include "core/media/camera.h"
#include "effects/effects.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_commands.h"
#include "field/map/map_window.h"
#include "field/actors/view.h"

// Keeps a diagonal window of map cells round a gliding view. fld_init_map must run first, with the
// view target already set: it opens the map, places the window origin and fills the slots. After
// that fld_scroll_map moves the view toward its target, collects the movement in the scroll
// offsets, and shifts the window when an offset reaches 512. A shift turns a ring base and refills
// only the slots that enter. Changes that need new geometry set g_map_redraw, a countdown of
// passes on which the cell primitives are rebuilt.
SVector g_view_angles;
// Runs against the map axis in steps of 1/256 cell: a larger map x gives a smaller position.
int32_t g_view_pos_x;
int32_t g_view_pos_z;
int32_t g_view_height;
int16_t g_view_offset_x;
int16_t g_view_offset_y;
int16_t g_view_distance_offset;
uint8_t g_map_redraw;
int32_t g_view_target_x;
int32_t g_view_target_z;
int16_t g_view_scroll_speed;
int16_t g_view_height_step;
uint8_t g_view_scrolling;
SVector g_view_prev_angles;
int16_t g_scroll_offset_x;
int16_t g_scroll_offset_y;
Matrix g_view_matrix;

MapWindowEntry g_map_window[WINDOW_ROWS][WINDOW_COLUMNS];
int32_t g_window_origin_x;
int32_t g_window_origin_z;
uint8_t g_window_row_base;
uint8_t g_window_column_base;
uint8_t g_map_draw_state;
uint8_t g_map_stage;

static constexpr uint16_t AREA_SKY_CROSSING = 189;  // draws its own map
static constexpr int16_t MAP_START_TILT = -682;
static constexpr int16_t MAP_START_YAW = 512;

// A header offset other than 0 stops view height changes from moving the vertical scroll offset.
static bool fixed_screen_offset() { return g_map_info.header.screen_offset_y != 0; }

void fld_window_cell_coords(int row, int column, MapWindowEntry* entry) {
    // One column is a step of +1 in x and -1 in z, and two rows are +1 in both, with odd and even
    // rows interleaved. Row 21, column 13 gives origin x + 24 and origin z - 3.
    const int32_t x = column + (row + 1) / 2 + g_window_origin_x;
    const int32_t z = row / 2 + g_window_origin_z - column;
    // The outermost row and column of the map are never shown.
    if (x < 1 || x >= g_map_info.width - 1 || z < 1 || z >= g_map_info.depth - 1 || fld_cell_index(x, z) == 0) {
        // Cell (0, 0) can stand for an empty slot because column 0 and row 0 of the map are never
        // shown.
        entry->x = entry->z = 0;
        return;
    }
    entry->x = static_cast<uint8_t>(x);
    entry->z = static_cast<uint8_t>(z);
}

// The entering line of a shift: its slots let go of their quads and show the new cells.
static void refill_slot(int row, int column) {
    MapWindowEntry& e = fld_window_entry(row, column);
    fld_release_window_entry(&e);
    fld_window_cell_coords(row, column, &e);
}

static void shifted() {
    g_map_redraw = 2;
    // The slots now stand for other cells, so the object index has to be made again.
    fld_index_cell_objects();
}

void fld_shift_window_right() {
    g_window_origin_x++;
    g_window_origin_z--;
    // Turning the base avoids moving the entries that stay. It comes before the refill, so that
    // the last logical column is the one that entered.
    g_window_column_base = static_cast<uint8_t>((g_window_column_base + 1) % WINDOW_COLUMNS);
    for (int r = 0; r < WINDOW_ROWS; r++) refill_slot(r, WINDOW_COLUMNS - 1);
    shifted();
}

void fld_shift_window_left() {
    g_window_origin_x--;
    g_window_origin_z++;
    // Adding WINDOW_COLUMNS before taking 1 away keeps the value from going negative at base 0.
    g_window_column_base = static_cast<uint8_t>((g_window_column_base + WINDOW_COLUMNS - 1) % WINDOW_COLUMNS);
    for (int r = 0; r < WINDOW_ROWS; r++) refill_slot(r, 0);
    shifted();
}

void fld_shift_window_forward() {
    g_window_origin_x++;
    g_window_origin_z++;
    g_window_row_base = static_cast<uint8_t>((g_window_row_base + 2) % WINDOW_ROWS);
    // A step of one cell in both axes spans two window rows, so two rows enter, and the
    // interleaving of odd and even rows is kept.
    for (int c = 0; c < WINDOW_COLUMNS; c++) {
        refill_slot(WINDOW_ROWS - 2, c);
        refill_slot(WINDOW_ROWS - 1, c);
    }
    shifted();
}

void fld_shift_window_back() {
    g_window_origin_x--;
    g_window_origin_z--;
    g_window_row_base = static_cast<uint8_t>((g_window_row_base + WINDOW_ROWS - 2) % WINDOW_ROWS);
    for (int c = 0; c < WINDOW_COLUMNS; c++) {
        refill_slot(0, c);
        refill_slot(1, c);
    }
    shifted();
}

void fld_set_view_height(int32_t height) {
    const int32_t old = g_view_height;
    g_view_height = height;
    // Keeps the offset's height share at -2 * height, as fld_init_map sets it: raising the view
    // from 0 to 100 lowers the offset by 200.
    if (!fixed_screen_offset()) g_scroll_offset_y = static_cast<int16_t>(g_scroll_offset_y + 2 * (old - height));
    g_map_redraw = 2;
}

void fld_init_map() {
    plat_geo_set_screen_distance(CAMERA_SCREEN_DISTANCE);
    plat_geo_set_offset(160, 120);
    plat_geo_set_back_colour(120, 120, 120);
    for (auto& pair : g_cell_prims)
        for (PrimTexturedQuad& q : pair) {
            plat_init_textured_quad(&q);
            plat_set_raw_texture(&q, 0);
        }
    std::memset(g_cell_prim_info, 0, sizeof g_cell_prim_info);
    g_view_angles = SVector{MAP_START_TILT, 0, MAP_START_YAW, 0};
    g_view_prev_angles = g_view_angles;
    g_view_pos_x = 0x7FFF - (g_view_target_x >> 8);
    g_view_pos_z = 0x8000 - (g_view_target_z >> 8);
    g_map_row_progress = 0;
    // The target sits in window row 21, column 13.
    g_window_origin_x = (g_view_target_x >> 16) - 24;
    g_window_origin_z = (g_view_target_z >> 16) + 3;
    g_view_offset_x = g_view_offset_y = g_view_distance_offset = 0;
    // Comes before the height query and the header read below. If the block is refused, the width
    // is 0 and the window fills with empty slots.
    fld_open_field_map();
    g_view_height = (g_area_flags & 0x08) ? 0 : fld_ground_height(g_view_target_x, g_view_target_z);
    g_map_draw_state = static_cast<uint8_t>((g_area_flags & 1) << 7);
    g_scroll_offset_y = fixed_screen_offset() ? static_cast<int16_t>(g_map_info.header.screen_offset_y)
                                              : static_cast<int16_t>(-2 * g_view_height);
    g_scroll_offset_x = 0;
    g_view_scroll_speed = 0;
    g_view_height_step = 0;
    g_view_scrolling = 0;
    g_height_step_scale = 0;
    // Reset before the window is filled, because map conditions read the stage while the lists
    // run.
    g_map_stage = 0;
    g_map_redraw = 3;
    fld_fill_window_from_origin();
    fld_index_cell_objects();
}

void fld_fill_window_from_origin() {
    // Sets up bases, entries and the free list together. Entries simply drop their quads here,
    // which is sound only because the whole free list is written anew.
    g_window_column_base = WINDOW_COLUMNS - 1;
    g_window_row_base = WINDOW_ROWS - 1;
    for (int r = 0; r < WINDOW_ROWS; r++)
        for (int c = 0; c < WINDOW_COLUMNS; c++) {
            MapWindowEntry& e = fld_window_entry(r, c);
            e.prim = 0;
            fld_window_cell_coords(r, c, &e);
        }
    for (int i = 0; i < CELL_PRIM_PAIRS; i++) g_cell_prim_free[i] = static_cast<uint16_t>(i);
    // Starts at 1 because pair 0 is never handed out: a prim of 0 means that a slot has no quad.
    g_cell_prim_free_pos = 1;
    // Switches are turned off first, since fld_run_map_commands ends by evaluating every cell
    // change.
    fld_apply_initial_cell_changes();
    fld_run_map_commands();
}

// Unlike the full fill, this keeps the bases and the free list and gives back each slot's quad
// before reading its cell again.
void fld_rebuild_window_cells() {
    for (int r = 0; r < WINDOW_ROWS; r++)
        for (int c = 0; c < WINDOW_COLUMNS; c++) refill_slot(r, c);
    shifted();
}

// One axis of the glide: moves the view position by the speed toward the target.
static int32_t glide_step(int32_t d) {
    if (d == 0) return 0;
    g_view_scrolling = 1;
    // The step is not shortened near the target, so the speed has to divide the remaining distance
    // or the view would pass it and turn back.
    return d > 0 ? g_view_scroll_speed : -g_view_scroll_speed;
}

// The distance left, with the target rounded down to a half cell: 0x148123 counts as 0x148000.
static int32_t view_dx() { return ((0x7FFF - g_view_pos_x) << 8) - (g_view_target_x & ~0x7FFF); }
static int32_t view_dz() { return ((0x8000 - g_view_pos_z) << 8) - (g_view_target_z & ~0x7FFF); }

void fld_scroll_map() {
    if (g_area_number == AREA_SKY_CROSSING) {
        fx_block_map_update_view();
        return;
    }
    const int32_t dx = view_dx(), dz = view_dz();
    const bool was_scrolling = g_view_scrolling != 0;
    const int32_t sx = glide_step(dx);
    g_view_pos_x += sx;
    // A move of one cell in +x and -z changes the positions by -256 and +256, giving 512 across
    // and 0 down: exactly one shift to the right.
    g_scroll_offset_x = static_cast<int16_t>(g_scroll_offset_x - sx);
    g_scroll_offset_y = static_cast<int16_t>(g_scroll_offset_y - sx);
    const int32_t sz = glide_step(dz);
    g_view_pos_z += sz;
    g_scroll_offset_x = static_cast<int16_t>(g_scroll_offset_x + sz);
    g_scroll_offset_y = static_cast<int16_t>(g_scroll_offset_y - sz);
    if (dx != 0 || dz != 0 || was_scrolling) {
        // The height moves once a pass however many axes glide, and still moves on a pass that
        // began with the scrolling flag set but no distance left.
        g_view_height += g_view_height_step;
        if (!fixed_screen_offset()) g_scroll_offset_y = static_cast<int16_t>(g_scroll_offset_y - 2 * g_view_height_step);
        g_map_redraw = 2;
        // Measured again after the move, so the flag drops on the same pass that reaches the
        // target.
        if (view_dx() == 0 && view_dz() == 0) g_view_scrolling = 0;
    }
    if (g_scroll_offset_x >= 512) {
        fld_shift_window_right();
        // Takes off one shift and keeps the remainder, so no movement is lost. Each axis shifts at
        // most once a pass.
        g_scroll_offset_x = static_cast<int16_t>(g_scroll_offset_x - 512);
    } else if (g_scroll_offset_x <= -512) {
        fld_shift_window_left();
        g_scroll_offset_x = static_cast<int16_t>(g_scroll_offset_x + 512);
    }
    if (g_scroll_offset_y >= 512) {
        fld_shift_window_forward();
        g_scroll_offset_y = static_cast<int16_t>(g_scroll_offset_y - 512);
    } else if (g_scroll_offset_y <= -512) {
        fld_shift_window_back();
        g_scroll_offset_y = static_cast<int16_t>(g_scroll_offset_y + 512);
    }
    if (g_view_angles.x != g_view_prev_angles.x || g_view_angles.y != g_view_prev_angles.y ||
        g_view_angles.z != g_view_prev_angles.z) {
        g_map_redraw = 3;
        g_view_prev_angles = g_view_angles;
    }
    sys_load_camera_view();
    g_view_matrix = g_geo_matrix;
    // A count of 2 rebuilds on this pass and the next. The test comes last so that shifts and
    // turns made above are drawn at once.
    if (g_map_redraw) {
        fld_build_cell_prims();
        g_map_redraw--;
    }
}
