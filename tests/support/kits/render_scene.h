// Builders for renderer tests: a 3D device started headless at 640 x 480, and
// ordering tables filled packet by packet in the link arena.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/packets.h"
#include "platform/gfx/surface.h"

// Headless backend, graphics device `device` (1: the CPU 3D device, 0: software) in a window,
// video memory and every cache empty, draw environment 0, 0, 320, 240 drawn on display.
// With `no_alpha_format` the 3D device offers only a texture format without alpha. False when
// the device could not be made.
bool render_start(int device = 1, int desktop_depth = 32, bool no_alpha_format = false);
// The same with the OpenGL device as record 1 (the CPU 3D device is record 2), started as
// device `device`; false when no OpenGL context can be made here (or the device could not be).
bool render_start_opengl(int device = 1, int desktop_depth = 32, bool no_alpha_format = false);
// Whether an OpenGL context can be made here (tests skip without one).
bool render_opengl_available();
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

// A back-buffer pixel as 0x00RRGGBB.
uint32_t screen_rgb(int x, int y);
// Fills the back buffer with one colour (0x00RRGGBB).
void screen_fill(uint32_t rgb);
// A 15-bit video-memory colour from 8-bit channels.
uint16_t vram_colour(int r, int g, int b);
