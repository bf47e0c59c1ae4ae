// Abilities 43 and 153: rings of the module's own pool fly through the target, which pulses
// while two or more are alive; 43 then changes its stat (shown resisted when it fails), 153 only
// marks.
#include "abilities/ability_043.h"

#include <gtest/gtest.h>

#include <string>

#include "abilities/ability_framework.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/ability_record.h"
#include "core/media/palettes.h"
#include "support/kits/ability_bench.h"

namespace {

// Runs launcher 110 with abilities 43 and 153 and tallies what can be seen from outside: palette
// pulses, the caption, and the quads of a lone ring. Rings holds the bench and the tallies; start
// must come before run, which plays frames until the done bit. The tests then compare the tallies
// with the target's modifiers and the log. The last test calls the ring allocator directly,
// without any launcher.
constexpr uint8_t LAUNCHER = 110;

struct Rings {
    AbilityBench b;
    int pulses = 0;   // times the target's slot rose from 0
    int caption = -1;
    int ring_quads = 0;  // of the last frame with exactly one ring, in map rows
    explicit Rings(uint16_t element_flags = 0) {
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 8);
        b.battle.ability(43).element_flags = element_flags;
        b.battle.ability(43).power = 2;
    }
    void start(uint16_t ability) { b.start_launcher(LAUNCHER, 0, 3, ability); }
    // Returns false if the done bit is still clear at 600 frames, a limit that includes frames
    // played before the call.
    bool run() {
        int last_red = 0;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
            b.frame();
            for (const PaletteEffectSlot& s : g_palette_effects)
                if ((s.flags & PFX_IN_USE) && s.owner == &g_enemy_combatants[0].head) {
                    // A pulse is counted on the step up from 0, so reds of 0, 2, 4, 2, 0, 2 give
                    // two. A frame without a slot leaves last_red as it was.
                    if (last_red == 0 && s.red > 0) pulses++;
                    last_red = s.red;
                }
            // Keeps the last kind seen after the caption task has gone; -1 means none appeared.
            for (BattleTask* t : b.effects(72)) caption = task_parameter(t->head);
            if (abl_pool_live(g_abl_043_rings, ABL_043_RING_COUNT) == 1) {
                // Restarted in each frame with one live ring, so the final value belongs to the
                // last such frame and is not a sum.
                ring_quads = 0;
                for (const std::string& l : b.packets) ring_quads += l[0] == 'R' && l.find("gouraud_quad semi") != std::string::npos;
            }
        }
        return (g_battle_flags & BF_ACTION_DONE) != 0;
    }
};

TEST(RingPulse, Ability153OnlyMarks) {
    Rings r;
    r.start(153);
    ASSERT_TRUE(r.run()) << r.b.dump();
    EXPECT_EQ(r.caption, -1);
    EXPECT_EQ(g_enemy_combatants[0].modifiers[1], 0);
    EXPECT_EQ(r.b.count("mark 3"), 1);
    EXPECT_EQ(r.ring_quads, 8);
    EXPECT_GT(r.pulses, 1);
    EXPECT_TRUE(r.b.run_until_idle(10));
    EXPECT_EQ(r.b.live_palette_slots(), 0);
}

TEST(RingPulse, Ability43ChangesTheStatOrShowsItResistedAndMarksEitherWay) {
    {
        Rings r;
        r.start(43);
        ASSERT_TRUE(r.run()) << r.b.dump();
        EXPECT_EQ(r.caption, 0);
        EXPECT_EQ(g_enemy_combatants[0].modifiers[1], 2);
        EXPECT_EQ(r.b.count("mark 3"), 1);
    }
    {
        // 0x40 is bit 6, the element whose level is raised in attribute_levels[6] below; the two
        // must stay paired for the change to be resisted.
        Rings r(0x40);
        g_enemy_combatants[0].stats.attribute_levels[6] = 6;  // always resists
        r.start(43);
        ASSERT_TRUE(r.run()) << r.b.dump();
        EXPECT_EQ(r.caption, 8);
        EXPECT_EQ(g_enemy_combatants[0].modifiers[1], 0);
        EXPECT_EQ(r.b.count("mark 3"), 1);
    }
}

TEST(RingPulse, FewerRingsPulseFewerTimesAndStillEnd) {
    Rings all;
    all.start(153);
    ASSERT_TRUE(all.run());
    // The first run has finished by now and its tally is a plain member, so it stays readable
    // while this run uses the global pools.
    Rings few;
    few.start(153);
    few.b.frame();
    // Six rings the pool could not give: never made, never counted.
    for (int i = 2; i < 8; i++) g_abl_043_rings[i].head.flags = 0;
    // The launcher sits in slot 0, and its child count has to agree with the rings left: 8 - 6 =
    // 2, still enough to pulse.
    task_children(g_battle_tasks[0].head) = static_cast<uint8_t>(task_children(g_battle_tasks[0].head) - 6);
    ASSERT_TRUE(few.run()) << few.b.dump();
    EXPECT_LT(few.pulses, all.pulses);
    EXPECT_EQ(few.b.count("mark 3"), 1);
}

TEST(RingPulse, TheAllocatorAnswers255WhenEveryRecordIsTaken) {
    AbilityBench b;
    for (BattleTask& r : g_abl_043_rings) r.head.flags = OBJ_ACTIVE;
    EXPECT_EQ(abl_043_ring_alloc(), 255);
    g_abl_043_rings[5].head.flags = 0;
    // With one free record the answer must be its index, and the allocator itself sets the active
    // flag again.
    EXPECT_EQ(abl_043_ring_alloc(), 5);
    EXPECT_EQ(g_abl_043_rings[5].head.flags & OBJ_ACTIVE, OBJ_ACTIVE);
}

}  // namespace
