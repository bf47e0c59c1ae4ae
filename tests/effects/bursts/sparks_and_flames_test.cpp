// The rising sparks and the light wall (kind 104), and the flame columns' master and children
// (105), with a full pool and with room for only some of the children.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "effects/bursts/bursts.h"
#include "effects/effects.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/light_kit.h"
#include "burst_test_steps.h"

namespace {

using namespace bursts_test;

class SparksAndFlames : public ::testing::Test {
protected:
    void SetUp() override {
        light_kit_reset();
        fx_kit_load_map(FieldMapBuilder(64, 64));
        fx_claim_effect_scratch(0);
        std::memset(g_effect_scratch, 0xCD, 4096);
        g_flame_master = nullptr;
    }
};

TEST_F(SparksAndFlames, SixteenSparksRiseThenTheWallFadesInIsFullFrom154AndGoesWithTheObject) {
    EffectObject* o = spawn_at(104, 0x58000, 0x58000, 0x2000000);
    SoundEffectProbe wall_sound(513);
    light_kit_frame();
    std::vector<int> greys;
    int started = 0, sound_at = -1;
    const FxRisingSpark* s = reinterpret_cast<const FxRisingSpark*>(g_effect_scratch);
    while (o->flags) {
        wall_sound.clear();
        light_kit_frame();
        for (int i = 0; i < 16; i++) started += s[i].active && s[i].state == 0 && s[i].timer == 7;  // new this frame
        if (wall_sound.played()) sound_at = o->screen_y;
        const std::vector<std::string> quads = trace_only(g_fx_kit.last_rows, "flat_quad");
        if (quads.empty()) {
            greys.push_back(-1);
            continue;
        }
        EXPECT_EQ(quads.size(), 4u);
        EXPECT_EQ(trace_count(g_fx_kit.last_rows, "draw_mode"), 4);
        greys.push_back(static_cast<int>(field_of(quads[0], "rgb=")));
    }
    EXPECT_EQ(started, 16);
    EXPECT_EQ(sound_at, 91);  // in the frame that counted 90 on
    // Frame counts 1.. : nothing to 90, then 4, 8, ... up to 255 from 154 on.
    ASSERT_GT(greys.size(), 160u);
    EXPECT_EQ(greys[89], -1);
    EXPECT_EQ(greys[90], 4);
    EXPECT_EQ(greys[91], 8);
    EXPECT_EQ(greys[152], 252);
    EXPECT_EQ(greys[153], 255);
    EXPECT_EQ(greys.back(), 255);  // drawn full in its last frame
    light_kit_frame();
    EXPECT_TRUE(g_fx_kit.last_rows.empty());
}

// A no-op kind that never ends, to fill the pool.
void fill_slots(int n) {
    for (int i = 0; i < n; i++) fx_kit_place(89);
}

int live_children() {
    int n = 0;
    for (const EffectObject& e : g_effect_objects) n += e.flags && e.slot == 105 && e.mode == 2;
    return n;
}

TEST_F(SparksAndFlames, TheMasterWaitsForTheChildrenItCouldStartAndChildrenSkipTheirFirstFrame) {
    struct Case {
        int filled;        // slots taken before the master
        int children;
        int frames;        // to the master's end
    };
    // The centre column lives 89 frames, the flame columns 86, the lightning 78.
    for (const Case& c : {Case{0, 9, 90}, Case{14, 5, 90}, Case{19, 0, 2}, Case{18, 1, 90}}) {
        SCOPED_TRACE(c.filled);
        SetUp();
        fill_slots(c.filled);
        EffectObject* master = spawn_at(105, 16 * CELL, 16 * CELL, 0);
        const std::vector<std::string> first = light_kit_frame();
        EXPECT_EQ(live_children(), c.children);
        EXPECT_EQ(master->half_mark, c.children);
        EXPECT_TRUE(first.empty());  // every child still at its first step
        if (c.children) {
            const std::vector<std::string> second = light_kit_frame();
            EXPECT_FALSE(second.empty());
        }
        int frames = c.children ? 2 : 1;
        frames += run_to_end(master, 400);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(live_children(), 0);
    }
}

TEST_F(SparksAndFlames, BurningChildrenDrawTheirLinesAndGlows) {
    EffectObject* master = spawn_at(105, 16 * CELL, 16 * CELL, 0);
    for (int f = 0; f < 30; f++) light_kit_frame();
    ASSERT_EQ(master->mode, 1);
    const std::vector<std::string> t = light_kit_frame();
    // Four lightning columns of intensity 16: 15 lines each; eight glows of 8 triangles.
    EXPECT_EQ(trace_count(t, "gouraud_line"), 4 * 15);
    EXPECT_EQ(trace_count(t, "gouraud_triangle"), 8 * 8);
    EXPECT_GT(trace_count(t, "gouraud_quad"), 0);
    // The circling children go round the master: two cells out, and one for the lightning.
    for (const EffectObject& e : g_effect_objects) {
        if (!e.flags || e.slot != 105 || e.mode != 2 || e.state == 0) continue;
        const double dx = (e.x - master->x) / 65536.0, dz = (e.z - master->z) / 65536.0;
        EXPECT_NEAR(dx * dx + dz * dz, e.state == 1 ? 4.0 : 1.0, 0.05);
    }
}

}  // namespace
