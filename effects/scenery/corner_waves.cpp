// The corner waves of the rippling floor (61) and the sea (98), written from the authored heights
// rather than added frame by frame: added changes stop cancelling once the window moves, and the
// heights would walk off and wrap into spikes.
#include <algorithm>

#include "effects/effects.h"
#include "effects/scenery/scenery.h"
#include "field/map/map.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

constexpr int SNAPSHOT_SIDE = 256;
uint32_t s_authored[SNAPSHOT_SIDE * SNAPSHOT_SIDE];
uint8_t s_width, s_depth;

}  // namespace

int32_t fx_corner_wave_w(uint32_t p) { return plat_geo_sin(static_cast<int32_t>((p & 31) << 7)) >> 10; }

void fx_corner_wave_take_authored() {
    s_width = g_map_info.width;
    s_depth = g_map_info.depth;
    for (int z = 0; z < s_depth; z++)
        for (int x = 0; x < s_width; x++) s_authored[z * SNAPSHOT_SIDE + x] = fld_corner_word(x, z);
}

void fx_corner_wave_frame(bool restart, int32_t x0, int32_t z0) {
    EffectObject& o = *g_current_object;
    if (restart || o.carrier != x0 || o.carrier_offset != z0) {
        o.work_word = static_cast<int32_t>(g_frame_counter);
        o.carrier = x0;
        o.carrier_offset = z0;
    }
}

int32_t fx_corner_wave_offset(int32_t lead) {
    const uint32_t base = static_cast<uint32_t>(g_current_object->work_word);
    return fx_corner_wave_w(g_frame_counter + static_cast<uint32_t>(lead)) -
           fx_corner_wave_w(base + static_cast<uint32_t>(lead) - 1);
}

void fx_corner_wave_set(int32_t cx, int32_t cz, const int32_t offset[4]) {
    // A map loaded since the heights were taken is not the one they describe.
    if (!fld_cell_on_map(cx, cz) || cx >= s_width || cz >= s_depth) return;
    const uint32_t authored = s_authored[cz * SNAPSHOT_SIDE + cx];
    uint32_t word = 0;
    for (int i = 0; i < 4; i++) {
        const int32_t h = std::clamp<int32_t>(static_cast<int8_t>(authored >> (8 * i)) + offset[i], -128, 127);
        word |= static_cast<uint32_t>(static_cast<uint8_t>(h)) << (8 * i);
    }
    fld_set_corner_word(cx, cz, word);
}
