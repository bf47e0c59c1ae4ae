// Area 189's ground: the block map over the one 96 x 96-cell height field, and the height of the
// block-tiled world at any point.
#include <array>

#include "effects/effects.h"
#include "effects/scenery/scenery.h"
#include "field/map/map.h"

namespace {

// Stored block row by (cell z >> 4); the stored column is (cell x >> 4) mod 6.
constexpr uint8_t k_block_rows[16] = {0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5};

constexpr std::array<uint8_t, 256> block_map() {
    std::array<uint8_t, 256> m{};
    for (int zb = 0; zb < 16; zb++)
        for (int xb = 0; xb < 16; xb++) m[zb << 4 | xb] = static_cast<uint8_t>(k_block_rows[zb] << 4 | xb % 6);
    return m;
}
int8_t corner(uint32_t word, int i) { return static_cast<int8_t>(word >> (8 * i)); }

}  // namespace

const std::array<uint8_t, 256> g_height_block_map = block_map();

bool fx_block_field_loaded() {
    return g_map_info.width >= BLOCK_FIELD_CELLS && g_map_info.depth >= BLOCK_FIELD_CELLS;
}

// Record q lies at cell (q mod W, q / W) of the map's grids, whatever the map's width.
uint32_t fx_block_field_corners(uint32_t q) {
    const uint32_t w = g_map_info.width ? g_map_info.width : 1;
    return fld_corner_word(static_cast<int32_t>(q % w), static_cast<int32_t>(q / w));
}

uint16_t fx_block_field_cell_index(uint32_t q) {
    const uint32_t w = g_map_info.width ? g_map_info.width : 1;
    return fld_cell_index(static_cast<int32_t>(q % w), static_cast<int32_t>(q / w));
}

uint32_t fx_block_record(int32_t cx, int32_t cz) {
    const uint8_t e = g_height_block_map[((cx >> 4) & 15) | (cz & 0xF0)];
    return static_cast<uint32_t>((e & 0xF0) | (cz & 15)) * BLOCK_FIELD_CELLS +
           static_cast<uint32_t>(((e & 15) << 4) | (cx & 15));
}

int32_t fx_ground_height_blocks(int32_t x, int32_t z) {
    if (!fx_block_field_loaded()) return 0;
    const int32_t cx = (fx_wrap_add(x, 0x8000) >> 16) & 255;
    const int32_t cz = (fx_wrap_add(z, 0x8000) >> 16) & 255;
    const uint32_t word = fx_block_field_corners(fx_block_record(cx, cz));
    const int32_t b0 = corner(word, 0), b1 = corner(word, 1), b2 = corner(word, 2), b3 = corner(word, 3);
    const int32_t fx = fx_wrap_sub(x, 0x8000) & 0xFFFF;
    const int32_t fz = fx_wrap_sub(z, 0x8000) & 0xFFFF;
    int32_t h;
    if (fx + fz > 0x10000)
        h = b3 - (b3 - b2) * (0x10000 - fx) / 0x10000 - (b3 - b1) * (0x10000 - fz) / 0x10000;
    else
        h = b0 + (b2 - b0) * fz / 0x10000 + (b1 - b0) * fx / 0x10000;
    return h * FIELD_MAP_HEIGHT_UNIT;
}
