// Area 189's ground: the block map over the 96 x 96 height field and the height at any point of
// the 256 x 256-cell world.
#include <gtest/gtest.h>

#include "effects/effects.h"
#include "effects/scenery/scenery.h"
#include "support/kits/effects_kit.h"

namespace {

constexpr int32_t at_cell(int c, int32_t fraction = 0) {
    return static_cast<int32_t>(static_cast<uint32_t>(c) << 16) + fraction;
}

TEST(BlockGround, TheBlockMapRepeatsSixColumnsAndItsRowPattern) {
    // Cell x 96..111 (block 6) shows stored column 0 again; cell z 128..143 (block 8) row 4.
    EXPECT_EQ(g_height_block_map[0x80 | 6], 0x40);
    EXPECT_EQ(g_height_block_map[0x90 | 15], 0x53);
    EXPECT_EQ(g_height_block_map[0x40 | 5], 0x05);
    EXPECT_EQ(g_height_block_map[0xF0 | 0], 0x50);
    EXPECT_EQ(fx_block_record(100, 130), 66u * 96 + 4);
    EXPECT_EQ(fx_block_record(4, 2), 2u * 96 + 4);
}

TEST(BlockGround, HeightsOfTheTiledWorld) {
    fx_kit_reset();
    FieldMapBuilder m(96, 96);
    m.corners(65, 84, 1, 4, -6, 7);  // world cell (161, 148) and its repeats
    m.flat(4, 66, 5);                // world cell (100, 130), (4, 130), ...
    fx_kit_load_map(m);
    struct Case {
        const char* what;
        int32_t x, z, height;
    };
    const Case cases[] = {
        // The exact integer position takes the lower triangle, each half truncated toward zero:
        // 1 + (-7 / 2 -> -3) + (3 / 2 -> 1) = -1.
        {"centre, lower triangle", at_cell(161), at_cell(148), -32},
        {"the corner (-x, -z)", at_cell(161, -0x8000), at_cell(148, -0x8000), 32},
        // 0.4 of a cell on from the centre in x and z: 7 - (13 x 6554 >> 16 -> 1) - (3 x ... -> 0).
        {"upper triangle", at_cell(161, 0x6666), at_cell(148, 0x6666), 192},
        {"half way along x on the -z edge", at_cell(161), at_cell(148, -0x8000), (1 + 3 / 2) * 32},
        {"block 6 shows stored column 0", at_cell(100), at_cell(130), 160},
        {"block 0 shows it too", at_cell(4), at_cell(130), 160},
        {"256 cells on", at_cell(100 + 256), at_cell(130 + 512), 160},
        {"below 0", at_cell(100 - 256), at_cell(130 - 256), 160},
        {"far out", at_cell(161 + 6 * 256), at_cell(148 + 17 * 256), -32},
        {"elsewhere flat", at_cell(20), at_cell(20), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fx_ground_height_blocks(c.x, c.z), c.height) << c.what;
}

TEST(BlockGround, AMapSmallerThanTheHeightFieldHasNoGround) {
    fx_kit_reset();
    FieldMapBuilder m(64, 96);
    for (int z = 0; z < 96; z++)
        for (int x = 0; x < 64; x++) m.flat(x, z, 9);
    fx_kit_load_map(m);
    EXPECT_EQ(fx_ground_height_blocks(at_cell(4), at_cell(4)), 0);
    EXPECT_EQ(fx_ground_height_blocks(INT32_MAX, INT32_MIN), 0);
}

}  // namespace
