// The glow burst with its fades (kind 151) in the running game, and the orb that beams to a
// fixed point (160).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "effects/effects.h"
#include "effects/fx_draw_particles.h"
#include "effects/particles/particles.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/light_kit.h"
#include "support/kits/story_harness.h"

namespace {

constexpr int32_t CELL = 0x10000;

bool faded(const StoryHarness& world, int kind) { return world.recorded("fade " + std::to_string(kind)); }

TEST(StoryBursts, TheFadeBurstWaitsForItsCueAndFadesOnlyAfter120FramesOfBurst) {
    StoryHarness world;
    world.start(0, 85);
    world.run_effect_kind(151, fx_run_fade_burst);
    world.use_map(FieldMapBuilder(64, 80));
    world.frames(2);
    world.clear_record();
    EffectObject* o = fx_spawn_effect(151);
    ASSERT_NE(o, nullptr);
    o->mode = 0;
    o->x = o->z = 16 * CELL;
    o->height = 0x1000000;
    world.frames(300);
    EXPECT_EQ(o->mode, 2);
    world.script_writes(0, 10);
    world.frames(1);  // the cue's frame starts the burst
    ASSERT_EQ(o->mode, 3);
    world.frames(119);
    EXPECT_FALSE(faded(world, 8));
    // The shards follow the new discs' brightness: 8 up by one a frame to 64, halved.
    EXPECT_EQ(fx_disc_shards()[31].brightness, 32);
    world.frames(1);
    EXPECT_TRUE(faded(world, 8));
    EXPECT_FALSE(faded(world, 9));
    ASSERT_TRUE(world.finish_fade());
    world.frames(2);
    EXPECT_TRUE(faded(world, 9));
    EXPECT_EQ(g_field_draw_flags, 0);
    EXPECT_EQ(o->flags, 1);
    ASSERT_TRUE(world.finish_fade());
    world.frames(2);
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(g_scene_substep, 20);
    g_field_draw_flags = 31;
}

// ---------------------------------------------------------------------------------------------
// Kind 160

class OrbBeam : public ::testing::Test {
protected:
    void SetUp() override {
        light_kit_reset();
        fx_kit_load_map(FieldMapBuilder(64, 80));
    }
};

TEST_F(OrbBeam, TheSecondBurstStartsAtTheFixedPointAfterThe32FrameFlightWhateverTheSpeed) {
    for (const int32_t leader_x : {49 * CELL, 62 * CELL}) {  // a short and a long flight
        SCOPED_TRACE(leader_x);
        SetUp();
        ObjectHead& leader = g_party_actors[0].head;
        leader.x = leader_x;
        leader.z = 30 * CELL;
        leader.height = 0x200000;
        EffectObject* o = fx_kit_spawn(160);
        o->mode = 0;
        for (int f = 0; f < 400 && o->mode != 4; f++) light_kit_frame();
        for (int f = 0; f < 100; f++) light_kit_frame();
        ASSERT_EQ(o->mode, 4);  // no cue, no beam
        g_script_scratch[0] = 20;
        for (int f = 0; f < 3 && o->mode != 6; f++) light_kit_frame();
        ASSERT_EQ(o->mode, 6);
        int flight = 0;
        bool at_fixed = false;
        while (o->mode == 6 && flight < 100) {
            light_kit_frame();
            flight++;
            // Once there, the tip stays at the fixed point.
            if (at_fixed) {
                EXPECT_EQ(o->carrier, 0x2F8000) << flight;
            }
            at_fixed = o->carrier == 0x2F8000 && o->carrier_offset == 0x278000;
        }
        EXPECT_EQ(flight, 32);
        EXPECT_EQ(o->carrier, 0x2F8000);
        EXPECT_EQ(o->work_word, 0xF000000);
        // The burst's first set stays at the object, the second starts at the fixed point.
        EXPECT_EQ(o->x, leader_x);
        sys_load_camera_view();
        const VertXYZ f = fx_project_point(0x2F8000, 0x278000, 0xF000000);
        char at[64];
        std::snprintf(at, sizeof at, "rgb=64,64,0 (%g,%g,", f.x, f.y);
        int roots = 0;
        for (const std::string& l : trace_only(light_kit_frame(), "gouraud_triangle"))
            roots += l.find(at) != std::string::npos;
        EXPECT_EQ(roots, 16);
        g_script_scratch[0] = 23;
        for (int f = 0; f < 20 && o->flags; f++) light_kit_frame();
        EXPECT_EQ(o->flags, 0);
    }
}

}  // namespace
