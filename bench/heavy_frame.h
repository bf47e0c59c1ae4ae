// The heavy frame both renderers' benchmarks draw at 640 x 480: a screen of textured Gouraud
// cell quads three deep, 40 part sprites and 4 full-screen semi-transparent tiles. Its sloped
// form has the same layers with the cells' depth growing up the screen, as the field's ground
// seen in perspective: every cell's rows are perspective-correct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <benchmark/benchmark.h>

#include "platform/packets.h"

// Screen pixels the frame covers: three layers and four tiles of the whole screen, and 40
// sprites of 32 x 48 at twice the size.
constexpr long HEAVY_FRAME_PIXELS = long{3 + 4} * 640 * 480 + long{40} * 32 * 48 * 4;

struct HeavyFrame {
    OrderingTable* ot;
    uint32_t* tails[OT_LAYERS];
    uint8_t* cursor;

    template <typename T>
    T* add(int layer) {
        T* p = reinterpret_cast<T*>(cursor);
        std::memset(p, 0, sizeof(T));
        cursor += (sizeof(T) + 3) & ~size_t{3};
        uint32_t* link = reinterpret_cast<uint32_t*>(p);
        *link = *tails[layer];
        *tails[layer] = plat_link_to_packet(p);
        tails[layer] = link;
        return p;
    }
};

// Headless graphics device `device` (1: the 3D device, 0: software) in a window on a desktop
// of `desktop_depth` bits, with the frame's texture page and CLUT loaded; false when it cannot
// be made. With `opengl` the 3D device is the OpenGL device, else the CPU device.
bool heavy_frame_start(int device, int desktop_depth = 32, bool opengl = false);
void heavy_frame_build(HeavyFrame& f, bool sloped = false);
uint64_t heavy_frame_hash();
// Draws the heavy frame through the walk on `device` for every iteration and reports
// ms_per_frame (wall clock), memcpy_ms (a memcpy of as many pixels, best of 20, in the same
// run), their ratio x_memcpy and pixel_hash, a hash of the picture after a fixed warm-up;
// skips with an error when the device cannot be made.
void heavy_frame_bench(benchmark::State& state, int device, int desktop_depth = 32, bool opengl = false,
                       bool sloped = false);
