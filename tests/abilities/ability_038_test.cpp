// Ability 38: sixteen orbiting sprites, then a stat change on every present member of the target
// side and no mark.
#include <gtest/gtest.h>

#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/combatants.h"
#include "field/objects/draw_pass.h"
#include "support/kits/ability_bench.h"

namespace {

// Runs launcher 121 with ability 38 on the bench and judges it by spawn counts in the log, the
// enemies' modifiers and the global sprite list. Orbit prepares the caster, the sprite set and the
// ability record; each test then adds its enemies before starting the launcher. The first two
// tests follow the launcher to its done bit, and the third follows a single sprite through its
// life.
constexpr uint8_t LAUNCHER = 121;

struct Orbit {
    AbilityBench b;
    Orbit() {
        b.member(0, 0);
        b.sprite_set(0xE0000, 10);
        b.battle.ability(38).element_flags = 0;  // never resisted
        b.battle.ability(38).power = 4;
    }
    // Returns the first active launcher in the task pool, or null once none is left, so callers
    // test the pointer before reading its state.
    BattleTask* launcher() {
        for (BattleTask& t : g_battle_tasks)
            if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_LAUNCHER) return &t;
        return nullptr;
    }
};

TEST(OrbitingSprites, EveryPresentEnemyGetsTheStatChangeAndNothingIsMarked) {
    Orbit o;
    for (int slot : {0, 1, 2}) o.b.enemy(slot);
    // The absent enemy sits between two present ones, so the launcher has to skip it and still
    // reach slot 2.
    g_enemy_combatants[1].status |= STATUS_OUT;
    o.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 38);
    ASSERT_TRUE(o.b.run_until_done(800)) << o.b.dump();
    EXPECT_EQ(o.b.count(" 1.89"), 16 + 2);
    EXPECT_EQ(o.b.count(" 1.72"), 2);
    EXPECT_EQ(g_enemy_combatants[0].modifiers[0], 4);
    EXPECT_EQ(g_enemy_combatants[1].modifiers[0], 0);
    EXPECT_EQ(g_enemy_combatants[2].modifiers[0], 4);
    EXPECT_EQ(o.b.count("mark"), 0);
    EXPECT_EQ(o.b.model_table_frame, -1);
    EXPECT_TRUE(o.b.run_until_idle(10));
}

TEST(OrbitingSprites, WithEveryTargetOutTheLauncherEndsInTheNextFrame) {
    Orbit o;
    o.b.enemy(0).status |= STATUS_OUT;
    o.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 38);
    ASSERT_TRUE(o.b.run_until([&] { return o.launcher() && task_state(o.launcher()->head) == 2; }, 800));
    // Taken as state 2 begins, so an equal count one frame later shows that no per-target effect
    // was spawned.
    const int spawned = o.b.count(" 1.89");
    o.b.frame();
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
    EXPECT_EQ(o.b.count(" 1.89"), spawned);
    EXPECT_EQ(o.b.count(" 1.72"), 0);
}

TEST(OrbitingSprites, ASpriteBrightensForSixteenFramesOrbitsAndFadesBackTo128) {
    Orbit o;
    o.b.enemy(0);
    o.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 38);
    o.b.frame();
    BattleTask* first = o.b.effects(89, 0)[0];
    std::vector<int> steps;   // its sub-state in each frame it was queued
    std::vector<int> colours;
    while (first->head.flags & OBJ_ACTIVE) {
        // Emptied before each frame so that a match below comes from this frame's queue and not an
        // earlier one.
        g_sprite_count = 0;
        o.b.frame();
        bool queued = false;
        for (int i = 0; i < g_sprite_count; i++) queued |= g_sprite_list[i] == &first->head;
        if (!queued) continue;
        steps.push_back(task_sub_state(first->head));
        colours.push_back(first->head.colour_r);
    }
    // Also guards the fixed indexes below. Sub-states are read after the frame, so the 16th entry
    // already shows 2 and the last orbit frame, index 255, shows 3 while its colour is still 192.
    ASSERT_EQ(steps.size(), 16u + 240u + 16u);
    EXPECT_EQ(steps[15], 2);
    EXPECT_EQ(steps[16 + 239], 3);
    EXPECT_EQ(colours[16 + 239], 192);
    EXPECT_EQ(colours.back(), 128);
    EXPECT_EQ(steps.back(), 4);
}

}  // namespace
