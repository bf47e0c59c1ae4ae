// The one-colour blended row (a semi-transparent full-screen tile, 640 x 480 on a 32-bit target)
// in several forms: the 3D device's scalar and AVX2 intrinsics rows drawn through the device on
// its direct path, the same arithmetic written with Highway and dispatched at run time, and the
// intrinsics row alone. All must leave the same bytes (`same_pixels`); the figures compare the
// two ways of writing SIMD rows.
// Built only where Highway is installed (bench/deps.cmake).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "highway/simd_rows_bench.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace tarn_hwy {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// min(255, (front + back x back_factor + 127) / 255) per channel, as the device's row does it.
void BlendFillRow(uint32_t* at, int count, const int* front, const int* back_factor, uint32_t alpha_bits) {
    const hn::ScalableTag<int32_t> d;
    const int n = static_cast<int>(hn::Lanes(d));
    const auto c255 = hn::Set(d, 255), c128 = hn::Set(d, 128), c65536 = hn::Set(d, 65536);
    const auto bits = hn::Set(d, static_cast<int32_t>(alpha_bits));
    const auto f0 = hn::Set(d, front[0]), f1 = hn::Set(d, front[1]), f2 = hn::Set(d, front[2]);
    const auto b0 = hn::Set(d, back_factor[0]), b1 = hn::Set(d, back_factor[1]), b2 = hn::Set(d, back_factor[2]);
    auto div255 = [&](decltype(c255) v) {
        const auto x = hn::Min(hn::Add(v, c128), c65536);
        return hn::ShiftRight<8>(hn::Add(x, hn::ShiftRight<8>(x)));
    };
    int i = 0;
    for (; i + n <= count; i += n) {
        int32_t* p = reinterpret_cast<int32_t*>(at + i);
        const auto back = hn::LoadU(d, p);
        const auto r = hn::Min(c255, div255(hn::Add(f0, hn::Mul(hn::And(hn::ShiftRight<16>(back), c255), b0))));
        const auto g = hn::Min(c255, div255(hn::Add(f1, hn::Mul(hn::And(hn::ShiftRight<8>(back), c255), b1))));
        const auto b = hn::Min(c255, div255(hn::Add(f2, hn::Mul(hn::And(back, c255), b2))));
        hn::StoreU(hn::Or(hn::Or(hn::ShiftLeft<16>(r), hn::ShiftLeft<8>(g)), hn::Or(b, bits)), d, p);
    }
    for (; i < count; ++i) {
        const uint32_t back = at[i];
        uint32_t out = alpha_bits;
        for (int c = 0; c < 3; ++c) {
            const int bk = static_cast<int>((back >> (16 - 8 * c)) & 255);
            const uint32_t v = static_cast<uint32_t>(front[c] + bk * back_factor[c]);
            out |= std::min(255u, (v + 127) / 255) << (16 - 8 * c);
        }
        at[i] = out;
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace tarn_hwy
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gfx/device3d.h"
#include "platform/gfx/simd_avx2.h"

namespace tarn_hwy {
HWY_EXPORT(BlendFillRow);
}  // namespace tarn_hwy

namespace {

constexpr int W = 640, H = 480;
constexpr uint32_t k_colour = 0x80283C50;  // alpha 128: the back keeps half

std::vector<uint8_t> background() {
    std::vector<uint8_t> b(static_cast<size_t>(W) * H * 4);
    uint32_t seed = 7;
    for (uint8_t& x : b) x = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    return b;
}

// The tile through the device: its blended fill row (AVX2 when `simd`).
void draw_tile(Surface* target, bool simd) {
    plat_set_simd_rows(simd);
    D3dDevice d{};
    d.target = target;
    plat_device_set_render_state(&d, RS_ALPHA_BLEND, 1);
    plat_device_set_render_state(&d, RS_SRC_BLEND, BLEND_SRC_ALPHA);
    plat_device_set_render_state(&d, RS_DEST_BLEND, BLEND_INV_SRC_ALPHA);
    plat_device_set_render_state(&d, RS_SHADE_MODE, SHADE_FLAT);
    const RenderVertex v[4] = {{0, 0, 0.5f, 1, k_colour, 0, 0, 0}, {W, 0, 0.5f, 1, k_colour, 0, 0, 0},
                               {0, H, 0.5f, 1, k_colour, 0, 0, 0}, {W, H, 0.5f, 1, k_colour, 0, 0, 0}};
    plat_device_begin_scene(&d);
    plat_device_draw(&d, PRIMTYPE_TRIANGLE_STRIP, v, 4);
    plat_device_end_scene(&d);
    plat_set_simd_rows(true);
}

// The same rows with Highway: the shares the device works out once per call.
void highway_tile(uint8_t* pixels) {
    const int a = static_cast<int>(k_colour >> 24);
    const int s[3] = {static_cast<int>((k_colour >> 16) & 255), static_cast<int>((k_colour >> 8) & 255),
                      static_cast<int>(k_colour & 255)};
    const int front[3] = {s[0] * a, s[1] * a, s[2] * a}, back_factor[3] = {255 - a, 255 - a, 255 - a};
    for (int y = 0; y < H; ++y)
        HWY_DYNAMIC_DISPATCH(tarn_hwy::BlendFillRow)(reinterpret_cast<uint32_t*>(pixels) + y * W, W, front,
                                                     back_factor, 0);
}

#if defined(__x86_64__)
// The device's AVX2 row as it stands in platform/gfx/device3d.cpp, alone (no device call, no
// triangle set-up), so that it compares with the Highway row like for like.
TARN_AVX2 void intrinsics_row(uint32_t* at, int count, const int* front, const int* back_factor) {
    const __m256i c255 = _mm256_set1_epi32(255);
    const __m256i f[3] = {_mm256_set1_epi32(front[0]), _mm256_set1_epi32(front[1]), _mm256_set1_epi32(front[2])};
    const __m256i bf[3] = {_mm256_set1_epi32(back_factor[0]), _mm256_set1_epi32(back_factor[1]),
                           _mm256_set1_epi32(back_factor[2])};
    for (int i = 0; i + 8 <= count; i += 8) {
        const __m256i back = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i));
        __m256i ch[3];
        for (int c = 0; c < 3; ++c) {
            const __m256i bk = _mm256_and_si256(_mm256_srl_epi32(back, _mm_cvtsi32_si128(16 - 8 * c)), c255);
            ch[c] = _mm256_min_epi32(c255, simd_div255(_mm256_add_epi32(f[c], _mm256_mullo_epi32(bk, bf[c]))));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + i),
                            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(ch[0], 16), _mm256_slli_epi32(ch[1], 8)), ch[2]));
    }
}

void intrinsics_tile(uint8_t* pixels) {
    const int a = static_cast<int>(k_colour >> 24);
    const int s[3] = {static_cast<int>((k_colour >> 16) & 255), static_cast<int>((k_colour >> 8) & 255),
                      static_cast<int>(k_colour & 255)};
    const int front[3] = {s[0] * a, s[1] * a, s[2] * a}, back_factor[3] = {255 - a, 255 - a, 255 - a};
    for (int y = 0; y < H; ++y) intrinsics_row(reinterpret_cast<uint32_t*>(pixels) + y * W, W, front, back_factor);
}
#endif

void BM_BlendedTileRows(benchmark::State& state) {
    plat_set_render_workers(0);
    Surface* target = plat_surface_create(W, H, k_format_x8r8g8b8);
    const std::vector<uint8_t> start = background();
    std::memcpy(target->pixels, start.data(), start.size());
    const bool highway = state.range(0) == 2;
    // One tile each way from the same start must give the same bytes.
    draw_tile(target, true);
    std::vector<uint8_t> expected(target->pixels, target->pixels + start.size());
    std::memcpy(target->pixels, start.data(), start.size());
    highway_tile(target->pixels);
    bool same = std::memcmp(expected.data(), target->pixels, start.size()) == 0;
#if defined(__x86_64__)
    if (plat_simd_rows_available()) {
        std::memcpy(target->pixels, start.data(), start.size());
        intrinsics_tile(target->pixels);
        same = same && std::memcmp(expected.data(), target->pixels, start.size()) == 0;
    }
#endif
    state.counters["same_pixels"] = same;
    for (auto _ : state) {
        if (highway) highway_tile(target->pixels);
#if defined(__x86_64__)
        else if (state.range(0) == 3 && plat_simd_rows_available()) intrinsics_tile(target->pixels);
#endif
        else draw_tile(target, state.range(0) == 1);
        benchmark::DoNotOptimize(target->pixels);
    }
    state.counters["pixels"] = W * H;
    plat_surface_release(&target);
    plat_set_render_workers(-1);
}
// 0: the device's scalar row, 1: its AVX2 intrinsics row (both through the device), 2: the
// Highway row, 3: the intrinsics row alone.
BENCHMARK(BM_BlendedTileRows)->ArgName("form")->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
