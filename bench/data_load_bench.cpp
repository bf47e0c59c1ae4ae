// Loading a 1 MiB data file through the chunk loader, beside reading the same file raw.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "platform/files.h"
#include "support/builders/dat_writer.h"

namespace {

constexpr int k_bench_file = 797;

// 15 copies of 64 KiB and 32 tiles: about 1 MiB.
std::string make_data_root() {
    // The root outlives the call, so both benchmarks, and each rerun the library makes to settle
    // its iteration count, share one file built on the first call. If mkdtemp fails the root stays
    // empty and the next call tries again.
    static std::string root;
    if (!root.empty()) return root;
    char dir[] = "/tmp/tarn_bench_XXXXXX";
    if (!mkdtemp(dir)) return {};
    root = dir;
    std::atexit([] { std::filesystem::remove_all(root); });
    std::filesystem::create_directory(root + "/DAT");
    DatWriter w;
    Bytes block(0x10000);
    // The cast keeps the low byte: i = 37 gives 259, stored as 3.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
    // The copies fill 0 to 0xEFFFF, 983,040 bytes; the 32 tiles of 1,024 two-byte entries add
    // 65,536, which makes 1,048,576.
    for (uint32_t k = 0; k < 15; ++k) w.copy(k * 0x10000, block);
    std::vector<uint16_t> tiles(32 * 1024);
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint16_t>(i);
    w.tiles(0, 0, 16, tiles);
    w.write(root + "/DAT/" + sys_dat_file_name(k_bench_file));
    g_drive_prefix = root + "/";
    return root;
}

void BM_LoadDatFile(benchmark::State& state) {
    // After SkipWithError the loop below runs no iterations, so no return is needed.
    if (make_data_root().empty()) state.SkipWithError("no temporary folder");
    for (auto _ : state) {
        sys_load_dat_file(k_bench_file);
        benchmark::DoNotOptimize(g_data_image[0x12345]);
    }
}
BENCHMARK(BM_LoadDatFile)->Unit(benchmark::kMicrosecond);

void BM_ReadDatFileRaw(benchmark::State& state) {
    if (make_data_root().empty()) state.SkipWithError("no temporary folder");
    std::string name = std::string("DAT\\") + sys_dat_file_name(k_bench_file);
    for (auto _ : state) {
        const int slot = plat_open_read(name.c_str());
        const int32_t length = plat_file_length(slot);
        // Left uninitialised, so the timing takes in the allocation but no zeroing of bytes that
        // the read overwrites.
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(length));
        plat_read(slot, bytes.get(), length);
        plat_close(slot);
        benchmark::DoNotOptimize(bytes.get());
    }
}
BENCHMARK(BM_ReadDatFileRaw)->Unit(benchmark::kMicrosecond);

}  // namespace
