// Ability 40: the glow and the ring at the caster's anchor (moved for party targets only), then
// the stat change of the single target, shown resisted when it fails; nothing is marked.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "battle/actors/enemy_records.h"
#include "battle/actors/party_actors.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/ability_record.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 79;

struct Glow {
    AbilityBench b;
    Glow(uint16_t element_flags = 0) {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0);
        b.look_down_at(4, 12);
        b.battle.ability(40).element_flags = element_flags;
        b.battle.ability(40).power = 3;
    }
    // The caption the stat change showed, -1 for none.
    int caption(uint8_t target) {
        b.start_launcher(LAUNCHER, 0, target, 40);
        int kind = -1;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 300) {
            b.frame();
            for (BattleTask* t : b.effects(72)) kind = task_parameter(t->head);
        }
        EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
        EXPECT_EQ(b.count("mark"), 0);
        return kind;
    }
};

TEST(GlowAndRing, TheStatChangeShowsItsKindOrResisted) {
    {
        Glow g;
        EXPECT_EQ(g.caption(3), 3);
        EXPECT_EQ(g_enemy_combatants[0].modifiers[3], 3);
    }
    {
        Glow g(0x40);
        g_enemy_combatants[0].stats.attribute_levels[6] = 6;  // always resists
        EXPECT_EQ(g.caption(3), 8);
        EXPECT_EQ(g_enemy_combatants[0].modifiers[3], 0);
    }
    {
        // A group code names nobody to change.
        Glow g;
        EXPECT_EQ(g.caption(TARGET_ENEMIES), 8);
        EXPECT_EQ(g_enemy_combatants[0].modifiers[3], 0);
    }
}

// The glow's screen point after its first frame.
std::pair<int, int> anchor(uint8_t target, bool dragon) {
    Glow g;
    if (dragon) {
        g_party_actors[1].flag_word |= MEMBER_DRAGON_FORM;
        g_dragon_form = 1;
    }
    g.b.start_launcher(LAUNCHER, 0, target, 40);
    g.b.frame();
    const ObjectHead& h = g.b.effects(60, 0).at(0)->head;
    g_dragon_form = 0;
    return {h.screen_x, h.screen_y};
}

TEST(GlowAndRing, TheAnchorMovesForPartyTargetsOnly) {
    const auto [x, y] = anchor(3, false);
    // The caster faces 2: pair 1, x taken off. Character 1's row 1: (2, -26); form 1's: (54, -26).
    EXPECT_EQ(anchor(1, false), std::make_pair(x - 2, y - 26));
    EXPECT_EQ(anchor(1, true), std::make_pair(x - 54, y - 26));
    EXPECT_EQ(anchor(TARGET_PARTY, false), std::make_pair(x, y));
}

TEST(GlowAndRing, TheDiscRaysAndRingAreDrawnAtTheAnchor) {
    Glow g;
    g.b.start_launcher(LAUNCHER, 0, 1, 40);
    g.b.run_frames(4);
    const ObjectHead& h = g.b.effects(60, 0).at(0)->head;
    const std::string centre = "(" + std::to_string(h.screen_x) + "," + std::to_string(h.screen_y) + ",0.01)";
    int fan = 0, rays = 0, ring = 0;
    for (const std::string& l : g.b.packets) {
        if (l.rfind("L3 gouraud_triangle semi rgb=128,128,128 " + centre, 0) == 0) fan++;
        if (l.rfind("L3 gouraud_line semi rgb=128,112,96 " + centre, 0) == 0) rays++;
        if (l.rfind("L3 flat_line semi", 0) == 0) ring++;
    }
    EXPECT_EQ(fan, 16);
    EXPECT_EQ(rays, 8);
    EXPECT_EQ(ring, 32);
}

}  // namespace
