// Ability 62 changes all four modifiers of its target and then rests for five hours of play;
// ability 63 draws one combatant but the caster by lot, gives it condition 0x10 when its first
// spark arrives and marks it hit when the last has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "abilities/blessings/blessings.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/flow/game_loop.h"
#include "core/ui/window_toolkit.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/ability_bench.h"

namespace {

struct Boost {
    AbilityBench b;
    Boost() {
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 6);
        std::memset(g_countdown_a, 0, 4);
        std::memset(g_countdown_b, 0, 4);
    }
    // Runs ability 62 on `target` and answers the captions as (label, timer, counter) at their start.
    std::vector<std::vector<int>> run(uint8_t target) {
        b.start_launcher(95, 0, target, 62);
        std::vector<std::vector<int>> captions;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
            const size_t before = b.effects(72).size();
            b.frame();
            std::vector<BattleTask*> now = b.effects(72);
            if (captions.empty() && now.size() > before)
                for (BattleTask* t : now)
                    captions.push_back({task_parameter(t->head), task_timer(t->head), task_counter(t->head)});
        }
        EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
        return captions;
    }
};

TEST(FourStatBoost, TheFourModifiersChangeByOneAmountWithCaptionsFiveFramesApart) {
    Boost s;
    s.b.battle.ability(62).power = static_cast<uint8_t>(-6);
    EnemyCombatant& e = g_enemy_combatants[0];
    e.base.attack = e.base.defence = e.base.agility = e.base.wisdom = 100;
    e.modifiers[4] = 9;
    const auto captions = s.run(3);
    // Placed in the frame they were made: timers 5 k + 1 less one.
    EXPECT_EQ(captions, (std::vector<std::vector<int>>{{0, 0, 1}, {1, 5, 13}, {2, 10, 25}, {3, 15, 37}}));
    for (int i = 0; i < 4; i++) EXPECT_EQ(e.modifiers[i], -6) << i;
    EXPECT_EQ(e.modifiers[4], 9);
    EXPECT_EQ(e.stats.attack, 88);
    EXPECT_EQ(e.stats.wisdom, 88);
    EXPECT_EQ(s.b.count("mark"), 0);
}

// Within the limits the stats follow the modifier; past one the modifier stops at it and
// nothing else happens: the stats stay as they were.
TEST(FourStatBoost, TheModifiersStopAt100EitherWayAndThenNothingElseHappens) {
    struct Case {
        int8_t before, amount, after;
        bool recomputed;
    };
    for (const Case& c : {Case{100, 10, 100, false}, Case{95, 10, 100, false}, Case{-95, -10, -100, false},
                          Case{90, 10, 100, true}, Case{40, 7, 47, true}}) {
        SCOPED_TRACE(testing::Message() << int(c.before) << " + " << int(c.amount));
        Boost s;
        s.b.battle.ability(62).power = static_cast<uint8_t>(c.amount);
        EnemyCombatant& e = g_enemy_combatants[0];
        e.base.defence = 100;
        e.stats.defence = 77;  // what the stats were before
        for (int i = 0; i < 4; i++) e.modifiers[i] = c.before;
        s.run(3);
        for (int i = 0; i < 4; i++) EXPECT_EQ(e.modifiers[i], c.after) << i;
        EXPECT_EQ(e.stats.defence, c.recomputed ? std::max(0, 100 + 2 * c.after) : 77);
    }
}

TEST(FourStatBoost, AGroupCodeChangesNobody) {
    Boost s;
    s.b.battle.ability(62).power = 5;
    s.run(TARGET_ENEMIES);
    for (int id = 0; id < 11; id++)
        for (int i = 0; i < 8; i++) EXPECT_EQ(btl_combatant(id).modifiers[i], 0);
}

TEST(FourStatBoost, ItRestsForFiveHoursOfPlayAndAbility21DoesNot) {
    Boost s;
    for (int a : {21, 62}) {
        s.b.battle.ability(a).usage = 2;
        s.b.battle.ability(a).ap_cost = 0;
    }
    ASSERT_TRUE(sys_ability_usable(ABILITY_CONTEXT_BATTLE, 0, 62));
    s.run(3);
    EXPECT_EQ(g_countdown_a[0], 5);
    EXPECT_FALSE(sys_ability_usable(ABILITY_CONTEXT_BATTLE, 0, 62));
    EXPECT_TRUE(sys_ability_usable(ABILITY_CONTEXT_BATTLE, 0, 21));
    for (int f = 0; f < 5 * 3600 * 30 - 1; f++) sys_advance_play_clock();
    EXPECT_FALSE(sys_ability_usable(ABILITY_CONTEXT_BATTLE, 0, 62));
    sys_advance_play_clock();
    EXPECT_TRUE(sys_ability_usable(ABILITY_CONTEXT_BATTLE, 0, 62));
}

// ---------------------------------------------------------------------------------------------

struct Draw {
    AbilityBench b;
    explicit Draw(const std::vector<int>& enemies, const std::vector<int>& members) {
        for (int m : members) b.member(m, static_cast<uint8_t>(m));
        for (int e : enemies) b.enemy(e);
        b.look_down_at(4, 9);
    }
    // The ids marked hit, and whether each was given the condition before its mark.
    std::vector<int> run(uint8_t caster) {
        b.start_launcher(143, caster, TARGET_ENEMIES, 63);
        EXPECT_TRUE(b.run_until_done(900)) << b.dump();
        EXPECT_TRUE(b.run_until_idle(60));
        std::vector<int> marked;
        for (int id = 0; id < 11; id++)
            if (b.count("mark " + std::to_string(id)) > 0) marked.push_back(id);
        return marked;
    }
};

TEST(FatefulDraw, ExactlyOneIsChosenNeverTheCasterOrOneOutAndTheConditionComesFirst) {
    std::set<int> chosen;
    for (int seed = 0; seed < 12; seed++) {
        Draw d({0, 1, 2}, {0, 1, 2});
        g_enemy_combatants[2].status |= STATUS_OUT;
        plat_rand_reset();
        for (int i = 0; i < seed * 7; i++) plat_rand();
        const std::vector<int> marked = d.run(1);
        ASSERT_EQ(marked.size(), 1u) << d.b.dump();
        const int id = marked[0];
        EXPECT_NE(id, 1);
        EXPECT_NE(id, 5);
        chosen.insert(id);
        const std::vector<int> condition = d.b.frames_of("condition " + std::to_string(id) + " 16");
        const std::vector<int> mark = d.b.frames_of("mark " + std::to_string(id));
        ASSERT_EQ(condition.size(), 1u) << d.b.dump();
        EXPECT_LT(condition[0], mark[0]);
        EXPECT_EQ(d.b.count("condition"), 1);
    }
    // The lot is not always the same combatant.
    EXPECT_GT(chosen.size(), 1u);
}

TEST(FatefulDraw, TheOnlyEligibleCombatantIsChosenAtOnce) {
    Draw d({0}, {0});
    d.b.start_launcher(143, 0, 3, 63);
    d.b.frame();
    std::vector<BattleTask*> selectors = d.b.effects(104);
    ASSERT_EQ(selectors.size(), 1u);
    EXPECT_EQ(task_parameter(selectors[0]->head), 3);
    const int wait = task_timer(selectors[0]->head);
    d.b.run_frames(wait);
    EXPECT_EQ(task_sub_state(selectors[0]->head), 3);
}

TEST(FatefulDraw, WithTheMotePoolFullTheChosenIsMarkedWithoutTheCondition) {
    Draw d({0}, {0});
    d.b.start_launcher(143, 0, 3, 63);
    d.b.frame();
    // As if the pool had been full from the start: every record, the halo's too, taken by one
    // that never runs, and the selector counting none.
    for (AblMoteRecord& m : g_abl_063_motes) {
        m.in_use = 1;
        m.state = 9;
    }
    task_children(d.b.effects(104).at(0)->head) = 0;
    d.b.run_until_done(900);
    EXPECT_EQ(d.b.count("mark 3"), 1) << d.b.dump();
    EXPECT_EQ(d.b.count("condition"), 0) << d.b.dump();
    for (AblMoteRecord& m : g_abl_063_motes) m.in_use = 0;
}

TEST(FatefulDraw, NinetyTwoSparksComeInThreeWavesAndCloseToTheirGroupsRadius) {
    Draw d({0}, {0});
    d.b.start_launcher(143, 0, 3, 63);
    std::vector<int> timers;
    std::vector<int> closest(92, 1000);
    while (!(g_battle_flags & BF_ACTION_DONE) && d.b.frames_run < 900) {
        d.b.frame();
        for (AblMoteRecord& m : g_abl_063_motes) {
            if (!m.in_use || m.state != 0) continue;
            if (m.substate == 0 && timers.size() <= m.index) timers.push_back(m.timer);
            if (m.substate >= 1) closest[m.index] = std::min<int>(closest[m.index], m.radius);
        }
    }
    ASSERT_EQ(timers.size(), 92u);
    for (int i = 0; i < 92; i++) {
        const int wave = i >> 5;
        EXPECT_GE(timers[i], wave * 16 + 1) << i;
        EXPECT_LE(timers[i], wave * 16 + 16) << i;
        EXPECT_EQ(closest[i], wave * 8 + 32) << i;
    }
}

}  // namespace
