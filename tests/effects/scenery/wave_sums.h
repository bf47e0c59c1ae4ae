// The corner waves as frame-by-frame sums: each frame's change of the wave added to a running
// sum per row or column of the window, for cells clear of the byte's ends (where the sums and a
// corner's 8-bit height agree).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.h"

// The wave itself, written out here so the sums do not take it from the code they check: a sine
// of period 32 with values -4..4.
inline int wave_w(uint32_t p) { return plat_geo_sin(static_cast<int32_t>((p & 31) << 7)) >> 10; }

struct WaveSums {
    std::vector<int> lead = std::vector<int>(35, 0);   // w(t + 3n) - w(t + 3n - 1)
    std::vector<int> trail = std::vector<int>(35, 0);  // w(t + 3n + 3) - w(t + 3n + 2)
    void add_frame(uint32_t t) {
        for (int n = 0; n < 35; n++) {
            lead[n] += wave_w(t + 3 * n) - wave_w(t + 3 * n - 1);
            trail[n] += wave_w(t + 3 * n + 3) - wave_w(t + 3 * n + 2);
        }
    }
};
