// Launchers 32, 94 and 29: the stat a cast changes by ability and by item (items counted as the
// ability whose amount they take), the resisted caption, the tops and ground that show it, and
// launcher 94's one task per present combatant of the target side.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/blessings/blessings.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"

namespace {

using Modifiers = std::array<std::array<int8_t, 8>, 11>;

Modifiers modifiers() {
    Modifiers m{};
    for (int id = 0; id < 11; id++)
        for (int i = 0; i < 8; i++) m[id][i] = btl_combatant(id).modifiers[i];
    return m;
}

struct StatCase {
    uint8_t launcher;  // 94 on all enemies: the one enemy is the side
    uint8_t kind;       // 4 ability, 5 item
    uint16_t number;
    uint16_t counted;   // g_ability_current after the start
    int modifier;       // the battle modifier changed
    uint8_t caption;
};

// Every ability a distinct amount, so the change shows whose record it came from.
int8_t amount_of(uint16_t ability) { return static_cast<int8_t>(ability % 7 + 2); }

class StatVariants : public testing::TestWithParam<StatCase> {};

TEST_P(StatVariants, ChangeTheVariantsModifierByTheCountedAbilitysAmount) {
    const StatCase& c = GetParam();
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.look_down_at(4, 8);
    for (int a = 1; a < ABILITY_COUNT; a++) b.battle.ability(a).power = static_cast<uint8_t>(amount_of(a));
    g_action_kind = c.kind;
    const Modifiers before = modifiers();
    b.start_launcher(c.launcher, 0, c.launcher == 94 ? TARGET_ENEMIES : 3, c.number);
    b.frame();
    EXPECT_EQ(g_ability_current, c.counted);
    int caption = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
        b.frame();
        for (BattleTask* t : b.effects(72)) caption = task_parameter(t->head);
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_EQ(caption, c.caption);
    Modifiers expected = before;
    expected[3][c.modifier] = static_cast<int8_t>(expected[3][c.modifier] + amount_of(c.counted));
    EXPECT_EQ(modifiers(), expected);
    EXPECT_EQ(b.count("mark"), 0);
}

INSTANTIATE_TEST_SUITE_P(Launcher32And94, StatVariants,
                         testing::Values(StatCase{32, 4, 82, 82, 1, 0}, StatCase{32, 4, 184, 184, 1, 0},
                                         StatCase{32, 4, 84, 84, 2, 1}, StatCase{32, 4, 85, 85, 0, 2},
                                         StatCase{32, 4, 34, 34, 0, 2}, StatCase{32, 4, 187, 187, 0, 2},
                                         StatCase{32, 4, 36, 36, 3, 3}, StatCase{32, 5, 20, 85, 0, 2},
                                         StatCase{32, 5, 279, 85, 0, 2}, StatCase{32, 5, 267, 82, 1, 0},
                                         StatCase{32, 5, 529, 84, 2, 1}, StatCase{32, 5, 99, 99, 3, 3},
                                         StatCase{94, 5, 310, 83, 1, 0}, StatCase{94, 4, 185, 185, 1, 0}));

// Launcher 29 shows the variant + 4.
INSTANTIATE_TEST_SUITE_P(Launcher29, StatVariants,
                         testing::Values(StatCase{29, 4, 30, 30, 2, 5}, StatCase{29, 4, 31, 31, 0, 6},
                                         StatCase{29, 4, 90, 90, 1, 4}, StatCase{29, 4, 191, 191, 0, 6},
                                         StatCase{29, 5, 274, 90, 1, 4}, StatCase{29, 4, 87, 87, 3, 7},
                                         StatCase{29, 5, 99, 99, 3, 7}));

TEST(SpinningTops, AResistedOrGroupChangeShowsCaption8AndLeavesTheModifiers) {
    for (uint8_t target : {uint8_t(3), uint8_t(TARGET_ENEMIES)}) {
        AbilityBench b;
        b.member(0, 0);
        b.enemy(0);
        b.battle.ability(85).power = 5;
        b.battle.ability(85).element_flags = 0x40;
        g_enemy_combatants[0].stats.attribute_levels[6] = 6;  // always resists
        const Modifiers before = modifiers();
        b.start_launcher(32, 0, target, 85);
        int caption = -1;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
            b.frame();
            for (BattleTask* t : b.effects(72)) caption = task_parameter(t->head);
        }
        EXPECT_EQ(caption, 8) << int(target);
        EXPECT_EQ(modifiers(), before);
    }
}

TEST(SpinningTops, TheTargetGlowsToEightAndBackAndTheTopsRise456OverARaisedTarget) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.look_down_at(4, 6);
    g_enemy_combatants[0].head.height = 96 << 16;
    b.start_launcher(32, 0, 3, 85);
    int peak = 0, highest = 0;
    bool tops_seen = false;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
        b.frame();
        for (const PaletteEffectSlot& s : g_palette_effects)
            if ((s.flags & PFX_IN_USE) && s.owner == &g_enemy_combatants[0].head) peak = std::max<int>(peak, s.red);
        for (BattleTask* t : b.effects(5, 1)) {
            if (task_sub_state(t->head) == 3) highest = std::max(highest, (t->head.height >> 16) - 96);
            tops_seen = true;
        }
    }
    EXPECT_TRUE(tops_seen);
    EXPECT_EQ(peak, 8);
    EXPECT_EQ(highest, 456);
    EXPECT_TRUE(b.run_until_idle(100));
    EXPECT_EQ(b.live_palette_slots(), 0);
}

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

int count_text(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(text) != std::string::npos;
    return n;
}

TEST(SpinningTops, FourTopsAreDrawnInTheVariantsFacesOverTheRingAndDisc) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.look_down_at(4, 6);
    b.start_launcher(32, 0, 3, 84);  // variant 1, blue
    // All four tops are past their wait and place by frame 16 + 25 + 2.
    b.run_frames(44);
    ASSERT_EQ(b.effects(5, 1).size(), 4u);
    const std::vector<std::string>& p = b.packets;
    // Upper faces (96, 96, 192), (80, 80, 160); lower (80, 80, 160), (64, 64, 128): two of each per top.
    EXPECT_EQ(count_text(p, "gouraud_triangle rgb=96,96,192"), 8);
    EXPECT_EQ(count_text(p, "gouraud_triangle rgb=80,80,160"), 16);
    EXPECT_EQ(count_text(p, "gouraud_triangle rgb=64,64,128"), 8);
    // Eight flare triangles a top, grey 128 at the centre.
    EXPECT_EQ(count_text(p, "gouraud_triangle semi rgb=128,128,128"), 32);
    // The ground at full brightness: ring inner (1, 1, 5) x 16, disc centre 80 and rim (2, 3, 5) x 16.
    EXPECT_EQ(count_prefix(p, "L5 gouraud_quad semi rgb=16,16,80"), 16);
    EXPECT_EQ(count_prefix(p, "L5 gouraud_triangle semi rgb=80,80,80"), 16);
    EXPECT_EQ(count_text(p, "rgb=32,48,80"), 16);
}

TEST(SpinningTops, Launcher94SpawnsOneTaskPerPresentCombatantOfTheSide) {
    {
        AbilityBench b;
        b.enemy(0);
        b.member(2, 2);
        b.start_launcher(94, 3, 2, 83);  // party side: only slot 2 present
        b.frame();
        std::vector<BattleTask*> tasks = b.effects(34);
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(task_sub_state2(tasks[0]->head), 2);
        // A delay of 1: its wait is over in the frame it was made.
        EXPECT_EQ(task_sub_state(tasks[0]->head), 1);
        ASSERT_TRUE(b.run_until_done(600)) << b.dump();
        EXPECT_TRUE(b.run_until_idle(60));
    }
    {
        AbilityBench b;
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.enemy(3);
        g_enemy_combatants[1].status |= STATUS_OUT;
        b.battle.ability(83).power = 4;
        b.start_launcher(94, 0, TARGET_ENEMIES, 83);
        b.frame();
        // They ran once in the frame they were made: delays 1 and 17.
        std::vector<int> steps, delays;
        for (BattleTask* t : b.effects(34)) {
            steps.push_back(task_sub_state2(t->head));
            delays.push_back(task_timer(t->head) + 1);
        }
        EXPECT_EQ(steps, (std::vector<int>{0, 3}));
        EXPECT_EQ(delays, (std::vector<int>{1, 17}));
        int most_tops = 0;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
            b.frame();
            most_tops = std::max(most_tops, abl_pool_live(g_abl_083_pool, ABL_083_POOL_COUNT));
        }
        EXPECT_EQ(most_tops, 6);
        for (int slot : {0, 3}) EXPECT_EQ(g_enemy_combatants[slot].modifiers[1], 4) << slot;
        EXPECT_EQ(g_enemy_combatants[1].modifiers[1], 0);
    }
}

}  // namespace
