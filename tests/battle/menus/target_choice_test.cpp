// The command sub-menus' target choice, driven through the battle frame with the pad: where the
// cursor starts and where it may go by the targeting flags, the attack and observe cursors, and
// the cancels' return points.
#include <gtest/gtest.h>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "support/kits/menu_battle.h"

namespace {

constexpr uint8_t ABILITY = 50;

// Three members (the first, who chooses first, the quickest), two enemies; ability 50 with
// `usage` in member 0's first list, costing nothing.
struct Menus : MenuBattle {
    explicit Menus(uint8_t usage = 0x02, int enemy_count = 2) {
        member(0, 0).current.agility = 90;
        member(1, 1);
        member(2, 2);
        for (int k = 0; k < 3; k++) g_party_actors[k].character.base = g_party_actors[k].character.current;
        enemies(enemy_count);
        AbilityRecord& a = h.ability(ABILITY);
        a.usage = usage;
        a.ap_cost = 0;
        g_party_actors[0].character.abilities[0][0] = ABILITY;
    }
    // Member 0's ability list, ability 50 chosen.
    bool choose_ability() {
        command(1);
        tap(MENU_KEY_CONFIRM);
        return g_battle_step == 1 && g_battle_substep >= 3;
    }
};

void knock_out(int id) {
    *btl_combatant(id).status |= STATUS_OUT;
    *btl_combatant(id).hp = 0;
}

TEST(TargetChoice, AChosenTargetWithoutTheEnemyFlagStartsOnMember0EvenWhenItIsDown) {
    Menus m(0x02 | 0x40);
    ASSERT_TRUE(m.start());
    knock_out(1);
    knock_out(2);
    ASSERT_TRUE(m.choose_ability());
    m.run(2);
    EXPECT_EQ(g_target_cursor_on, 1);
    EXPECT_EQ(m.target(), 0);
    // The cursor visits the members who are down; up and down change nothing without 0x80.
    m.tap(PAD_RIGHT);
    EXPECT_EQ(m.target(), 1);
    m.tap(PAD_RIGHT);
    EXPECT_EQ(m.target(), 2);
    m.tap(PAD_RIGHT);
    EXPECT_EQ(m.target(), 0);
    m.tap(PAD_LEFT);
    EXPECT_EQ(m.target(), 2);
    m.tap(PAD_UP);
    EXPECT_EQ(m.target(), 2);
    const int done = m.sounds(260);
    m.tap(MENU_KEY_CONFIRM, 2);
    const CombatantAction& a = g_party_actors[0].state.action;
    EXPECT_EQ(a.kind, ACTION_ABILITY);
    EXPECT_EQ(a.argument, ABILITY);
    EXPECT_EQ(a.target_code, 2);
    EXPECT_EQ(g_input_member, 1) << "the next member chooses";
    EXPECT_EQ(g_target_cursor_on, 0);
    EXPECT_EQ(m.sounds(260), done + 1);
}

TEST(TargetChoice, AGroupAbilityTogglesSidesOnAnyDirectionOnlyWithTheBothSidesFlag) {
    struct Case {
        uint8_t usage;
        uint8_t start;
    } cases[] = {
        {0x02 | 0x40 | 0x10 | 0x20 | 0x80, TARGET_ENEMIES},
        {0x02 | 0x40 | 0x10 | 0x80, TARGET_PARTY},
        {0x02 | 0x40 | 0x10 | 0x20, TARGET_ENEMIES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.usage));
        Menus m(c.usage);
        ASSERT_TRUE(m.start());
        ASSERT_TRUE(m.choose_ability());
        m.run(2);
        EXPECT_EQ(g_battle_substep, 5) << "the group choice";
        EXPECT_EQ(m.target(), c.start);
        for (uint16_t key : {PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT}) {
            const uint8_t before = m.target();
            m.tap(key);
            EXPECT_EQ(m.target(), (c.usage & 0x80) ? static_cast<uint8_t>(before ^ 0xC0) : before) << key;
        }
        m.tap(PAD_LEFT);
        m.tap(MENU_KEY_CONFIRM, 2);
        EXPECT_EQ(g_party_actors[0].state.action.target_code,
                  (c.usage & 0x80) ? static_cast<uint8_t>(c.start ^ 0xC0) : c.start);
        EXPECT_EQ(g_input_member, 1);
    }
}

TEST(TargetChoice, TargetsChosenWithoutThePlayerShowNoCursor) {
    struct Case {
        uint8_t usage;
        uint8_t target;
    } cases[] = {
        {0x02 | 0x80, TARGET_EVERYBODY},
        {0x02 | 0x10 | 0x20, TARGET_ENEMIES},
        {0x02 | 0x10, TARGET_PARTY},
        {0x02, 0},  // the member itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.usage));
        Menus m(c.usage);
        ASSERT_TRUE(m.start());
        bool cursor = false;
        m.command(1);
        m.tap(MENU_KEY_CONFIRM, 0);
        ASSERT_TRUE(m.until([&] {
            cursor = cursor || g_target_cursor_on;
            return g_input_member == 1;
        }, 10));
        EXPECT_FALSE(cursor);
        EXPECT_EQ(g_party_actors[0].state.action.target_code, c.target);
        EXPECT_EQ(g_party_actors[0].state.action.kind, ACTION_ABILITY);
    }
}

TEST(TargetChoice, AttackWithOneEnemyLeftStaysOnItAndUpGoesToTheFirstLivingMember) {
    Menus m;
    ASSERT_TRUE(m.start());
    knock_out(3);
    knock_out(0 + 1);  // member 1 is down: the first living member is member 0
    m.command(0);
    m.run(2);
    EXPECT_EQ(m.target(), 4);
    for (uint16_t key : {PAD_RIGHT, PAD_LEFT, PAD_RIGHT}) {
        m.tap(key);
        EXPECT_EQ(m.target(), 4);
    }
    m.tap(PAD_UP);
    EXPECT_EQ(m.target(), 0);
    m.tap(PAD_RIGHT);
    EXPECT_EQ(m.target(), 2) << "the attack's party cursor passes over members who are down";
    m.tap(PAD_DOWN);
    EXPECT_EQ(m.target(), 4);
    m.tap(MENU_KEY_CONFIRM, 2);
    EXPECT_EQ(g_party_actors[0].state.action.kind, ACTION_ATTACK);
    EXPECT_EQ(g_party_actors[0].state.action.target_code, 4);
}

// Enemy slots 1 and 2 filled, slot 0 empty, two slots counted: the cursor reaches the enemy past
// the count's last id, both ways.
TEST(TargetChoice, AnEnemyAfterAnEmptySlotCanBeChosen) {
    Menus m(0x02, 3);
    ASSERT_TRUE(m.start());
    g_enemy_combatants[0].head.flags = 0;
    g_enemy_slot_count = 2;
    m.command(0);
    m.run(2);
    EXPECT_EQ(m.target(), 4);
    m.tap(PAD_RIGHT);
    EXPECT_EQ(m.target(), 5);
    m.tap(PAD_RIGHT);
    EXPECT_EQ(m.target(), 4);
    m.tap(PAD_LEFT);
    EXPECT_EQ(m.target(), 5);
    // Observing has the same cursor over the enemies.
    m.tap(MENU_KEY_CANCEL, 2);
    m.command(3);
    m.run(1);
    EXPECT_EQ(m.target(), 4);
    m.tap(PAD_RIGHT);
    EXPECT_EQ(m.target(), 5);
    m.tap(PAD_UP);
    EXPECT_EQ(m.target(), 5) << "no side change";
    m.tap(MENU_KEY_CONFIRM, 2);
    EXPECT_EQ(g_party_actors[0].state.action.kind, ACTION_NONE);
    EXPECT_TRUE(g_party_actors[0].condition_word & COND_OBSERVING);
    EXPECT_EQ(g_input_member, 1);
}

TEST(TargetChoice, Ability151OpensTheGeneMenuInsteadOfATargetChoice) {
    Menus m;
    ASSERT_TRUE(m.start());
    m.h.ability(151).usage = 0x02 | 0x40;
    g_party_actors[0].character.abilities[0][0] = 151;
    ASSERT_TRUE(m.choose_ability() || g_battle_step == 7);
    EXPECT_EQ(g_battle_step, 7);
    EXPECT_EQ(g_target_cursor_on, 0);
    EXPECT_EQ(m.target(), 0) << "the member itself";
    EXPECT_EQ(g_party_actors[0].state.action.argument, 151);
    ASSERT_TRUE(m.until([] { return g_menu_windows[21].active && g_menu_windows[21].type == 5; }, 30)) << m.h.dump();
    EXPECT_TRUE(m.h.dump().find("load 204") != std::string::npos);
}

// Cancel sounds 262 everywhere; from a target choice the list opens again at the remembered row,
// from a list the same member chooses again, from the attack's target the command menu is back.
TEST(TargetChoice, CancelsGoBackToTheirReturnPoints) {
    Menus m(0x02 | 0x40 | 0x20);
    g_party_actors[0].character.abilities[0][3] = ABILITY;
    ASSERT_TRUE(m.start());
    m.command(1);
    for (int i = 0; i < 3; i++) m.tap(PAD_DOWN);
    m.tap(MENU_KEY_CONFIRM, 3);
    ASSERT_EQ(g_battle_substep, 4);
    EXPECT_EQ(g_ability_list_memory[0].cursor_row, 3);
    m.tap(MENU_KEY_CANCEL);
    EXPECT_EQ(m.sounds(262), 1);
    EXPECT_EQ(g_target_cursor_on, 0);
    EXPECT_EQ(g_battle_step, 1);
    ASSERT_TRUE(m.until([] { return g_battle_substep == 1 && g_menu_windows[16].sub_state == 0; }, 30));
    EXPECT_EQ(g_menu_windows[16].bytes[4], 3) << "the list at the remembered row";

    m.tap(MENU_KEY_CANCEL);
    EXPECT_EQ(m.sounds(262), 2);
    ASSERT_TRUE(m.until([] { return g_battle_subphase == 2; }, 30));
    EXPECT_EQ(g_input_member, 0) << "the same member again";
    EXPECT_FALSE(g_menu_windows[16].active);

    m.command(0);
    m.run(2);
    m.tap(MENU_KEY_CANCEL, 2);
    EXPECT_EQ(m.sounds(262), 3);
    EXPECT_EQ(g_battle_subphase, 2);
    EXPECT_EQ(g_battle_step, 0);
    EXPECT_EQ(g_menu_windows[2].sub_state, 1);
    EXPECT_EQ(g_menu_windows[3].sub_state, 1);
}

TEST(TargetChoice, AnUnusableAbilityIsRefused) {
    Menus m;
    m.h.ability(ABILITY).ap_cost = 30;  // more than the member's 20
    ASSERT_TRUE(m.start());
    m.command(1);
    m.tap(MENU_KEY_CONFIRM);
    EXPECT_EQ(m.sounds(263), 1);
    EXPECT_EQ(g_battle_substep, 1);
}

}  // namespace
