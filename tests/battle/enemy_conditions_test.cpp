// The enemies' condition sets: the round codes evaluated when the command input ends, the hit
// codes after a hit, the changes they apply and the captions they queue.
#include "battle/actors/enemy_conditions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/actors/enemy_behaviour.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/command_input.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/battle_tables.h"
#include "battle/rules/combatants.h"
#include "field/party/party_actor.h"
#include "support/kits/battle_harness.h"
#include "support/kits/effects_kit.h"

namespace {

struct Record {
    uint8_t code, kind, a, b;
    uint16_t caption = 0;
};

// A random battle of enemies whose data carry the records given (data id n for enemy n), set up
// by the battle's own init.
struct ConditionBattle {
    BattleHarness h;
    ConditionBattle(const std::vector<std::vector<Record>>& enemies, const std::vector<uint8_t>& kinds = {}) {
        h.member(0, 0, 50, 50);
        for (size_t i = 0; i < enemies.size(); i++) {
            const uint8_t kind = i < kinds.size() ? kinds[i] : static_cast<uint8_t>(10 + i);
            EnemyData& d = h.enemy_data(static_cast<int>(i), kind, 100, KIT_OTHER_SHEET);
            d.experience = 10;
            d.money = 10;
            d.max_ap = 50;
            for (int k = 0; k < 4; k++) d.conditions[k][0] = 0xFF;  // never
            for (size_t k = 0; k < enemies[i].size(); k++) {
                const Record& r = enemies[i][k];
                uint8_t* c = d.conditions[k];
                c[0] = r.code;
                c[1] = r.kind;
                c[2] = r.a;
                c[3] = r.b;
                c[4] = 7;  // new action pattern
                c[6] = static_cast<uint8_t>(r.caption);
                c[7] = static_cast<uint8_t>(r.caption >> 8);
                c[8] = 42;  // first entry of the new action list
            }
            h.encounter(static_cast<int>(i), static_cast<uint8_t>(i), 0x40000 + static_cast<int32_t>(i) * 0x20000, 0x40000);
        }
        h.expect_load(349);
        btl_battle_init();
        g_enemy_caption_count = 0;
    }
    EnemyCombatant& enemy(int slot) { return g_enemy_combatants[slot]; }
};

TEST(EnemyConditions, ARecordFiresEachTimeItsConditionTurnsTrue) {
    ConditionBattle b({{{12, 6, 0x02, 20}}});  // half HP or less: experience doubled
    EnemyCombatant& e = b.enemy(0);
    e.hp = 30;
    btl_eval_enemy_conditions();
    EXPECT_EQ(e.experience, 20);
    EXPECT_EQ(e.action_pattern, 7);
    EXPECT_EQ(e.abilities[0], 42);
    btl_eval_enemy_conditions();
    EXPECT_EQ(e.experience, 20) << "still true: nothing more";
    e.hp = 60;
    btl_eval_enemy_conditions();
    EXPECT_EQ(e.experience, 20);
    EXPECT_FALSE(btl_condition_active(e, 0));
    e.hp = 30;
    btl_eval_enemy_conditions();
    EXPECT_EQ(e.experience, 40) << "true again: fires again";
}

TEST(EnemyConditions, Code38NeedsTheOtherThreeActiveAndNoneOfThemA99) {
    for (uint8_t other : {uint8_t{99}, uint8_t{25}}) {
        SCOPED_TRACE(other);
        // 38 sets the switch; the others hold: round odd / even, HP and AP above half.
        ConditionBattle b({{{38, 7, 5, 0}, {other, 0, 0, 0}, {17, 0, 0, 0}, {18, 0, 0, 0}}});
        g_battle_round = 2;
        g_condition_switch = 0;
        for (int round = 0; round < 3; round++) btl_eval_enemy_conditions();
        EXPECT_EQ(g_condition_switch, other == 99 ? 0 : 5);
    }
}

TEST(EnemyConditions, Code39ClearsItsBitWhileTheSwitchIsNotOne) {
    ConditionBattle b({{{39, 6, 0x02, 20}}});
    EnemyCombatant& e = b.enemy(0);
    g_condition_switch = 1;
    btl_eval_enemy_conditions();
    EXPECT_EQ(e.experience, 20);
    g_condition_switch = 2;
    btl_eval_enemy_conditions();
    EXPECT_FALSE(btl_condition_active(e, 0));
    g_condition_switch = 1;
    btl_eval_enemy_conditions();
    EXPECT_EQ(e.experience, 40);
}

TEST(EnemyConditions, ScalingTruncatesAndKeepsItsCaps) {
    struct Case {
        uint16_t hp, expect_hp;
    } cases[] = {{20, 40}, {30, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        // In an odd round: stats 0 (HP), 2 (attack) and 6 (level), by 20 tenths.
        ConditionBattle b({{{26, 3, 0x80 | 0x20 | 0x02, 20}}});
        EnemyCombatant& e = b.enemy(0);
        e.stats.max_hp = e.base.max_hp = 50;
        e.hp = c.hp;
        btl_eval_enemy_conditions();
        EXPECT_EQ(e.hp, c.expect_hp) << "doubled, never above the base maximum";
        EXPECT_EQ(e.base.attack, 60);
        EXPECT_EQ(e.stats.attack, 60) << "the stats are rebuilt from the base block";
        EXPECT_EQ(e.level, 5 * 40) << "the level by b x b tenths";
    }
    // Kind 4: base attribute levels; bit 0x01 is level 8.
    ConditionBattle b({{{17, 4, 0x81, 3}}});
    btl_eval_enemy_conditions();
    EXPECT_EQ(b.enemy(0).stats.attribute_levels[0], 3);
    EXPECT_EQ(b.enemy(0).stats.attribute_levels[8], 3);
}

TEST(EnemyConditions, ANinthCaptionIsDroppedWhileItsChangeApplies) {
    ConditionBattle b({{{17, 7, 3, 0, 99}}});
    for (int i = 0; i < ENEMY_CAPTION_COUNT; i++) g_enemy_captions[i] = EnemyCaption{0, 0, static_cast<uint16_t>(200 + i)};
    g_enemy_caption_count = ENEMY_CAPTION_COUNT;
    g_condition_switch = 0;
    btl_eval_enemy_conditions();
    EXPECT_EQ(g_condition_switch, 3);
    ASSERT_EQ(g_enemy_caption_count, ENEMY_CAPTION_COUNT);
    for (const EnemyCaption& c : g_enemy_captions) EXPECT_NE(c.text, 99);
}

TEST(EnemyConditions, TwoEnemiesOfOneKindShareTheirCaption) {
    {
        ConditionBattle b({{{17, 0, 0, 0, 77}}, {{17, 0, 0, 0, 77}}}, {5, 5});
        btl_eval_enemy_conditions();
        ASSERT_EQ(g_enemy_caption_count, 1);
        EXPECT_EQ(g_enemy_captions[0].enemy_slot, 0);
        EXPECT_EQ(g_enemy_captions[0].text, 77);
    }
    ConditionBattle b({{{17, 0, 0, 0, 77}}, {{17, 0, 0, 0, 77}}}, {5, 6});
    btl_eval_enemy_conditions();
    EXPECT_EQ(g_enemy_caption_count, 2) << "two kinds: two captions";
}

// A hit resolved against g_enemy_current: its HP change and the element of the ability.
void ability_hit(EnemyCombatant& e, uint16_t element, int16_t change) {
    g_enemy_current = &e;
    g_action_kind = ACTION_ABILITY;
    g_ability_current = 30;
    g_ability_records[30].element_flags = element;
    e.action.hp_change = change;
    btl_eval_enemy_hit_conditions();
}

TEST(EnemyConditions, EveryHitCodesRepeatOnceCodesFireOnce) {
    // 33: fire hits double the experience every time; 0: fire hits double the money once.
    ConditionBattle b({{{33, 6, 0x02, 20}, {0, 6, 0x01, 20}}});
    EnemyCombatant& e = b.enemy(0);
    ability_hit(e, 0x001, 10);
    ability_hit(e, 0x001, 10);
    ability_hit(e, 0x001, 0);      // no HP change
    ability_hit(e, 0x002, 10);     // not fire
    ability_hit(e, 0x001, 10);
    EXPECT_EQ(e.experience, 80);
    EXPECT_EQ(e.money, 20);
    btl_eval_enemy_conditions();   // hit codes are not round codes
    EXPECT_EQ(e.experience, 80);
}

TEST(EnemyConditions, ADefeatedEnemyChangesButQueuesNoCaption) {
    ConditionBattle b({{{37, 7, 4, 0, 50}}});
    EnemyCombatant& e = b.enemy(0);
    g_condition_switch = 0;
    e.hp = 10;
    ability_hit(e, 0, 20);  // not lethal: 10 left
    EXPECT_EQ(g_condition_switch, 0);
    e.hp = 0;
    ability_hit(e, 0, 20);
    EXPECT_EQ(g_condition_switch, 4);
    EXPECT_EQ(g_enemy_caption_count, 0);
}

// Through the enemy's hit state: the lethal hit's record is applied before the defeat counts
// the enemy's experience.
TEST(EnemyConditions, Code37FiresOnTheLethalHitBeforeTheDefeat) {
    ConditionBattle b({{{37, 6, 0x02, 30}}});
    EnemyCombatant& e = b.enemy(0);
    b.h.run_until([&] { return e.head.mode == ENEMY_IDLE; }, 40);
    e.hp = 5;
    g_action_actor = 0;
    g_action_kind = ACTION_ATTACK;
    g_battle_target = 3;
    g_actor_stat_copy = g_party_actors[0].character.current;
    g_actor_stat_copy.attack = 200;
    stat_hit_pct(g_actor_stat_copy) = 100;
    btl_enemy_set_state(e, ENEMY_HIT);
    e.condition |= COND_HIT;
    btl_set_busy(3);
    b.h.run_until([&] { return (e.status & STATUS_OUT) && e.head.mode == ENEMY_IDLE; }, 120);
    EXPECT_EQ(g_battle_exp_total, 30u);
}

}  // namespace
