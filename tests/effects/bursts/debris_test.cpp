// The debris shower (kind 109) at both places and the collapsing wall (142): fragment lives,
// brightness, the bounce at the floor, the packets by map row and the wall's cell switched on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/bursts/bursts.h"
#include "effects/effects.h"
#include "field/map/map_window.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/light_kit.h"
#include "support/kits/set_piece_kit.h"
#include "burst_test_steps.h"

namespace {

using namespace bursts_test;

// Runs one effect object at a time on a freshly built map and checks the records it writes to the
// scratch area, read there as FxFragment. A frame of light_kit_frame() moves the object and its
// records on, so a test that compares two frames copies the records before the next call. SetUp()
// fills the scratch area with 0xCD, which makes unused records look active until an effect writes
// them. A point is held as x, z, height.
class Debris : public ::testing::Test {
protected:
    void SetUp() override {
        light_kit_reset();
        FieldMapBuilder m(64, 160);
        // The switch goes into the builder before the map is loaded from it; the wall test later
        // looks it up by the returned value.
        wall_switch = sp_kit_add_switch(m, 2, 119, 2, 119, 0, 0x00400023);
        fx_kit_load_map(m);
        fx_claim_effect_scratch(0);
        std::memset(g_effect_scratch, 0xCD, 8192);
        g_area_effect_state = 0;
    }
    uint32_t wall_switch = 0;
};

// Place 0 starts at byte 2048 and place 1 at 3328. The pointer is into live memory, so it shows
// new values after each frame.
const FxFragment* place(int p) {
    return reinterpret_cast<const FxFragment*>(g_effect_scratch + 2048 + 1280 * p);
}

TEST_F(Debris, TheShowersFragmentsLiveExactly24FramesAtEitherPlace) {
    for (const uint8_t p : {0, 1}) {
        SCOPED_TRACE(p);
        // gtest runs SetUp() once per test, so the second place needs its own call; without it the
        // first pass's records would fail the 0xCD check at the end.
        SetUp();
        g_window_origin_x = 0;
        g_window_origin_z = 30;
        EffectObject* o = spawn_at(109, 0, 0, 0);
        // The spawn has already used 109; from here kind picks the place, and it must be set
        // before the first frame reads it.
        o->kind = p;
        light_kit_frame();
        const FxFragment* r = place(p);
        for (int i = 0; i < 32; i++) {
            // On its 2 x 2 cell square of the slope.
            const int32_t x0 = p ? 0x78000 : 0x120000, z0 = p ? 0x318000 : 0x2E8000;
            EXPECT_GE(r[i].point[0], x0);
            EXPECT_LT(r[i].point[0], x0 + 2 * CELL);
            EXPECT_GE(r[i].point[1], z0);
            EXPECT_LT(r[i].point[1], z0 + 2 * CELL);
            // The slope falls along z at place 1 and along x at place 0: x = 0x120000 gives
            // 0x108000 * 128 = 0x8400000.
            EXPECT_EQ(r[i].point[2], p ? (0x420000 - r[i].point[1]) * 128 : (0x228000 - r[i].point[0]) * 128);
        }
        const FxFragment before = r[0];
        std::vector<int> alive;
        for (int f = 0; f < 30 && o->flags; f++) {
            light_kit_frame();
            int n = 0;
            // Adds the value itself, so a stale 0xCD would count as 205 and not pass for one
            // fragment.
            for (int i = 0; i < 32; i++) n += r[i].active;
            alive.push_back(n);
            if (f == 0) {
                EXPECT_EQ(trace_count(g_fx_kit.last_rows, "flat_triangle"), 32);
                EXPECT_EQ(trace_count(g_fx_kit.last_rows, "draw_mode"), 32);
                EXPECT_EQ(r[0].brightness, 92);
                EXPECT_EQ(r[0].velocity[2], before.velocity[2] - 0x40000);
                EXPECT_NE(trace_only(g_fx_kit.last_rows, "flat_triangle")[0].find("rgb=0,92,92"), std::string::npos);
            }
        }
        EXPECT_EQ(alive.size(), 25u);
        // Index 22 is the 24th frame counting the one that placed them. The object frees itself a
        // frame after its fragments are gone, hence 25 entries.
        EXPECT_EQ(alive[22], 32);
        EXPECT_EQ(alive[23], 0);
        EXPECT_EQ(o->flags, 0);
        // The other place's records are left as they lay.
        EXPECT_EQ(place(1 - p)[0].active, 0xCD);
    }
}

TEST_F(Debris, AShowerAtAPlaceOtherThanTheTwoEndsAtOnce) {
    EffectObject* o = spawn_at(109, 0, 0, 0);
    o->kind = 200;  // its records would lie past the scratch area
    light_kit_frame();
    EXPECT_EQ(o->flags, 0);
}

TEST_F(Debris, TheWallBurstsFallsBouncesAtTheFloorAndSwitchesItsCell) {
    g_window_origin_x = 0;
    g_window_origin_z = 100;
    SoundEffectProbe sound(519);
    EffectObject* o = spawn_at(142, 0, 0, 0);
    light_kit_frame();
    EXPECT_TRUE(sound.played());
    EXPECT_FALSE(sp_kit_switch_is_on(wall_switch));
    const FxFragment* f = reinterpret_cast<const FxFragment*>(g_effect_scratch);
    // Lives start at 1 for the second frame, which runs before the counting loop. A timer of 24 is
    // that frame plus 23 in the loop.
    std::vector<int> timers, lives(128, 1);
    for (int i = 0; i < 128; i++) {
        timers.push_back(f[i].timer);
        const int32_t x0 = i < 32 ? 2 : i < 96 ? 5 : 10, x1 = i < 32 ? 5 : i < 96 ? 10 : 13;
        EXPECT_GE(f[i].point[0], x0 * CELL) << i;
        EXPECT_LT(f[i].point[0], x1 * CELL) << i;
        EXPECT_EQ(f[i].point[1], 119 * CELL);
        EXPECT_GE(f[i].timer, 24);
        EXPECT_LE(f[i].timer, 31);
        EXPECT_GE(g_wall_dust[i].velocity[1], 0x2000);
    }
    light_kit_frame();
    EXPECT_TRUE(sp_kit_switch_is_on(wall_switch));
    EXPECT_EQ(g_area_effect_state, 1);
    EXPECT_EQ(trace_count(g_fx_kit.last_rows, "tile1") + trace_count(g_fx_kit.last_rows, "tile"), 128);

    // Every record: its brightness down by 2 a frame, held at -512 when it gets there with its fall
    // turned into a rise.
    int bounces = 0;
    std::vector<FxFragment> last(f, f + 128);
    for (int frame = 2; o->flags && frame < 60; frame++) {
        light_kit_frame();
        for (int i = 0; i < 128; i++) {
            // Tests the previous frame's state, so a record is still checked and counted in the
            // frame that ends it.
            if (!last[i].active) continue;
            EXPECT_EQ(f[i].brightness, static_cast<uint8_t>(last[i].brightness - 2));
            EXPECT_GE(f[i].point[2], -0x2000000);
            if (static_cast<int64_t>(last[i].point[2]) + last[i].velocity[2] < -0x2000000) {
                EXPECT_EQ(f[i].point[2], -0x2000000);
                // The fall first gains 0x40000, then changes sign: -0x300000 becomes 0x340000.
                EXPECT_EQ(f[i].velocity[2], 0x40000 - last[i].velocity[2]);
                bounces++;
            }
            lives[i]++;
        }
        last.assign(f, f + 128);
    }
    EXPECT_EQ(o->flags, 0);
    EXPECT_GT(bounces, 0);
    for (int i = 0; i < 128; i++) {
        EXPECT_EQ(lives[i], timers[i]) << i;  // frames run, the one it ends in counted
        EXPECT_GE(lives[i], 24);
        EXPECT_LE(lives[i], 31);
    }
}

}  // namespace
