// Abilities 75 and 179: the ring of seven sprites and the target's glow that follows them.
#include <gtest/gtest.h>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "core/media/palettes.h"

namespace {

using magic::Bench;

constexpr uint8_t LAUNCHER = 46;
constexpr uint8_t SPRITE = 37;

struct Ring : Bench {
    explicit Ring(int low_slots_taken = 0) {
        sprite_set(0xE0000, 3, 4);
        if (low_slots_taken) fill_low_task_slots(low_slots_taken);
        start_launcher(LAUNCHER, 0, 3, 75);
    }
    // The red offset of the target's glow slot, -1 without one.
    int glow() const {
        const ObjectHead* target = g_battle_target_record;
        for (const PaletteEffectSlot& s : g_palette_effects)
            if ((s.flags & PFX_IN_USE) && s.owner == target) return s.red;
        return -1;
    }
};

// Each finished sprite raises the glow by 2 (the launcher, which runs first, shows it the next
// frame); once all have finished it falls by 2 a frame and the target is marked back at 0.
void expect_glow_follows_sprites(Ring& r, int sprites) {
    r.frame();
    EXPECT_EQ(static_cast<int>(r.effects(SPRITE).size()), sprites);
    int finished = 0, top_frame = -1;
    while (r.launcher_state() == 1 && r.frames_run < 200) {
        const int live = static_cast<int>(r.effects(SPRITE).size());
        const int before = finished;
        r.frame();
        finished += live - static_cast<int>(r.effects(SPRITE).size());
        EXPECT_EQ(r.glow(), 2 * before) << "frame " << r.frames_run;
        top_frame = r.frames_run;
    }
    EXPECT_EQ(finished, sprites);
    ASSERT_TRUE(r.run_until_done(40)) << r.dump();
    EXPECT_EQ(r.frame_of("done") - top_frame, sprites) << r.dump();
    EXPECT_EQ(r.glow(), -1);
    EXPECT_EQ(r.count("mark 3"), 1);
}

TEST(SpriteRing, TheGlowRisesByTwoPerFinishedSpriteAndFallsBackInSevenFrames) {
    Ring r;
    expect_glow_follows_sprites(r, 7);
}

// One sprite refused by the full task pool: the launcher waits for the six that exist.
TEST(SpriteRing, ASpriteThePoolRefusedIsNotWaitedFor) {
    Ring r(BATTLE_TASK_COUNT - 7);
    expect_glow_follows_sprites(r, 6);
}

// Sprite k starts 1 + 5k frames in, 0.625 cell from the target along angle 512 k, 384 up, with
// animation k / 3, and is drawn from the module's own set.
TEST(SpriteRing, SpritesStartFiveFramesApartRoundTheTarget) {
    Ring r;
    const ObjectHead& target = *g_battle_target_record;
    std::vector<int> starts;
    for (int f = 0; f < 40 && starts.size() < 7; f++) {
        r.frame();
        for (BattleTask* t : r.effects(SPRITE)) {
            ObjectHead& h = t->head;
            const int k = task_children(h);
            if (task_sub_state(h) != 1 || static_cast<int>(starts.size()) != k) continue;
            starts.push_back(r.frames_run);
            EXPECT_EQ(h.x, target.x + plat_geo_sin(k * 512) * 10);
            EXPECT_EQ(h.z, target.z + plat_geo_cos(k * 512) * 10);
            EXPECT_EQ(h.height, target.height + (384 << 16));
            EXPECT_EQ(h.colour_table, 160);
            EXPECT_EQ(h.animation, k / 3);
        }
    }
    ASSERT_EQ(starts.size(), 7u);
    for (size_t k = 1; k < starts.size(); k++) EXPECT_EQ(starts[k] - starts[k - 1], 5);
    EXPECT_EQ(r.model_table_frame, -1);
}

}  // namespace
