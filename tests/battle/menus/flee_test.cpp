// The flee command: the chance by the agility difference and its bonuses, the attempts that
// always or never succeed, the party turning away and back, and the escape end.
#include <gtest/gtest.h>

#include "battle/actors/enemy_records.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/menus/command_menus.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "field/actors/view.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "support/kits/menu_battle.h"

namespace {

constexpr uint8_t FLEE = 6;
constexpr uint8_t POTION = 7;

struct Flee : MenuBattle {
    Flee() {
        member(0, 0).current.agility = 90;
        member(1, 1);
        for (int k = 0; k < 2; k++) g_party_actors[k].character.base = g_party_actors[k].character.current;
        enemies(2);
        g_item_records[POTION].use_flags = 0x02;
    }
};

TEST(Flee, TheChanceFollowsTheAgilityDifferenceTruncatedTowardZero) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    const struct {
        int16_t difference;
        uint8_t chance;
    } cases[] = {
        {-200, 28}, {-48, 28}, {-47, 32}, {-17, 32}, {-16, 36}, {0, 40}, {47, 48}, {48, 52}, {63, 52}, {64, 56}, {500, 56},
    };
    for (const auto& c : cases) EXPECT_EQ(btl_flee_chance(c.difference), c.chance) << c.difference;
    // The second attempt and a member at critical HP add 8 each, once, and the chance stops at 64.
    g_flee_attempts = 2;
    EXPECT_EQ(btl_flee_chance(0), 48);
    g_party_actors[0].character.status |= STATUS_LOW_HP;
    EXPECT_EQ(btl_flee_chance(0), 56);
    h.member(1, 1, 50, 50).status |= STATUS_LOW_HP;
    EXPECT_EQ(btl_flee_chance(0), 56);
    EXPECT_EQ(btl_flee_chance(64), 64);
    g_flee_attempts = 3;
    EXPECT_EQ(btl_flee_chance(0), 48);
}

// The third attempt of a random battle gets away: the party turns its back as the view pulls back
// four cells, the enemies go, and after the caption the escape end.
TEST(Flee, TheThirdAttemptOfARandomBattleEscapes) {
    Flee m;
    ASSERT_TRUE(m.start());
    g_flee_attempts = 2;
    const int32_t view_x = g_view_target_x;
    const uint8_t facing = g_party_actors[0].head.facing;
    m.command(FLEE);
    m.run(1);  // the party turns away
    EXPECT_EQ(g_flee_attempts, 3);
    EXPECT_EQ(g_battle_substep, 2);
    EXPECT_EQ(g_view_target_x, view_x - 4 * 0x10000) << "facing 0 pulls back along -x";
    EXPECT_EQ(g_party_actors[0].head.facing, facing ^ 2);
    EXPECT_TRUE(m.h.dump().find("load 209") != std::string::npos);
    ASSERT_TRUE(m.until([] { return g_battle_phase == 5; }, 200)) << m.h.dump();
    EXPECT_EQ(g_battle_subphase, 3);
    EXPECT_EQ(g_view_scroll_speed, 0);
    for (const EnemyCombatant& e : g_enemy_combatants) EXPECT_FALSE(e.head.flags & OBJ_ACTIVE);
}

// A scripted battle never lets the party flee: it turns back and the round runs with the
// enemies' actions only. Member 0's reserved item comes back once.
TEST(Flee, AFailedAttemptTurnsBackForAnEnemiesOnlyRound) {
    Flee m;
    g_inventory.ids[0][0] = POTION;
    g_inventory.counts[0][0] = 2;
    ASSERT_TRUE(m.start());
    g_battle_formation = 5;
    m.command(2);
    m.tap(MENU_KEY_CONFIRM, 0);
    ASSERT_TRUE(m.until([] { return g_input_member == 1 && g_battle_subphase == 2; }, 10));
    ASSERT_EQ(g_inventory.counts[0][0], 1);
    const int32_t view_x = g_view_target_x;
    m.command(FLEE);
    m.run(1);
    EXPECT_EQ(g_battle_substep, 1) << "the failure";
    EXPECT_EQ(g_inventory.counts[0][0], 2) << "the reserved item back at the turn";
    EXPECT_EQ(g_party_actors[0].state.action.kind, 0);
    bool failed_caption = false;
    ASSERT_TRUE(m.until([&] {
        for (const BattleCaption& c : g_captions) failed_caption = failed_caption || (c.used && c.text == sys_system_text(15));
        return g_battle_phase == 3;
    }, 120)) << m.h.dump();
    EXPECT_TRUE(failed_caption);
    EXPECT_EQ(g_view_target_x, view_x);
    EXPECT_TRUE(g_battle_flags & BF_INPUT_DONE);
    for (int i = 0; i < g_turn_count; i++) EXPECT_FALSE(btl_is_party(g_turn_order[i])) << i;
    EXPECT_EQ(g_inventory.counts[0][0], 2) << "nothing refunded twice";
}

}  // namespace
