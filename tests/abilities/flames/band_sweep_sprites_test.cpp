// Abilities 132, 137 and 138: the band's timeline with the caster's glow and layer, the sweep's
// condition and the species copy, and the rising sprites with their bursts, their retries and
// their end with the task pool full.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "support/kits/ability_bench.h"

namespace {

// True while the launcher of the rising sprites is still releasing them (its state 1).
bool releasing() {
    // The first active launcher decides: states 0 and 1 count as releasing, 2 and above do not.
    // With no launcher active the answer is false, so a wait on the negation also ends if the
    // launcher is gone.
    for (BattleTask& t : g_battle_tasks)
        if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_LAUNCHER) return task_state(t.head) < 2;
    return false;
}

// Two combatants on each side, so group targets have more than one member. The two sprite sets sit
// at separate addresses, which is what lets the model test tell by its sequence address which set
// a task plays from.
struct Bench {
    AbilityBench b;
    Bench() {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0);
        b.enemy(1);
        b.look_down_at(4, 9);
        b.sprite_set(0xE0000, 16);
        b.sprite_set(0xC2800, 8);
    }
};

TEST(Band, TheCasterGlowsThirtyTwoFramesAndTheBandSignalsAfterItsTimeline) {
    for (bool slots_taken : {false, true}) {
        SCOPED_TRACE(slots_taken ? "palette slots taken" : "slots free");
        Bench s;
        // Taken before the launch, so the glow finds no palette slot. The layer changes, the hit
        // and the mark must keep the same frames in both runs.
        if (slots_taken) s.b.fill_palette_slots();
        ObjectHead& caster = g_party_actors[0].head;
        caster.layer = 0;
        s.b.start_launcher(139, 0, 3, 132);
        std::vector<int> reds, layers;
        int glowing = 0;
        while (!(g_battle_flags & BF_ACTION_DONE) && s.b.frames_run < 400) {
            s.b.frame();
            layers.push_back(caster.layer);
            // Zero stands for no glow: it stays when no slot in use belongs to the caster, which
            // is also how the run with full slots is measured.
            int red = 0;
            for (const PaletteEffectSlot& p : g_palette_effects)
                if ((p.flags & PFX_IN_USE) && p.owner == &caster) red = p.red;
            reds.push_back(red);
            glowing += red != 0;
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << s.b.dump();
        if (slots_taken) {
            EXPECT_EQ(glowing, 0);
        } else {
            // Up by one a frame for 16 frames, then back down.
            EXPECT_EQ(reds[16], 16);
            // Index i holds the value after frame i + 1. The red climbs from 0 at index 0 to 16 at
            // index 16, then drops by one a frame: 16 - 15 = 1 at index 31.
            EXPECT_EQ(reds[31], 1);
            // One less than the 32 frames of the glow, because its first frame has a red of 0.
            EXPECT_EQ(glowing, 31);
        }
        EXPECT_EQ(layers[15], 0);
        EXPECT_EQ(layers[16], 2);
        EXPECT_EQ(layers.back(), 4);
        // The hit reaction at frame 48; the band waits, travels, waves, calms and fades
        // (24 + 44 + 64 + 48 + 32 frames from frame 0) and the mark comes in the frame after.
        EXPECT_EQ(s.b.frames_of("condition 3 16").at(0), 1 + 48);
        // The five phases add up to 212 frames, and the trace counts from 1, so the mark is due in
        // frame 213. The at(0) call throws when the event was never traced, which fails the test
        // too.
        EXPECT_EQ(s.b.frames_of("mark 3").at(0), 1 + (24 + 44 + 64 + 48 + 32));
    }
}

TEST(Band, WithoutItsBandTheLauncherStillEnds) {
    Bench s;
    s.b.start_launcher(139, 0, 3, 132);
    // Filling the pool after the launch leaves the launcher its slot but none for the band. The
    // other order would stop the launcher itself from starting.
    s.b.fill_task_pool();
    ASSERT_TRUE(s.b.run_until_done(200)) << s.b.dump();
    EXPECT_EQ(s.b.count("mark 3"), 1);
}

TEST(Sweep, Condition0x20At24FramesAndTheCopyOnlyForSpecies41InAFormation) {
    struct Case {
        uint8_t formation, caster, species;
        bool copy;
    };
    // The first case meets all three conditions for the copy; each of the others breaks exactly
    // one: no formation, another species, or a party member as caster.
    for (const Case& c : {Case{1, 3, 41, true}, Case{0, 3, 41, false}, Case{1, 3, 40, false}, Case{1, 0, 41, false}}) {
        SCOPED_TRACE(std::to_string(c.formation) + " " + std::to_string(c.caster) + " " + std::to_string(c.species));
        Bench s;
        g_battle_formation = c.formation;
        g_enemy_combatants[0].species = c.species;
        // The target is on the side opposite the caster: enemy 3 for member 0, member 0 for enemy
        // 3.
        const uint8_t target = c.caster == 0 ? 3 : 0;
        ASSERT_TRUE(s.b.start_launcher(101, c.caster, target, 137));
        s.b.frame();
        EXPECT_EQ(s.b.effects(75, 2).size(), c.copy ? 1u : 0u);
        ASSERT_TRUE(s.b.run_until_done(900)) << s.b.dump();
        EXPECT_EQ(s.b.frames_of("condition " + std::to_string(target) + " 32").at(0), 1 + 24);
        EXPECT_EQ(s.b.count("mark " + std::to_string(target)), 1);
        EXPECT_TRUE(s.b.run_until_idle(30)) << "the copy ends with the action";
        EXPECT_EQ(s.b.model_table_frame, -1);
        // The formation is a global that outlives the bench, so it is put back before the next
        // case.
        g_battle_formation = 0;
    }
}

TEST(RisingSprites, AGroupTargetPlaysBurstAnimationOneAndEveryBurstEnds) {
    for (uint8_t target : {3, 0x40, 0x80}) {
        SCOPED_TRACE(target);
        Bench s;
        s.b.start_launcher(118, 0, target, 138);
        int sprites = 0, bursts = 0;
        std::vector<int> animations;
        // Sprites already counted and still in state 0. A slot that ends or moves to another state
        // is dropped from the list, so a later sprite reusing that slot is counted as a new one.
        std::vector<BattleTask*> seen;
        while (!(g_battle_flags & BF_ACTION_DONE) && s.b.frames_run < 400) {
            s.b.frame();
            for (auto it = seen.begin(); it != seen.end();)
                it = ((*it)->head.flags & OBJ_ACTIVE) && task_state((*it)->head) == 0 ? it + 1 : seen.erase(it);
            // A sprite is counted only once its sub state has left 0, and its animation is read at
            // that moment.
            for (BattleTask* t : s.b.effects(86, 0))
                if (std::find(seen.begin(), seen.end(), t) == seen.end() && task_sub_state(t->head) > 0) {
                    seen.push_back(t);
                    animations.push_back(t->head.animation);
                    sprites++;
                }
            // This is the largest number of bursts alive at once, not a total; the test needs only
            // to see that some appeared.
            bursts = std::max(bursts, static_cast<int>(s.b.effects(86, 1).size()));
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << s.b.dump();
        EXPECT_EQ(sprites, 6);
        EXPECT_GT(bursts, 0);
        for (int a : animations) EXPECT_EQ(a, target == 3 ? 0 : 1);
        EXPECT_EQ(s.b.count(target == 0x80 ? "mark 0" : "mark 3"), 1);
        EXPECT_EQ(s.b.model_table_frame, -1);
        EXPECT_TRUE(s.b.run_until_idle(30));
    }
}

TEST(RisingSprites, SpritesAndBurstsPlayTheModulesOwnModels) {
    Bench s;
    s.b.sprite_set(DATA_MODEL_TABLE, 40);
    s.b.start_launcher(118, 0, 3, 138);
    bool rising = false, burst = false;
    while (!(g_battle_flags & BF_ACTION_DONE) && s.b.frames_run < 400) {
        s.b.frame();
        for (BattleTask* t : s.b.effects(86, 0)) {
            // Tasks still in sub state 0 are passed over; the sequence is checked from the next
            // sub state on.
            if (task_sub_state(t->head) == 0) continue;
            rising = true;
            EXPECT_GE(t->head.sequence, 0xE0000u);
        }
        for (BattleTask* t : s.b.effects(86, 1)) {
            if (task_sub_state(t->head) == 0) continue;
            burst = true;
            EXPECT_GE(t->head.sequence, 0xC2800u);
            // The upper bound keeps the two sets apart: a burst playing from the sprites' set at
            // 0xE0000 would fail here.
            EXPECT_LT(t->head.sequence, 0xE0000u);
        }
    }
    // Both flags are needed because the address checks sit inside loops that would pass unnoticed
    // if no sprite or burst ever appeared.
    EXPECT_TRUE(rising && burst);
    EXPECT_EQ(s.b.model_table_frame, -1);
}

TEST(RisingSprites, AFailedSpawnIsRetriedEightFramesLaterAndAFullPoolStillEnds) {
    {
        Bench s;
        s.b.start_launcher(118, 0, 3, 138);
        s.b.fill_task_pool();
        std::vector<int> spawns;
        s.b.run_until([&] { return (g_frame_counter & 7) == 1; }, 20);  // one release frame missed
        // The slots are given back just after the missed release, so the launcher must wait for
        // the next one.
        s.b.release_task_fills();
        while (s.b.effects(86, 0).empty() && s.b.frames_run < 40) {
            s.b.frame();
        }
        // Releases fall where the counter is 1 modulo 8. If the one at 9 is missed, the sprite has
        // to appear at 17, not in the first frame with a free slot.
        EXPECT_EQ(g_frame_counter & 7, 1u) << "the sprite comes at the next release frame";
        ASSERT_TRUE(s.b.run_until_done(400)) << s.b.dump();
    }
    {
        // Every sprite out, then the pool full: no burst can be made and the launcher ends.
        Bench s;
        s.b.start_launcher(118, 0, 3, 138);
        ASSERT_TRUE(s.b.run_until([] { return !releasing(); }, 100));
        // The order matters: filling the pool while sprites are still being released would test
        // failed sprites instead of failed bursts.
        s.b.fill_task_pool();
        ASSERT_TRUE(s.b.run_until_done(400)) << s.b.dump();
        EXPECT_EQ(s.b.count("mark 3"), 1);
    }
}

}  // namespace
