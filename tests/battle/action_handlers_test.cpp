#include "battle/rules/action_handlers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "battle/rules/ability_damage.h"
#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_tables.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_setup.h"
#include "core/data/game_state.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/battle_harness.h"

namespace {

// Member 0 acts (attack 60, hit 100 %), member 1 and enemy slots 0 and 1 (ids 3 and 4) stand
// by; the action is ability `n` (kind 4) or item word `n` (kind 5).
struct Action {
    BattleHarness h;
    Action() {
        h.member(0, 0, 50, 100, 10, 30);
        h.member(1, 1, 40, 100, 5, 30);
        h.enemy_data(0, 1, 200);
        h.enemy_data(1, 2, 200);
        h.encounter(0, 0);
        h.encounter(1, 1);
        btl_setup_random_enemies();
        g_party_living = 2;
        g_enemies_living = 2;
        g_action_actor = 0;
        g_action_record = &g_party_actors[0].state.action;
        g_actor_stat_copy = g_party_actors[0].character.current;
        g_actor_stat_copy.attack = 60;
        stat_hit_pct(g_actor_stat_copy) = 100;
    }
    void run(uint8_t kind, uint16_t n, int target) {
        g_action_kind = kind;
        g_ability_current = kind == 4 ? n : n;
        g_action_record->kind = kind;
        g_action_record->argument = n;
        g_hit_combatant = static_cast<uint8_t>(target);
        g_hit_result = btl_combatant(target).action;
        g_hit_result->hp_change = g_hit_result->ap_change = 0;
        g_hit_result->result_flags = 0;
        g_target_stat_copy = *btl_combatant(target).stats;
        btl_execute_action();
    }
    CombatantAction& result(int id) { return *btl_combatant(id).action; }
};

TEST(ActionHandlers, MapsFollowTheTablesAndUnknownIdsGiveHandlerZero) {
    EXPECT_EQ(btl_ability_handler(165), 88);
    EXPECT_EQ(btl_ability_handler(3), 103);
    EXPECT_EQ(btl_ability_handler(228), 0);
    EXPECT_EQ(btl_item_handler(1), 8);
    EXPECT_EQ(btl_item_handler(0x0100 | 40), 28);
    EXPECT_EQ(btl_item_handler(0x0200 | 64), 23);
    EXPECT_EQ(btl_item_handler(0x0300 | 5), 0);   // accessories
    EXPECT_EQ(btl_item_handler(0x0400 | 1), 0);   // no table
    EXPECT_EQ(btl_item_handler(0x0000 | 200), 0);  // past the table
    EXPECT_EQ(btl_item_handler(0x0200 | 80), 0);
}

TEST(ActionHandlers, HealingFamily) {
    struct Case {
        const char* what;
        uint16_t item;
        int target;
        uint16_t hp, ap, status;
        uint16_t hp_after, ap_after, status_after;
        uint8_t flags;
    };
    const Case cases[] = {
        {"item 1 heals 20", 1, 1, 50, 5, 0, 70, 5, 0, 0x31},
        {"item 1 stops at the maximum", 1, 1, 90, 5, 0, 100, 5, 0, 0x25},
        {"item 7 restores 20 AP", 7, 1, 50, 5, 0, 50, 25, 0, 0x02},
        {"item 7 fills AP", 7, 1, 50, 25, 0, 50, 30, 0, 0x0A},
        {"item 14 revives with 1 HP", 14, 1, 0, 5, 0x4000, 1, 5, 0, 0x31},
        {"item 14 on the living does nothing", 14, 1, 40, 5, 0, 40, 5, 0, 0x31},
        {"item 11 cures 0x08", 11, 1, 40, 5, 0x0008 | 0x0080, 40, 5, 0x0080, 0x30},
        {"item 5 fills HP", 5, 1, 3, 5, 0, 100, 5, 0, 0x25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Action a;
        CharacterRecord& t = g_party_actors[c.target].character;
        t.hp = c.hp;
        t.ap = c.ap;
        t.status = c.status;
        uint8_t living = g_party_living;
        a.run(5, c.item, c.target);
        EXPECT_EQ(t.hp, c.hp_after);
        EXPECT_EQ(t.ap, c.ap_after);
        EXPECT_EQ(t.status, c.status_after);
        EXPECT_EQ(a.result(c.target).result_flags, c.flags);
        EXPECT_EQ(g_party_living, living + (c.item == 14 && c.status ? 1 : 0));
    }
}

TEST(ActionHandlers, FullHealingOfAnEnemyWithoutAnHpLimitChangesNothing) {
    Action a;
    g_enemy_combatants[0].hp = 0xFFFF;
    g_enemy_combatants[0].stats.max_hp = 0xFFFF;
    a.run(5, 5, 3);
    EXPECT_EQ(g_enemy_combatants[0].hp, 0xFFFF);
    EXPECT_TRUE(a.result(3).result_flags & RESULT_HP_FULL);
}

TEST(ActionHandlers, DamageFamily) {
    // Handler 88 never kills; 99 costs the actor all but 1 HP; 91 kills unless resisted.
    {
        Action a;
        g_enemy_combatants[0].hp = 10;
        g_actor_stat_copy.attack = 500;
        a.run(4, 165, 3);
        EXPECT_EQ(a.result(3).hp_change, 9);
        EXPECT_EQ(g_enemy_combatants[0].hp, 1);
    }
    for (uint16_t actor_hp : {50, 1}) {
        SCOPED_TRACE(actor_hp);
        Action a;
        g_party_actors[0].character.hp = actor_hp;
        a.run(4, 161, 3);
        EXPECT_EQ(a.result(3).hp_change, actor_hp - 1);
        EXPECT_EQ(g_party_actors[0].character.hp, 1);
        EXPECT_TRUE(g_battle_flags & BF_NO_HIT_SPARK);
    }
    for (uint8_t level : {0, 6}) {
        SCOPED_TRACE(int(level));
        Action a;
        g_ability_records[63].element_flags = 0x40;
        g_enemy_combatants[0].stats.attribute_levels[6] = level;
        a.run(4, 63, 3);
        EXPECT_EQ(g_enemy_combatants[0].hp, level == 0 ? 0 : 200);
        EXPECT_EQ(a.result(3).result_flags, level == 0 ? 0x31 : 0x01);
    }
    {
        // Ability 3: the hits the effect counted, at falling shares.
        Action a;
        g_effect_hit_count = 0;
        a.run(4, 3, 3);
        EXPECT_EQ(a.result(3).hp_change, 0);
    }
}

TEST(ActionHandlers, SelfBoostsChangeTheActorAndFocusIsNotUsedUpByItself) {
    Action a;
    PartyActor& p = g_party_actors[0];
    p.flag_word = 0x80;
    p.second_boost = 1;
    uint16_t wisdom = g_actor_stat_copy.wisdom;
    a.run(4, 163, 3);
    EXPECT_EQ(p.second_boost, 2);
    EXPECT_TRUE(p.flag_word & 0x80);
    EXPECT_EQ(g_actor_stat_copy.wisdom, wisdom);
    EXPECT_TRUE(g_enemy_combatants[0].condition & COND_NO_EFFECT);
    a.run(4, 163, 3);
    EXPECT_EQ(p.second_boost, 2);  // at most 2

    a.run(4, 100, 3);  // an ability damage action uses the focus up
    EXPECT_EQ(g_actor_stat_copy.wisdom, wisdom * 3);
    EXPECT_EQ(p.second_boost, 0);
    EXPECT_FALSE(p.flag_word & 0x80);

    a.run(4, 39, 3);  // charge
    a.run(4, 39, 3);
    a.run(4, 39, 3);
    EXPECT_EQ(p.first_boost, 2);
    EXPECT_TRUE(p.flag_word & 0x40);
    a.run(4, 26, 3);  // counter stance on the actor
    EXPECT_TRUE(p.condition_word & COND_COUNTER_STANCE);
    EXPECT_FALSE(g_enemy_combatants[0].condition & COND_COUNTER_STANCE);
}

TEST(ActionHandlers, RoundAndMarkFamily) {
    {
        // Item 32 ends the round: every actor still waiting loses its turn and gets its item back.
        Action a;
        uint8_t order[5] = {0, 1, 3, 2, 4};
        std::memcpy(g_turn_order, order, 5);
        g_turn_count = 5;
        g_turn_index = 1;
        CombatantAction& queued = g_party_actors[1].state.action;
        queued.kind = 5;
        queued.argument = 2;
        queued.inventory_row = 6;
        g_inventory.counts[0][6] = 1;
        a.run(5, 32, 0);
        for (int i = 0; i < 5; i++) EXPECT_EQ(g_turn_order[i], 255) << i;
        EXPECT_EQ(g_exclusive_rounds, 4);
        EXPECT_TRUE(g_party_actors[0].flag_word & 0x10);
        EXPECT_EQ(g_inventory.counts[0][6], 2);
    }
    {
        // Ability 25 leaves the single-holder mark on exactly one combatant.
        Action a;
        g_party_actors[1].flag_word = 0x40000;
        g_enemy_combatants[1].flags = 0x40000;
        a.run(4, 25, 3);
        int holders = 0;
        for (int id = 0; id < 11; id++) holders += (*btl_combatant(id).flags & 0x40000) != 0;
        EXPECT_EQ(holders, 1);
        EXPECT_TRUE(g_enemy_combatants[0].flags & 0x40000);
    }
    {
        // An accessory used as an item is the no-effect marker only.
        Action a;
        a.run(5, 0x0300 | 9, 1);
        EXPECT_TRUE(g_party_actors[1].condition_word & COND_NO_EFFECT);
        EXPECT_EQ(a.result(1).result_flags, 0x30);
        EXPECT_EQ(g_party_actors[1].character.hp, 40);
        EXPECT_TRUE(g_battle_flags & BF_NO_HIT_SPARK);
    }
    {
        // A borrowed ability: item 16 runs ability 102's damage; the action is ability 102 after.
        Action a;
        a.run(5, 16, 3);
        EXPECT_EQ(g_action_kind, 4);
        EXPECT_EQ(g_ability_current, 102);
        EXPECT_GT(a.result(3).hp_change, 0);
    }
}

// Armour 64 used as an item drains AP; its resist roll reads the record of ability 0x240, which is
// past the table and reads as the empty record: nothing resists.
TEST(ActionHandlers, ArmourSixtyFourDrainsApThroughTheEmptyRecord) {
    Action a;
    g_enemy_combatants[0].ap = 50;
    g_party_actors[0].character.ap = 25;
    a.run(5, 0x0200 | 64, 3);
    EXPECT_EQ(a.result(3).ap_change, 10);
    EXPECT_EQ(g_enemy_combatants[0].ap, 40);
    EXPECT_EQ(g_party_actors[0].character.ap, 30);  // 25 + 10 stops at 30
    EXPECT_TRUE(a.result(0).result_flags & RESULT_AP_FULL);
}

}  // namespace
