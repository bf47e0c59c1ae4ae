// Area 196's dome of light (89) with its drain, and the mist (102).
#include <algorithm>

#include "ambient_fixture.h"
#include "field/actors/view.h"
#include "field/map/map_window.h"
#include "platform/frame_loop.h"

namespace {

// Places a dome of light and a drifting mist as set pieces, steps them frame by frame and reads
// the drawn packets back from the trace. kit.frame passes a signal in and returns what that frame
// drew, so a test follows a piece's stages by the order of its calls. The dome takes signals 1, 2
// and 3 in turn, then drains and frees itself. Its brightness lives in the global g_dome_levels,
// which outlives a kit, so tests write the levels or count on a new placement to refill them.
struct Dome : ::testing::Test {
    SetPieceKit kit;
    EffectObject* dome = nullptr;
    void SetUp() override {
        g_frame_counter = 0;
        // Both globals feed the sizes checked below, and one test leaves the view offset at 4500,
        // so each test has to start from zero.
        g_view_distance_offset = 0;
        dome = &kit.place_at(89, 17, 23, 17, 23);
    }
    static std::vector<std::string> tiers(const SpFrame& f) { return lines_with(f.rows, "gouraud_textured_quad semi"); }
    // The leading space matters: without it the search would also match the tiers'
    // gouraud_textured_quad lines.
    static std::vector<std::string> sparkles(const SpFrame& f) { return lines_with(f.rows, " textured_quad semi"); }
    static size_t flows(const SpFrame& f) { return lines_with(f.trace, "L2 move_image").size(); }
};

TEST_F(Dome, ItsStagesFollowSignalsOneTwoAndThreeAndTheGlowDrawsEvenWhenTheyComeAtOnce) {
    EXPECT_EQ(dome->state, 1);
    for (int n = 0; n < 3; n++) {
        const SpFrame f = kit.frame();
        EXPECT_EQ(f.substate, 1);
        // 224 is 16 sectors x 7 tiers x 2 passes.
        EXPECT_EQ(tiers(f).size(), 224u);
        EXPECT_EQ(flows(f), 0u);
    }
    // The three signals come on consecutive frames. Each one moves the stage on in the frame that
    // receives it, and the frame with signal 2 already draws the tiers, the sparkles and one flow
    // copy.
    EXPECT_EQ(kit.frame({.signal = 1}).substate, 2);
    const SpFrame glow = kit.frame({.signal = 2});
    EXPECT_EQ(glow.substate, 3);
    EXPECT_EQ(tiers(glow).size(), 224u);
    EXPECT_EQ(flows(glow), 1u);
    // Sparkles at 32 - 1.
    EXPECT_NE(sparkles(glow)[0].find("rgb=31,31,15"), std::string::npos) << sparkles(glow)[0];
    EXPECT_EQ(kit.frame({.signal = 3}).substate, 4);
}

TEST_F(Dome, EachSectorDrawsItsSevenTiersTwiceAndTwoRimSparkles) {
    // Neighbouring levels get different values so that the greys show which edge of a tier reads
    // which level; equal levels would look the same either way round.
    g_dome_levels[3] = 100;
    g_dome_levels[4] = 60;
    g_frame_counter = 0;
    const SpFrame f = kit.frame();
    const std::vector<std::string> t = tiers(f), s = sparkles(f);
    ASSERT_EQ(t.size(), 224u);
    ASSERT_EQ(s.size(), 32u);
    // The nearest row comes first: sector 10's, from the bottom tier up, subtractive then
    // additive on the same corners.
    EXPECT_NE(t[0].find("clut=0x7940 tpage=0x00D5"), std::string::npos) << t[0];
    EXPECT_NE(t[1].find("clut=0x7900 tpage=0x00B5"), std::string::npos) << t[1];
    EXPECT_EQ(traced_vertices(t[0])[2].x, traced_vertices(t[1])[2].x);
    // Tier 3 (quads 8 and 9): level 3 at its top edge, level 4 at its bottom.
    EXPECT_EQ(traced_greys(t[8]), (std::vector<int>{100, 100, 60, 60}));
    const std::vector<TracedVertex> uv = traced_vertices(t[0]);
    EXPECT_EQ(uv[0].u, 176u);
    EXPECT_EQ(uv[3].u, 207u);
    EXPECT_EQ(uv[3].v, 63u);
    // Sector 10's sparkles: half size |3 - (5 & 7)| + 16 and 8 more for the second, colour
    // (v, v, v / 2).
    const std::vector<TracedVertex> a = traced_vertices(s[0]), b = traced_vertices(s[1]);
    // The half size is |3 - 5| + 16 = 18, so the square is 36 wide; the second has 18 + 8 = 26 and
    // is 52 wide.
    EXPECT_NEAR(a[1].x - a[0].x, 36, 0.01);
    EXPECT_NEAR(b[1].x - b[0].x, 52, 0.01);
    EXPECT_NE(s[0].find("semi rgb=0,0,0 clut=0x78CA tpage=0x003B"), std::string::npos) << s[0];
    // Farther away, smaller: 18 x 4500 / 9000.
    g_view_distance_offset = 4500;
    // Both measurements are taken at counter 0, so the difference in width comes from the distance
    // alone.
    g_frame_counter = 0;
    const std::vector<TracedVertex> far = traced_vertices(sparkles(kit.frame())[0]);
    EXPECT_NEAR(far[1].x - far[0].x, 2 * 9, 0.01);
}

TEST_F(Dome, TheFlowCopiesAStripThatRisesWithTheCounter) {
    kit.frame({.signal = 1});
    // The counter is set by hand so that the source rectangle can be written out exactly; the same
    // frame leaves it one higher.
    dome->half_mark = 20;
    const SpFrame f = kit.frame();
    ASSERT_EQ(flows(f), 1u);
    EXPECT_NE(lines_with(f.trace, "L2 move_image")[0].find("src=424,310,16,32 dest=408,288"), std::string::npos);
    EXPECT_EQ(dome->half_mark, 21);
}

TEST_F(Dome, TheDrainLagsLevelByLevelFromTheTopAndNeverWrapsBelowZero) {
    std::fill(std::begin(g_dome_levels), std::end(g_dome_levels), 128);
    for (int n = 0; n < 16; n++) fx_dome_drain();
    // After 16 calls level 0 has lost 32, level 1 only 2 and level 2 nothing, so each of these
    // starts later than the one before it.
    EXPECT_EQ(g_dome_levels[0], 96);
    EXPECT_EQ(g_dome_levels[1], 126);
    EXPECT_EQ(g_dome_levels[2], 128);
    // Starts at 16 because the calls above already count. The limit of 5000 turns a drain that
    // gets stuck into a failure instead of an endless loop.
    int steps = 16;
    while (g_dome_levels[8] != 0 && steps < 5000) {
        fx_dome_drain();
        steps++;
        for (int k = 0; k < 8; k++) ASSERT_LE(g_dome_levels[k], g_dome_levels[k + 1]) << steps << " " << k;
        // A level is read as an unsigned byte, so going below zero would show up as a large
        // number: 0 - 2 gives 254, which is over 128.
        for (const uint8_t l : g_dome_levels) ASSERT_LE(l, 128) << steps;
    }
    EXPECT_GT(steps, 150);
    EXPECT_LT(steps, 1000);
    std::fill(g_dome_levels, g_dome_levels + 9, 0);
    g_dome_levels[9] = 50;
    fx_dome_drain();  // levels 0 to 8 all spent: nothing moves
    EXPECT_EQ(g_dome_levels[9], 50);
}

TEST_F(Dome, TheLastStagesDrainThenFadeOutAndFreeAndAReplayStartsWhole) {
    kit.frame({.signal = 1});
    kit.frame({.signal = 2});
    kit.frame({.signal = 3});
    ASSERT_EQ(dome->state, 4);
    int drain_frames = 0;
    // The kit sends no further signal here: the drain ends state 4 by itself once level 8 has
    // reached 0.
    while (dome->state == 4 && drain_frames < 2000) {
        kit.frame();
        drain_frames++;
    }
    EXPECT_EQ(g_dome_levels[8], 0);
    EXPECT_GT(drain_frames, 150);
    int fade_frames = 0;
    // An object is live while its flags are non-zero, so this counts the frames from the end of
    // the drain to the one that frees it.
    while (dome->flags && fade_frames < 100) {
        kit.frame();
        fade_frames++;
    }
    EXPECT_EQ(fade_frames, 96 / 4);
    // The same scene again (an earlier save loaded): the levels are whole and the drain runs.
    SetPieceKit again;
    EffectObject& second = again.place_at(89, 17, 23, 17, 23);
    // Placing the piece is enough to refill the levels the first run left spent; no signal has
    // been sent yet.
    EXPECT_EQ(std::count(std::begin(g_dome_levels), std::end(g_dome_levels), 128), DOME_LEVELS);
    again.frame({.signal = 1});
    again.frame({.signal = 2});
    again.frame({.signal = 3});
    // With spent levels the drain would be over almost at once. A whole one takes more than 150
    // frames, so state 4 must still hold after five.
    again.frames(5);
    EXPECT_EQ(second.state, 4);
}

struct AreaMist : ::testing::Test {
    SetPieceKit kit;
    EffectObject* mist = nullptr;
    void SetUp() override { mist = &kit.place_at(102, 0, 0, 10, 10); }
    static std::vector<std::string> layer4(const SpFrame& f) { return lines_with(f.trace, "L4 "); }
};

TEST_F(AreaMist, ItWaitsForTheSignalThenRuns64FramesAndFreesItself) {
    for (int n = 0; n < 5; n++) EXPECT_TRUE(kit.frame({.signal = 0}).trace.empty());
    std::vector<std::vector<std::string>> frames;
    while (mist->flags && frames.size() < 100) frames.push_back(layer4(kit.frame({.signal = 2})));
    ASSERT_EQ(frames.size(), 64u);
    // Phase 0: a 2 x 2 block of squares from (-128, -128), both layers black.
    const std::vector<std::string>& first = frames[0];
    // Each layer takes six packets. Layer 0 has its texture window at 0 and its squares at 1 to 4,
    // and layer 1's first square is at 1 + 6 = 7.
    ASSERT_EQ(first.size(), 12u);
    EXPECT_NE(first[0].find("window=0,0,64,64"), std::string::npos);
    EXPECT_NE(first[1].find("rgb=0,0,0 clut=0x78C0 tpage=0x007B (-128,-128,0.01 uv=0,0) (128,-128,0.01 uv=255,0)"),
              std::string::npos)
        << first[1];
    EXPECT_NE(first[4].find("(128,128,0.01 uv=0,0)"), std::string::npos) << first[4];
    // Phase 8 (frame 2): layer 0 moves right and up by 8 in grey 4, layer 1 by 16 in grey 8.
    EXPECT_NE(frames[2][1].find("rgb=4,4,4 clut=0x78C0 tpage=0x007B (-120,-136,"), std::string::npos) << frames[2][1];
    EXPECT_NE(frames[2][7].find("rgb=8,8,8 clut=0x78C0 tpage=0x007B (-112,-144,"), std::string::npos) << frames[2][7];
}

TEST_F(AreaMist, ItsFirstLayerRepeatsEvery16FramesAndItsSecondEvery8) {
    std::vector<std::vector<TracedVertex>> l0, l1;
    for (int n = 0; n < 40; n++) {
        // Signal 1 starts the mist here and signal 2 in the test above; only 0 was seen to keep it
        // waiting.
        const std::vector<std::string> l = layer4(kit.frame({.signal = 1}));
        l0.push_back(traced_vertices(l[1]));
        l1.push_back(traced_vertices(l[7]));
    }
    // The texture window is 64 wide, and 16 frames x 4 is 64, after which the pattern lines up
    // again. Layer 1 covers the same distance in 8 frames.
    for (int n = 0; n + 16 < 40; n++) EXPECT_EQ(l0[n][0].x, l0[n + 16][0].x) << n;
    for (int n = 0; n + 8 < 40; n++) EXPECT_EQ(l1[n][0].y, l1[n + 8][0].y) << n;
    // Half a period apart the positions must differ, or a layer that never moved would pass the
    // loops above.
    EXPECT_NE(l0[0][0].x, l0[8][0].x);
    EXPECT_NE(l1[0][0].y, l1[4][0].y);
}

}  // namespace
