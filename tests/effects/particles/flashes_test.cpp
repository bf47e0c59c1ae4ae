// The white flash (152) and what an area load mid-flash leaves, the beam scene's wall flash
// (156), the light box's options (158), the shock ring both ways (162), the backdrop disc (167)
// and the line beside extra actor 1 (186).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "effects/effects.h"
#include "effects/particles/particles.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "platform/frame_loop.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/light_kit.h"
#include "support/kits/packet_trace.h"
#include "support/kits/story_harness.h"

namespace {

constexpr int32_t CELL = 0x10000;

class Flashes : public ::testing::Test {
protected:
    void SetUp() override {
        light_kit_reset();
        fx_kit_load_map(FieldMapBuilder(64, 128));
    }
    void TearDown() override { g_field_draw_flags = 31; }
};

EffectObject* spawn_at(uint8_t kind, int32_t x, int32_t z, int32_t height, uint8_t mode = 0) {
    EffectObject* o = fx_kit_spawn(kind);
    o->mode = mode;
    o->x = x;
    o->z = z;
    o->height = height;
    return o;
}

// The grey of the first packet of `kind` in the lines ("... rgb=G,G,G ...").
int first_grey(const std::vector<std::string>& lines, const std::string& kind) {
    const std::vector<std::string> l = trace_only(lines, kind);
    if (l.empty()) return -1;
    const size_t at = l[0].find("rgb=");
    return std::atoi(l[0].c_str() + at + 4);
}

int run_to_end(EffectObject* o, int limit = 1000) {
    int frames = 0;
    while (o->flags && frames < limit) {
        light_kit_frame();
        frames++;
    }
    return frames;
}

// ---------------------------------------------------------------------------------------------
// Kind 152

TEST_F(Flashes, TheWhiteFlashHidesTheFieldThenLeavesItDrawnWhateverItWas) {
    for (const uint8_t before : {0, 5, 31}) {
        SCOPED_TRACE(before);
        SetUp();
        g_field_draw_flags = before;
        EffectObject* o = spawn_at(152, 16 * CELL, 16 * CELL, 0x800000);
        light_kit_frame();  // set-up
        EXPECT_EQ(g_field_draw_flags, 0);
        for (int f = 1; f <= 32; f++) {
            const std::vector<std::string> t = light_kit_frame();
            if (f < 32) {
                EXPECT_EQ(g_field_draw_flags, 0) << f;
            }
            EXPECT_EQ(first_grey(t, "tile"), std::min(8 * f, 255)) << f;
        }
        EXPECT_EQ(g_field_draw_flags, 31);
        // Then the disc: its centre from 256 (drawn 255), its rim down by 16, then both fading.
        const std::vector<std::string> t = light_kit_frame();
        EXPECT_EQ(trace_count(t, "gouraud_triangle"), 32);
        EXPECT_EQ(first_grey(t, "gouraud_triangle"), 255);
        EXPECT_EQ(run_to_end(o), 31);
        EXPECT_EQ(g_field_draw_flags, 31);
    }
}

// The effects keep a global they change until their last state: an area load that clears the
// pool mid-flash leaves the field hidden. The scenes never change area while one runs.
TEST(WhiteFlashAreaLoad, AnAreaLoadMidFlashClearsThePoolAndLeavesTheFieldHidden) {
    StoryHarness world;
    world.start(0, 85);
    world.run_effect_kind(152, fx_run_white_flash);
    world.use_map(FieldMapBuilder(64, 80));
    world.frames(2);
    EffectObject* o = fx_spawn_effect(152);
    ASSERT_NE(o, nullptr);
    o->mode = 0;
    o->x = o->z = 16 * CELL;
    world.frames(10);
    ASSERT_EQ(g_field_draw_flags, 0);
    sys_load_area(86, 0x100000, 0x100000, 0);
    world.frames(40);
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(g_field_draw_flags, 0);
    g_field_draw_flags = 31;
}

// ---------------------------------------------------------------------------------------------
// Kind 156

TEST_F(Flashes, TheBeamScenesWallFlashWrapsAndIsDrawnFullThen) {
    g_window_origin_x = 30;
    g_window_origin_z = 100;
    EffectObject* o = spawn_at(156, 0, 0, 0);
    for (int f = 0; f < 100 && o->mode != 3; f++) light_kit_frame();
    ASSERT_EQ(o->mode, 3);
    std::vector<int> levels;
    for (int f = 0; f < 8; f++) {
        light_kit_frame();
        const std::vector<std::string> quads = trace_only(g_fx_kit.last_rows, "flat_quad");
        EXPECT_EQ(quads.size(), 8u) << f;
        EXPECT_EQ(trace_count(g_fx_kit.last_rows, "draw_mode"), 8) << f;
        levels.push_back(first_grey(g_fx_kit.last_rows, "flat_quad"));
        // The bolt strikes with the flash's fall: five red segments on layer 3.
        EXPECT_EQ(trace_count(trace_only(g_fx_kit.last_trace, "flat_line"), "flat_line"), f < 4 ? 0 : 5);
    }
    EXPECT_EQ(levels, (std::vector<int>{64, 128, 192, 255, 192, 128, 64, 0}));
    EXPECT_EQ(run_to_end(o), 60 + 60 + 16);
}

// ---------------------------------------------------------------------------------------------
// Kind 158

TEST_F(Flashes, ALightBoxStartOpenStillSoundsUnlessSilencedAndWaitsForItsCue) {
    struct Case {
        uint8_t param, owner;
        uint16_t sound;
        bool sounds;
    };
    for (const Case& c : {Case{8, 0, 519, true}, Case{8 | 4, 0, 514, true}, Case{8, 1, 519, false},
                          Case{8 | 1, 2, 519, true}, Case{0, 0, 519, true}}) {
        SCOPED_TRACE(c.param * 10 + c.owner);
        SetUp();
        SoundEffectProbe probe(c.sound);
        EffectObject* o = spawn_at(158, 16 * CELL, 16 * CELL, 0x400000);
        o->kind = c.param;
        o->parameter = c.owner;
        o->behaviour_flags = 7;
        g_script_scratch[0] = 0;
        light_kit_frame();
        EXPECT_EQ(probe.played(), c.sounds);
        if (c.param & 8) {
            EXPECT_EQ(o->mode, 3);
            EXPECT_EQ(c.param & 1 ? o->velocity_z : o->velocity_x, 8 * 12288);
            EXPECT_EQ(c.param & 1 ? o->velocity_x : o->velocity_z, 0);
            EXPECT_EQ(o->vertical_velocity, 8 * 0x200000);
        }
        for (int f = 0; f < 200; f++) light_kit_frame();
        EXPECT_EQ(o->mode, 3);
        EXPECT_GT(g_fx_kit.last_rows.size(), 0u);
        g_script_scratch[0] = 7;
        EXPECT_EQ(run_to_end(o), 1 + 1 + 8);
        EXPECT_EQ(o->velocity_x, 0);
        EXPECT_EQ(o->vertical_velocity, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Kinds 162, 167, 186

// The two radii as the packets show them: the first quad of the ring starts at angle 0, where
// vertex 0 lies on the inner circle and vertex 1 on the outer, to +x of the centre (screen +x
// with the kit's camera) for a radius above 0.
std::pair<float, float> ring_radii(const std::vector<std::string>& lines, float centre_x) {
    const std::vector<std::string> quads = trace_only(lines, "gouraud_quad");
    if (quads.empty()) return {-1, -1};
    float x0 = 0, y0 = 0, x1 = 0;
    const size_t at = quads[0].find(" (");
    EXPECT_EQ(std::sscanf(quads[0].c_str() + at, " (%f,%f,%*f) (%f", &x0, &y0, &x1), 3) << quads[0];
    return {x0 - centre_x, x1 - centre_x};
}

TEST_F(Flashes, TheShockRingRuns20FramesOutwardOrInwardAndClosesToItsPoint) {
    for (const uint8_t first : {0, 2}) {
        SCOPED_TRACE(first);
        SetUp();
        EffectObject* o = spawn_at(162, 16 * CELL, 16 * CELL, 0, first);
        const float centre_x = fx_kit_projected(o->x, o->z, 0).first;
        light_kit_frame();  // set-up
        std::vector<std::pair<float, float>> radii;
        int frames = 0;
        while (o->flags && frames < 100) {
            const std::vector<std::string> t = light_kit_frame();
            frames++;
            EXPECT_EQ(trace_count(t, "gouraud_quad"), 32);
            radii.push_back(ring_radii(t, centre_x));
        }
        EXPECT_EQ(frames, 20);
        for (size_t i = 0; i < radii.size(); i++) {
            SCOPED_TRACE(i);
            // Never inverted: both circles on the +x side of the point.
            EXPECT_GE(radii[i].first, 0);
            EXPECT_GE(radii[i].second, 0);
            if (i == 0) continue;
            // Outward both grow, inward both shrink, frame by frame.
            const bool out = first == 0;
            EXPECT_EQ(radii[i].first > radii[i - 1].first, out);
            EXPECT_EQ(radii[i].second > radii[i - 1].second, out);
        }
        if (first == 2) {
            // The closing run is the opening run's radii taken backwards, ending at the point.
            EXPECT_EQ(o->velocity_x, 0);
            EXPECT_EQ(o->velocity_z, 0);
        }
    }
}

TEST_F(Flashes, TheBackdropDiscGrowsHoldsAndShrinksOnLayerSeven) {
    EffectObject* o = spawn_at(167, 16 * CELL, 16 * CELL, 0);
    const std::vector<std::string> t = light_kit_frame();
    EXPECT_EQ(trace_count(t, "gouraud_triangle"), 32);
    for (const std::string& l : t) {
        EXPECT_EQ(l.rfind("L7 ", 0), 0u) << l;
        EXPECT_EQ(l.find(" semi "), std::string::npos) << l;
    }
    EXPECT_EQ(run_to_end(o), 16 + 32 + 16);
}

TEST_F(Flashes, TheLineBesideExtraActorOneGrowsFor330Frames) {
    SoundEffectProbe end(534);
    ObjectHead& e = g_extra_actors[1].head;
    e.x = 20 * CELL;
    e.z = 16 * CELL;
    e.height = 0x100000;
    EffectObject* o = spawn_at(186, 0, 0, 0);
    o->yaw = 0;
    light_kit_frame();
    const std::vector<std::string> t = light_kit_frame();
    EXPECT_EQ(trace_count(t, "flat_line"), 1);
    // Angle 0: three quarters of a cell beside the actor, one cell behind it in z.
    EXPECT_EQ(o->x, 20 * CELL - 24576);
    EXPECT_EQ(o->z, 16 * CELL - 3 * 24576);
    EXPECT_EQ(o->height, 0x1100000);
    EXPECT_EQ(o->velocity_x, o->x);  // no length yet
    light_kit_frame();
    EXPECT_EQ(o->velocity_x, o->x - (1 << 15));
    EXPECT_EQ(run_to_end(o), 328);
    EXPECT_TRUE(end.played());
}

}  // namespace
