#include "heavy_frame.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/gfx/device3d.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"
#include "support/kits/render_scene.h"

namespace {

constexpr int DEPTH = 3;
constexpr int PART_SPRITES = 40;
constexpr int TILES = 4;
constexpr int SPRITE_W = 32, SPRITE_H = 48;  // each of three parts, 32 x 16
static_assert(HEAVY_FRAME_PIXELS ==
              long{DEPTH + TILES} * 640 * 480 + long{PART_SPRITES} * SPRITE_W * SPRITE_H * 4);

uint8_t* packet_pool() {
    static uint8_t* pool = static_cast<uint8_t*>(plat_link_arena_reserve(256 * 1024));
    return pool;
}

// The cell quads of add_cell_quads with the depth of each vertex growing from the bottom of the
// screen to its top, four times as far: the weights differ along every cell's columns.
void add_sloped_cell_quads(HeavyFrame& f, int layer) {
    uint8_t* first = f.cursor;
    add_cell_quads(f, layer);
    constexpr size_t stride = (sizeof(PrimGouraudTexturedQuad) + 3) & ~size_t{3};
    auto depth = [](float y) { return 0.01f * (1 + 3 * (240 - y) / 240); };
    for (uint8_t* at = first; at < f.cursor; at += stride) {
        auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(at);
        q->v0.z = depth(q->v0.y);
        q->v1.z = depth(q->v1.y);
        q->v2.z = depth(q->v2.y);
        q->v3.z = depth(q->v3.y);
    }
}

}  // namespace

bool heavy_frame_start(int device, int desktop_depth, bool opengl) {
    plat_select_backend("headless");
    plat_headless_reset();
    plat_headless_set_desktop(1024, 768, desktop_depth);
    plat_gfx_reset();
    if (opengl) {
        GfxDriver drivers[2] = {{}, plat_gfx_cpu_driver()};
        if (!plat_gfx_opengl_driver(&drivers[0])) return false;
        plat_gfx_set_drivers(drivers, 2);
    }
    plat_vram_reset();
    int fullscreen = 0;
    if (plat_init_graphics(PLAT_NO_WINDOW, &fullscreen, &device, nullptr) != 0) return false;
    plat_init_draw_env(&g_draw_env, 0, 0, 320, 240);
    load_cell_page();
    return true;
}

void heavy_frame_build(HeavyFrame& f, bool sloped) {
    f.ot = &g_frame_buffers[0].ot;
    plat_clear_ordering_table(f.ot->entry, OT_LAYERS);
    for (int i = 0; i < OT_LAYERS; ++i) f.tails[i] = &f.ot->entry[i];
    f.cursor = packet_pool();
    const uint16_t clut = plat_clut_word(0, 480);
    for (int layer = 7; layer > 7 - DEPTH; --layer) {
        if (sloped) add_sloped_cell_quads(f, layer);
        else add_cell_quads(f, layer);
    }
    plat_reset_sprite_parts();
    for (int s = 0; s < PART_SPRITES; ++s) {
        // Every sprite its own run (its own u), so each is one cache entry.
        const int first = plat_add_sprite_part(-16, -48, 5, static_cast<uint8_t>(s), 0, 32, 16);
        plat_add_sprite_part(-16, -32, 5, static_cast<uint8_t>(s), 16, 32, 16);
        plat_add_sprite_part(-16, -16, 5 | 0x200, static_cast<uint8_t>(s), 32, 32, 16);
        auto* p = f.add<PrimPartSprite>(3);
        plat_init_part_sprite(p);
        p->head.r = p->head.g = p->head.b = 128;
        *p = {p->head, static_cast<float>(20 + (s % 10) * 30), static_cast<float>(60 + (s / 10) * 50),
              1, 1, static_cast<uint16_t>(first), 3, clut, 0};
    }
    add_veil_tiles(f, 1, TILES);
}

// A hash of the back buffer's pixels (FNV-1a over its rows).
uint64_t heavy_frame_hash() {
    const Surface* s = g_gfx.back_buffer;
    const int bytes = plat_format_bytes(s->format);
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < s->height; ++y) {
        const uint8_t* row = plat_surface_lock_read(g_gfx.back_buffer, nullptr) + static_cast<size_t>(y) * s->pitch;
        for (int i = 0; i < s->width * bytes; ++i) h = (h ^ row[i]) * 1099511628211ull;
        plat_surface_unlock(g_gfx.back_buffer);
    }
    return h;
}

// Milliseconds of a memcpy of as many pixels as the frame draws, best of 20.
static double memcpy_ms() {
    std::vector<uint32_t> from(640 * 480, 0x123456), to(640 * 480);
    const long copies = HEAVY_FRAME_PIXELS / (640 * 480);
    const long rest = HEAVY_FRAME_PIXELS % (640 * 480);
    double best = 1e9;
    for (int run = 0; run < 20; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (long i = 0; i < copies; ++i) std::memcpy(to.data(), from.data(), to.size() * 4);
        std::memcpy(to.data(), from.data(), static_cast<size_t>(rest) * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void heavy_frame_bench(benchmark::State& state, int device, int desktop_depth, bool opengl, bool sloped) {
    if (!heavy_frame_start(device, desktop_depth, opengl)) {
        state.SkipWithError("the device cannot be made");
        return;
    }
    HeavyFrame f;
    heavy_frame_build(f, sloped);
    // A fixed warm-up (caches filled), then the picture every setting must give.
    for (int i = 0; i < 3; ++i) plat_draw_ordering_table(&f.ot->entry[OT_LAYERS - 1]);
    const uint64_t hash = heavy_frame_hash();
    const double copy_ms = memcpy_ms();
    const uint32_t calls = plat_device_draw_count(), batches = plat_gl_batches_sent();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The parts list lives for one frame; the runs stay equal, so the cache hits.
        plat_draw_ordering_table(&f.ot->entry[OT_LAYERS - 1]);
        benchmark::DoNotOptimize(g_gfx.back_buffer->pixels);
    }
    const double frame_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                            static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // Draw calls the walk makes, and those the OpenGL device sends the card for them.
    state.counters["calls_per_frame"] = (plat_device_draw_count() - calls) / frames;
    if (opengl) state.counters["batches_per_frame"] = (plat_gl_batches_sent() - batches) / frames;
    state.counters["ms_per_frame"] = frame_ms;
    state.counters["memcpy_ms"] = copy_ms;
    state.counters["x_memcpy"] = frame_ms / copy_ms;
    // The low 48 bits: a counter is a double.
    state.counters["pixel_hash"] = static_cast<double>(hash & 0xFFFFFFFFFFFFull);
    state.counters["pixels"] = static_cast<double>(HEAVY_FRAME_PIXELS);
    plat_release_graphics(PLAT_NO_WINDOW);
}
