// The ordering-table walker and the 3D device's packet drawing: the walk from layer 7 to
// layer 0, the state-change packets, the console colour and blend rules, and one handler per
// drawing command. Both renderers share the walk; each gives a table of handlers indexed by
// kind / 4, so the software path mirrors this one.
#pragma once

#include <cstdint>

#include "platform/gfx/device3d.h"
#include "platform/packets.h"

using PrimHandler = void (*)(PrimPacket*);
constexpr int PRIM_HANDLER_COUNT = 64;  // kind >> 2

// The 3D device's handlers (null where the walk passes over a kind).
extern const PrimHandler k_d3d_handlers[PRIM_HANDLER_COUNT];
// The software path's handlers: the software renderer hands its table over when it starts
// (until then its walks obey the state packets and draw nothing).
void plat_set_software_handlers(const PrimHandler* table);

extern RenderVertex g_render_vertices[4];
extern uint8_t g_cached_shade_mode;  // 0 after start-up, SHADE_FLAT or SHADE_GOURAUD
extern uint8_t g_alpha_modulate;     // 1: texel alpha x diffuse alpha; 0: diffuse alone

// A new device starts at its defaults: the cached shade mode and alpha source follow
// (called whenever a device is created, so a request after F7/F8 reaches the new one).
void plat_reset_render_state_cache();

// Draws the chain from `entry` (the frame loop passes entry 7 of the frame's table). Nothing at
// all when the current draw environment has draw-on-display 0. After a drawn walk the caches'
// used-this-frame marks are cleared and the picture is written back into the draw area.
void plat_draw_ordering_table(uint32_t* entry);

// The state-change packets both paths obey (0xF4 only on the 3D path); false for other kinds.
bool plat_apply_state_packet(PrimPacket* p, bool device3d);

void plat_console_colour_to_argb(uint8_t r, uint8_t g, uint8_t b, uint8_t command,
                                 uint16_t texture_page, uint32_t* diffuse, uint32_t* specular);
void plat_set_blend_mode(uint8_t command, uint16_t texture_page);
void plat_set_shade_mode(int mode);
void plat_set_alpha_source(int modulate);
// Vertex i of g_render_vertices from console screen coordinates.
void plat_set_render_vertex(int i, float x, float y, float z, uint32_t diffuse, uint32_t specular,
                            float tu, float tv);
// g_tex_coord_table[i], i clamped to 0..255.
float plat_tex_coord(int i);
// One DrawPrimitive of the first `count` render vertices.
void plat_draw_render_vertices(PrimitiveType type, int count);

// The single-texel shortcut: the converted colour of texel (u, v) of the page through the CLUT,
// read at the page's colour depth; and a head's colour replaced by that colour x colour / 128,
// losing its textured bit (the handler applies it to a copy: the packet is left as it was).
uint32_t plat_texel_lookup(uint16_t texture_page, uint16_t clut, uint8_t u, uint8_t v);
void plat_texel_colour(PrimPacket* head, uint32_t texel);

// Smallest z the handlers divide by: a z of 0 (or less) would give an infinite weight.
constexpr float RENDER_MIN_Z = 1e-4f;

void plat_d3d_draw_flat_triangle(PrimPacket* p);
void plat_d3d_draw_textured_triangle(PrimPacket* p);
void plat_d3d_draw_flat_quad(PrimPacket* p);
void plat_d3d_draw_textured_quad(PrimPacket* p);
void plat_d3d_draw_gouraud_triangle(PrimPacket* p);
void plat_d3d_draw_gouraud_textured_triangle(PrimPacket* p);
void plat_d3d_draw_gouraud_quad(PrimPacket* p);
void plat_d3d_draw_gouraud_textured_quad(PrimPacket* p);
void plat_d3d_draw_flat_line(PrimPacket* p);
void plat_d3d_draw_flat_polyline3(PrimPacket* p);
void plat_d3d_draw_flat_polyline4(PrimPacket* p);
void plat_d3d_draw_gouraud_line(PrimPacket* p);
void plat_d3d_draw_gouraud_polyline3(PrimPacket* p);
void plat_d3d_draw_gouraud_polyline4(PrimPacket* p);
void plat_d3d_draw_tile(PrimPacket* p);
void plat_d3d_draw_sprite(PrimPacket* p);
void plat_d3d_draw_tile1(PrimPacket* p);
void plat_d3d_draw_sprite8(PrimPacket* p);
void plat_d3d_draw_sprite16(PrimPacket* p);
// Commands 0x6C and 0x84 (platform/gfx/glyphs.h).
void plat_d3d_draw_glyph_quad(PrimPacket* p);
void plat_d3d_draw_part_sprite(PrimPacket* p);

// Writes the finished picture of the back buffer into the draw area of video memory, one pixel
// for each screen-scale block, as 15-bit pixels, so that effects reading "the screen" from video
// memory find what was drawn.
void plat_capture_screen_to_vram(const RectI16* draw_area);
