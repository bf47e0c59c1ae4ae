#include "core/data/flags.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/data/game_state.h"

namespace {

class FlagsTest : public ::testing::Test {
protected:
    void SetUp() override { sys_clear_game_state(); }
};

struct FlagBit {
    uint8_t n;
    int byte;
    uint8_t mask;
};

TEST_F(FlagsTest, FlagNumberSelectsByteAndBit) {
    const FlagBit cases[] = {{0, 0, 0x01}, {7, 0, 0x80}, {8, 1, 0x01}, {146, 18, 0x04}, {255, 31, 0x80}};
    for (const FlagBit& c : cases) {
        SCOPED_TRACE(c.n);
        sys_clear_game_state();
        sys_set_flag(g_global_flags, c.n);
        for (int i = 0; i < GLOBAL_FLAG_BYTES; ++i)
            EXPECT_EQ(g_global_flags[i], i == c.byte ? c.mask : 0) << "byte " << i;
        EXPECT_EQ(sys_test_flag(g_global_flags, c.n), 1);
        sys_clear_flag(g_global_flags, c.n);
        EXPECT_EQ(sys_test_flag(g_global_flags, c.n), 0);
        EXPECT_EQ(g_global_flags[c.byte], 0);
    }
}

TEST_F(FlagsTest, ClearAndToggleTouchOnlyTheirBit) {
    std::memset(g_global_flags, 0xFF, sizeof g_global_flags);
    sys_clear_flag(g_global_flags, 146);
    EXPECT_EQ(g_global_flags[18], 0xFB);
    EXPECT_EQ(g_global_flags[17], 0xFF);
    EXPECT_EQ(sys_test_flag(g_global_flags, 145), 1);

    sys_toggle_flag(g_global_flags, 146);
    EXPECT_EQ(g_global_flags[18], 0xFF);
    sys_toggle_flag(g_global_flags, 146);
    sys_toggle_flag(g_global_flags, 146);
    EXPECT_EQ(g_global_flags[18], 0xFF);  // twice leaves it as it was
}

TEST_F(FlagsTest, TestAnswersExactlyOneForAnyBit) {
    g_global_flags[3] = 0xFF;
    for (uint8_t n = 24; n < 32; ++n) EXPECT_EQ(sys_test_flag(g_global_flags, n), 1) << int(n);
}

TEST_F(FlagsTest, ModuleBlockFlagsSpillIntoTheFollowingBlocks) {
    sys_set_flag(g_module_flag_blocks[3], 64);
    EXPECT_EQ(g_module_flag_blocks[4][0], 0x01);
    EXPECT_EQ(sys_test_flag(g_module_flag_blocks[4], 0), 1);

    // From the last module block into the global flags that follow it.
    sys_set_flag(g_module_flag_blocks[19], 64 + 9);
    EXPECT_EQ(g_global_flags[1], 0x02);

    // The block addresses lie inside the saved block at their fixed places.
    const auto* base = reinterpret_cast<const uint8_t*>(&g_game_state);
    EXPECT_EQ(g_module_flag_blocks[4] - base, 0x5B0 + 32);
    EXPECT_EQ(g_global_flags - base, 0x650);
}

TEST_F(FlagsTest, CurrentModuleFlagsWorkThroughThePointer) {
    g_module_flags = g_module_flag_blocks[7];
    sys_set_flag(g_module_flags, 33);
    EXPECT_EQ(g_game_state.module_flag_blocks[7][4], 0x02);
    g_module_flags = g_module_flag_blocks[0];
}

}  // namespace
