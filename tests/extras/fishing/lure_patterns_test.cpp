// The lure action patterns: beats of 12 frames, a press counting in the last four of its beat,
// a rest broken by any twitch; a completion raises the lure's level and restarts its hold.
#include <gtest/gtest.h>

#include <vector>

#include "core/data/game_state.h"
#include "core/party/items.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_hud.h"
#include "support/kits/fishing_kit.h"
#include "support/kits/pad_kit.h"

namespace {

class LurePatterns : public ::testing::Test {
protected:
    void SetUp() override {
        fishing_kit_reset();
        g_fishing_lure = 28;  // base level 0, hold 30
        mini_select_tackle_records();
        g_fishing_state = FishingState{};
        kit_hold_pad(0);
        kit_hold_pad(0);
    }
    void TearDown() override { fishing_kit_end(); }
    static EffectObject& lure() { return mini_fishing_object(FISHING_SLOT_LURE); }
};

// Frames of the matcher: a press (newly pressed 0x0020) on each frame listed, nothing between.
void run_frames(const std::vector<int>& presses, int frames, uint16_t key = FISHING_KEY_CAST) {
    for (int f = 0; f < frames; f++) {
        bool press = false;
        for (int p : presses) press = press || p == f;
        kit_hold_pad(press ? key : 0);
        mini_match_lure_patterns();
    }
}

TEST_F(LurePatterns, PatternTwoNeedsItsSecondPressNineToTwelveFramesOnAndAQuietBeat) {
    struct Case {
        std::vector<int> presses;
        bool completes;
    } cases[] = {
        {{0, 9}, true},
        {{0, 10}, true},
        {{0, 12}, true},
        {{0, 8}, false},       // too soon
        {{0, 13}, false},      // the beat ran out first
        {{0, 10, 15}, false},  // a twitch in the quiet beat
        {{0, 10, 22}, false},  // its last frame too
        {{0, 10, 23}, true},   // the quiet beat ended at 22
    };
    for (const Case& c : cases) {
        SetUp();
        lure_action_level(lure()) = 0;
        lure_hold_timer(lure()) = 0;
        run_frames(c.presses, 40);
        EXPECT_EQ(lure_level(lure()), c.completes ? 2 : 0) << c.presses.back();
        EXPECT_EQ(lure_hold_timer(lure()), c.completes ? 30 : 0) << c.presses.back();
    }
}

TEST_F(LurePatterns, TheLevelIsThePatternValueAndTheBase) {
    g_fishing_lure = 30;  // base level 2
    mini_select_tackle_records();
    lure_action_level(lure()) = 2;
    run_frames({0, 10}, 40);
    EXPECT_EQ(lure_level(lure()), 4);
}

TEST_F(LurePatterns, ACompletionBelowTheCurrentLevelChangesNothing) {
    lure_action_level(lure()) = 3;
    lure_hold_timer(lure()) = 7;
    run_frames({0, 10}, 40);
    EXPECT_EQ(lure_level(lure()), 3);
    EXPECT_EQ(lure_hold_timer(lure()), 7);
}

TEST_F(LurePatterns, EveryControlKeyTwitchesButUpDoesNot) {
    for (uint16_t key : {FISHING_KEY_LEFT, FISHING_KEY_RIGHT, FISHING_KEY_DOWN, FISHING_KEY_CAST, FISHING_KEY_UP}) {
        SetUp();
        lure_action_level(lure()) = 0;
        run_frames({0, 10}, 40, key);
        EXPECT_EQ(lure_level(lure()), key == FISHING_KEY_UP ? 0 : 2) << key;
    }
}

TEST_F(LurePatterns, TheDownPulseLastsEightFramesOfAHeldDown) {
    std::vector<int> pulse;
    kit_hold_pad(0);
    for (int f = 0; f < 12; f++) {
        kit_hold_pad(f < 10 ? FISHING_KEY_DOWN : 0);
        mini_update_down_pulse();
        pulse.push_back(g_scratch_flag);
    }
    EXPECT_EQ(pulse, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
}

}  // namespace
