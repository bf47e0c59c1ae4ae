// The press-count challenge (kind 140) played with pad scripts through its three phases, its
// failures, and the leader's swing (kind 139) on scratch byte 1.
#include <gtest/gtest.h>

#include "core/data/game_state.h"
#include "effects/effects.h"
#include "effects/games/games.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/pad_kit.h"

namespace {

constexpr uint16_t COUNT = 0x40, MATCH = 0x20;
constexpr int32_t START_X = 0x123456, START_Z = 0x0ABCDE;  // off the 1/16-cell grid

ObjectHead& leader() { return g_party_actors[0].head; }

class PressChallengeTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        plat_rand_reset();
        for (uint8_t& b : g_script_scratch) b = 0;
        g_scene_substep = 3;
        kit_party_member(0, 10, 10, 0);
        leader().x = START_X;
        leader().z = START_Z;
        kit_hold_pad(0);
        kit_hold_pad(0);
        o = fx_kit_spawn(140);
        fx_kit_frame();  // the start
    }
    void frame(uint16_t pad) {
        kit_hold_pad(pad);
        fx_kit_frame();
        ++frames;
    }
    // Presses `mask` every other frame while `more` says so.
    template <typename More>
    void press_while(uint16_t mask, More more, int limit = 400) {
        for (int n = 0; n < limit && o->flags && more(); ++n) frame(n % 2 ? 0 : mask);
    }
    // The eight nudges of phase 2, by pad mask, each pressed when the challenge waits for one.
    void nudge(const uint16_t (&masks)[8]) {
        for (const uint16_t m : masks) {
            for (int n = 0; n < 40 && o->mode != 11; ++n) frame(0);
            frame(m);
        }
        for (int n = 0; n < 40 && o->mode != 15; ++n) frame(0);
    }
    EffectObject* o = nullptr;
    int frames = 0;
};

// Pressing through phase 1, eight nudges and the same rhythm in phase 3 passes: sub-step 15,
// byte 0 cleared; each phase 3 press after the first raises byte 1 for the swing.
TEST_F(PressChallengeTest, ThePhasesPassWithTheSameRhythm) {
    g_script_scratch[0] = 9;
    press_while(COUNT, [this] { return o->mode < 10; });
    const uint16_t target = g_press_challenge.target;
    EXPECT_GT(target, 10);
    nudge({0x1000, 0x3000, 0x4000, 0xC000, 0x2000, 0x6000, 0x8000, 0x9000});
    ASSERT_EQ(o->mode, 15);
    EXPECT_EQ(leader().x % 0x1000, 0);
    EXPECT_EQ(leader().z % 0x1000, 0);
    // The last nudge (left) is not taken back: the leader settles from where it put him.
    EXPECT_EQ(leader().x, (START_X - 0x800) & ~0xFFF);
    EXPECT_EQ(leader().z, START_Z & ~0xFFF);
    int raised = 0;
    press_while(MATCH, [&] {
        raised += g_script_scratch[1];
        g_script_scratch[1] = 0;
        return true;
    });
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(g_scene_substep, 15);
    EXPECT_EQ(g_script_scratch[0], 0);
    EXPECT_GE(raised, 1);
    EXPECT_LE(g_press_challenge.presses, target + 1);
    EXPECT_GE(g_press_challenge.presses, target - 1);
}

// A nudge moves 1/32 cell along one axis (a diagonal as its first direction) and back after the
// hold; two buttons at once, or a button with a direction, are no nudge.
TEST_F(PressChallengeTest, ANudgeMovesAlongOneAxisAndMixedPressesAreIgnored) {
    o->mode = 10;
    g_press_challenge.target = 3;
    frame(0);
    ASSERT_EQ(o->mode, 11);
    struct Case {
        uint16_t pad;
        int32_t dx, dz;
    };
    for (const Case c : {Case{0x3000, 0, -0x800}, Case{0x6000, 0x800, 0}, Case{0x9000, -0x800, 0},
                         Case{0xC000, 0, 0x800}}) {
        frame(0);
        {
            SoundEffectProbe ignored(514);
            for (const uint16_t other : {0x0060, 0x1040, 0x5000, 0xA000}) {
                frame(other);
                frame(0);
            }
            EXPECT_FALSE(ignored.played());
        }
        ASSERT_EQ(o->mode, 11);
        const int32_t x = leader().x, z = leader().z;
        frame(c.pad);
        EXPECT_EQ(leader().x - x, c.dx) << c.pad;
        EXPECT_EQ(leader().z - z, c.dz) << c.pad;
        for (int n = 0; n < 40 && o->mode != 11; ++n) frame(0);
        EXPECT_EQ(leader().x, x);
        EXPECT_EQ(leader().z, z);
    }
}

// No press at all fails as the countdown ends (sound 512); after a first press, pauses fail once
// the idle count passes 27, in phase 1 and in phase 3.
TEST_F(PressChallengeTest, NoPressesAndLongPausesFail) {
    {
        SoundEffectProbe time_up(512);
        const uint8_t d = g_press_challenge.countdown;
        while (o->flags && frames < 400) frame(0);
        EXPECT_EQ(frames, d + 2);  // the countdown, the count judged, the end
        EXPECT_TRUE(time_up.played());
        EXPECT_EQ(g_scene_substep, 8);
    }
    for (const uint8_t phase_state : {1, 15}) {
        SetUp();
        g_press_challenge.countdown = g_press_challenge.duration = 250;
        o->mode = phase_state;
        frames = 0;
        frame(phase_state == 1 ? COUNT : MATCH);
        while (o->flags && frames < 400) {
            EXPECT_LE(g_press_challenge.idle, 28);
            frame(0);
        }
        EXPECT_EQ(g_press_challenge.idle, 28) << int(phase_state);
        EXPECT_EQ(g_scene_substep, 8);
        EXPECT_LT(frames, 100);
    }
}

// Phase 3's count passes at target - 1, target and target + 1.
TEST_F(PressChallengeTest, TheMatchAllowsOneEitherWay) {
    for (const int delta : {-2, -1, 0, 1, 2}) {
        SetUp();
        g_press_challenge.target = 12;
        g_press_challenge.presses = static_cast<uint16_t>(12 + delta);
        o->mode = 20;
        frame(0);
        frame(0);
        EXPECT_EQ(g_scene_substep, delta >= -1 && delta <= 1 ? 15 : 8) << delta;
        EXPECT_EQ(o->flags, 0);
    }
}

// Kind 139: byte 1 raised plays 111 on the leader, 110 at position 12, then clears the byte;
// only behaviour bits 0x11 stay.
TEST(LeaderPose, EachRaiseSwingsTheLeaderAndClearsTheByte) {
    fx_kit_reset();
    kit_party_member(0, 10, 10, 0);
    g_script_scratch[1] = 0;
    EffectObject* o = fx_kit_spawn(139);
    fx_kit_frame();
    for (int swing = 0; swing < 2; ++swing) {
        leader().behaviour_flags = 0xFF;
        g_script_scratch[1] = 1;
        fx_kit_frame();
        EXPECT_EQ(leader().animation, 111);
        EXPECT_EQ(leader().behaviour_flags, 0x11);
        EXPECT_TRUE(g_party_actors[0].state.script.flags & 0x40);
        leader().sequence_position = 12;
        leader().frame_timer = 2;
        fx_kit_frame();
        EXPECT_EQ(leader().animation, 111);
        leader().sequence_position = 12;
        leader().frame_timer = 1;
        leader().behaviour_flags = 0xFF;
        fx_kit_frame();
        EXPECT_EQ(leader().animation, 110);
        EXPECT_EQ(leader().behaviour_flags, 0x11);
        EXPECT_EQ(g_script_scratch[1], 1);
        fx_kit_frame();
        EXPECT_EQ(g_script_scratch[1], 0);
        EXPECT_EQ(o->mode, 1);
    }
}

}  // namespace
