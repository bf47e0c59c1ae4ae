// The camera kinds and the switch cool-down: pans with and without the camera distance, the pan
// repeater, the roll swing; each spawned on a dirty slot.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "effects/effects.h"
#include "field/actors/view.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"

namespace {

constexpr uint8_t KIND_SWITCH_COOLDOWN = 4;
constexpr uint8_t KIND_PAN = 19;
constexpr uint8_t KIND_PAN_HEIGHT = 49;
constexpr uint8_t KIND_PAN_REPEATER = 103;
constexpr uint8_t KIND_SWING = 177;

class CameraEffects : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        g_event_scene_flags = 0;
        g_mode_request = REQUEST_NONE;
        std::memset(g_global_flags, 0, sizeof g_global_flags);
    }
};

bool pan_bit() { return (g_event_scene_flags & SCENE_FLAG_CAMERA_PAN) != 0; }

// As the scene toolkit spawns a pan: frames in the timer, target angles in the rotation words.
EffectObject* spawn_pan(uint8_t kind, int16_t tilt, int16_t middle, int16_t yaw, uint8_t frames) {
    EffectObject* o = fx_kit_spawn(kind);
    o->step_frames = frames;
    o->angle_x = tilt;
    o->angle_z = middle;
    o->yaw = yaw;
    return o;
}

struct PanFrame {
    int16_t tilt;
    bool pan_bit;
    bool live;
    uint8_t redraw;
};

std::vector<PanFrame> run_pan(const EffectObject* o, int frames) {
    std::vector<PanFrame> out;
    for (int i = 0; i < frames; i++) {
        g_map_redraw = 0;
        fx_kit_frame();
        out.push_back({g_view_angles.x, pan_bit(), o->flags != 0, g_map_redraw});
    }
    return out;
}

TEST_F(CameraEffects, APanOfThreeFramesReads33_66_99ThenTheEndStateThenExactly100) {
    EffectObject* o = spawn_pan(KIND_PAN, 100, 0, 0, 3);
    // The target words carry other bits above their low 16: only those count.
    o->angle_x = 0x7FFF0064;
    const std::vector<PanFrame> f = run_pan(o, 7);
    const std::vector<int16_t> tilts = {f[0].tilt, f[1].tilt, f[2].tilt, f[3].tilt, f[4].tilt, f[5].tilt};
    EXPECT_EQ(tilts, (std::vector<int16_t>{0, 33, 66, 99, 99, 100}));
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(f[i].redraw, 2) << i;
        EXPECT_EQ(f[i].pan_bit, i < 5) << i;  // set in the first frame, cleared with the targets
        EXPECT_EQ(f[i].live, i < 5) << i;
    }
    EXPECT_EQ(g_pan_angle_step[0], 100 * 65536 / 3);
    EXPECT_EQ(f[6].tilt, 100);
}

TEST_F(CameraEffects, APanToLowerAnglesStepsNegativeAndTruncatesTowardZero) {
    g_view_angles = {0, 300, 512, 0};
    EffectObject* o = spawn_pan(KIND_PAN, -100, 207, 505, 7);
    const std::vector<PanFrame> f = run_pan(o, 10);
    EXPECT_EQ(g_pan_angle_step[0], -(100 * 65536 / 7));  // toward zero, not -936229
    EXPECT_EQ(g_pan_angle_step[1], -(93 * 65536 / 7));
    for (int i = 1; i < 8; i++) EXPECT_LT(f[i].tilt, f[i - 1].tilt) << i;
    // The last in-between value stands at the target or one above it.
    EXPECT_GE(f[7].tilt, -100);
    EXPECT_LE(f[7].tilt, -99);
    EXPECT_TRUE(f[8].live);  // the end state's frame
    EXPECT_FALSE(f[9].live);
    EXPECT_EQ(g_view_angles.x, -100);
    EXPECT_EQ(g_view_angles.y, 207);
    EXPECT_EQ(g_view_angles.z, 505);
}

TEST_F(CameraEffects, APanOfNoFramesTakesItsTargetsAndEndsAtOnce) {
    g_event_scene_flags = SCENE_FLAG_CAMERA_PAN;
    EffectObject* o = spawn_pan(KIND_PAN_HEIGHT, -682, 77, 512, 0);
    o->velocity_x = -40;
    fx_kit_frame();
    EXPECT_EQ(o->flags, 0);
    EXPECT_FALSE(pan_bit());
    EXPECT_EQ(g_view_angles.x, -682);
    EXPECT_EQ(g_view_angles.y, 77);
    EXPECT_EQ(g_view_angles.z, 512);
    EXPECT_EQ(g_view_distance_offset, -40);
    EXPECT_EQ(g_map_redraw, 2);
}

// The distance moves by its step's integer part rounded down, and is held at its target.
TEST_F(CameraEffects, APanWithDistanceMovesItByWholeUnitsRoundedDown) {
    struct Case {
        int32_t target;
        std::vector<int16_t> distances;  // after each of the 13 frames: start, 10 moves, end state, targets
    };
    const Case cases[] = {
        {5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
        {-5, {0, -1, -2, -3, -4, -5, -5, -5, -5, -5, -5, -5, -5}},
        {40, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        fx_kit_reset();
        EffectObject* o = spawn_pan(KIND_PAN_HEIGHT, 0, 0, 0, 10);
        o->velocity_x = c.target;
        std::vector<int16_t> got;
        for (int i = 0; i < 13; i++) {
            fx_kit_frame();
            got.push_back(g_view_distance_offset);
        }
        EXPECT_EQ(got, c.distances);
        EXPECT_EQ(o->flags, 0);
    }
}

// A kind-49 object found mid-pan (a placement record on a slot another object left) carries any
// step: the distance's sum wraps instead of overflowing.
TEST_F(CameraEffects, APanFoundMidwayWithAnyDistanceStepWraps) {
    EffectObject* o = spawn_pan(KIND_PAN_HEIGHT, 0, 0, 0, 4);
    o->mode = 1;
    o->velocity_x = 0;
    o->velocity_z = INT32_MIN + 5;
    g_view_distance_offset = -32768;
    fx_kit_frame();
    EXPECT_EQ(g_view_distance_offset, 0);  // 0x80000000 + 0x80000005 wraps to 5 >> 16: held at 0
}

TEST_F(CameraEffects, TheSwitchCoolDownKeepsFlag28SetForFramesPlusOneRuns) {
    fx_start_switch_cooldown(15);
    EXPECT_TRUE(sys_test_flag(g_global_flags, FLAG_SWITCH_COOLDOWN));
    EXPECT_EQ(g_effect_objects[0].slot, KIND_SWITCH_COOLDOWN);
    int runs = 0;
    while (sys_test_flag(g_global_flags, FLAG_SWITCH_COOLDOWN) && runs < 100) {
        fx_kit_frame();
        runs++;
    }
    EXPECT_EQ(runs, 16);
    EXPECT_EQ(g_effect_objects[0].flags, 0);

    // A full pool: no timer, and the flag stays clear so the switch is usable at once.
    while (fx_kit_spawn(KIND_PAN)) {
    }
    fx_start_switch_cooldown(15);
    EXPECT_FALSE(sys_test_flag(g_global_flags, FLAG_SWITCH_COOLDOWN));
}

// Kind 103 starts a pan in every frame of its state 1, as written: with the pool filling up the
// extra pans are dropped, and the repeater carries on.
TEST_F(CameraEffects, ThePanRepeaterStartsAPanEveryFrameUntilThePoolIsFull) {
    g_view_angles = {-682, 77, 512, 0};
    for (int i = 0; i < 15; i++) fx_kit_spawn(KIND_SWITCH_COOLDOWN)->step_frames = 200;
    EffectObject* repeater = fx_kit_spawn(KIND_PAN_REPEATER);
    std::vector<int> live;
    for (int f = 0; f < 6; f++) {
        fx_kit_frame();
        int pans = 0;
        for (const EffectObject& e : g_effect_objects)
            if (e.flags && e.slot == KIND_PAN) pans++;
        live.push_back(pans);
    }
    // Frame 1 initialises; from frame 2 one pan a frame into the four free slots.
    EXPECT_EQ(live, (std::vector<int>{0, 1, 2, 3, 4, 4}));
    EXPECT_EQ(fld_find_free_effect(), 255);
    EXPECT_EQ(repeater->mode, 1);
    const EffectObject& pan = g_effect_objects[16];
    EXPECT_EQ(static_cast<int16_t>(pan.angle_x), -902);
    EXPECT_EQ(static_cast<int16_t>(pan.yaw), 226);
    EXPECT_EQ(pan.step_frames, 30 - 4);  // in a slot after the repeater's: it started in the same pass
    EXPECT_TRUE(pan_bit());
}

TEST_F(CameraEffects, TheSwingRollsAbout120FramesEachWayWithTheSoundAtEachTurn) {
    SoundEffectProbe probe(515);
    g_view_height = 240;
    EffectObject* o = fx_kit_spawn(KIND_SWING);
    o->step_frames = 3;
    std::vector<int> turns;
    std::vector<int16_t> at_turn;
    for (int f = 1; f <= 400; f++) {
        fx_kit_frame();
        EXPECT_EQ(g_map_redraw, 2);
        EXPECT_EQ(g_view_height, g_view_angles.y + 240) << f;
        if (probe.played()) {
            turns.push_back(f);
            at_turn.push_back(g_view_angles.y);
            probe.clear();
        }
    }
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_EQ(turns[0], 62);  // 0 to 244 in 61 moves after the start frame
    EXPECT_EQ(turns[1] - turns[0], 122);
    EXPECT_EQ(turns[2] - turns[1], 122);
    EXPECT_EQ(at_turn, (std::vector<int16_t>{244, -244, 244}));
    EXPECT_NE(o->flags, 0);  // it never ends by itself

    // Under a mode request the turns are silent.
    g_mode_request = REQUEST_MESSAGE;
    for (int f = 0; f < 250; f++) fx_kit_frame();
    EXPECT_FALSE(probe.played());
}

}  // namespace
