// The heavy frame (bench/heavy_frame.h) through the ordering-table walk on the CPU 3D device,
// by (band workers, SIMD rows): (0, off) is the direct path, then one worker and the cores but
// one; pixel_hash must be the same for all. Then its sloped form, and the flat one on a 16-bit
// target. Then on the OpenGL device (skipped where no OpenGL context can be made), its frame
// finished and read back as the write-back needs it. Beside them, a memcpy of as many pixels
// as the frame draws; each reports its x_memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

#include "heavy_frame.h"
#include "platform/gfx/device3d.h"

namespace {

// The CPU device at the benchmark's (workers, simd) setting; workers -1: the cores but one.
void cpu_heavy_frame(benchmark::State& state, int desktop_depth, bool sloped) {
    const unsigned cores = std::thread::hardware_concurrency();
    const int workers = state.range(0) >= 0 ? static_cast<int>(state.range(0))
                                            : (cores > 1 ? static_cast<int>(cores) - 1 : 0);
    plat_set_render_workers(workers);
    plat_set_simd_rows(state.range(1) != 0);
    heavy_frame_bench(state, 1, desktop_depth, false, sloped);
    state.counters["workers"] = workers;
    plat_set_render_workers(-1);
    plat_set_simd_rows(true);
}

void BM_HeavyFrameThroughTheWalk(benchmark::State& state) { cpu_heavy_frame(state, 32, false); }
// The same frame on a 16-bit target (a desktop of 16 bits).
void BM_HeavyFrame16Bit(benchmark::State& state) { cpu_heavy_frame(state, 16, false); }
// The same layers with the ground in perspective.
void BM_HeavyFrameSloped(benchmark::State& state) { cpu_heavy_frame(state, 32, true); }

void cpu_settings(benchmark::internal::Benchmark* b) {
    b->ArgNames({"workers", "simd"})->Args({0, 0})->Args({0, 1})->Args({1, 1})->Args({-1, 1});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_HeavyFrameThroughTheWalk)->Apply(cpu_settings);
BENCHMARK(BM_HeavyFrameSloped)->Apply(cpu_settings);
BENCHMARK(BM_HeavyFrame16Bit)->Apply(cpu_settings);

void BM_HeavyFrameOpenGl(benchmark::State& state) {
    heavy_frame_bench(state, 1, 32, true);
}
BENCHMARK(BM_HeavyFrameOpenGl)->Unit(benchmark::kMillisecond)->UseRealTime();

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
