// The software renderer (rendering device 0): one handler per drawing command, each turning its
// packet into a RasterSetup and filling spans into the back buffer with the span fillers of
// platform/gfx/pixels.h. Scanline-table rasterisers over integer screen coordinates; the screen is
// taken as 640 x 480 whatever the display mode.
#pragma once

#include <cstdint>

#include "platform/packets.h"
#include "platform/gfx/render3d.h"

constexpr int SW_SCREEN_WIDTH = 640;
constexpr int SW_SCREEN_HEIGHT = 480;

enum : uint8_t {
    RASTER_BLEND_MASK = 0x07,  // 0 opaque, 1..4 = semi-transparency mode 0..3 plus 1
    RASTER_FOUR_VERTICES = 0x80,
};

struct RasterColour {
    uint8_t r, g, b, pad;
};
static_assert(sizeof(RasterColour) == 4);

struct RasterPoint {
    int16_t y, x;
};

struct RasterTexel {
    uint8_t u, v;
};

// One primitive as the rasterisers take it, vertices in polygon order.
struct RasterSetup {
    uint8_t r, g, b;  // vertex 0 (the packet's head colour)
    uint8_t flags;
    RasterColour colour[3];  // vertices 1..3, Gouraud kinds only
    RasterPoint pos[4];
    RasterTexel uv[4];
};
static_assert(sizeof(RasterSetup) == 40);

extern RasterSetup g_raster_setup;

// The handler table the walker uses on the software path (null: the kind is passed over).
extern const PrimHandler k_sw_handlers[PRIM_HANDLER_COUNT];

void plat_sw_draw_flat_triangle(PrimPacket* p);
void plat_sw_draw_textured_triangle(PrimPacket* p);
void plat_sw_draw_flat_quad(PrimPacket* p);
void plat_sw_draw_textured_quad(PrimPacket* p);
void plat_sw_draw_gouraud_triangle(PrimPacket* p);
void plat_sw_draw_gouraud_textured_triangle(PrimPacket* p);
void plat_sw_draw_gouraud_quad(PrimPacket* p);
void plat_sw_draw_gouraud_textured_quad(PrimPacket* p);
void plat_sw_draw_tile(PrimPacket* p);
void plat_sw_draw_sprite(PrimPacket* p);
void plat_sw_draw_tile1(PrimPacket* p);
void plat_sw_draw_glyph_quad(PrimPacket* p);
void plat_sw_draw_sprite8(PrimPacket* p);
void plat_sw_draw_sprite16(PrimPacket* p);
void plat_sw_draw_part_sprite(PrimPacket* p);

// Locks the back buffer and the texture, rasterises g_raster_setup textured, unlocks both.
void plat_sw_draw_textured(uint16_t texture_page, uint16_t clut);
// The locked texels (256 x 256) of the page's texture for the CLUT, building or rebuilding it
// as needed; *surface gets the locked surface. Null (nothing to draw) when no texture exists.
uint8_t* plat_sw_prepare_texture(uint16_t texture_page, uint16_t clut, Surface** surface);

// `screen` is the locked back buffer (pitch g_gfx.back_pitch).
void plat_sw_raster_flat(uint8_t* screen, const RasterSetup* s);
void plat_sw_raster_gouraud(uint8_t* screen, const RasterSetup* s);
void plat_sw_raster_textured(uint8_t* screen, const uint8_t* texels, const RasterSetup* s);

// One edge, from vertex a to vertex b of the set-up, into the scanline tables.
void plat_sw_walk_edge_flat(const RasterSetup* s, int a, int b);
void plat_sw_walk_edge_gouraud(const RasterSetup* s, int a, int b);
void plat_sw_walk_edge_textured(const RasterSetup* s, int a, int b);

// The 24 x 24 glyph of a 32 x 32 surface at the set-up's vertex 0, tinted by its colour.
void plat_sw_blit_glyph24(uint8_t* screen, const uint8_t* glyph, const RasterSetup* s);
