// Area 135's sky beam (kind 83), drop marker (86), picture window (102) and sliding gate
// (set-piece sub-kind 32), through the real pool on dirty slots.
#include "effects/scene_visuals/scene_fixture.h"

#include "core/data/flags.h"
#include "core/ui/message_window.h"
#include "effects/beams/beams.h"
#include "field/map/map_window.h"
#include "support/builders/sound_bank_builder.h"

namespace {

using Area135 = SceneVisuals;

// Each case is one side of a depth limit. With the actor at height 0 the depth is at least 545 and
// an opaque band sits between two texture-window packets. At 5000 units the depth is 480 or less,
// and the two window packets are still linked but with no band between them.
TEST_F(Area135, TheSkyBeamFadesInWithDepthAndDrawsOnlyItsWindowsWhenNear) {
    struct Case {
        int32_t height;    // extra actor 0's, height units
        const char* quad;  // the band's packet, or null when none is drawn
    };
    for (const Case c : {Case{0, "textured_quad rgb=128,128,128"}, Case{5000, nullptr}}) {
        SCOPED_TRACE(c.height);
        // gtest runs SetUp once per test, so it is called again here to keep the previous case's
        // beam and actor out of this one.
        SetUp();
        extra(0, 16 * CELL, 16 * CELL, c.height * CELL);
        EffectObject* o = fx_kit_spawn(83);
        o->mode = 0;
        o->carrier = 0;
        o->carrier_offset = 1;
        light_kit_frame();
        light_kit_frame();
        const std::vector<std::string> r = rows();
        if (c.quad == nullptr) {
            EXPECT_LE(o->depth, 480);
            ASSERT_EQ(r.size(), 2u);
            EXPECT_NE(r[0].find("texture_window"), std::string::npos);
            EXPECT_NE(r[1].find("texture_window"), std::string::npos);
        } else {
            EXPECT_GE(o->depth, 545);
            ASSERT_EQ(r.size(), 3u);
            EXPECT_NE(r[1].find(c.quad), std::string::npos) << r[1];
            // The first two vertices are the band's top edge: it starts at the top of the screen,
            // y 0, and is 16 pixels wide.
            const std::vector<TracedVertex> v = traced_vertices(r[1]);
            EXPECT_EQ(v[0].y, 0);
            EXPECT_EQ(v[1].x - v[0].x, 16);
        }
    }
}

TEST_F(Area135, TheSkyBeamIsHalfSeeThroughBetweenDepths481And544) {
    int32_t height = 0;
    // The depth comes out of the projection and cannot be set directly, so heights are tried in
    // steps of 50 until one lands between 481 and 544. Only that first hit is checked.
    for (int32_t h = 0; h < 6000; h += 50) {
        SetUp();
        extra(0, 16 * CELL, 16 * CELL, h * CELL);
        EffectObject* o = fx_kit_spawn(83);
        o->mode = 0;
        o->carrier = 0;
        o->carrier_offset = 0;
        light_kit_frame();
        light_kit_frame();
        if (o->depth >= 481 && o->depth <= 544) {
            height = h;
            const std::vector<std::string> q = trace_only(rows(), "textured_quad");
            ASSERT_EQ(q.size(), 1u);
            // The multiplication binds before the mask, so the grey rises by 2 per depth step
            // across the whole range: depth 481 gives (225 + 32) * 2 = 514, masked to 2; depth 500
            // gives 552, masked to 40; depth 544 gives (32 + 32) * 2 = 128, the full grey of the
            // opaque band.
            const int g = ((o->depth & 255) + 32) * 2 & 255;
            EXPECT_NE(q[0].find("textured_quad semi rgb=" + std::to_string(g)), std::string::npos) << q[0];
            break;
        }
    }
    // Still 0 if no height reached the range, so the test cannot pass without having checked a
    // band.
    EXPECT_NE(height, 0);
}

TEST_F(Area135, TheDropMarkerDrawsOnlyWhileScriptByte3Runs10To13) {
    extra(0, 16 * CELL, 16 * CELL, 1000 * CELL);
    EffectObject* o = fx_kit_spawn(86);
    o->mode = 0;
    std::vector<int> crosses;
    // One frame is run per value, so an index into `crosses` is also an index into this list. The
    // counts are of flat lines, not of whole crosses.
    for (const uint8_t b : {0, 9, 10, 11, 12, 13, 14, 14, 10, 10}) {
        g_script_scratch[3] = b;
        light_kit_frame();
        crosses.push_back(trace_count(g_fx_kit.last_trace, "flat_line"));
    }
    // Two frames to start after 10, and at the ground the last cross at full red.
    EXPECT_EQ(crosses[0], 0);
    EXPECT_EQ(crosses[1], 0);
    EXPECT_EQ(crosses[2], 0);
    EXPECT_EQ(crosses[3], 0);
    EXPECT_GT(crosses[4], 2);
    EXPECT_GT(crosses[5], 2);
    EXPECT_EQ(crosses[6], 0);
    EXPECT_EQ(crosses[7], 0);
    EXPECT_EQ(crosses[8], 0);
    EXPECT_EQ(crosses[9], 0);
    // The two frames at 10 above were the start of a new run, so this third frame is the first
    // that draws again.
    g_script_scratch[3] = 12;
    light_kit_frame();
    const std::vector<std::string> t = trace_only(g_fx_kit.last_trace, "flat_line");
    ASSERT_GE(t.size(), 4u);
    EXPECT_NE(t.back().find("L3 flat_line rgb=255,0,0"), std::string::npos) << t.back();
    EXPECT_NE(t.front().find("L3 flat_line semi rgb=0,0,0"), std::string::npos) << t.front();
}

TEST_F(Area135, TheGateIsDrawnInItsFirstFrameAndWhileItMovesAndSetsTheAreaState) {
    sys_clear_flag(g_global_flags, 42);
    // The gate's rows (x + z of 92 to 98) in the window.
    g_window_origin_x = 40;
    g_window_origin_z = 30;
    EffectObject* o = fx_kit_spawn(24);
    o->mode = 32;
    o->state = 0;
    std::vector<int> quads;
    std::vector<int> area_state;
    // Both lists grow by one entry a frame, so the same index means the same frame in `quads` and
    // `area_state`.
    const auto frame = [&] {
        light_kit_frame();
        quads.push_back(trace_count(rows(), "textured_quad"));
        area_state.push_back(g_area_effect_state);
    };
    frame();
    EXPECT_EQ(o->height, -144);
    frame();
    sys_set_flag(g_global_flags, 42);
    frame();  // state 1 sees the flag
    int opening = 0;
    // The limit of 100 makes a gate that never leaves state 2 fail the count below instead of
    // hanging the test.
    while (o->state == 2 && opening < 100) {
        frame();
        opening++;
    }
    EXPECT_EQ(opening, 30);  // 240 units at 8 a frame
    EXPECT_EQ(o->height, -384);
    frame();
    sys_clear_flag(g_global_flags, 42);
    frame();  // state 3 sees the flag cleared
    int closing = 0;
    while (o->state == 4 && closing < 100) {
        frame();
        closing++;
    }
    EXPECT_EQ(closing, 30);
    frame();
    // Frame by frame: 0 is the first draw, 1 and 2 rest closed, 3 to 32 open, 33 and 34 rest open,
    // 35 to 64 close and 65 rests closed again. The gate adds no quads while at rest.
    const std::vector<int> want_quads = [&] {
        std::vector<int> w = {8, 0, 0};
        w.insert(w.end(), 30, 8);
        w.insert(w.end(), {0, 0});
        w.insert(w.end(), 30, 8);
        w.push_back(0);
        return w;
    }();
    EXPECT_EQ(quads, want_quads);
    // The area state is 1 at rest closed, 2 at rest open and 0 while the gate moves; frames 3 and
    // 35 are the first of each movement.
    EXPECT_EQ(area_state[1], 1);
    EXPECT_EQ(area_state[3], 0);
    EXPECT_EQ(area_state[33], 2);
    EXPECT_EQ(area_state[35], 0);
    EXPECT_EQ(area_state.back(), 1);
}

TEST_F(Area135, ThePictureWindowWithParam0DrawsOnlyItsPictures) {
    struct Case {
        uint8_t param;
        int pictures_state4;
    };
    for (const Case c : {Case{0, 3}, Case{1, 3}}) {
        SCOPED_TRACE(c.param);
        SetUp();
        EffectObject* o = fx_kit_spawn(102);
        o->mode = 0;
        // The parameter under test goes in through `kind`, after the spawn call has already used
        // 102 to choose the effect.
        o->kind = c.param;
        std::vector<std::vector<std::string>> frames;
        for (int f = 0; f < 10; f++) frames.push_back(light_kit_frame());
        EXPECT_EQ(o->mode, 2);
        const auto pictures = [](const std::vector<std::string>& t) { return trace_count(t, "textured_quad"); };
        EXPECT_EQ(pictures(frames[9]), 2);
        int others = 0;
        // Everything that is not a textured quad is counted over all ten frames, so with parameter
        // 0 a single stray packet in the opening would fail.
        for (const auto& t : frames) others += static_cast<int>(t.size()) - pictures(t);
        if (c.param == 0)
            EXPECT_EQ(others, 0);
        else
            EXPECT_GT(others, 0);
        // States 4 and 5 are forced by hand. State 4 shows a third picture, and state 5 must free
        // the object in its eighth frame.
        o->mode = 4;
        EXPECT_EQ(pictures(light_kit_frame()), c.pictures_state4);
        o->mode = 5;
        int closing = 0;
        while (o->flags && closing < 20) {
            light_kit_frame();
            closing++;
        }
        EXPECT_EQ(closing, 8);
    }
}

TEST_F(Area135, ThePictureWindowHoldsTheMessagePageOnScreen) {
    EffectObject* o = fx_kit_spawn(102);
    o->mode = 2;
    o->kind = 1;
    g_message_id = 0xFFFF;
    g_message_window.text_state = 2;
    g_message_window.delay = 0;
    light_kit_frame();
    EXPECT_EQ(g_message_window.text_state, 7);
    EXPECT_EQ(g_message_window.delay, 10);
    // A lowered delay must return to 10 in the next frame, which shows that the window renews the
    // hold each time and does not set it just once.
    g_message_window.delay = 3;
    light_kit_frame();
    EXPECT_EQ(g_message_window.delay, 10);
    // The message window is a global, so the state 7 left by the effect is cleared before the test
    // ends.
    g_message_window.text_state = 0;
}

}  // namespace
