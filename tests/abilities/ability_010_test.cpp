// Abilities 10, 23, 24 and 25: the single target record's colours flash up by 16 and down again,
// also under a group code, whose members are all marked.
#include <gtest/gtest.h>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"
#include "support/kits/ability_bench.h"

namespace {

// Runs one launcher to its end and reads the tint out of the shared palette slots after each
// frame. A helper steps the bench and sums up what it saw, and the tests compare that with the
// marks in the trace and a fixed length in frames.
constexpr uint8_t LAUNCHER = 9;

struct Flash {
    int frames = 0;
    int brightest = 0;
    // Adds one per tinted slot per frame, so a stray slot lit for 5 frames counts 5.
    int slots_on_others = 0;
};

Flash run_flash(AbilityBench& b) {
    Flash f;
    // The cap turns a launcher that never finishes into a failed check instead of an endless loop.
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 100) {
        b.frame();
        for (const PaletteEffectSlot& s : g_palette_effects) {
            if (!(s.flags & PFX_IN_USE) || s.owner == nullptr) continue;
            if (s.owner == &g_enemy_combatants[0].head)
                f.brightest = std::max<int>(f.brightest, s.red);
            else if (s.red != 0)
                f.slots_on_others++;
        }
    }
    f.frames = b.frames_run;
    return f;
}

TEST(FlashTint, TheSingleRecordFlashesAndTheWholeCodeIsMarked) {
    for (uint16_t ability : {10, 23, 24, 25}) {
        SCOPED_TRACE(ability);
        AbilityBench b;
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, ability);
        // Enemies 0 and 1 are combatants 3 and 4: both get a mark, but only the owner of this
        // record may be tinted.
        g_battle_target_record = &g_enemy_combatants[0].head;  // the last single target
        const Flash f = run_flash(b);
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
        EXPECT_EQ(f.brightest, 16);
        EXPECT_EQ(f.slots_on_others, 0);
        EXPECT_EQ(b.count("mark 3"), 1);
        EXPECT_EQ(b.count("mark 4"), 1);
        EXPECT_EQ(b.live_palette_slots(), 0);
        // Start, 16 up, 16 down, the finish.
        EXPECT_EQ(f.frames, 34);
    }
}

TEST(FlashTint, WithoutAPaletteSlotNothingIsTintedAndTheTimingStays) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.fill_palette_slots();
    b.start_launcher(LAUNCHER, 0, 3, 10);
    const Flash f = run_flash(b);
    EXPECT_EQ(f.frames, 34);
    EXPECT_EQ(f.slots_on_others, 0);
    // The OR is 0 only when all three channels are 0, and here slots without an owner count too.
    for (const PaletteEffectSlot& s : g_palette_effects) EXPECT_EQ(s.red | s.green | s.blue, 0);
    EXPECT_EQ(b.count("mark 3"), 1);
}

}  // namespace
