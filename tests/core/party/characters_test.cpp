/*
 * Checks the character rules on global records: clamping helpers, the recalculation from base to
 * current stats, equipment previews, HP, AP and status changes, ability lists, party joining and
 * name strings. The usual path is to fill equipment records and a character's base block, call
 * sys_recalc_character_stats, and read the current block. Those records are shared globals, so the
 * fixture resets them before each of its tests. Calls with the battle argument set work on the
 * party actor copies from the test doubles instead.
 */
#include "core/party/characters.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/data/game_state.h"
#include "core/party/items.h"
#include "support/doubles/core_doubles.h"

namespace {

class CharactersTest : public ::testing::Test {
protected:
    // The tables are zeroed because the expected values are exact sums: a leftover weapon weight,
    // for instance, would lower agility in a later test.
    void SetUp() override {
        sys_clear_game_state();
        test_reset_core_doubles();
        std::memset(g_weapon_records, 0, sizeof g_weapon_records);
        std::memset(g_armour_records, 0, sizeof g_armour_records);
        std::memset(g_accessory_records, 0, sizeof g_accessory_records);
        std::memset(g_resistance_bonus, 0, sizeof g_resistance_bonus);
        // 255 means no teacher bonus; a test that wants one sets its own number.
        for (CharacterRecord& r : g_character_records) r.teacher = 255;
        g_party_count = 0;
    }
};

TEST_F(CharactersTest, ValueHelpersKeepTheirRanges) {
    uint16_t v = 998;
    EXPECT_TRUE(sys_add_capped_999(&v, 5));
    EXPECT_EQ(v, 999);
    EXPECT_FALSE(sys_add_capped_999(&v, 1));
    uint8_t b = 98;
    EXPECT_TRUE(sys_add_byte_capped_99(&b, 10));
    EXPECT_EQ(b, 99);
    v = 999;
    // The answer is the change really made, not the one asked for: at 999, +4 gives 0, and -1000
    // gives -999 because the value stops at 0.
    EXPECT_EQ(sys_add_stat_clamped(&v, 4), 0);
    EXPECT_EQ(sys_add_stat_clamped(&v, -1000), -999);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(sys_add_stat_clamped(&v, -1), 0);
    v = 5;
    // The limit comes before the amount: 5 + 20 is held at 10, and the answer 5 is the change
    // made. Swapped, the result would be 15.
    EXPECT_EQ(sys_add_clamped(&v, 10, 20), 5);
    EXPECT_EQ(v, 10);

    struct Level {
        uint8_t level;
        int delta;
        bool answer;
        uint8_t after;
    };
    // A non-zero delta keeps the level within 0 to 6: 5 + 3 stops at 6 and 1 - 4 stops at 0. The
    // special 7 lies outside that range and is reached by delta 0.
    const Level levels[] = {
        {3, 0, true, 7},   // delta 0: the special level
        {6, 2, false, 6},  // 6 and 7 do not move
        {7, -3, false, 7},
        {5, 3, true, 6},
        {1, -4, true, 0},
    };
    for (const Level& c : levels) {
        SCOPED_TRACE(c.level * 100 + c.delta);
        uint8_t level = c.level;
        EXPECT_EQ(sys_adjust_attribute_level(&level, c.delta), c.answer);
        EXPECT_EQ(level, c.after);
    }
    uint8_t res = 100;
    // A resistance already at 100 answers false even to a decrease, while 95 + 30 is held at 100
    // and counts as a change.
    EXPECT_FALSE(sys_add_resistance(&res, -5));
    res = 95;
    EXPECT_TRUE(sys_add_resistance(&res, 30));
    EXPECT_EQ(res, 100);
}

// Every step of the recalculation leaves its own mark, and marks that depend on order show it.
TEST_F(CharactersTest, RecalculationRunsItsNineStepsInOrder) {
    // These fields are part of the equipment's effect. The +8 on resistance 2, the +5 on stat 4
    // and the +20 on resistance 0 are set nowhere here; the recalculation adds them for these ids.
    g_weapon_records[13].attack = 7;
    g_armour_records[22].defence = 4;
    g_accessory_records[18].weight = 2;
    g_resistance_bonus[0] = 5;
    CharacterRecord& r = g_character_records[0];
    r.base.max_hp = 100;
    r.base.attack = r.base.defence = r.base.agility = r.base.wisdom = 50;
    r.base.stat5 = 33;
    r.base.attribute_levels[0] = 3;
    r.base.attribute_levels[6] = 1;
    r.current.stat5 = 99;     // stale: step 1 replaces it
    r.weapon = 13;            // step 2: attack +7, resistance 2 +8
    r.armour[1] = 22;         // step 3: defence +4, stat 4 +5
    r.accessories[0] = 18;    // step 4: weight 2, resistance 0 +20
    r.teacher = 2;            // step 5: level 0 -1
    r.knockout_count = 1;     // step 6: max HP - 10
    // 95 lies between the full maximum of 100 and the reduced 90, so it is cut only if the clamp
    // runs after the knock-out step.
    r.hp = 95;                // step 7: down to 90
    r.boost_bits = 0x20;      // step 8: level 6 +2
    sys_recalc_character_stats(&r);

    const CharacterStats& s = r.current;
    EXPECT_EQ(s.stat5, 33);
    EXPECT_EQ(s.attack, 57);
    EXPECT_EQ(s.defence, 54);
    EXPECT_EQ(s.wisdom, 55);
    // Weight is taken from agility: 50 - 2.
    EXPECT_EQ(s.agility, 48);
    EXPECT_EQ(s.attribute_levels[0], 2);
    EXPECT_EQ(s.max_hp, 90);
    EXPECT_EQ(r.hp, 90);
    EXPECT_EQ(s.attribute_levels[6], 3);
    // Step 9 adds the record's bonus to the resistances that steps 2 and 4 made non-zero.
    EXPECT_EQ(s.resistances[0], 25);
    // Weapon 8 + bonus 5. If the bonus step ran before the equipment steps, it would find 0 here
    // and leave 8.
    EXPECT_EQ(s.resistances[2], 13);
    EXPECT_EQ(s.resistances[1], 0);
    EXPECT_EQ(r.base.attack, 50);  // the base block is never touched
}

TEST_F(CharactersTest, KnockOutCountTakesTenthsOfBaseMaxHp) {
    CharacterRecord& r = g_character_records[1];
    r.base.max_hp = 200;
    r.knockout_count = 3;
    r.hp = 190;
    sys_recalc_character_stats(&r);
    // Each point costs a tenth of the base maximum: 200 - 3 * 20 = 140.
    EXPECT_EQ(r.current.max_hp, 140);
    EXPECT_EQ(r.hp, 140);
    // 40 points would take 800 from 200, so the result is held at 0.
    r.knockout_count = 40;  // only a damaged save has this; max HP must not wrap
    sys_recalc_character_stats(&r);
    EXPECT_EQ(r.current.max_hp, 0);
}

TEST_F(CharactersTest, EquipmentBonusesAndTeacherScriptsMatchTheirTables) {
    // A row has one item or one teacher and reads back one value, so a failure points to a single
    // id. expect is the final value, not the bonus: attributes and resistances start at 10,
    // attribute levels at 1.
    struct Case {
        const char* what;
        uint8_t weapon, armour, accessory, teacher;
        int stat;  // 1..4 attack, defence, agility, wisdom; 10 + n level n; 20 + n resistance n
        int expect;
    };
    // Weapon 21 gives 10 + 5 = 15. Armour 19 takes level 5 from 1 to 0 and sets level 6 to the
    // special 7. The accessory 23 row samples level 8 alone: 1 + 2 = 3.
    const Case cases[] = {
        {"weapon 21 stat 2", 21, 0, 0, 255, 2, 15},
        {"weapon 21 stat 3", 21, 0, 0, 255, 3, 15},
        {"weapon 40 level 7", 40, 0, 0, 255, 17, 2},
        {"weapon 77 resistance 4", 77, 0, 0, 255, 24, 40},
        {"armour 17 level 3", 0, 17, 0, 255, 13, 5},
        {"armour 19 level 5", 0, 19, 0, 255, 15, 0},
        {"armour 19 level 6 special", 0, 19, 0, 255, 16, 7},
        {"armour 28 stat 1", 0, 28, 0, 255, 1, 20},
        {"accessory 4 stat 4", 0, 0, 4, 255, 4, 40},
        {"accessory 23 all levels", 0, 0, 23, 255, 18, 3},
        {"teacher 3 resistance 0", 0, 0, 0, 3, 20, 20},
        {"teacher 3 resistance 4", 0, 0, 0, 3, 24, 15},
        {"teacher 4 resistance 3", 0, 0, 0, 4, 23, 5},
        {"teacher 15 level 0", 0, 0, 0, 15, 10, 4},
        {"teacher 16 resistance 3", 0, 0, 0, 16, 23, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterRecord r{};  // a copy: no resistance bonus
        r.base.attack = r.base.defence = r.base.agility = r.base.wisdom = 10;
        std::memset(r.base.attribute_levels, 1, sizeof r.base.attribute_levels);
        std::memset(r.base.resistances, 10, sizeof r.base.resistances);
        r.weapon = c.weapon;
        r.armour[0] = c.armour;
        r.accessories[0] = c.accessory;
        r.teacher = c.teacher;
        sys_recalc_character_stats(&r);
        const CharacterStats& s = r.current;
        // Undoes the coding of Case::stat: 17 reads attribute_levels[7] and 24 reads
        // resistances[4].
        int got = c.stat == 1 ? s.attack : c.stat == 2 ? s.defence : c.stat == 3 ? s.agility
                : c.stat == 4 ? s.wisdom : c.stat < 20 ? s.attribute_levels[c.stat - 10]
                              : s.resistances[c.stat - 20];
        EXPECT_EQ(got, c.expect);
    }
}

TEST_F(CharactersTest, PreviewsReportStats124And3WithChangeCodes) {
    g_weapon_records[9].attack = 5;
    g_weapon_records[9].weight = 3;
    CharacterRecord& r = g_character_records[2];
    r.base.attack = r.base.defence = r.base.agility = r.base.wisdom = 20;
    sys_recalc_character_stats(&r);
    uint8_t flags[4];
    uint16_t values[4];
    // The outputs run attack, defence, wisdom, agility, so the weapon's weight of 3 shows in the
    // last place as 20 - 3 = 17.
    sys_preview_equip_change(2, 0, 9, flags, values);
    // 3 marks a rise, 2 a fall and 0 no change.
    const uint8_t want_flags[4] = {3, 0, 0, 2};
    const uint16_t want_values[4] = {25, 20, 20, 17};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(flags[i], want_flags[i]) << i;
        EXPECT_EQ(values[i], want_values[i]) << i;
    }
    EXPECT_EQ(r.weapon, 0);  // only a copy changed
    EXPECT_EQ(r.current.attack, 20);

    r.weapon = 9;
    sys_recalc_character_stats(&r);
    // Zero ids stand for wearing nothing, so the codes turn round: attack falls from 25 to 20 and
    // agility rises from 17 to 20.
    const uint8_t ids[6] = {0, 0, 0, 0, 0, 0};
    sys_preview_equipment(2, ids, flags, values);
    EXPECT_EQ(flags[0], 2);
    EXPECT_EQ(flags[3], 3);
    EXPECT_EQ(values[3], 20);
}

TEST_F(CharactersTest, RestoreHpClearsLowHpAtAQuarter) {
    struct Case {
        uint16_t hp;
        uint16_t amount;
        bool answer;
        uint16_t after;
        bool low_hp_kept;
    };
    // With a maximum of 100 the bit goes at 25: 14 + 10 keeps it, 14 + 11 clears it. At full HP
    // nothing is restored, so the bit stays although 100 is far above a quarter.
    const Case cases[] = {
        {14, 10, true, 24, true},
        {14, 11, true, 25, false},
        {14, 0, true, 100, false},  // 0 fills
        {100, 5, false, 100, true},
        {95, 50, true, 100, false},
    };
    CharacterRecord& r = g_character_records[3];
    r.current.max_hp = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp * 1000 + c.amount);
        r.hp = c.hp;
        // The extra 0x0008 shows that the restore clears one bit, not the whole status.
        r.status = CHAR_STATUS_LOW_HP | 0x0008;
        EXPECT_EQ(sys_restore_hp(3, c.amount, false), c.answer);
        EXPECT_EQ(r.hp, c.after);
        EXPECT_EQ((r.status & CHAR_STATUS_LOW_HP) != 0, c.low_hp_kept);
        EXPECT_TRUE(r.status & 0x0008);
    }
    // In battle the party actor's copy changes.
    g_test_party_actor_records[1].current.max_ap = 30;
    g_test_party_actor_records[1].ap = 10;
    EXPECT_TRUE(sys_restore_ap(1, 5, true));
    EXPECT_EQ(g_test_party_actor_records[1].ap, 15);
    EXPECT_EQ(g_character_records[1].ap, 0);
    EXPECT_FALSE(sys_restore_hp(9, 1, false));  // no such record
    r.status = 0x0120;
    EXPECT_TRUE(sys_clear_status_bits(3, 0x0100, false));
    EXPECT_EQ(r.status, 0x0020);
    // The bit is already clear, so nothing changes and the answer is false.
    EXPECT_FALSE(sys_clear_status_bits(3, 0x0100, false));
}

TEST_F(CharactersTest, AbilityCostFollowsTheWornAccessory) {
    struct Case {
        uint8_t accessories[2];
        uint8_t cost;
        uint8_t expect;
    };
    // Accessory 26 halves the cost and 25 takes a quarter off, both rounded up: 7 becomes 4 (from
    // 3.5) or 6 (from 5.25). The two reductions do not add up.
    const Case cases[] = {
        {{0, 0}, 7, 7},
        {{0, 26}, 7, 4},
        {{25, 0}, 7, 6},
        {{25, 0}, 8, 6},
        {{25, 26}, 8, 4},  // 26 wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accessories[0] * 100 + c.accessories[1]);
        g_test_ability_records[40].ap_cost = c.cost;
        std::memcpy(g_character_records[0].accessories, c.accessories, 2);
        EXPECT_EQ(sys_ability_cost(0, 40, false), c.expect);
    }
    g_test_ability_records[41].element_flags = 0x0C;
    EXPECT_EQ(sys_ability_level(41), 3);
    g_test_ability_records[41].element_flags = 0x200;  // beyond bit 8
    EXPECT_EQ(sys_ability_level(41), 0);
}

TEST_F(CharactersTest, LearnedAbilitiesGoToTheListOfTheirKind) {
    g_test_ability_records[12].category = 0x12;  // kind 2
    g_party_members[0] = 8;  // id 8 is record 1
    // The same ability fills the whole list, so learning does not look for duplicates.
    for (int i = 0; i < ABILITY_LIST_SIZE; i++) ASSERT_TRUE(sys_learn_ability(12, 1, false, false));
    EXPECT_FALSE(sys_learn_ability(12, 1, false, false));  // full
    EXPECT_FALSE(sys_learn_ability(0, 1, false, false));
    EXPECT_EQ(sys_count_abilities(1, 2, false), ABILITY_LIST_SIZE);
    EXPECT_EQ(sys_member_ability_list(0, 2, false), g_character_records[1].abilities[2]);
    EXPECT_EQ(sys_ability_list_for(1, 12, false), g_character_records[1].abilities[2]);
    // The third argument sends the ability to the shared list, which takes it although record 1's
    // own list is full.
    EXPECT_TRUE(sys_learn_ability(12, 1, true, false));
    EXPECT_EQ(g_note_list[0], 12);
    EXPECT_EQ(sys_count_abilities(1, 9, false), 1);  // other kinds: the shared list
    EXPECT_EQ(sys_member_ability_list(0, 4, false), nullptr);
}

TEST_F(CharactersTest, PartyMembersJoinUntilFullThenReplaceOneNotKept) {
    EXPECT_TRUE(sys_add_party_member(0));
    EXPECT_TRUE(sys_add_party_member(2));
    EXPECT_TRUE(sys_add_party_member(3));
    EXPECT_EQ(g_party_count, 3);
    EXPECT_EQ(g_character_records[2].roster, ROSTER_PRESENT | ROSTER_KEPT);
    EXPECT_FALSE(sys_add_party_member(5));  // everyone joined kept
    // Without ROSTER_KEPT, record 2 is the one member who may be replaced. Id 5 takes that place,
    // so the order becomes 0, 5, 3.
    g_character_records[2].roster = ROSTER_PRESENT;
    EXPECT_TRUE(sys_add_party_member(5));
    const uint8_t want[3] = {0, 5, 3};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(g_party_members[i], want[i]);
        // g_battle_members has to match g_party_members place by place.
        EXPECT_EQ(g_battle_members[i], want[i]);
    }
    EXPECT_FALSE(sys_add_party_member(16));
}

TEST_F(CharactersTest, NameStringsHoldAtMost31Bytes) {
    uint8_t text[40];
    std::memset(text, 0x41, sizeof text);
    // The slot starts filled with 0x55, so the 0 at index 31 proves that the terminator was
    // written. A length of 40 is cut to 31 bytes plus that terminator.
    std::memset(g_name_strings[31], 0x55, NAME_STRING_SIZE);
    sys_set_name_string(31, 40, text);
    EXPECT_EQ(g_name_strings[31][30], 0x41);
    EXPECT_EQ(g_name_strings[31][31], 0);
    sys_set_name_string(4, 3, text);
    EXPECT_EQ(g_name_strings[4][2], 0x41);
    EXPECT_EQ(g_name_strings[4][3], 0);
    sys_set_name_string(32, 3, text);  // no such slot: nothing happens
}

// Needs no fixture, since it reads a table and changes nothing. Several ids share a record: 1 and
// 8 both lead to record 1, so a change made through one shows through the other.
TEST(CharacterSlots, IdsMapOntoTheirRecords) {
    const uint8_t want[CHARACTER_ID_COUNT] = {0, 1, 2, 3, 4, 5, 6, 0, 1, 0, 7, 0, 0, 0, 4, 0};
    for (int id = 0; id < CHARACTER_ID_COUNT; id++) EXPECT_EQ(g_character_slot_of_id[id], want[id]) << id;
}

}  // namespace
