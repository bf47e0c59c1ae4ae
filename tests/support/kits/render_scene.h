// Builders for renderer tests: a 3D device started headless at 640 x 480, and
// ordering tables filled packet by packet in the link arena.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/packets.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/surface.h"

// Headless backend, graphics device `device` (1: the CPU 3D device, 0: software) in a window,
// video memory and every cache empty, draw environment 0, 0, 320, 240 drawn on display.
// With `no_alpha_format` the 3D device offers only a texture format without alpha. False when
// the device could not be made.
bool render_start(int device = 1, int desktop_depth = 32, bool no_alpha_format = false);
// The same with the OpenGL device as record 1 (the CPU 3D device is record 2), started as
// device `device`; false when no OpenGL context can be made here (or the device could not be).
bool render_start_opengl(int device = 1, int desktop_depth = 32, bool no_alpha_format = false);
// The same with `drivers` as the only drivers, started as device 1 (the first of them).
bool render_start_with(const GfxDriver* drivers, int count, int desktop_depth = 32);
// Whether an OpenGL context can be made here.
bool render_opengl_available();
// Where none can, the OpenGL tests skip, saying so; with TARN_REQUIRE_OPENGL=1 (as CI runs them
// once more) they fail instead, so that a machine that should make one is not passed over.
#define SKIP_WITHOUT_OPENGL()                                                              \
    do {                                                                                   \
        if (!render_opengl_available()) {                                                  \
            if (render_opengl_required()) FAIL() << "no OpenGL context can be made here";  \
            GTEST_SKIP() << "no OpenGL context can be made here";                          \
        }                                                                                  \
    } while (0)
bool render_opengl_required();
void render_stop();

// A frame being built: its table and packets live in the first frame record and packet buffer.
struct RenderScene {
    OrderingTable* ot;
    uint32_t* tails[OT_LAYERS];
    uint8_t* cursor;

    RenderScene();
    // Room for a zeroed packet of T, linked behind the layer's last packet.
    template <typename T>
    T* add(int layer) {
        T* p = reinterpret_cast<T*>(cursor);
        std::memset(p, 0, sizeof(T));
        cursor += (sizeof(T) + 3) & ~size_t{3};
        link(layer, p);
        return p;
    }
    void link(int layer, void* packet);
    // Walks the table (entry 7) with the renderer.
    void draw();
};

// A 4-bit texture page of texels 1..15 at (320, 0), its colour table on line 480, for frames of
// many cell quads.
void load_cell_page();
// A screen of 16 x 16 textured Gouraud cell quads of that page on `layer` (15 rows of 20), as the
// field draws its map cells; `frame` is anything with add<T>(layer).
template <typename Frame>
void add_cell_quads(Frame& frame, int layer) {
    const uint16_t page = plat_texture_page_word(0, 0, 320, 0), clut = plat_clut_word(0, 480);
    for (int cy = 0; cy < 15; ++cy)
        for (int cx = 0; cx < 20; ++cx) {
            auto* q = frame.template add<PrimGouraudTexturedQuad>(layer);
            plat_init_gouraud_textured_quad(q);
            const float x = static_cast<float>(cx * 16), y = static_cast<float>(cy * 16);
            const uint8_t u = static_cast<uint8_t>(cx * 16), v = static_cast<uint8_t>(cy * 16);
            const uint8_t u1 = static_cast<uint8_t>(u + 15), v1 = static_cast<uint8_t>(v + 15);
            q->head.r = q->head.g = q->head.b = 128;
            q->v0 = {x, y, 0.01f, u, v, clut};
            q->v1 = {100, 128, 160, 0, x + 16, y, 0.01f, u1, v, page};
            q->v2 = {128, 160, 100, 0, x, y + 16, 0.01f, u, v1, 0};
            q->v3 = {160, 100, 128, 0, x + 16, y + 16, 0.01f, u1, v1, 0};
        }
}

// `count` full-screen semi-transparent tiles of one colour on `layer`, blended as the draw
// environment's page says.
template <typename Frame>
void add_veil_tiles(Frame& frame, int layer, int count) {
    for (int t = 0; t < count; ++t) {
        auto* tile = frame.template add<PrimTile>(layer);
        plat_init_tile(tile);
        tile->head.r = 40;
        tile->head.g = 60;
        tile->head.b = 80;
        tile->w = 320;
        tile->h = 240;
        plat_set_semi_transparent(tile, 1);
    }
}

// A back-buffer pixel as 0x00RRGGBB.
uint32_t screen_rgb(int x, int y);
// Fills the back buffer with one colour (0x00RRGGBB).
void screen_fill(uint32_t rgb);
// A 15-bit video-memory colour from 8-bit channels.
uint16_t vram_colour(int r, int g, int b);
