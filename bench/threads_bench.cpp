#include <benchmark/benchmark.h>

#include "platform/threads.h"

namespace {

void sleeper() {
    for (;;) plat_thread_sleep(1);
}

// One pass with one ready slot: a switch into the slot and a switch back (a sleep and a resume).
void BM_SleepResumePair(benchmark::State& state) {
    plat_reset_threads();
    plat_create_thread(0, sleeper);
    for (auto _ : state) plat_run_threads();
    plat_reset_threads();
}
BENCHMARK(BM_SleepResumePair);

}  // namespace
