// Span fillers filling a whole 640 x 480 back buffer, one benchmark per table (textured, flat,
// Gouraud) x depth x blend x MMX flavour, beside memset over the same bytes. Bytes per second
// are the back buffer's bytes, so the figures compare directly.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gfx/pixels.h"

namespace {

const SurfaceFormat* k_formats[] = {&k_format_r5g6b5, &k_format_r8g8b8, &k_format_x8r8g8b8};

void select(int depth, bool mmx) {
    std::memset(g_pixel_formats, 0, sizeof g_pixel_formats);
    plat_pixel_format_from(&g_pixel_formats[PIXFMT_ALPHA], *k_formats[depth]);
    if (depth == 1) {
        g_pixel_formats[PIXFMT_ALPHA].bytes_per_pixel = 4;
        g_pixel_formats[PIXFMT_ALPHA].system.bits = 32;
    }
    plat_set_mmx_override(mmx ? 1 : 0);
    plat_select_pixel_routines();
}

// range(0): 0 textured, 1 flat, 2 Gouraud; range(1): depth 0..2; range(2): blend 0..4;
// range(3): MMX.
void BM_FillBackBuffer(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int depth = static_cast<int>(state.range(1));
    const int blend = static_cast<int>(state.range(2));
    select(depth, state.range(3) != 0);
    const int bytes = depth + 2;
    const int pitch = 640 * bytes;
    std::vector<uint8_t> screen(static_cast<size_t>(pitch) * 480, 0x42);
    std::vector<uint8_t> texture(256 * 256 * 4);
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint8_t>(i * 7 + 1);
    const SpanFn* tables[] = {k_span_textured, k_span_flat, k_span_gouraud};
    const SpanFn fn = tables[kind][g_span_base + blend];
    SpanArgs a{};
    a.x = 0;
    a.count = 640;
    a.texels = texture.data();
    a.du = 0x6000;
    a.dv = 0x1000;
    a.flat = 0x5A5A5A & (depth == 0 ? 0xFFFF : 0xFFFFFF);
    a.flat_rgb = 0x585858;
    a.r = 0x100000;
    a.g = 0x400000;
    a.b = 0x800000;
    a.dr = a.dg = a.db = 0x1000;
    a.tint = 0x808080;
    for (auto _ : state) {
        for (int y = 0; y < 480; ++y) {
            a.line = screen.data() + y * pitch;
            a.v = y << 16;
            fn(a);
        }
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pitch * 480);
    plat_set_mmx_override(-1);
}

void fill_args(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 3; ++kind)
        for (int depth = 0; depth < 3; ++depth)
            for (int blend = 0; blend < 5; ++blend)
                for (int mmx = 0; mmx < 2; ++mmx) b->Args({kind, depth, blend, mmx});
}
BENCHMARK(BM_FillBackBuffer)->Apply(fill_args);

// range(0): bytes per pixel.
void BM_MemsetBackBuffer(benchmark::State& state) {
    const size_t size = static_cast<size_t>(640) * 480 * state.range(0);
    std::vector<uint8_t> screen(size);
    for (auto _ : state) {
        std::memset(screen.data(), 0x5A, size);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_MemsetBackBuffer)->Arg(2)->Arg(3)->Arg(4);

}  // namespace
