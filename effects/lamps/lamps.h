// Lamps, panels and light shows of the map set pieces: colour-table fades and slot copies, flame
// frames in video memory, crystal panels, the sky backdrop, seals, barriers, the light column,
// jets, area 82's pyramid machine and its light sequence. Each sub-kind runs on
// g_current_object under fx_run_set_piece.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Colour tables (g_clut_image from g_clut_backup; each writer sets g_clut_dirty).

// The image as 32 lines of 16 slots of 16 colours: one slot over another. Slots past 15 or lines
// past 31 are left alone.
void fx_copy_clut_slot(int src_line, int src_slot, int dst_line, int dst_slot);
// Row 4 from the backup with each channel (c x factor) >> 7, bit 15 kept; 128 restores it.
void fx_scale_clut_row4(int32_t factor);
// Colours 160..175 of row 3 from the backup, red and blue x level / 128.
void fx_tint_row3(int32_t level);
// Rows 4 and 5 from the backup, each channel x level / 128 and bit 15 clear; a colour that
// scales to 0 from a non-zero backup is opaque black 0x8000, a backup 0 stays 0.
void fx_fade_rows_4_5(int32_t level);

// ---------------------------------------------------------------------------------------------
// Lamps and panels: indicator lamps (5) and the colour cycle (31) of area 77, the torches (12) of
// area 42, the glow lamps (13) of area 48, the crystal panels of areas 117 (19) and 118 (80).

void fx_set_piece_indicator_lamps();
void fx_set_piece_clut_cycle();
void fx_set_piece_torches();
void fx_set_piece_glow_lamps();
void fx_set_piece_crystal_panels();
void fx_set_piece_crystal_panels_b();
// Flame frame f of a torch or lamp copied over the shown picture (move image, layer 6).
void fx_copy_torch_frame(int torch, int frame);
void fx_copy_lamp_frame(int lamp, int frame);
void fx_draw_lamp_glow(int lamp);
// The current panel with frame f and size s, and its spark line.
void fx_draw_crystal_panel(int frame, int32_t size);
void fx_draw_crystal_panel_b(int frame, int32_t size);
void fx_draw_crystal_spark();
void fx_draw_crystal_spark_b();

// ---------------------------------------------------------------------------------------------
// Lights and colour-table fades: area 49's green tint (20) and pulsing lights (30), area 197's
// sliding lights (85), area 141's dark rectangles (81) and area 198's faded rows (101).

void fx_set_piece_20();
void fx_set_piece_30();
void fx_set_piece_85();
void fx_set_piece_81();
void fx_set_piece_101();
// The checkerboards of pulsing lights of the current object (brightness 0..128).
void fx_light_grid_30(int32_t brightness);
void fx_light_grid_85(int32_t brightness, int32_t slide);

// ---------------------------------------------------------------------------------------------
// Drawing shared by the lights.

struct FxTarget;
struct SVector;
struct FxColour;
// A screen square of half side `half` round the projection of p, all four depths p's: the light
// texels (224, 48)..(255, 79) of the additive page 59, semi-transparent, in `colour`.
void fx_lamp_light_square(const FxTarget& target, const SVector& p, int32_t half, FxColour colour, uint16_t clut);

// ---------------------------------------------------------------------------------------------
// Backdrops, seals, barriers and light shows: area 23's sky (1), area 42's seal (11), the
// barriers of areas 95 (17) and 96 (18), area 119's light column (86), jet spawner (87) and jets
// (88).

void fx_set_piece_sky_gradient();
void fx_set_piece_rising_seal();
void fx_set_piece_barrier_95();
void fx_set_piece_barrier_96();
void fx_set_piece_light_column();
void fx_set_piece_jet_spawner();
void fx_set_piece_jet();
// The backdrop on layer 7, top (r, g, b) to black at the bottom, and the red wash over it.
void fx_draw_vertical_gradient(uint8_t r, uint8_t g, uint8_t b);
void fx_draw_red_wash(int32_t v);
void fx_draw_seal_tiles(int32_t height, uint32_t colour_bits);
void fx_draw_barrier_tiles(int32_t height, int32_t level);
void fx_draw_set_piece_column(int32_t v);
void fx_draw_jet(int32_t a);

// ---------------------------------------------------------------------------------------------
// Area 82's pyramid machine (36) and the light sequence of its scene (63).

void fx_set_piece_36();
void fx_set_piece_63();
// The pyramid of the current object: centre from the low halves of pos_x, pos_z and pos_h, spin
// angle depth_key, brightness screen_y; a pending click in param sounds 513 + param once.
void fx_pyramid_draw();
// One bolt from segment `first` to `end` of the zigzag, scaled by `scale`, turned by `turn` about
// z: origin in g_fx_quad_vertices[0], frame angles in g_fx_quad_vertices[1].
void fx_bolts_draw(int32_t first, int32_t end, int32_t turn, int32_t scale);
// A full-screen Gouraud gradient on layer 6 from a packed word: 5-bit red, green, blue of the top
// edge in bits 0-14, of the bottom edge in bits 16-30.
void fx_draw_screen_gradient(uint32_t packed);
