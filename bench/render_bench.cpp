// The heavy frame (bench/heavy_frame.h) through the ordering-table walk on the stand-in 3D
// device; beside it, a memcpy of as many pixels as the frame draws.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "heavy_frame.h"

namespace {

void BM_HeavyFrameThroughTheWalk(benchmark::State& state) { heavy_frame_bench(state, 1); }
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
