// Abilities 162 and 168: the twinkle showers.
#include <gtest/gtest.h>

#include <algorithm>

#include "abilities/glows/glows.h"
#include "abilities/magic/magic_fixture.h"
#include "battle/actors/enemy_records.h"
#include "core/media/palettes.h"

namespace {

using magic::Bench;
using magic::Packet;

struct Shower {
    uint8_t launcher;
    uint16_t ability;
    AbilityTwinkle* pool;
    uint8_t variant;
    uint8_t colours[4][3];
};
const Shower k_showers[] = {
    {116, 162, g_abl_twinkles_162, 4, {{14, 6, 6}, {14, 10, 10}, {14, 12, 6}, {14, 6, 12}}},
    {117, 168, g_abl_twinkles_168, 3, {{6, 14, 6}, {14, 14, 6}, {14, 8, 6}, {6, 6, 14}}},
};

// Sixty twinkles in fifteen groups of four, 4 frames apart from frame 1; the target glows from
// frame 8 for 8 frames and dims once at most four are left; the last one gone ends the launcher.
TEST(Twinkles, SixtyTwinklesInGroupsOfFourWhileTheTargetBrightensAndDims) {
    for (const Shower& c : k_showers) {
        SCOPED_TRACE(c.ability);
        Bench b;
        b.start_launcher(c.launcher, 0, 3, c.ability);
        b.frame();
        EXPECT_EQ(task_children(b.launcher()->head), 60);
        int launched = 0, last_delay = 0;
        for (int i = 0; i < ABL_TWINKLE_COUNT; i++) {
            const AbilityTwinkle& t = c.pool[i];
            if (!(t.flags & 1)) continue;
            EXPECT_EQ(t.variant, c.variant);
            if (t.substate == 1) launched++;
            else if (t.brightness > last_delay) last_delay = t.brightness;
        }
        EXPECT_EQ(launched, 4);
        EXPECT_EQ(last_delay, 14 * 4 + 1 - 1);
        const ObjectHead* target = &g_enemy_combatants[0].head;
        std::vector<int> reds;
        int dim_at_live = -1;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
            b.frame();
            int red = 0;
            for (const PaletteEffectSlot& s : g_palette_effects)
                if ((s.flags & PFX_IN_USE) && s.owner == target) red = s.red;
            if (!reds.empty() && red < reds.back() && dim_at_live < 0) dim_at_live = task_children(b.launcher()->head);
            reds.push_back(red);
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
        // Eight frames up to 8, eight back down.
        int rising = 0, falling = 0;
        for (size_t i = 1; i < reds.size(); i++) {
            rising += reds[i] > reds[i - 1];
            falling += reds[i] < reds[i - 1];
        }
        EXPECT_EQ(rising, 8);
        EXPECT_EQ(falling, 8);
        EXPECT_EQ(*std::max_element(reds.begin(), reds.end()), 8);
        EXPECT_GE(dim_at_live, 0);
        EXPECT_LE(dim_at_live, 4);
        EXPECT_EQ(b.count("mark 3"), 1);
        for (int i = 0; i < ABL_TWINKLE_COUNT; i++) EXPECT_EQ(c.pool[i].flags, 0);
    }
}

// Without a palette slot the shower keeps every frame and writes no slot.
TEST(Twinkles, WithoutAPaletteSlotTheGlowStillCountsItsFrames) {
    int done[2] = {};
    for (int full = 0; full < 2; full++) {
        Bench b;
        if (full) b.fill_palette_slots();
        b.start_launcher(116, 0, 3, 162);
        ASSERT_TRUE(b.run_until_done(400));
        done[full] = b.frames_run;
        if (full) {
            for (const PaletteEffectSlot& s : g_palette_effects) EXPECT_EQ(s.red | s.green | s.blue, 0);
        }
    }
    EXPECT_EQ(done[0], done[1]);
}

// Offset dx 0 (index 2: (0, 24)) moves right by rand & 7, a negative dx (index 1: (-16, 56))
// further left; y goes up by dy and rand & 7.
TEST(Twinkles, ALaunchedTwinkleStandsAtItsOffsetPushedOutward) {
    Bench b;
    b.start_launcher(117, 0, 3, 168);
    b.frame();
    const ObjectHead& l = b.launcher()->head;
    // Records are taken in order: record i is twinkle i.
    const AbilityTwinkle& right = g_abl_twinkles_168[2];
    const AbilityTwinkle& left = g_abl_twinkles_168[1];
    ASSERT_EQ(right.substate, 1);
    EXPECT_GE(right.base_x - l.screen_x, 0);
    EXPECT_LE(right.base_x - l.screen_x, 7);
    EXPECT_LE(left.base_x - l.screen_x, -16);
    EXPECT_GE(left.base_x - l.screen_x, -23);
    EXPECT_LE(l.screen_y - (right.screen_y - right.drift), 24 + 7);
    EXPECT_GE(l.screen_y - (right.screen_y - right.drift), 24);
    EXPECT_GE(right.index, 12);  // now its lifetime: 12 + (rand & 6)
    EXPECT_LE(right.index, 18);
}

// A twinkle's disc is its variant's colour row times its brightness; its spokes and rays show
// only while its phase is not a multiple of 4.
TEST(Twinkles, DiscsInTheVariantsColoursAndRaysThatFlicker) {
    for (const Shower& c : k_showers) {
        SCOPED_TRACE(c.ability);
        Bench b;
        b.start_launcher(c.launcher, 0, 3, c.ability);
        bool flickered = false;
        for (int f = 0; f < 30; f++) {
            b.frame();
            int flying = 0, rayed = 0;
            const AbilityTwinkle* first = nullptr;
            for (int i = 0; i < ABL_TWINKLE_COUNT; i++) {
                const AbilityTwinkle& t = c.pool[i];
                if (!(t.flags & 1) || t.substate == 0) continue;
                if (!first) first = &t;
                flying++;
                if (t.phase & 3) rayed++;
                else flickered = true;
            }
            const std::vector<Packet> all = magic::frame_packets();
            const std::vector<Packet> tri = magic::of_kind(all, PRIM_GOURAUD_TRIANGLE);
            EXPECT_EQ(static_cast<int>(tri.size()), 8 * flying);
            EXPECT_EQ(static_cast<int>(magic::of_kind(all, PRIM_GOURAUD_POLYLINE3).size()), 4 * rayed);
            EXPECT_EQ(static_cast<int>(magic::of_kind(all, PRIM_GOURAUD_LINE).size()), 4 * rayed);
            if (!first) continue;
            const uint8_t* row = c.colours[first->colour];
            int matching = 0;
            for (const Packet& p : tri) {
                const auto& g = p.as<PrimGouraudTriangle>();
                matching += g.v0.x == first->screen_x && g.v0.y == first->screen_y &&
                            g.head.r == row[0] * first->brightness && g.head.g == row[1] * first->brightness &&
                            g.head.b == row[2] * first->brightness && g.v1.r == first->brightness;
            }
            EXPECT_GE(matching, 8);
        }
        EXPECT_TRUE(flickered);
    }
}

}  // namespace
