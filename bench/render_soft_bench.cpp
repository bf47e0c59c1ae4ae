// The heavy frame (bench/heavy_frame.h) through the ordering-table walk on the software
// renderer, on 16-bit and 32-bit screens; the memcpy yardstick is BM_CopySamePixelCount.
#include <benchmark/benchmark.h>

#include "heavy_frame.h"
#include "platform/graphics_device.h"
#include "platform/render3d.h"

namespace {

void BM_HeavyFrameSoftware(benchmark::State& state) {
    if (!heavy_frame_start(0, static_cast<int>(state.range(0)))) {
        state.SkipWithError("no software device");
        return;
    }
    HeavyFrame f;
    heavy_frame_build(f);
    for (auto _ : state) {
        plat_draw_ordering_table(&f.ot->entry[OT_LAYERS - 1]);
        benchmark::DoNotOptimize(g_gfx.back_buffer->pixels);
    }
    state.counters["ms_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pixels"] = static_cast<double>(HEAVY_FRAME_PIXELS);
    plat_release_graphics(PLAT_NO_WINDOW);
}
BENCHMARK(BM_HeavyFrameSoftware)->ArgName("bits")->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
