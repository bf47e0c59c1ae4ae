// The twisting trail (74), the fixed ray burst (75) and the spark crackle (76): what they draw,
// when the ball stops following and twists, and that each frame leaves the matrix stack as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/effects.h"
#include "effects/fx_draw_particles.h"
#include "effects/particles/particles.h"
#include "field/actors/field_actor.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/light_kit.h"
#include "support/kits/packet_trace.h"

namespace {

// Steps three trail and ray kinds through their whole lives with light_kit_frame and checks each
// frame's packets and state. The first frame after a spawn is set-up and is run before counting
// starts, so frame totals leave it out. The object's flags falling to 0 ends each loop, and a
// frame limit stops one that never does.
constexpr int32_t CELL = 0x10000;

class Trails : public ::testing::Test {
protected:
    void SetUp() override {
        light_kit_reset();
        fx_kit_load_map(FieldMapBuilder(128, 32));
    }
};

EffectObject* place(uint8_t kind) {
    EffectObject* o = fx_kit_spawn(kind);
    o->mode = 0;
    return o;
}

TEST_F(Trails, EachKindLeavesTheMatrixStackAsItFoundIt) {
    for (const uint8_t kind : {74, 75, 76}) {
        SCOPED_TRACE(kind);
        // The loop runs three kinds inside one test, so the fixture is reset by hand to give each
        // a fresh pool and map.
        SetUp();
        plat_geo_push_matrix();  // a caller's own push stays
        const int32_t depth = g_geo_state.stack_depth;
        EffectObject* o = place(kind);
        for (int f = 0; f < 400 && o->flags; f++) {
            light_kit_frame();
            // Checked after every frame, since a push left over in one frame and popped in a later
            // one would not show at the end.
            ASSERT_EQ(g_geo_state.stack_depth, depth) << f;
        }
        EXPECT_EQ(o->flags, 0);
        plat_geo_pop_matrix();
    }
}

TEST_F(Trails, TheBallStopsFollowingAt90AndTwistsOnceFrom165) {
    ObjectHead& actor = g_field_actors[1].head;
    actor.x = 10 * CELL;
    actor.z = 16 * CELL;
    actor.height = 0x200000;
    EffectObject* o = place(74);
    light_kit_frame();
    std::vector<uint16_t> angles;
    int frames = 0, twists = 0;
    bool was_on = false;
    while (o->flags && frames < 300) {
        // Read before the frame runs, because the frame itself counts it down; the checks below
        // need the value the frame started with.
        const int32_t counter = o->velocity_x;
        actor.x += CELL / 16;
        const std::vector<std::string> t = light_kit_frame();
        frames++;
        if (o->flags) {
            // The counter runs from 180 down, so 180 to 91 are 90 following frames. The ball then
            // rests 90 sixteenths of a cell along, at 15.625 cells, while the actor walks on.
            EXPECT_EQ(o->x, counter > 90 ? actor.x : 10 * CELL + 90 * (CELL / 16)) << counter;
            EXPECT_EQ(trace_count(t, "gouraud_quad"), 63);
            EXPECT_EQ(trace_count(t, "gouraud_triangle"), 32);
            EXPECT_EQ(trace_count(t, "draw_mode"), 1);
        }
        // Counts only changes from off to on, so a twist that stays on for many frames is still
        // one.
        twists += g_fx_twist_on && !was_on;
        was_on = g_fx_twist_on;
        if (frames == 15 || frames == 16) {
            EXPECT_EQ(g_fx_twist_on, frames == 16 ? 1 : 0);  // the counter's 16th frame: 165
        }
        angles.push_back(fx_trail_nodes()[0].angle);
    }
    EXPECT_EQ(frames, 180);
    EXPECT_EQ(twists, 1);
    // Node 0 takes the twist one frame late: 64, 128, ... 4032 from frame 17, then 0 again.
    for (int f = 0; f < 180; f++) {
        // Index f is frame f + 1. Index 16 gives step 1 and angle 64, index 78 gives step 63 and
        // 4032, and index 79 gives step 64, which is past the turn and expects 0.
        const int step = f + 1 - 16;
        EXPECT_EQ(angles[f], step >= 1 && step < 64 ? 64 * step : 0) << f;
    }
}

TEST_F(Trails, TheFixedRaysFlareTo128AndAreBlackFromFrame68) {
    EffectObject* o = place(75);
    light_kit_frame();
    std::vector<std::vector<std::string>> frames;
    while (o->flags && frames.size() < 300) frames.push_back(light_kit_frame());
    EXPECT_EQ(frames.size(), 185u);
    // Counts the triangles of one frame that start with the given colour. The added space stops a
    // match on a longer last number, such as 12 for 1.
    auto roots = [&](size_t f, const std::string& rgb) {
        int n = 0;
        for (const std::string& l : trace_only(frames[f], "gouraud_triangle"))
            n += l.rfind("L1 gouraud_triangle semi " + rgb + " ", 0) == 0;
        return n;
    };
    EXPECT_EQ(roots(4, "rgb=128,128,64"), 32);
    // From 128 at index 4, 63 frames at 2 each leave 2 at index 67; blue is half of that.
    EXPECT_EQ(roots(67, "rgb=2,2,1"), 32);
    for (size_t f = 68; f < frames.size(); f++) EXPECT_EQ(roots(f, "rgb=0,0,0"), 32) << f;
    for (const std::string& l : trace_only(frames[0], "draw_mode")) EXPECT_NE(l.find("dither=0"), std::string::npos);
}

TEST_F(Trails, TheSparkCracklePlaysTenTimesAndCrackles15FramesIn30) {
    SoundEffectProbe probe(523);
    EffectObject* o = place(76);
    light_kit_frame();
    int sounds = 0, lines = 0, frames = 0;
    while (o->flags && frames < 400) {
        const std::vector<std::string> t = light_kit_frame();
        frames++;
        // The probe is cleared after each frame, so this counts the frames in which the sound
        // played.
        sounds += probe.played();
        probe.clear();
        for (const std::string& l : trace_only(t, "flat_line")) {
            lines++;
            EXPECT_EQ(l.rfind("L1 flat_line rgb=192,192,192", 0), 0u) << l;
        }
    }
    EXPECT_EQ(frames, 300);
    EXPECT_EQ(sounds, 10);
    // Ten rounds of 30 frames, each with 15 lines: 300 frames, 10 sounds and 150 lines.
    EXPECT_EQ(lines, 150);
}

}  // namespace
