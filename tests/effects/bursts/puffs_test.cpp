// The puff kinds (108, 110, 115, 143, 144) run through the real pool: their packets and the
// records they leave in the scratch area.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "effects/bursts/bursts.h"
#include "effects/effects.h"
#include "field/objects/effect_slots.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/light_kit.h"
#include "burst_test_steps.h"

namespace {

using namespace bursts_test;

class Puffs : public ::testing::Test {
protected:
    void SetUp() override {
        light_kit_reset();
        fx_kit_load_map(FieldMapBuilder(64, 96));
        fx_claim_effect_scratch(0);
        std::memset(g_effect_scratch, 0xCD, 4096);  // what another kind left there
        g_player_flags = 0;
    }
    void TearDown() override { g_player_flags = 0; }
};

// ---------------------------------------------------------------------------------------------
// Kinds 108 and 110

TEST_F(Puffs, TheBurstFansItsSixteenPuffsOutAndFadesThemOnLayerTwo) {
    EffectObject* o = spawn_at(108, 0, 0, 0);
    light_kit_frame();  // placed at (11.5, 84.5), 256 up
    std::vector<int> greys;
    std::vector<std::string> first;
    int frames = 0;
    while (o->flags && frames < 200) {
        const std::vector<std::string> t = light_kit_frame();
        frames++;
        const std::vector<std::string> q = trace_only(t, "textured_quad");
        if (q.empty()) continue;
        if (first.empty()) first = t;
        EXPECT_EQ(q.size(), 16u);
        greys.push_back(static_cast<int>(field_of(q[0], "rgb=")));
    }
    EXPECT_EQ(frames, 4 + 64 + 1);
    ASSERT_EQ(greys.size(), 68u);
    EXPECT_EQ(greys[0], 64);
    EXPECT_EQ(greys[4], 63);
    EXPECT_EQ(greys.back(), 0);
    ASSERT_EQ(trace_count(first, "draw_mode"), 1);
    EXPECT_EQ(trace_only(first, "draw_mode")[0].rfind("L2 ", 0), 0u);
    EXPECT_NE(trace_only(first, "textured_quad")[0].find("clut=" + hex_word(plat_clut_word(80, 483))),
              std::string::npos);
    // The fan opens toward +z, a quarter turn either side.
    const FxGlowPuff* p = fx_glow_puffs();
    for (int i = 0; i < 16; i++) {
        EXPECT_GT(p[i].point[1], 0x548000) << i;
        EXPECT_EQ(p[i].point[2], 0x1000000) << i;
    }
}

TEST_F(Puffs, TheRisingGlowHoldsThePlayerFlagFor244FramesItsFirstPuffsStandStill) {
    EffectObject* o = spawn_at(110, 16 * CELL, 16 * CELL, 0x400000);
    light_kit_frame();
    EXPECT_EQ(g_player_flags & 0x40, 0x40);
    // The sixteen first puffs have no rise of their own, whatever the records held.
    const FxGlowPuff* p = fx_glow_puffs();
    for (int i = 0; i < 16; i++) EXPECT_EQ(p[i].point[2], 0x400000) << i;
    int frames = 0;
    while (o->mode != 3 && frames < 400) {
        light_kit_frame();
        frames++;
    }
    EXPECT_EQ(frames, 244);
    EXPECT_EQ(g_player_flags & 0x40, 0x40);
    // The last puff started rises 1 height unit a frame slower than the one before it.
    int32_t slowest = 0x7FFFFFFF;
    for (int i = 0; i < 16; i++)
        if (p[i].active && p[i].rise < slowest) slowest = p[i].rise;
    EXPECT_EQ(slowest, 0x200000 - 16 * 0x10000);
    EXPECT_LT(run_to_end(o), 32);
    EXPECT_EQ(g_player_flags & 0x40, 0);
}

// A pool cleared mid-glow (an area load) puts nothing back: the flag stays set, as the other
// effects that change a global until their last state leave theirs.
TEST_F(Puffs, APoolClearedMidGlowLeavesThePlayerFlagSet) {
    spawn_at(110, 16 * CELL, 16 * CELL, 0);
    for (int f = 0; f < 10; f++) light_kit_frame();
    fld_clear_all_effects();
    for (int f = 0; f < 300; f++) light_kit_frame();
    EXPECT_EQ(g_player_flags & 0x40, 0x40);
}

// ---------------------------------------------------------------------------------------------
// Kind 115

TEST_F(Puffs, RingPuffsCircleWhileAllDriftTowardPlusXTheStreamsOnlyGrow) {
    SoundEffectProbe ring_sound(518);
    EffectObject* ring = spawn_at(115, 16 * CELL, 16 * CELL, 0x2000000);
    ring->mode = 1;
    ring->parameter = 1;
    light_kit_frame();
    EXPECT_TRUE(ring_sound.played());
    const FxSmokePuff* p = reinterpret_cast<const FxSmokePuff*>(g_effect_scratch);
    for (int f = 1; f <= 3; f++) {
        light_kit_frame();
        for (int i = 0; i < 16; i++) {
            const int32_t a = 256 * i;
            EXPECT_EQ(p[i].point[0], 16 * CELL + f * (0x2000 + plat_geo_cos(a))) << i;
            EXPECT_EQ(p[i].point[2], 0x2000000 + f * plat_geo_sin(a) * 256) << i;
            EXPECT_EQ(p[i].size, 128) << i;
        }
        // Each puff after its own subtractive draw-mode packet, by map row.
        EXPECT_EQ(trace_count(g_fx_kit.last_rows, "draw_mode"), 16);
        EXPECT_EQ(trace_count(g_fx_kit.last_rows, "textured_quad"), 16);
        EXPECT_NE(g_fx_kit.last_rows[0].find("tpage=" + hex_word(plat_texture_page_word(0, 2, 960, 0))),
                  std::string::npos);
    }
    EXPECT_EQ(run_to_end(ring), 30);

    EffectObject* stream = spawn_at(115, 16 * CELL, 16 * CELL, 0x2000000);
    light_kit_frame();
    light_kit_frame();  // the first puff
    for (int f = 1; f <= 3; f++) {
        light_kit_frame();
        EXPECT_EQ(p[0].point[0], 16 * CELL + (f + 1) * 0x2000);
        EXPECT_EQ(p[0].point[2], 0x2000000);
        EXPECT_EQ(p[0].size, 128 + 8 * (f + 1));
    }
    EXPECT_EQ(run_to_end(stream), 61 + 32 - 4);
}

// ---------------------------------------------------------------------------------------------
// Kind 143

TEST_F(Puffs, TheVentsFirstWaveUsesVentsSixNineAndThirteenThenTheWavesRunOut) {
    EffectObject* o = spawn_at(143, 0, 0, 0);
    light_kit_frame();
    light_kit_frame();
    const FxVentPuff* p = reinterpret_cast<const FxVentPuff*>(g_effect_scratch);
    const int vents[3] = {6, 9, 13};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(p[i].owner, 1);
        EXPECT_EQ(p[i].point[0], g_smoke_vents[vents[i]].x << 8);
        EXPECT_EQ(p[i].point[1], g_smoke_vents[vents[i]].z << 8);
        EXPECT_EQ(p[i].velocity[0], g_smoke_vents[vents[i]].vx << 5);
    }
    EXPECT_EQ(p[3].owner, 0);
    light_kit_frame();
    EXPECT_EQ(trace_count(g_fx_kit.last_rows, "textured_quad"), 3);
    EXPECT_NE(trace_only(g_fx_kit.last_rows, "textured_quad")[0].find("rgb=36,27,18"), std::string::npos);
    const int frames = run_to_end(o);
    EXPECT_GT(frames, 60 + 150 + 420);
    EXPECT_LT(frames, 60 + 150 + 420 + 3 * 32);
}

// ---------------------------------------------------------------------------------------------
// Kind 144

int owned_by(uint8_t id) {
    int n = 0;
    for (int i = 0; i < FX_DRIFT_PUFFS; i++) n += fx_drift_puffs()[i].owner == id;
    return n;
}

TEST_F(Puffs, TwoDriftingSmokesEachRunAndDrawOnlyTheirOwnPuffs) {
    g_smoke_owner_count = 0xCC;  // the next id is the stale records' own byte
    EffectObject* a = spawn_at(144, 10 * CELL, 16 * CELL, 0);
    light_kit_frame();
    ASSERT_EQ(a->kind, 0xCD);
    EXPECT_EQ(owned_by(0xCD), 0);  // the stale bytes are no puffs of its own
    for (int f = 0; f < 40; f++) light_kit_frame();
    EffectObject* b = spawn_at(144, 20 * CELL, 16 * CELL, 0);
    light_kit_frame();
    EXPECT_EQ(b->kind, 0xCE);
    EXPECT_GT(owned_by(0xCD), 0);  // b's start kept a's puffs
    while (a->flags || b->flags) {
        // Its own in use, and the one it starts in the frame.
        auto drawn = [](const EffectObject* o, uint8_t id) {
            if (!o->flags) return 0;
            return owned_by(id) + (o->mode == 1 && (o->step_frames & 3) == 0 ? 1 : 0);
        };
        const int na = drawn(a, 0xCD);
        const int nb = drawn(b, 0xCE);
        const std::vector<std::string> q = trace_only(light_kit_frame(), "textured_quad");
        EXPECT_EQ(q.size(), static_cast<size_t>(na + nb));
        for (const std::string& l : q) EXPECT_EQ(l.rfind("L1 ", 0), 0u);
    }
    EXPECT_EQ(owned_by(0xCD) + owned_by(0xCE), 0);
}

TEST_F(Puffs, DriftingSmokeIdsSkipTheFreeMark) {
    g_smoke_owner_count = 0;
    for (int n = 0; n < 300; n++) {
        EffectObject* o = spawn_at(144, 16 * CELL, 16 * CELL, 0);
        light_kit_frame();
        ASSERT_NE(o->kind, 0) << n;
        fld_clear_effect(static_cast<uint8_t>(o - g_effect_objects));
    }
}

}  // namespace
