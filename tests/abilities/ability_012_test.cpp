// Ability 12: cards at every present member of the target side, 8 frames apart in slot order,
// each marking its own combatant at each of its three hits; then the caster's HP is halved.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 71;

struct Volley {
    AbilityBench b;
    std::map<int, int> hits;         // by combatant, each mark taken back as a reaction would
    std::map<int, int> first_flight;  // by combatant: the frame its card first flies
    Volley() {
        b.member(0, 0);
        b.member(1, 1);
        b.look_down_at(6, 9);
    }
    int opaque_cards = 0, additive_cards = 0;  // packets seen in map rows
    void frame() {
        b.frame();
        for (const std::string& l : b.packets) {
            if (l[0] != 'R') continue;
            opaque_cards += l.find(" textured_quad rgb=128,128,128") != std::string::npos;
            additive_cards += l.find(" textured_quad semi") != std::string::npos;
        }
        for (int id = 0; id < 11; id++) {
            uint32_t& c = *btl_combatant(id).condition;
            if (c & COND_HIT) hits[id]++;
            c &= ~COND_HIT;
        }
        for (BattleTask* t : b.effects(55))
            if (task_sub_state(t->head) == 1 && !first_flight.count(task_sub_state2(t->head)))
                first_flight[task_sub_state2(t->head)] = b.frames_run;
    }
    bool run(int budget = 600) {
        while (!(g_battle_flags & BF_ACTION_DONE) && budget-- > 0) frame();
        return (g_battle_flags & BF_ACTION_DONE) != 0;
    }
};

TEST(CardVolley, AgainstTheEnemiesEveryPresentOneIsHitThreeTimesInSlotOrder) {
    Volley v;
    for (int slot : {0, 2, 3, 5}) v.b.enemy(slot);
    g_enemy_combatants[3].status |= STATUS_OUT;
    v.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 12);
    ASSERT_TRUE(v.run()) << v.b.dump();
    EXPECT_EQ(v.hits, (std::map<int, int>{{3, 3}, {5, 3}, {8, 3}}));
    ASSERT_EQ(v.first_flight.size(), 3u);
    EXPECT_EQ(v.first_flight[5] - v.first_flight[3], 8);
    EXPECT_EQ(v.first_flight[8] - v.first_flight[5], 8);
    // Cards fly opaque at full grey and bounce back additive, fading.
    EXPECT_GT(v.opaque_cards, 0);
    EXPECT_EQ(v.additive_cards, 3 * 3 * 16);
    EXPECT_TRUE(v.b.run_until_idle(10));
}

TEST(CardVolley, AgainstAnythingElseEveryPresentMemberIsHit) {
    for (uint8_t target : {uint8_t{1}, uint8_t{4}, uint8_t{TARGET_PARTY}}) {
        SCOPED_TRACE(static_cast<int>(target));
        Volley v;
        v.b.enemy(0);
        v.b.enemy(1);
        v.b.start_launcher(LAUNCHER, 0, target, 12);
        ASSERT_TRUE(v.run()) << v.b.dump();
        EXPECT_EQ(v.hits, (std::map<int, int>{{0, 3}, {1, 3}}));
    }
}

TEST(CardVolley, ACardWaitsOutItsTargetsReactionBeforeTheNextThrow) {
    Volley v;
    v.b.enemy(0);
    v.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 12);
    ASSERT_TRUE(v.b.run_until([&] { return (g_enemy_combatants[0].condition & COND_HIT) != 0; }, 200)) << v.b.dump();
    g_enemy_combatants[0].head.mode = 6;  // reacting
    for (int i = 0; i < 40; i++) v.frame();
    BattleTask* card = v.b.effects(55)[0];
    EXPECT_EQ(task_sub_state(card->head), 3);
    EXPECT_EQ(v.hits[3], 1);
    g_enemy_combatants[0].head.mode = 0;
    ASSERT_TRUE(v.run()) << v.b.dump();
    EXPECT_EQ(v.hits[3], 3);
}

TEST(CardVolley, ACardWhoseTargetDropsOutFliesToWhereItStoodAndEnds) {
    Volley v;
    v.b.enemy(0);
    v.b.enemy(1);
    v.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 12);
    while (!v.first_flight.count(3) && v.b.frames_run < 200) v.frame();
    g_enemy_combatants[0].status |= STATUS_OUT;
    bool vacated = false;
    while (!(g_battle_flags & BF_ACTION_DONE) && v.b.frames_run < 600) {
        v.frame();
        for (BattleTask* t : v.b.effects(55))
            if (task_sub_state2(t->head) == 3 && task_sub_state(t->head) == 11) vacated = true;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << v.b.dump();
    EXPECT_TRUE(vacated);
    EXPECT_EQ(v.hits[3], 0);
    EXPECT_EQ(v.hits[4], 3);
}

TEST(CardVolley, TheCastersHpIsHalvedButOneStays) {
    const std::pair<uint16_t, uint16_t> cases[] = {{1, 1}, {2, 1}, {9, 4}, {100, 50}};
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        Volley v;
        v.b.enemy(0);
        g_party_actors[0].character.hp = before;
        v.b.start_launcher(LAUNCHER, 0, 3, 12);
        ASSERT_TRUE(v.run());
        EXPECT_EQ(g_party_actors[0].character.hp, after);
    }
    // An enemy caster pays the same way.
    Volley v;
    v.b.enemy(0).hp = 9;
    v.b.start_launcher(LAUNCHER, 3, 0, 12);
    ASSERT_TRUE(v.run());
    EXPECT_EQ(g_enemy_combatants[0].hp, 4);
}

}  // namespace
