/*
 * Drives the headless backend through its function table, with input and captures scripted by pass
 * number. A test resets the backend, schedules what it needs, then calls begin_pass and reads back
 * what the backend reports for that pass. The backend's state outlives a single test, so each one
 * starts with plat_headless_reset.
 */
#include "platform/backend.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(HeadlessBackend, ClockMovesOnlyWhenSleepingAndWraps) {
    plat_headless_reset(0xFFFFFFF0u);
    EXPECT_EQ(g_headless_backend.ticks_ms(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10; the slept total is counted
    // apart from the clock and stays 0x20.
    g_headless_backend.sleep_ms(0x20);
    EXPECT_EQ(g_headless_backend.ticks_ms(), 0x10u);
    EXPECT_EQ(plat_headless_slept_ms(), 0x20u);
}

TEST(HeadlessBackend, MessagesArriveOneAtATimeFromTheirPass) {
    plat_headless_reset();
    // Both messages are due at pass 2, so they must come out in the order they were posted.
    plat_headless_post(2, {PLAT_MSG_KEYDOWN, PLAT_KEY_F9, 0});
    plat_headless_post(2, {PLAT_MSG_KEYDOWN, PLAT_KEY_F11, 0});
    PlatMessage m{};
    g_headless_backend.begin_pass(1);
    EXPECT_FALSE(g_headless_backend.poll_message(&m));
    g_headless_backend.begin_pass(2);
    ASSERT_TRUE(g_headless_backend.poll_message(&m));
    EXPECT_EQ(m.a, PLAT_KEY_F9);
    ASSERT_TRUE(g_headless_backend.poll_message(&m));
    EXPECT_EQ(m.a, PLAT_KEY_F11);
    EXPECT_FALSE(g_headless_backend.poll_message(&m));
}

TEST(HeadlessBackend, PassLimitPostsQuitWithTheExitCode) {
    plat_headless_reset();
    // The limit is the pass at which the quit arrives: pass 2 still has no message, and pass 3
    // delivers it with -1 in `a`.
    plat_headless_set_pass_limit(3, -1);
    PlatMessage m{};
    g_headless_backend.begin_pass(2);
    EXPECT_FALSE(g_headless_backend.poll_message(&m));
    g_headless_backend.begin_pass(3);
    ASSERT_TRUE(g_headless_backend.poll_message(&m));
    EXPECT_EQ(m.kind, PLAT_MSG_QUIT);
    EXPECT_EQ(m.a, -1);
}

TEST(HeadlessBackend, KeysAndJoystickFollowTheScript) {
    plat_headless_reset();
    plat_headless_key(1, 0xC8, true);
    plat_headless_key(3, 0xC8, false);
    PlatJoystick j{};
    j.present = true;
    j.x = 1000;
    plat_headless_joystick(2, j);
    plat_headless_lose_joystick(1);
    uint8_t keys[256];
    PlatJoystick got{};
    g_headless_backend.begin_pass(0);
    g_headless_backend.read_keys(keys);
    EXPECT_EQ(keys[0xC8], 0);
    EXPECT_FALSE(g_headless_backend.read_joystick(&got));
    // Pass 1 is skipped, yet the key pressed there must read as down: script entries take effect
    // once their pass is reached or passed. A held key reads 0x80, not 1.
    g_headless_backend.begin_pass(2);
    g_headless_backend.read_keys(keys);
    EXPECT_EQ(keys[0xC8], 0x80);
    ASSERT_TRUE(g_headless_backend.read_joystick(&got));
    EXPECT_EQ(got.x, 1000);
    g_headless_backend.begin_pass(3);
    g_headless_backend.read_keys(keys);
    EXPECT_EQ(keys[0xC8], 0);
}

TEST(HeadlessBackend, PresentedPicturesAreCapturedAsRgb) {
    plat_headless_reset();
    plat_headless_capture_pass(4);
    // Full 5-bit and 6-bit channels must widen to 0xFF; a plain shift would turn red 31 into 0xF8.
    const uint16_t px565[2] = {0xF800, 0x07E0};  // red, green
    const uint16_t px555[2] = {0x001F, 0x7FFF};  // blue, white
    g_headless_backend.begin_pass(4);
    // Two pixels of 2 bytes each make the row pitch of 4.
    g_headless_backend.present({px565, 2, 1, 4, PLAT_PIX_RGB565});
    g_headless_backend.begin_pass(5);
    g_headless_backend.present({px555, 2, 1, 4, PLAT_PIX_XRGB1555});
    const HeadlessFrame* at4 = plat_headless_captured(4);
    ASSERT_NE(at4, nullptr);
    EXPECT_EQ(at4->xrgb[0], 0xFF0000u);
    EXPECT_EQ(at4->xrgb[1], 0x00FF00u);
    // Pass 5 was not asked for as a capture, but the last frame is kept anyway.
    const HeadlessFrame* last = plat_headless_last_frame();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->pass, 5u);
    EXPECT_EQ(last->xrgb[0], 0x0000FFu);
    EXPECT_EQ(last->xrgb[1], 0xFFFFFFu);
    EXPECT_EQ(plat_headless_presents(), 2u);
}

TEST(HeadlessBackend, MessageBoxesAreRecorded) {
    plat_headless_reset();
    g_headless_backend.message_box("text", "caption");
    ASSERT_EQ(plat_headless_message_boxes().size(), 1u);
    EXPECT_EQ(plat_headless_message_boxes()[0].caption, "caption");
}
