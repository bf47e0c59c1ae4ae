// The ambient set pieces: the pulsing tints (54, 84), the rippling floor (61), the water sheet
// (64) and the drifting shadows (75, 76), read from their packets and the loaded map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "effects/scenery/scenery.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "support/kits/set_piece_kit.h"
#include "wave_sums.h"

namespace {

// The tests put one set piece on a built map through SetPieceKit, run it a frame at a time and
// compare the packets, sounds, object fields and map corners that come out. The frame right after
// a placement belongs to the placement, so the checks start with the one after it. What drives a
// piece is set before the frame is run: the global frame counter, the scene step, the view target,
// the draw flags or the signal passed to the kit. These are globals that outlive a test, so each
// test or its fixture sets the ones it depends on.
const std::vector<uint16_t> k_silent = {};

std::vector<std::string> with(const std::vector<std::string>& lines, const std::string& what) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find(what) != std::string::npos) out.push_back(l);
    return out;
}

TEST(PulsingTint, ItStepsItsBlueOnFramesDivisibleBy8WhateverFrameItWasPlacedOn) {
    for (uint8_t sub_kind : {54, 84}) {
        SCOPED_TRACE(sub_kind);
        SetPieceKit kit;
        // 1003 is not a multiple of 8, so a tint counting from its own placement would step on
        // other frames than 1008, 1016 and 1024.
        g_frame_counter = 1003;
        kit.place(sub_kind, 0, 0);
        kit.frame();  // the placement's frame
        std::string blues;
        for (uint32_t t = 1004; t < 1030; t++) {
            g_frame_counter = t;
            const SpFrame f = kit.frame();
            ASSERT_EQ(f.trace.size(), 2u);
            EXPECT_EQ(f.trace[0], "L3 draw_mode tpage=0x00B5 draw_on_display=0 dither=0 window=none");
            const std::string& q = f.trace[1];
            // The compared prefix is 27 characters long and ends just before the blue value, which
            // is then cut out up to the next space.
            ASSERT_EQ(q.substr(0, 27), "L3 flat_quad semi rgb=0,48,") << q;
            EXPECT_NE(q.find("(0,0,0.01) (320,0,0.01) (0,240,0.01) (320,240,0.01)"), std::string::npos) << q;
            blues += q.substr(27, q.find(' ', 27) - 27) + " ";
        }
        // Frames 1004..1008 in phase 0; 1008 steps it after drawing, and so every eighth frame.
        EXPECT_EQ(blues, "0 0 0 0 0 8 8 8 8 8 8 8 8 16 16 16 16 16 16 16 16 8 8 8 8 8 ");
    }
}

// ---------------------------------------------------------------------------------------------
// The rippling floor

struct Ripple : ::testing::Test {
    SetPieceKit kit;
    // Heights run from -5 to 24, and a step in x, z or corner changes the value, so a wave applied
    // to a neighbouring cell or corner does not pass unnoticed. For x 5, z 5, corner 0 it gives 20
    // % 30 - 5 = 15.
    static int8_t authored(int x, int z, int i) { return static_cast<int8_t>((3 * x + z + i) % 30 - 5); }
    void SetUp() override {
        FieldMapBuilder m(50, 50);
        for (int z = 0; z < 50; z++)
            for (int x = 0; x < 50; x++) m.corners(x, z, authored(x, z, 0), authored(x, z, 1), authored(x, z, 2), authored(x, z, 3));
        kit.map(m);
        kit.look_at(25, 25);
        view(25, 25);
        g_frame_counter = 500;
        ObjectHead& leader = g_party_actors[0].head;
        leader.x = 25 << 16 | 0x8000;
        leader.z = 26 << 16 | 0x8000;
        kit.place(61, 0, 0);
        kit.frame();
    }
    // Positions are 16.16 fixed point; 0x8000 is half a cell, which puts the target in the middle
    // of the cell.
    static void view(int x, int z) {
        g_view_target_x = x << 16 | 0x8000;
        g_view_target_z = z << 16 | 0x8000;
    }
    // Corner i is byte i of the packed word. The cast brings back the sign: a byte of 0xFB reads
    // as -5.
    static int8_t corner(int x, int z, int i) { return static_cast<int8_t>(fld_corner_word(x, z) >> (8 * i)); }
    // The counter goes up after the frame, so a frame sees the value that stood before the call.
    // The wave test relies on this when it feeds the same value to its sums first.
    void frames(int n, uint8_t signal) {
        for (int i = 0; i < n; i++) {
            kit.frame({.signal = signal});
            g_frame_counter++;
        }
    }
    static bool all_authored() {
        for (int z = 0; z < 50; z++)
            for (int x = 0; x < 50; x++)
                for (int i = 0; i < 4; i++)
                    if (corner(x, z, i) != authored(x, z, i)) return false;
        return true;
    }
};

TEST_F(Ripple, WhileSignalledEachRowTakesItsWavesChangesAndStopsAtOnceWhenItFalls) {
    // Without the signal the piece must leave the map alone, even though the frame counter moves
    // on from 500 to 505.
    frames(5, 0);
    EXPECT_TRUE(all_authored());
    // Each row of the window takes the changes of its wave, row i three frames behind row i - 1.
    WaveSums sums;
    // These are references, so the checks below read the totals as they stand after the latest
    // add_frame.
    const std::vector<int>&du = sums.lead, &dv = sums.trail;
    for (int f = 0; f < 40; f++) {
        sums.add_frame(g_frame_counter);
        frames(1, 1);
        // With the view at (25, 25) the window covers x 5..39 and z 5..39; the samples are its
        // first and last row and column and one of each between. Corners 0 and 1 follow the
        // leading sum, corners 2 and 3 the trailing one.
        for (int i : {0, 9, 34})
            for (int x : {5, 20, 39}) {
                const int z = 5 + i;
                SCOPED_TRACE(std::to_string(f) + ": " + std::to_string(x) + "," + std::to_string(z));
                EXPECT_EQ(corner(x, z, 0), authored(x, z, 0) + du[i]);
                EXPECT_EQ(corner(x, z, 1), authored(x, z, 1) + du[i]);
                EXPECT_EQ(corner(x, z, 2), authored(x, z, 2) + dv[i]);
                EXPECT_EQ(corner(x, z, 3), authored(x, z, 3) + dv[i]);
            }
    }
    EXPECT_EQ(g_map_redraw, 2);
    const ObjectHead& leader = g_party_actors[0].head;
    // The leader stands at cell (25, 26), inside the rippling window, so its height has to follow
    // the ground as it moves.
    EXPECT_EQ(leader.height >> 16, fld_ground_height(leader.x, leader.z));
    // The signal falls: the corners stay where the wave stood.
    std::vector<uint32_t> stood;
    for (int z = 0; z < 50; z++)
        for (int x = 0; x < 50; x++) stood.push_back(fld_corner_word(x, z));
    // Whole corner words are compared, so a change in any of the four corners of any cell would
    // show.
    frames(7, 0);
    for (int z = 0; z < 50; z++)
        for (int x = 0; x < 50; x++) ASSERT_EQ(fld_corner_word(x, z), stood[z * 50 + x]) << x << "," << z;
}

TEST_F(Ripple, NearTheMapsEdgeOnlyCellsOnTheMapChange) {
    view(3, 45);  // the window reaches x -17..17 and z 25..59
    frames(12, 1);
    for (int z = 0; z < 50; z++)
        for (int x = 0; x < 50; x++) {
            // This is the part of the window that lies on the map, x 0..17 and z 25..49, where
            // changes are allowed.
            if (x <= 17 && z >= 25) continue;
            // Cells a wrapped index would reach (the rows before, the far columns) keep their heights.
            for (int i = 0; i < 4; i++) ASSERT_EQ(corner(x, z, i), authored(x, z, i)) << x << "," << z;
        }
    // Without this check the loop above would also pass if the floor had not rippled at all.
    EXPECT_FALSE(all_authored());
}

TEST_F(Ripple, AMovingViewNeverDriftsNorWraps) {
    for (int f = 0; f < 200; f++) {
        // The view moves one cell every two frames, from x 20 to 28 and back, and z shifts every
        // 40 frames, so cells keep leaving and re-entering the window in mid-wave.
        const int step = (f / 2) % 16;
        view(20 + (step < 8 ? step : 16 - step), 20 + (f / 40) % 3);
        frames(1, 1);
    }
    for (int z = 0; z < 50; z++)
        for (int x = 0; x < 50; x++)
            for (int i = 0; i < 4; i++) ASSERT_LE(std::abs(corner(x, z, i) - authored(x, z, i)), 4) << x << "," << z;
}

// ---------------------------------------------------------------------------------------------
// The water sheet

struct WaterSheet : ::testing::Test {
    SetPieceKit kit;
    EffectObject* sheet = nullptr;
    void SetUp() override {
        kit.map(FieldMapBuilder(40, 60));
        kit.look_at(15, 35);
        g_scene_step = 0;
        g_scene_substep = 0;
        // The pointer is kept so that the tests can read the object's state, timer and flags after
        // later frames.
        sheet = &kit.place(64, 0, 0);
        kit.frame();
    }
    void TearDown() override {
        g_scene_step = 0;
        g_scene_substep = 0;
    }
};

TEST_F(WaterSheet, ItFollowsSceneStep12Substep2AndSignals120) {
    // One frame of the script: the scene step, substep and signal set before it, then the state,
    // sounds and drawing expected from it.
    struct Step {
        int8_t scene_step;
        uint8_t substep, signal;
        uint8_t state;
        std::vector<uint16_t> sounds;
        bool drawn;
    };
    // The first two rows match just one half of 12/2 and stay in state 0 despite the signal. Once
    // started, the sheet no longer needs the scene step: signal 1 brings state 2 and signal 2
    // brings state 3, even at step 0. Sounds come on the frame of the change and are not repeated,
    // and a later signal 1 does not lead back from state 3.
    const Step steps[] = {
        {12, 1, 1, 0, {}, false},   {11, 2, 1, 0, {}, false},    {12, 2, 0, 1, {514}, false},
        {12, 2, 0, 1, {}, false},   {0, 0, 1, 2, {}, true},      {0, 0, 1, 2, {}, true},
        {0, 0, 2, 3, {515, 518}, true}, {0, 0, 2, 3, {}, true},  {0, 0, 1, 3, {}, true},
    };
    for (size_t n = 0; n < std::size(steps); n++) {
        SCOPED_TRACE(n);
        const Step& s = steps[n];
        g_scene_step = s.scene_step;
        g_scene_substep = s.substep;
        const SpFrame f = kit.frame({.signal = s.signal});
        EXPECT_EQ(sheet->state, s.state);
        EXPECT_EQ(f.sounds, s.sounds);
        EXPECT_EQ(f.quads.size(), s.drawn ? 3u : 0u);
    }
    // State 3 has been seen on three frames, but the one that switched to it does not count.
    EXPECT_EQ(sheet->step_frames, 2);  // two sinking frames so far
    const SpFrame last = kit.frame({.signal = 0});
    EXPECT_EQ(sheet->flags, 0);
    EXPECT_EQ(last.quads.size(), 3u);  // drawn on its last frame too
}

TEST_F(WaterSheet, TheSheetSinksAndSlidesByItsTimer) {
    g_scene_step = 12;
    g_scene_substep = 2;
    // This frame starts the sheet, the next takes it to state 2, and the one after shows it at
    // rest.
    kit.frame();
    kit.frame({.signal = 1});
    SpFrame f = kit.frame({.signal = 1});
    ASSERT_EQ(f.trace.size(), 5u);
    EXPECT_EQ(f.trace[0], "L5 draw_mode tpage=0x001B draw_on_display=0 dither=0 window=96,16,16,16");
    // The packet after the three quads puts the texture window back to the full 256 by 256, so the
    // sheet's 16 by 16 repeat does not carry over to later drawing.
    EXPECT_EQ(f.trace[4], "L5 draw_mode tpage=0x001B draw_on_display=0 dither=0 window=0,0,256,256");
    EXPECT_NE(f.trace[1].find("L5 textured_quad semi rgb=128,128,128 clut=0x78C6 tpage=0x007B"), std::string::npos) << f.trace[1];
    EXPECT_NE(f.trace[1].find("uv=0,0) "), std::string::npos);
    // A cell spans 16 texels: 10 by 16 cells end at u 159 and v 255.
    EXPECT_NE(f.trace[1].find("uv=159,255)"), std::string::npos) << f.trace[1];
    EXPECT_NE(f.trace[3].find("uv=95,159)"), std::string::npos) << f.trace[3];
    // At rest: rectangle (13, 23, 10, 16) at height -896.
    const int rest[4][3] = {{-14784, -13504, -896}, {-13504, -13504, -896}, {-14784, -11456, -896}, {-13504, -11456, -896}};
    // A cell is 128 units wide, so column 13 lies at 13 * 32 * 4 - 16448 = -14784 and row 39 at
    // -11456.
    for (int k = 0; k < 4; k++)
        for (int c = 0; c < 3; c++) EXPECT_NEAR(f.quads[0].v[k][c], rest[k][c], 1) << k << " " << c;
    kit.frame({.signal = 2});  // seen in state 2: still at rest
    for (int n = 0; n < 9; n++) f = kit.frame({.signal = 2});
    const int t = 9;
    // At t = 9 this is 425 * 4 - 16448 = -14748, 36 units on from rest; the height below is 54 -
    // 896 = -842.
    EXPECT_NEAR(f.quads[0].v[0][0], (13 * 32 + t) * 4 - 16448, 1);
    EXPECT_NEAR(f.quads[0].v[3][1], (39 * 32 + t) * 4 - 16448, 1);
    EXPECT_NEAR(f.quads[0].v[2][2], t * 6 - 896, 1);
    // The third rectangle's first corner slides 8 t along its diagonal from the far corner.
    EXPECT_NEAR(f.quads[2].v[0][0], (7 * 32 + t) * 4 - 16448 + 8 * t, 1);
    EXPECT_NEAR(f.quads[2].v[0][1], (49 * 32 + t) * 4 - 16448 + 8 * t, 1);
}

// ---------------------------------------------------------------------------------------------
// The drifting shadows

struct Shadows : ::testing::Test {
    SetPieceKit kit;
    EffectObject* shadow = nullptr;
    int first_rand = 0, second_rand = 0;
    void place(uint8_t sub_kind, bool x_half) {
        kit.map(FieldMapBuilder(60, 200));
        kit.look_at(40, 60);
        g_field_draw_flags = FIELD_DRAW_ALL;
        g_frame_counter = 0;
        shadow = &kit.place(sub_kind, 40, 60, x_half);
        kit.frame();
        // The generator is reset, read twice and reset again, so the shadow's next frame draws the
        // very two numbers kept here. The placement's frame has to come first, or its own draws
        // could shift the sequence.
        plat_rand_reset();
        first_rand = plat_rand();
        second_rand = plat_rand();
        plat_rand_reset();
    }
    // One test clears a draw flag; restoring it here keeps that from reaching later tests even if
    // an assertion ends the test early.
    void TearDown() override { g_field_draw_flags = FIELD_DRAW_ALL; }
};

TEST_F(Shadows, TheFirstFrameTakesTheSpeedsRandomNumberBeforeTheRowsAndTheRestartRows) {
    struct Case {
        uint8_t sub_kind;
        bool x_half;
        int k, restart, last;
    };
    for (const Case& c : {Case{75, false, 0, 50, 170}, Case{75, true, 0, 0, 115}, Case{76, false, 1, 50, 170}}) {
        SCOPED_TRACE(std::to_string(c.sub_kind) + (c.x_half ? " half" : ""));
        place(c.sub_kind, c.x_half);
        // Taken before the first frame, since that frame adds both the random rows and one step of
        // drift.
        const int32_t z_before = shadow->z;
        kit.frame();
        // The low byte of the first number varies the speed: 3072 to 3327 for k = 0 and 4608 to
        // 4863 for k = 1, in 16.16 rows per frame.
        EXPECT_EQ(shadow->velocity_z, ((3 * c.k + 6) << 9) + (first_rand & 255));
        EXPECT_EQ(shadow->screen_x, c.restart);
        EXPECT_EQ(shadow->screen_y, c.last);
        // The low three bits of the second number move the start on by 0 to 7 whole rows.
        EXPECT_EQ(shadow->z, z_before + ((second_rand & 7) << 16) + shadow->velocity_z);
    }
}

TEST_F(Shadows, ThreeSquaresDriftAlongZAndStartAgainPastTheLastRow) {
    place(76, false);
    kit.frame();
    const int32_t v = shadow->velocity_z;
    g_frame_counter = 20;
    const int32_t z = shadow->z;
    const SpFrame f = kit.frame();
    EXPECT_EQ(shadow->z, z + v);
    ASSERT_EQ(f.quads.size(), 3u);
    EXPECT_EQ(with(f.trace, "L6 draw_mode tpage=0x0095").size(), 1u);
    // k = 1: half size |15 - 20| + 256 = 261 round X = pos_x / 512 - 20160, Z = pos_z / 512 - 16320.
    const int r = 261, X = (shadow->x >> 9) - 20160, Z = (shadow->z >> 9) - 16320;
    // The squares are 2560 units (20 cells) apart in x and 384 (3 cells) in z; vertex 0 is the low
    // corner and vertex 3 the high one.
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.quads[i].where, "L6");
        EXPECT_NEAR(f.quads[i].v[0][0], X + 2560 * i - r, 1);
        EXPECT_NEAR(f.quads[i].v[0][1], Z + 384 * i - r, 1);
        EXPECT_NEAR(f.quads[i].v[3][0], X + 2560 * i + r, 1);
        EXPECT_NEAR(f.quads[i].v[3][1], Z + 384 * i + r, 1);
        EXPECT_NEAR(f.quads[i].v[1][2], 2816, 1);
    }
    EXPECT_NE(with(f.trace, "textured_quad semi")[0].find("textured_quad semi"), std::string::npos);
    // Past row 170 the drift starts again at row 50, its fraction kept.
    shadow->z = 170 << 16 | 0xF000;
    // The speed is at least 0x1200 here, so 0xF000 plus the speed carries into row 171, just past
    // the last one, and leaves a fraction of 0x0200 to 0x02FF.
    kit.frame();
    EXPECT_EQ(shadow->z >> 16, 171 > 170 ? 50 : 171);
    EXPECT_EQ(shadow->z & 0xFFFF, (0xF000 + v) & 0xFFFF);
}

TEST_F(Shadows, TheyFreezeAndHideWhileTheMapRowsAreNotDrawn) {
    place(75, false);
    kit.frame();
    g_field_draw_flags = static_cast<uint8_t>(FIELD_DRAW_ALL & ~4);
    const int32_t z = shadow->z;
    for (const SpFrame& f : kit.frames(5)) EXPECT_TRUE(f.trace.empty());
    EXPECT_EQ(shadow->z, z);
    g_field_draw_flags = FIELD_DRAW_ALL;
    EXPECT_EQ(kit.frame().quads.size(), 3u);
    // The first frame drawn again moves by a single step; the five hidden frames are not caught
    // up.
    EXPECT_EQ(shadow->z, z + shadow->velocity_z);
}

}  // namespace

namespace {

// The corner wave's own values: a sine of period 32 between -4 and 4.
TEST(CornerWave, IsASineOfPeriod32BetweenMinus4And4) {
    // Phases 8 and 40, like 24 and 56, lie one period apart and must agree. Phase 4 is 4 * sin(45
    // degrees) = 2.83, which comes out as 2, not 3.
    const std::pair<uint32_t, int32_t> cases[] = {{0, 0}, {4, 2}, {8, 4}, {16, 0}, {24, -4}, {40, 4}, {56, -4}};
    for (const auto& [p, w] : cases) EXPECT_EQ(fx_corner_wave_w(p), w) << p;
}

}  // namespace
