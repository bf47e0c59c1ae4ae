// Abilities 115 and 215: the orbiting sprite, its sparkles and the target's palette.
#include <gtest/gtest.h>

#include <vector>

#include "abilities/magic/magic_fixture.h"
#include "battle/actors/enemy_records.h"
#include "core/media/palettes.h"

namespace {

using magic::Bench;

constexpr uint8_t LAUNCHER = 115;
constexpr uint8_t TYPE = 48;

struct Result {
    std::vector<int> levels;  // the target slot's red offset as it changes
    int mark = -1, sparkles = 0;
};

Result run(bool palettes_taken) {
    Bench b;
    b.sprite_set(0xE0000, 2, 6);
    if (palettes_taken) b.fill_palette_slots();
    b.start_launcher(LAUNCHER, 0, 3, 115);
    Result r;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
        b.frame();
        r.sparkles = std::max(r.sparkles, static_cast<int>(b.effects(TYPE, 1).size()));
        int level = -1;
        for (const PaletteEffectSlot& s : g_palette_effects)
            if ((s.flags & PFX_IN_USE) && s.owner == &g_enemy_combatants[0].head) level = s.red;
        if (r.levels.empty() || r.levels.back() != level) r.levels.push_back(level);
    }
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    r.mark = b.frame_of("mark 3");
    EXPECT_TRUE(b.run_until_idle(2));
    EXPECT_EQ(b.live_palette_slots(), 0);
    return r;
}

TEST(Sparkles, ThePaletteRisesTwoASparkleFallsBackAndATakenPaletteKeepsTheTimeline) {
    const Result free = run(false);
    // Released in the frame it reaches 0.
    const std::vector<int> want = {0, 2, 4, 6, 8, 10, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, -1};
    EXPECT_EQ(free.levels, want);
    EXPECT_GE(free.sparkles, 1);
    const Result taken = run(true);
    EXPECT_EQ(taken.levels, std::vector<int>{-1});
    EXPECT_EQ(taken.mark, free.mark);
    EXPECT_GT(free.mark, 60);
}

// Without the orbiting sprite nobody drops sparkles or counts them: the palette goes straight
// up and back and the launcher still ends.
TEST(Sparkles, WithoutTheOrbitingSpriteThePaletteStillRisesAndFallsAndTheLauncherEnds) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 115);
    b.fill_task_pool();
    std::vector<int> levels;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 200) {
        b.frame();
        for (const PaletteEffectSlot& s : g_palette_effects)
            if ((s.flags & PFX_IN_USE) && s.owner == &g_enemy_combatants[0].head && (levels.empty() || levels.back() != s.red))
                levels.push_back(s.red);
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    ASSERT_GE(levels.size(), 3u);
    EXPECT_EQ(levels[0], 0);  // taken in the first frame
    EXPECT_EQ(levels[1], 12);
    EXPECT_EQ(levels.back(), 1);
    EXPECT_EQ(b.live_palette_slots(), 0);
}

}  // namespace
