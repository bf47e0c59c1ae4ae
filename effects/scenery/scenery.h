// Scenery set pieces: area 189's block-tiled ground, view and day-and-night sky (68), the road
// sky of area 60 (21), the sea of area 156 (98), and the ambient pieces that only colour or move
// an area's scenery: the pulsing tints (54, 84), the rippling floor (61), the water sheet (64)
// and the drifting shadows (75, 76).
#pragma once

#include <array>
#include <cstdint>

#include "core/data/game_state.h"
#include "effects/fx_draw.h"
#include "platform/packets.h"

// Area 189's clock, 0..959 frames of night, dawn, day and dusk: the travel's step counter.
inline uint16_t& g_sky_clock = g_travel_steps;

// Area 189's world is 256 x 256 cells of 16 x 16-cell blocks, each a block of the map's one
// 96 x 96-cell height field: entry (cell z & 0xF0) | (cell x >> 4) holds the stored block's
// row << 4 | column.
extern const std::array<uint8_t, 256> g_height_block_map;
constexpr int BLOCK_FIELD_CELLS = 96;
// Whether the loaded map holds the whole height field; a smaller one has no ground to show.
bool fx_block_field_loaded();
// The corner-height word (bytes b0..b3) and the cell index of record q of the height field.
uint32_t fx_block_field_corners(uint32_t q);
uint16_t fx_block_field_cell_index(uint32_t q);
// Record q of the height field that shows world cell (cx, cz), the cells taken modulo 256.
uint32_t fx_block_record(int32_t cx, int32_t cz);

// Sub-kind 68: the sky, the map tints and the leader's double.
void fx_set_piece_68();
void fx_sky_update_double();
void fx_sky_draw();
void fx_sky_draw_beacon(int32_t brightness, int32_t x);
void fx_sky_draw_stars(int32_t intensity);
void fx_sky_draw_star_halo(const PrimTile1& star);
// Links the packet at the cursor into map row 45's packet list, dropped when it does not fit.
void fx_sky_link_prim(uint32_t size);

// The map view of area 189 (fx_block_map_update_view, effects/effects.h): the visible cells of
// the block-tiled world rebuilt into the cell pairs and the ground lists of the frame's map rows.
void fx_block_map_rebuild_window();
void fx_block_map_fill_cell(uint32_t code, PrimTexturedQuad* packet);

// Sub-kind 21 (the road of area 60) and 98 (the sea of area 156).
void fx_set_piece_21();
// Links the packet at the cursor ahead of the map cells of map row 42, after the packets the road
// linked there so far this frame (its run state starts each frame's list), dropped when it does
// not fit; the row's cells and the packets ahead of them are drawn only while the row holds cells.
void fx_set_piece_21_link_prim(uint32_t size);
void fx_set_piece_98();

// The ambient pieces.
void fx_set_piece_54();
void fx_set_piece_84();
void fx_set_piece_61();
void fx_set_piece_64();
void fx_set_piece_64_draw(int32_t t);
void fx_set_piece_75();  // also sub-kind 76

// The screen-fixed ground band of the skies: a raw-textured strip 32 lines high from `top`, its
// 32 x 32 texture window at (window_x, 0) of page 149, on layer 7.
void fx_scenery_ground_band(int16_t window_x, float top);
// The four horizon glow quads over the x spans 0-60, 60-160, 160-260, 260-320: top corners at
// `top` in `colour`, bottom corners black at bottom[k] for span edge k.
void fx_scenery_glow(const FxTarget& target, float top, const float bottom[5], FxColour colour);

// The waves that sub-kinds 61 and 98 run through a 35 x 35-cell window of the map's corner
// heights. Each corner stands at its authored height (the map as the piece first saw it) plus
// w(t + lead) - w(base + lead - 1), which is what adding each frame's change of the wave since
// frame `base` gives; a move of the window (or a restart) makes the current frame the base, so
// the corners never drift, and the sums saturate at the byte's range. The piece keeps the base
// frame in aux_c (work_word) and the window's first cell in aux_a and aux_b (carrier,
// carrier_offset).
//
// w(p): a sine of period 32 with values -4..4.
int32_t fx_corner_wave_w(uint32_t p);
// Takes the map's corner heights as the authored ones.
void fx_corner_wave_take_authored();
// Starts this frame of the current object's wave: a new window origin or `restart` makes this
// frame the base.
void fx_corner_wave_frame(bool restart, int32_t x0, int32_t z0);
// w(t + lead) - w(base + lead - 1) for this frame.
int32_t fx_corner_wave_offset(int32_t lead);
// Writes cell (cx, cz): each corner its authored byte plus offset[i], saturated; off the map
// nothing is written.
void fx_corner_wave_set(int32_t cx, int32_t cz, const int32_t offset[4]);
