/*
 * Checks how the enemies' battle slots are filled, either from the encounter slots of a random
 * battle or from a formation's group row and the field actors placed for it. The tests also cover
 * what is built on those slots: details shown for seen kinds, effect offsets, name panels and the
 * request that starts a formation battle. Each builds a fresh harness and writes enemy data and
 * encounter or group entries before calling the set-up, which reads them from shared globals. The
 * name list is built after the set-up, since it works from the filled slots.
 */
#include "battle/actors/enemy_setup.h"

#include <gtest/gtest.h>

#include "battle/scripted/scripted.h"

#include "battle/battle.h"
#include "battle/flow/battle_flow.h"
#include "battle/rules/battle_tables.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/party/item_use.h"
#include "core/ui/menu_windows.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "support/kits/battle_harness.h"

namespace {

TEST(EnemySetup, RandomBattleFillsSlotsInOrderOfTheUsedEncounterSlots) {
    BattleHarness h;
    h.enemy_data(3, 10, 100);
    h.enemy_data(5, 11, 80, 717);
    h.encounter(0, 3, 0x30000, 0x70000);
    // Encounter slot 1 stays unused, yet this enemy becomes combatant 1: a random battle closes
    // the gap. Battle slots for enemies start at 3, so combatant n carries slot 3 + n.
    h.encounter(2, 5);
    g_battle_placement = 1;
    btl_setup_enemies();

    EXPECT_EQ(g_enemy_slot_count, 2);
    EXPECT_EQ(g_enemies_living, 2);
    const EnemyCombatant& a = g_enemy_combatants[0];
    const EnemyCombatant& b = g_enemy_combatants[1];
    EXPECT_EQ(a.head.slot, 3);
    EXPECT_EQ(b.head.slot, 4);
    EXPECT_EQ(a.enemy_data, 3);
    EXPECT_EQ(b.enemy_data, 5);
    EXPECT_EQ(a.head.flags, OBJ_ACTIVE);
    EXPECT_EQ(b.head.flags, OBJ_ACTIVE | OBJ_SEMI_TRANSPARENT);  // sheet 717
    EXPECT_EQ(a.head.x, 0x30000);
    EXPECT_EQ(a.head.z, 0x70000);
    EXPECT_EQ(a.head.facing, 3);  // facing the party
    EXPECT_EQ(a.head.layer, 4);
    EXPECT_EQ(a.hp, 100);
    EXPECT_EQ(a.stats.max_hp, 100);
    EXPECT_EQ(a.base.max_hp, 100);
    EXPECT_EQ(g_enemy_combatants[2].head.flags, 0);
}

// The enemies stand on the ground as the members do: its height in the upper half of the word.
TEST(EnemySetup, OnRaisedGroundAnEnemyStandsAtTheMembersHeightWord) {
    for (int16_t ground : {0, 64}) {
        SCOPED_TRACE(ground);
        BattleHarness h;
        if (ground != 0) h.raised_ground(ground);
        h.member(0, 0, 50, 50);
        g_party_actors[0].head.x = g_party_actors[0].head.z = 0x60000;
        h.enemy_data(0, 1, 30);
        h.encounter(0, 0, 0x40000, 0x40000);
        g_area_number = 0;
        h.expect_load(349);
        btl_battle_init();
        // The enemy's height is right as soon as the init returns, while the member's is checked
        // only after one frame. Ground 64 gives 64 x 0x10000 = 0x400000.
        EXPECT_EQ(g_enemy_combatants[0].head.height, ground * 0x10000);
        h.frame();  // the members' start state
        EXPECT_EQ(g_party_actors[0].head.height, ground * 0x10000);
    }
}

TEST(EnemySetup, SeenKindsShowDetailsOnlyInRandomBattles) {
    BattleHarness h;
    h.enemy_data(0, 40, 10);
    h.enemy_data(1, 41, 10);
    btl_mark_enemy_seen(40);
    EXPECT_TRUE(btl_enemy_seen(40));
    EXPECT_FALSE(btl_enemy_seen(41));
    // One bit per kind in 32-bit words: 40 / 32 = 1 picks the word, 40 % 32 = 8 the bit.
    EXPECT_EQ(g_enemy_seen[1], 1u << 8);
    h.encounter(0, 0);
    h.encounter(1, 1);
    btl_setup_random_enemies();
    EXPECT_EQ(g_enemy_combatants[0].details_known, 1);
    EXPECT_EQ(g_enemy_combatants[1].details_known, 0);

    h.group_row(5, {0});
    h.field_enemy(4, 0);
    // Record 0 is the kind already marked as seen, so the 0 expected below comes from the
    // formation and not from an unseen kind. The group row is read for formation 6 although the
    // random encounters are still set.
    g_battle_formation = 6;  // group row 5
    btl_setup_enemies();
    EXPECT_EQ(g_enemy_combatants[0].details_known, 0);
    EXPECT_EQ(g_battle_hooks.flow, btl_forced_ability_hook) << "formation 6's set-up ran";
}

TEST(EnemySetup, EffectOffsetsFollowTheFacing) {
    BattleHarness h;
    EnemyData& d = h.enemy_data(0, 1, 10);
    d.effect_offsets[0] = 1;
    d.effect_offsets[1] = 2;
    d.effect_offsets[2] = 3;
    d.effect_offsets[3] = 4;
    // Facings 0 and 1 take bytes 1 and 3, facings 2 and 3 take bytes 0 and 2. The x offset is
    // negated for facings 1 and 2; y keeps its sign.
    const int8_t expect[4][2] = {{2, 4}, {-2, 4}, {-1, 3}, {1, 3}};
    for (uint8_t f = 0; f < 4; f++) {
        g_enemy_combatants[0].head.facing = f;
        btl_set_enemy_effect_offsets(0, 0);
        EXPECT_EQ(g_enemy_combatants[0].effect_offset_x, expect[f][0]) << int(f);
        EXPECT_EQ(g_enemy_combatants[0].effect_offset_y, expect[f][1]) << int(f);
    }
}

// Row 4 holds 255 and an id no record has between its enemies; the field actor of list index 3
// is missing.
TEST(EnemySetup, FormationSkipsEmptyAndUnknownIdsWithoutAGapAndAMissingActorLeavesOne) {
    BattleHarness h;
    h.enemy_data(0, 1, 10);
    h.enemy_data(1, 2, 20);
    // List indices count every entry of the row, including the skipped 255 and 9. Indices 0, 3 and
    // 4 therefore become combatants 0, 1 and 2.
    h.group_row(4, {0, 255, 9, 1, 1});
    h.field_enemy(7, 0);
    h.field_enemy(2, 4);
    h.field_enemy(3, 3);
    g_field_actors[3].head.kind = 0;  // not an enemy: list index 3 has no actor
    g_battle_formation = 1;           // group row 4
    btl_setup_enemies();

    // The count is of enemies present, not the end of the used range: combatant 2 is filled
    // although the count is 2. A loop bounded by it would miss that enemy.
    EXPECT_EQ(g_enemy_slot_count, 2);
    EXPECT_EQ(g_enemies_living, 2);
    EXPECT_EQ(g_enemy_combatants[0].head.flags & OBJ_ACTIVE, OBJ_ACTIVE);
    EXPECT_EQ(g_enemy_combatants[0].enemy_data, 0);
    EXPECT_EQ(g_enemy_combatants[0].head.x, g_field_actors[7].head.x);
    EXPECT_EQ(g_enemy_combatants[1].head.flags, 0);  // list index 3: no actor
    EXPECT_EQ(g_enemy_combatants[2].enemy_data, 1);
    EXPECT_EQ(g_enemy_combatants[2].head.slot, 5);
    EXPECT_TRUE(g_field_actors[7].head.flags & OBJ_HIDDEN);
    EXPECT_TRUE(g_field_actors[2].head.flags & OBJ_HIDDEN);

    // The name panels open for the two present enemies, the hole passed over.
    btl_build_enemy_name_list();
    // Panels are handed out from window 12 downward, and bytes[2] holds the battle slot of the
    // enemy named, here 3 and then 5.
    EXPECT_EQ(g_menu_windows[12].bytes[2], 3);
    EXPECT_EQ(g_menu_windows[11].bytes[2], 5);
    EXPECT_EQ(g_menu_windows[10].active, 0);

    btl_show_field_enemy_actor(0);
    EXPECT_FALSE(g_field_actors[7].head.flags & OBJ_HIDDEN);
    // These calls take the list index in the group row, not the combatant index or the actor
    // number: index 4 leads to field actor 2.
    btl_copy_to_field_enemy_actor(4, &g_enemy_combatants[0].head, 1);
    EXPECT_EQ(g_field_actors[2].head.x, g_enemy_combatants[0].head.x);
    EXPECT_EQ(btl_field_enemy_actor_index(4), 2);
    btl_remove_field_enemy_actor(4);
    EXPECT_EQ(g_field_actors[2].head.flags, 0);
    EXPECT_EQ(btl_field_enemy_actor_index(9), ACTOR_NONE);
    // The search is by kind and returns the record's id, so kind 2 gives record 1.
    EXPECT_EQ(btl_find_enemy_data(2), 1);
    EXPECT_EQ(btl_find_enemy_data(77), ENEMY_NONE);
}

TEST(EnemySetup, EncounterIdsPastTheRecordsArePassedOver) {
    BattleHarness h;
    h.enemy_data(2, 1, 10);
    h.encounter(0, 9);
    // The rejected id uses up no combatant, so this enemy lands in combatant 0.
    h.encounter(1, 2);
    btl_setup_random_enemies();
    EXPECT_EQ(g_enemy_slot_count, 1);
    EXPECT_EQ(g_enemy_combatants[0].enemy_data, 2);
}

// Three enemies of kind A and one of kind B, B first in slot order.
TEST(EnemySetup, NamePanelsOpenByGroupSizeAndStackUpwardFromTheFirstGroup) {
    struct Case {
        uint8_t facing;
        int16_t x;
        int16_t a_top;  // y of A's first panel
        int16_t b_top;
    };
    // A's count 3, B's 1: facings 2, 3 start at base - 8 x 3 - 13; facings 0, 1 end at the base.
    const Case cases[] = {
        {2, 8, 198 - 37, 198 - 37 - 8 - 15},
        {3, 236, 198 - 37, 198 - 37 - 8 - 15},
        {0, 236, 40 + 23, 40},
        {1, 8, 40 + 23, 40},
    };
    // With A's top at 198 - 37 = 161, B's single panel sits 8 x 1 + 15 = 23 higher, at 138. For
    // facings 0 and 1 B is at 40 and A 23 below it, at 63.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.facing));
        BattleHarness h;
        h.enemy_data(0, 7, 10);  // kind B
        h.enemy_data(1, 3, 10);  // kind A
        h.encounter(0, 0);
        h.encounter(1, 1);
        h.encounter(2, 1);
        h.encounter(3, 1);
        // The case's facing is the placement value, which differs from the enemies' own facing:
        // placement 1 gives facing 3 in the first test.
        g_battle_placement = c.facing;
        btl_setup_random_enemies();
        btl_build_enemy_name_list();
        // The larger group comes first and takes windows 12 to 10, although B's enemy has the
        // lower battle slot, 3.
        const uint8_t a_slots[3] = {12, 11, 10};
        for (int i = 0; i < 3; i++) {
            const MenuWindow& w = g_menu_windows[a_slots[i]];
            EXPECT_EQ(w.active, 1);
            EXPECT_EQ(w.type, 3);
            EXPECT_EQ(w.state, 4);
            EXPECT_EQ(w.bytes[2], 4 + i);
            EXPECT_EQ(w.x, c.x);
            EXPECT_EQ(w.y, c.a_top + 8 * i);
            EXPECT_EQ(w.word[1], static_cast<uint16_t>(c.a_top + 8 * i));
        }
        EXPECT_EQ(g_menu_windows[9].bytes[2], 3);
        EXPECT_EQ(g_menu_windows[9].y, c.b_top);
        EXPECT_EQ(g_menu_windows[8].active, 0);
    }
}

TEST(EnemySetup, RequestSetsTheFormationAndSendsTheLeaderToGather) {
    BattleHarness h;
    // Mode, state and encounter result start at nonzero values the request must replace, so
    // leftovers would show.
    g_party_actors[0].head.mode = 2;
    g_party_actors[0].head.state = 4;
    g_encounter_result = 2;
    btl_request_battle(13);
    EXPECT_EQ(g_battle_formation, 13);
    EXPECT_EQ(g_battle_mode_flags, 143);
    EXPECT_EQ(g_encounter_result, 0);
    EXPECT_EQ(g_party_actors[0].head.mode, 5);
    EXPECT_EQ(g_party_actors[0].head.state, 0);
    EXPECT_TRUE(g_field_flags & 0x1000);
    EXPECT_EQ(btl_battle_set(btl_formation(13).battle_set).data_file, 218);
}

TEST(EnemySetup, ClearingTheSlotsLeavesThemAbsent) {
    BattleHarness h;
    h.enemy_data(0, 1, 10);
    h.encounter(0, 0);
    btl_setup_random_enemies();
    g_enemy_combatants[0].head.mode = 6;
    btl_clear_enemy_slots();
    EXPECT_EQ(g_enemy_combatants[0].head.flags, 0);
    EXPECT_EQ(g_enemy_combatants[0].head.mode, 0);
    // Clearing resets flags and mode but leaves the old HP, so a slot's presence has to be read
    // from its flags; HP above zero proves nothing.
    EXPECT_EQ(g_enemy_combatants[0].hp, 10);
}

}  // namespace
