// The heavy frame (bench/heavy_frame.h) through the ordering-table walk on the software
// renderer, on 16-bit and 32-bit screens; the memcpy yardstick is BM_CopySamePixelCount.
#include <benchmark/benchmark.h>

#include "heavy_frame.h"

namespace {

void BM_HeavyFrameSoftware(benchmark::State& state) {
    heavy_frame_bench(state, 0, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_HeavyFrameSoftware)->ArgName("bits")->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
