/*
 * Checks how experience becomes levels and what the gained levels add. The fixture writes a simple
 * level table, a test sets a record's experience, and sys_apply_level_up adds gains and abilities
 * row by row and brings the current stats up to date. sys_exp_for_level gives the total a level
 * needs from the same table.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "support/doubles/core_doubles.h"

namespace {

// Record 2's rows: the step out of level k is 10 k, each level gives 10 HP, 5 AP, 1 of stats
// 1 and 2 and 2 of stats 3 and 4, and levels 1..3 teach two abilities each.
class LevelUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        sys_clear_game_state();
        test_reset_core_doubles();
        std::memset(g_level_table, 0, sizeof g_level_table);
        std::memset(g_resistance_bonus, 0, sizeof g_resistance_bonus);
        // Rows are written for eight records but seven are declared, so record 7's rows stay
        // hidden until a test raises this number.
        g_level_table_records = 7;
        for (int record = 0; record < 8; record++) {
            for (int k = 1; k < LEVEL_ROWS_PER_RECORD; k++) {
                LevelTableRow& row = g_level_table[record * LEVEL_ROWS_PER_RECORD + k];
                row.experience = static_cast<uint16_t>(10 * k);
                row.hp_gain = 10;
                row.ap_gain = 5;
                // Two gains share one byte, four bits each: 0x11 is 1 and 1.
                row.stat12_gain = 0x11;
                row.stat34_gain = 0x22;
                if (k <= 3) {
                    row.abilities[0] = static_cast<uint8_t>(2 * k);
                    row.abilities[1] = static_cast<uint8_t>(2 * k + 1);
                }
            }
        }
        // Even abilities are kind 0 and odd ones kind 1, so the pair a level teaches splits over
        // two lists.
        for (int a = 2; a <= 7; a++) g_test_ability_records[a].category = static_cast<uint8_t>(a & 1);
        for (CharacterRecord& r : g_character_records) {
            r.teacher = 255;
            r.level = 1;
            r.base.max_hp = 100;
        }
    }
};

TEST_F(LevelUpTest, ExperienceReachesTheLevelOfItsSum) {
    struct Case {
        uint32_t experience;
        uint8_t level;
    };
    // Level n needs 5 * n * (n - 1) in total: 60 for level 4, 100 for 5, 4350 for 30. So 99 stays
    // at level 4, and ten million stops at the top level, 99.
    const Case cases[] = {
        {0, 1},
        {9, 1},
        {10, 2},
        {99, 4},
        {100, 5},  // exactly the steps of levels 1..4
        {4349, 29},
        {4350, 30},
        {10000000, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.experience);
        // Levels do not go down, so each row has to start from level 1 again.
        SetUp();
        g_character_records[2].experience = c.experience;
        sys_apply_level_up(2);
        EXPECT_EQ(g_character_records[2].level, c.level);
    }
    EXPECT_EQ(sys_exp_for_level(2, 0), 0u);
    EXPECT_EQ(sys_exp_for_level(2, 5), 100u);
    EXPECT_EQ(sys_exp_for_level(2, 100), SYS_NO_LEVEL);
}

TEST_F(LevelUpTest, ThreeLevelsAtOnceApplyThreeRowsAndRecalculateOnce) {
    CharacterRecord& r = g_character_records[2];
    r.experience = 60;
    // Growth is added to the gain of each level: 3 * (10 + 2) = 36 HP and 3 * (2 + 1) = 9 wisdom.
    // For attack, 1 - 3 is negative and counts as 0.
    r.growth[0] = 2;
    r.growth[2] = -3;  // a negative sum adds nothing
    r.growth[5] = 1;
    sys_apply_level_up(2);
    EXPECT_EQ(r.level, 4);
    EXPECT_EQ(r.base.max_hp, 136);
    EXPECT_EQ(r.base.max_ap, 15);
    EXPECT_EQ(r.base.attack, 0);
    EXPECT_EQ(r.base.defence, 3);
    EXPECT_EQ(r.base.agility, 6);
    EXPECT_EQ(r.base.wisdom, 9);
    EXPECT_EQ(r.current.max_hp, 136);  // recalculated
    const uint8_t kind0[3] = {2, 4, 6};
    const uint8_t kind1[3] = {3, 5, 7};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(r.abilities[0][i], kind0[i]);
        EXPECT_EQ(r.abilities[1][i], kind1[i]);
    }
    EXPECT_EQ(sys_count_abilities(2, 0, false) + sys_count_abilities(2, 1, false), 6);
    // Gains stop at 999.
    r.base.max_hp = 995;
    // One more row: 995 + 12 is held at 999.
    r.experience = 100;
    sys_apply_level_up(2);
    EXPECT_EQ(r.level, 5);
    EXPECT_EQ(r.base.max_hp, 999);
}

TEST_F(LevelUpTest, LevelNinetyNineAndLevelsAboveTheReachStayPut) {
    CharacterRecord& r = g_character_records[3];
    r.level = 99;
    r.experience = 0;
    sys_apply_level_up(3);
    EXPECT_EQ(r.level, 99);
    r.level = 6;
    r.experience = 100;  // reaches 5
    sys_apply_level_up(3);
    EXPECT_EQ(r.level, 6);
    EXPECT_EQ(r.base.max_hp, 100);
}

TEST_F(LevelUpTest, RecordSevenHasNoRowsUnlessTheTableCarriesThem) {
    CharacterRecord& r = g_character_records[7];
    r.experience = 1000;
    sys_apply_level_up(7);
    EXPECT_EQ(r.level, 1);
    EXPECT_EQ(r.base.max_hp, 100);
    EXPECT_EQ(sys_exp_for_level(7, 2), SYS_NO_LEVEL);
    // Neither 8 nor -1 is a record; there is no value to check, just that the calls return.
    sys_apply_level_up(8);
    sys_apply_level_up(-1);

    g_level_table_records = 8;
    sys_apply_level_up(7);
    // Level 14 needs 910 and level 15 needs 1050, so 1000 stops at 14.
    EXPECT_EQ(r.level, 14);
    EXPECT_EQ(sys_exp_for_level(7, 2), 10u);
}

}  // namespace
