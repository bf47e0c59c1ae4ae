// Area 82's pyramid machine.
#include "lamps_fixture.h"
#include "field/objects/effect_slots.h"
#include "platform/random.h"

namespace {

// After SetUp the machine is still in state 0, waiting for script byte 5, and each test starts it
// itself. Later states are reached by running frames, since the machine also raises the byte on
// its own.
struct Pyramid : ::testing::Test {
    SetPieceKit kit;
    EffectObject* machine = nullptr;
    void SetUp() override {
        machine = &kit.place(36, 0, 0);  // on a slot the kit has dirtied
        kit.frames(3);
    }
    // The script byte and the flag blocks are global; a leftover 5 would start the next test's
    // machine during its SetUp.
    void TearDown() override {
        g_script_scratch[0] = 0;
        std::memset(g_module_flag_blocks, 0, sizeof(g_module_flag_blocks));
    }
    // The bolt segments of a frame: two Gouraud quads each on layer 5.
    static size_t segments(const SpFrame& f) { return lines_with(f.trace, "L5 gouraud_quad").size() / 2; }
    static size_t faces(const SpFrame& f) { return lines_with(f.trace, "L5 textured_quad").size(); }
};

TEST_F(Pyramid, StartsOnByte5WithItsFlagTheStartSoundAndTheFirstClick) {
    EXPECT_EQ(machine->state, 0);
    EXPECT_EQ(faces(kit.frame({.scratch0 = 4})), 0u);
    const SpFrame start = kit.frame({.scratch0 = 5});
    EXPECT_EQ(start.sounds, (std::vector<uint16_t>{515, 516}));
    EXPECT_EQ(faces(start), 4u);
    EXPECT_TRUE(sys_test_flag(g_module_flag_blocks[10], 4));
    EXPECT_EQ(static_cast<int16_t>(machine->x), -6720);
    EXPECT_EQ(static_cast<int16_t>(machine->z), -5312);
    EXPECT_EQ(machine->velocity_x, 0);
    // Three stages of 17 frames: clicks 514 and 515, then 513.
    std::vector<std::pair<int, uint16_t>> heard;
    // n counts from 0, so stages of 17 frames end at 16, 33 and 50.
    for (int n = 0; n < 60 && machine->state < 4; n++) {
        const SpFrame f = kit.frame();
        for (uint16_t s : f.sounds) heard.push_back({n, s});
    }
    EXPECT_EQ(heard, (std::vector<std::pair<int, uint16_t>>{{16, 514}, {33, 515}, {50, 513}}));
}

TEST_F(Pyramid, OffsetsLeftInItsSlotDoNotMoveTheCentre) {
    fld_clear_all_effects();
    fx_kit_dirty_slot(0, 0xA5);
    const uint8_t slot = fld_find_free_effect();
    // The stale bytes were put in slot 0, so the test means nothing unless the machine is placed
    // there.
    ASSERT_EQ(slot, 0);
    machine = &kit.place(36, 0, 0);
    kit.frames(3);
    kit.frame({.scratch0 = 5});
    EXPECT_EQ(static_cast<int16_t>(machine->x), -6720);
    EXPECT_EQ(static_cast<int16_t>(machine->z), -5312);
    EXPECT_EQ(static_cast<int16_t>(machine->height), 928);
}

TEST_F(Pyramid, CornerBoltsAreWholeForEightFramesThenRetractFourSegmentsAFrame) {
    kit.frame({.scratch0 = 5});
    kit.until_substate(4, 80);
    std::vector<size_t> centre;
    for (int n = 0; n < 8; n++) centre.push_back(segments(kit.frame()));
    // Centre bolts 31 - 4t segments each, corner bolts of 30 from the fourth frame on.
    EXPECT_EQ(centre, (std::vector<size_t>{124, 108, 92, 76 + 120, 60 + 120, 44 + 120, 28 + 120, 12 + 120}));
    EXPECT_EQ(machine->state, 5);
    std::vector<size_t> corners;
    for (int n = 0; n < 16; n++) corners.push_back(segments(kit.frame()));
    // Once the corners retract, each frame takes 4 segments from each of four bolts, so the total
    // falls by 16: 4 * 26 = 104 down to 4 * 2 = 8.
    EXPECT_EQ(corners, (std::vector<size_t>{120, 120, 120, 120, 120, 120, 120, 120, 120, 104, 88, 72, 56, 40, 24, 8}));
    EXPECT_EQ(g_script_scratch[0], 6);
    EXPECT_EQ(machine->state, 6);
}

TEST_F(Pyramid, TheSpinThrowsRandomOffsetsAndRaisesTheByteAsItSpeedsUp) {
    kit.frame({.scratch0 = 5});
    kit.until_substate(6, 200);
    ASSERT_EQ(g_script_scratch[0], 6);
    bool shook = false, hard = false;
    for (int n = 0; n < 20000 && machine->state == 6; n++) {
        // Read before the frame, which changes it. The frame's new speed is predicted from this
        // value, and the ranges below are chosen by the prediction.
        const int32_t before = machine->vertical_velocity;
        const int32_t s = before / 10000;
        // The gain grows with the speed: from 680000, s is 68 and the gain 58 * 68 = 3944. At s =
        // 10 it would be 0 and the spin would never build up.
        const int32_t after = before + (s - 10) * s;
        kit.frame();
        const int32_t vx = machine->velocity_x, vz = machine->velocity_z;
        if (after < 680000) {
            EXPECT_EQ(vx | vz, 0) << after;
            EXPECT_EQ(g_script_scratch[0], 6);
        } else if (after < 1020000) {
            shook = true;
            // The mask lets each offset be 0 or 0x1000 and nothing else, negative values included;
            // the faster range below allows 0 or 0x2000.
            EXPECT_EQ((vx | vz) & ~0x1000, 0) << after;
        } else {
            hard = true;
            EXPECT_EQ((vx | vz) & ~0x2000, 0) << after;
            EXPECT_EQ(g_script_scratch[0], 7);
        }
    }
    EXPECT_TRUE(shook);
    EXPECT_TRUE(hard);
    EXPECT_EQ(machine->state, 7);
    EXPECT_GE(machine->vertical_velocity, 1370000);
}

TEST_F(Pyramid, TheFadeStopsClickingBelow65AndFreesTheMachineWithTheByteRaised) {
    kit.frame({.scratch0 = 5});
    kit.until_substate(7, 20000);
    ASSERT_EQ(machine->state, 7);
    int frames = 0, quiet_clicks = 0, loud_clicks = 0;
    while (machine->flags && frames < 100) {
        const int16_t brightness = machine->screen_y;
        const SpFrame f = kit.frame();
        const bool click = !f.sounds.empty();
        // Brightness drops by 2 within the frame, so the click is judged by the lowered value: 66
        // before the frame counts as 64 and must be silent.
        if (brightness - 2 < 65) quiet_clicks += click;
        else loud_clicks += click;
        EXPECT_EQ(faces(f), 4u);
        frames++;
    }
    // At 2 a frame, 64 frames cover a brightness range of 128.
    EXPECT_EQ(frames, 64);
    EXPECT_EQ(quiet_clicks, 0);
    EXPECT_GT(loud_clicks, 0);
    EXPECT_EQ(g_script_scratch[0], 8);
}

TEST_F(Pyramid, TheAngleStepsBySpeedAndLosesBitOne) {
    kit.frame({.scratch0 = 5});
    kit.until_substate(6, 200);
    int16_t a = static_cast<int16_t>(machine->depth_key);
    for (int n = 0; n < 50; n++) {
        // The frame turns by the speed it starts with, so the step has to be taken before running
        // it.
        const int32_t step = machine->vertical_velocity / 10000;
        kit.frame();
        // The mask wraps the angle into 0..4095 and clears bit 1: from 0 with a step of 34 the
        // result is 4060, not 4062.
        EXPECT_EQ(static_cast<int16_t>(machine->depth_key), (a - step) & 0xFFD);
        // The next step starts from the masked angle, so the dropped bit is lost for good and does
        // not accumulate separately.
        a = static_cast<int16_t>(machine->depth_key);
    }
}

}  // namespace
