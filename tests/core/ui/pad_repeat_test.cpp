#include "core/ui/pad_repeat.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/input.h"

namespace {

// Right is pressed at frame 0 and held; the caller passes the newly pressed buttons as restart.
TEST(PadRepeat, PressActsAtOnceThenRepeatsAfter12ThenEvery3) {
    g_pad1 = {};
    std::vector<int> fired;
    for (int frame = 0; frame < 22; ++frame) {
        g_pad1.previous = g_pad1.now;
        g_pad1.now = PAD_RIGHT;
        g_pad1.pressed = (g_pad1.previous ^ g_pad1.now) & g_pad1.now;
        if (sys_pad_repeat(g_pad1.pressed & PAD_RIGHT) & PAD_RIGHT) fired.push_back(frame);
    }
    EXPECT_EQ(fired, std::vector<int>({0, 12, 15, 18, 21}));
}

TEST(PadRepeat, OnlyLatchedButtonsRepeatAndTheDelayWaitsWhileTheyAreUp) {
    g_pad1 = {};
    g_pad1.now = PAD_UP;
    EXPECT_EQ(sys_pad_repeat(PAD_UP), PAD_UP);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sys_pad_repeat(0), 0);  // 5 of the 12 frames

    g_pad1.now = PAD_DOWN;  // another button, no restart: nothing, and the delay stands
    for (int i = 0; i < 30; ++i) EXPECT_EQ(sys_pad_repeat(0), 0);
    EXPECT_EQ(g_pad_repeat_delay, 7);

    g_pad1.now = PAD_UP | PAD_DOWN;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sys_pad_repeat(0), 0);
    EXPECT_EQ(sys_pad_repeat(0), PAD_UP | PAD_DOWN);  // all held buttons, now latched
    g_pad1.now = PAD_DOWN;
    EXPECT_EQ(sys_pad_repeat(0), 0);
    EXPECT_EQ(sys_pad_repeat(0), 0);
    EXPECT_EQ(sys_pad_repeat(0), PAD_DOWN);
}

}  // namespace
