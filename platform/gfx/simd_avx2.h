// The few AVX2 helpers of the 3D device's SIMD rows, compiled for AVX2 whatever the build's
// baseline and called only after the processor said it has it. Each gives exactly what the
// scalar rows compute.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#define TARN_AVX2 __attribute__((target("avx2")))

// clamp(v, 0, 255) per lane.
TARN_AVX2 inline __m256i simd_clamp255(__m256i v) {
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// floor() as the scalar rows take it: truncate, then one less where that went up.
TARN_AVX2 inline __m256i simd_floor(__m256 v) {
    const __m256i i = _mm256_cvttps_epi32(v);
    const __m256 below = _mm256_cmp_ps(v, _mm256_cvtepi32_ps(i), _CMP_LT_OQ);
    return _mm256_add_epi32(i, _mm256_castps_si256(below));
}

// (v + 127) / 255 for 0 <= v; exact while v + 127 < 65790, and at least 256 above it (where
// the callers clamp to 255).
TARN_AVX2 inline __m256i simd_div255(__m256i v) {
    __m256i x = _mm256_min_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(128)), _mm256_set1_epi32(65536));
    return _mm256_srli_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 8)), 8);
}

// min(255, (front x a + back x (255 - a) + 127) / 255) per lane.
TARN_AVX2 inline __m256i simd_mix(__m256i front, __m256i back, __m256i a, __m256i na) {
    const __m256i v = _mm256_add_epi32(_mm256_mullo_epi32(front, a), _mm256_mullo_epi32(back, na));
    return _mm256_min_epi32(_mm256_set1_epi32(255), simd_div255(v));
}
#endif
