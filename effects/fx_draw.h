// The effect kinds' drawing library: draw-mode packets, screen rectangles, tiles, sprites and
// triangles written at the packet cursor and committed to one of the eight layers or linked by
// map row, and the projection of a map point. Every effect kind draws through it; a kind that
// needs a packet kind not here adds its writer here rather than a copy of its own.
//
// Each helper writes exactly the one packet it names (fx_draw_full_screen_tint, the one
// composite, writes the pair its comment lists). Draw-mode packets are written by the kinds
// themselves, where their drawing has them: the packets after a draw-mode packet in its layer or
// row take its texture page and blend mode, so one added or left out changes what is drawn.
//
// A packet that does not fit the frame's packet area, or whose map row lies outside the visible
// window, is dropped and the cursor stays.
#pragma once

#include <cstdint>

#include "platform/geometry.h"
#include "platform/packets.h"

struct FxColour {
    uint8_t r, g, b;
};
constexpr FxColour FX_BLACK = {0, 0, 0};

// Where a packet goes: screen-wide packets to a layer (7 drawn first, 0 last), world-anchored ones
// into the map row of a 16.16 point plus an offset, so that they sort with the map and sprites,
// or into a map row's list named by hand (pieces that keep all their packets in one row).
struct FxTarget {
    int8_t layer;        // 0..7; FX_TARGET_ROW: the map row of (x, z); FX_TARGET_ROW_LIST
    int8_t row_offset;   // the offset; for FX_TARGET_ROW_LIST the window row itself
    int32_t x, z;
};
constexpr int8_t FX_TARGET_ROW = -1;
constexpr int8_t FX_TARGET_ROW_LIST = -2;
inline FxTarget fx_to_layer(uint8_t layer) { return {static_cast<int8_t>(layer), 0, 0, 0}; }
inline FxTarget fx_at_row(int32_t x, int32_t z, int row_offset = 0) {
    return {FX_TARGET_ROW, static_cast<int8_t>(row_offset), x, z};
}
inline FxTarget fx_to_row_list(uint8_t row) { return {FX_TARGET_ROW_LIST, static_cast<int8_t>(row), 0, 0}; }

// Commits the `size` bytes written at the cursor to the target and moves the cursor past them.
void fx_commit(const FxTarget& target, uint32_t size);

// A draw-mode packet for the texture page of (colour mode 0..2, blend mode 0..3, video-memory
// corner x, y): blend 0 half back plus half front, 1 back plus front, 2 back minus front, 3 back
// plus a quarter of front. `dither` 1 dithers; `window` null keeps no texture window.
void fx_draw_mode(const FxTarget& target, int colour_mode, int blend_mode, int vram_x, int vram_y,
                  int dither, const RectI16* window = nullptr);
// The same from a texture-page word given whole.
void fx_draw_mode_page(const FxTarget& target, uint16_t texture_page, int dither,
                       const RectI16* window = nullptr);

// A Gouraud quad over the screen rectangle from (x0, y0) to (x1, y1), its corners in the order
// top-left, top-right, bottom-left, bottom-right: the top two in `top`, the bottom two in
// `bottom`. `semi`: drawn with the blend mode in effect.
void fx_draw_gouraud_rect(const FxTarget& target, float x0, float y0, float x1, float y1, FxColour top,
                          FxColour bottom, bool semi);
// A flat triangle in one colour.
void fx_draw_flat_triangle(const FxTarget& target, const float points[3][2], FxColour colour, bool semi);
// A Gouraud triangle: vertex 0 in `first`, vertices 1 and 2 in `rest`.
void fx_draw_gouraud_triangle(const FxTarget& target, const float points[3][2], FxColour first,
                              FxColour rest, bool semi);
// An untextured rectangle of w x h pixels from (x, y), and a one-pixel tile.
void fx_draw_tile(const FxTarget& target, float x, float y, float w, float h, FxColour colour, bool semi);
void fx_draw_pixel(const FxTarget& target, float x, float y, FxColour colour, bool semi);
// The same at depth `z` (a projected point's stored depth).
void fx_draw_pixel(const FxTarget& target, float x, float y, float z, FxColour colour, bool semi);
// A sprite of w x h texels from (u, v) of the current texture page with colour table `clut`,
// modulated by `colour`.
void fx_draw_sprite(const FxTarget& target, float x, float y, uint16_t w, uint16_t h, uint8_t u, uint8_t v,
                    uint16_t clut, FxColour colour, bool semi);

// The whole screen tinted: a draw-mode packet for the 15-bit page at (320, 320) with blend mode
// `blend_mode`, dithered, on layer 6, then a semi-transparent quad from (0, 0) to (320, 320) in
// `colour` on layer 2 (the quad reaches below the 240 lines; only the shown part matters).
void fx_draw_full_screen_tint(int blend_mode, FxColour colour);

// The set pieces' textured quad: the corners in g_fx_quad_vertices (x = map x, y = map z, z the
// height, geometry units; 0 and 1 the texture's top edge) projected with the current transform,
// their depths stored, the texture, colour and flips filled from the map-sprite cell code (raw
// texture off), 72 bytes.
void fx_draw_set_piece_quad(const FxTarget& target, uint32_t cell_code);

// A turned piece draws in a local frame: pushes the geometry matrix and makes the current
// transform g_view_matrix times the rotation of `angles` (about x, z and height, in that order
// of plat_geo_rotation_xyz), translated to `origin` (geometry units) as the view sees it.
// fx_pop_turned_frame puts the matrix back.
void fx_push_turned_frame(const SVector& angles, const SVector& origin);
// The same with the local rotation given whole.
void fx_push_rotated_frame(const Matrix& rotation, const SVector& origin);
void fx_pop_turned_frame();

// A textured band wound up round an upright axis, one step per 16 height units and a sixteenth
// of a turn, from the base's height to 256 units above `top`: at each step the band runs from
// max(h - length, base height) to min(h, top), so it never reaches below the base nor above the
// top. Each step is one opaque textured quad between the last edge and the new one, on `layer`
// or, with FX_TARGET_ROW, linked at the new edge's map row plus `row_offset`. Loads the camera.
struct FxHelixBand {
    int32_t base[3];        // x, z, height word of the axis's foot
    int32_t top;            // height word
    int32_t length;         // height-word units
    int32_t angle;          // of the first edge, 4096 a turn
    int32_t radius;         // times cos and sin (4096 = 1.0) in 16.16: 32 is two cells
    FxColour colour;
    uint16_t texture_page, clut;
    uint8_t u_from, u_to;   // the texels of the last edge and of the new one
    uint8_t v_lower, v_upper;
    int8_t layer;
    int8_t row_offset;
};
void fx_draw_helix_band(const FxHelixBand& band);

// Projects a map point (x, z and height word, 16.16) with the current camera (sys_load_camera_view
// loads the field's) into g_fx_screen_point and answers the screen vertex with its depth.
VertXYZ fx_project_point(int32_t x, int32_t z, int32_t height);
// A projected screen coordinate as an integer: clamped to -32768..32767, and 0 for a point the
// projection could not place (not a number).
int fx_screen_int(float v);

// Screen-space shapes given by their points: a flat line, a flat three-point poly-line, and a
// flat quad whose corners are in the order top-left, top-right, bottom-left, bottom-right.
void fx_draw_line(const FxTarget& target, float x0, float y0, float x1, float y1, FxColour colour, bool semi);
void fx_draw_polyline3(const FxTarget& target, const float points[3][2], FxColour colour, bool semi);
void fx_draw_flat_quad(const FxTarget& target, const float points[4][2], FxColour colour, bool semi);
// A textured quad over the screen rectangle from (x0, y0) to (x1, y1), texels u0..u1 by v0..v1
// of the texture page `texture_page` with colour table `clut` (u0 > u1 mirrors it).
void fx_draw_textured_rect(const FxTarget& target, float x0, float y0, float x1, float y1, uint8_t u0,
                           uint8_t v0, uint8_t u1, uint8_t v1, uint16_t texture_page, uint16_t clut,
                           FxColour colour, bool semi);
// One glyph of the glyph set as a glyph quad from (x, y), w x h pixels, over glyph cell texels
// u0..u1 (of 12) and 0..h.
void fx_draw_glyph(const FxTarget& target, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t u0, uint8_t u1,
                   uint16_t glyph, uint16_t clut);

// ---------------------------------------------------------------------------------------------
// Packets from whole vertices: screen position, depth, colour and texel of each corner. The light
// helpers (effects/fx_draw_lights.h) and the screen lens draw through these.

struct FxVertex {
    float x, y, z;      // screen position and the depth the renderer takes
    FxColour c;         // Gouraud kinds: this corner's colour (vertex 0's is the packet's)
    uint8_t u, v;       // textured kinds: the texel
};

// Gouraud triangle and quad (corner order as the packets': quads 0 1 / 2 3).
void fx_draw_gouraud_triangle(const FxTarget& target, const FxVertex (&v)[3], bool semi);
void fx_draw_gouraud_quad(const FxTarget& target, const FxVertex (&v)[4], bool semi);
// One colour for the whole quad; the corners' own colours are not read.
void fx_draw_flat_quad(const FxTarget& target, const FxVertex (&v)[4], FxColour colour, bool semi);
// Textured quads: `clut` the colour-table word, `texture_page` the page word of the texels.
void fx_draw_textured_quad(const FxTarget& target, const FxVertex (&v)[4], FxColour colour, uint16_t clut,
                           uint16_t texture_page, bool semi);
void fx_draw_gouraud_textured_quad(const FxTarget& target, const FxVertex (&v)[4], uint16_t clut,
                                   uint16_t texture_page, bool semi);
// A copy of a video-memory rectangle to (dest_x, dest_y), made when the packet is drawn: a source
// in the frame's draw area takes what the layers before it have drawn.
void fx_draw_move_image(const FxTarget& target, const RectI16& source, uint32_t dest_x, uint32_t dest_y);
// A texture-window packet: the texels that follow repeat inside `window` (the full 256 x 256
// page ends it).
void fx_draw_texture_window(const FxTarget& target, const RectI16& window);
// A textured quad drawn without colour modulation (the texels as they are).
void fx_draw_raw_textured_quad(const FxTarget& target, const FxVertex (&v)[4], uint16_t clut,
                               uint16_t texture_page, bool semi);
// A flash disc on a screen point: a draw-mode packet for the additive page at (960, 0) on layer
// 1 (dithered when `dither` is 1), then 32 semi-transparent Gouraud triangles from `centre` grey
// at the point to `rim` grey `radius` pixels out, on layer 1, all at `depth`.
void fx_draw_disc_at_point(float x, float y, int32_t radius, uint8_t centre, uint8_t rim, int dither = 0,
                           float depth = 0.01f);
// A Gouraud line from v[0] to v[1], each end in its own colour.
void fx_draw_gouraud_line(const FxTarget& target, const FxVertex (&v)[2], bool semi);
// A flat four-point poly-line through the corners in order (not closed), in one colour.
void fx_draw_polyline4(const FxTarget& target, const FxVertex (&v)[4], FxColour colour, bool semi);

// ---------------------------------------------------------------------------------------------
// Packets of the field gimmicks (laser beams, the shatter's sparks)

// A Gouraud quad through four screen points in strip order (0 and 1 one edge, 2 and 3 the other):
// 0 and 1 in `first`, 2 and 3 in `second`.
void fx_draw_gouraud_quad(const FxTarget& target, const float points[4][2], FxColour first, FxColour second,
                          bool semi);

// The laser beam: the one drawer of every beam between two map points (the barriers of kinds 40,
// 42, 111 and 138, and the beams of kinds 63 and 156), each kind with its colour and style. In
// this order: a draw-mode packet for the additive page at (960, 0), 4-bit and dithered; an opaque
// flat line between the projected ends in the colour; with `fans`, a half fan of 8
// semi-transparent Gouraud triangles round each end away from the other (colour at the end,
// black on the rim); the glow's two quads along the line (fx_draw_beam_glow); with
// `closing_mode`, the same draw-mode packet again without dither. The glow's radius at an end is
// the perspective size of 64 there, one pixel more on odd frames. The ends are projected with the
// field's camera, which the drawer loads.
struct FxBeamEnd {
    int32_t x, z;     // 16.16 map position
    int32_t height;   // height word (16.16, growing upward)
};
struct FxBeamStyle {
    FxTarget target;
    FxColour colour;
    bool fans;
    bool closing_mode;
    bool core_line = true;   // off: fans and glow only (kind 63's flash)
};
void fx_draw_laser_beam(const FxBeamEnd& a, const FxBeamEnd& b, const FxBeamStyle& style);
// The same with the glow's size at the ends given (the drawer above uses 64).
void fx_draw_laser_beam_sized(const FxBeamEnd& a, const FxBeamEnd& b, const FxBeamStyle& style, int16_t glow_size);
// The glow of a beam from screen point A to B: two semi-transparent Gouraud quads, each with A
// and B in `colour` and two black outer corners, A and B moved by their widths toward one angle
// (4096 per turn): quad 1 toward `angle_a`, quad 2 toward `angle_b`.
void fx_draw_beam_glow(const FxTarget& target, FxColour colour, float ax, float ay, float width_a, int32_t angle_a,
                       float bx, float by, float width_b, int32_t angle_b);
// The half fan round a beam's end: 8 semi-transparent Gouraud triangles from `from` in steps of
// 256 (half a turn), `colour` at the point and black on the rim `width` pixels out.
void fx_draw_beam_fan(const FxTarget& target, FxColour colour, float x, float y, float width, int32_t from);
// A beam's width at an end: the perspective size of `size` there, a pixel more on odd frames.
float fx_beam_width(const FxBeamEnd& e, int16_t size);
