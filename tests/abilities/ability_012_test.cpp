// Ability 12: cards at each present combatant the target code means, 8 frames apart in order,
// each marking its own combatant at each of its three hits; then the caster's HP is halved.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "abilities/ability_helpers.h"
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

// The centres of the card quads drawn in the last frame (additive ones: the bounce after a hit).
std::vector<std::pair<double, double>> bouncing_cards(const AbilityBench& b) {
    std::vector<std::pair<double, double>> out;
    for (const std::string& l : b.packets) {
        if (l[0] != 'R' || l.find(" textured_quad semi") == std::string::npos) continue;
        double sx = 0, sy = 0;
        int n = 0;
        for (size_t at = l.find(" ("); at != std::string::npos; at = l.find(" (", at + 1)) {
            double x, y;
            if (std::sscanf(l.c_str() + at, " (%lf,%lf", &x, &y) != 2) continue;
            sx += x;
            sy += y;
            n++;
        }
        if (n == 4) out.push_back({sx / 4, sy / 4});
    }
    return out;
}

// The combatant whose screen point is nearest to (x, y).
int nearest_combatant(double x, double y) {
    int best = -1;
    double best_d = 0;
    for (int id = 0; id < COMBATANT_COUNT; id++) {
        const ObjectHead* h = btl_combatant_head(id);
        if (!(h->flags & OBJ_ACTIVE)) continue;
        int16_t cx = 0, cy = 0;
        abl_project_point(h->x, h->z, h->height, &cx, &cy);
        const double d = (cx - x) * (cx - x) + (cy - y) * (cy - y);
        if (best < 0 || d < best_d) best = id, best_d = d;
    }
    return best;
}

// The cards go by the rule the hit goes by: a single code means that combatant alone (an enemy
// too), a group its present members, everybody both sides. Each card is drawn at the combatant it
// hits: the bounce of the hit frame is nearer that combatant than any other.
TEST(CardVolley, TheCardsFlyAtTheCombatantsTheCodeMeans) {
    struct Case {
        uint8_t target;
        std::map<int, int> hits;
    } cases[] = {
        {1, {{1, 3}}},
        {4, {{4, 3}}},
        {TARGET_PARTY, {{0, 3}, {1, 3}}},
        {TARGET_EVERYBODY, {{0, 3}, {1, 3}, {3, 3}, {4, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.target));
        Volley v;
        v.b.enemy(0);
        v.b.enemy(1);
        g_enemy_combatants[1].head.z += 3 * 0x10000;  // apart from the other enemy on the screen
        v.b.start_launcher(LAUNCHER, 0, c.target, 12);
        std::map<int, int> drawn_at;  // hits whose bounce is drawn at the combatant hit
        while (!(g_battle_flags & BF_ACTION_DONE) && v.b.frames_run < 900) {
            const std::map<int, int> before = v.hits;
            v.frame();
            const auto cards = bouncing_cards(v.b);
            for (const auto& [id, n] : v.hits) {
                if (before.count(id) && before.at(id) == n) continue;
                for (const auto& [x, y] : cards)
                    if (nearest_combatant(x, y) == id) {
                        drawn_at[id]++;
                        break;
                    }
            }
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << v.b.dump();
        EXPECT_EQ(v.hits, c.hits);
        EXPECT_EQ(drawn_at, c.hits);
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
