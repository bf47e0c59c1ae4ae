// The heavy frame (bench/heavy_frame.h) through the ordering-table walk on the stand-in 3D
// device; beside it, a memcpy of as many pixels as the frame draws.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "heavy_frame.h"
#include "platform/graphics_device.h"
#include "platform/render3d.h"

namespace {

void BM_HeavyFrameThroughTheWalk(benchmark::State& state) {
    if (!heavy_frame_start(1)) {
        state.SkipWithError("no 3D device");
        return;
    }
    HeavyFrame f;
    heavy_frame_build(f);
    for (auto _ : state) {
        // The parts list lives for one frame; the runs stay equal, so the cache hits.
        plat_draw_ordering_table(&f.ot->entry[OT_LAYERS - 1]);
        benchmark::DoNotOptimize(g_gfx.back_buffer->pixels);
    }
    state.counters["ms_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pixels"] = static_cast<double>(HEAVY_FRAME_PIXELS);
    plat_release_graphics(PLAT_NO_WINDOW);
}
BENCHMARK(BM_HeavyFrameThroughTheWalk)->Unit(benchmark::kMillisecond);

void BM_CopySamePixelCount(benchmark::State& state) {
    std::vector<uint32_t> from(640 * 480, 0x123456), to(640 * 480);
    const long copies = HEAVY_FRAME_PIXELS / (640 * 480);
    const long rest = HEAVY_FRAME_PIXELS % (640 * 480);
    for (auto _ : state) {
        for (long i = 0; i < copies; ++i) std::memcpy(to.data(), from.data(), to.size() * 4);
        std::memcpy(to.data(), from.data(), static_cast<size_t>(rest) * 4);
        benchmark::DoNotOptimize(to.data());
    }
    state.counters["pixels"] = static_cast<double>(HEAVY_FRAME_PIXELS);
}
BENCHMARK(BM_CopySamePixelCount)->Unit(benchmark::kMillisecond);

}  // namespace
