/*
 * Drives sys_use_item, which applies an item to a character and answers with a result code. The
 * tests build a two-member party, put HP, AP, status or flags into the wanted state, use an item
 * by number and compare the code and the changed state. Some items reach beyond the character: one
 * warps, writing the subscreen, thread slot and return point globals, and another fills the travel
 * supply. With the last argument true, the battle copy changes and the stored record does not.
 */
#include "core/party/item_use.h"
#include "menus/subscreen_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/data/mode_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "platform/random.h"
#include "platform/threads.h"
#include "support/doubles/core_doubles.h"

namespace {

class ItemUseTest : public ::testing::Test {
protected:
    void SetUp() override {
        sys_clear_game_state();
        test_reset_core_doubles();
        plat_rand_reset();
        std::memset(g_weapon_records, 0, sizeof g_weapon_records);
        std::memset(g_armour_records, 0, sizeof g_armour_records);
        std::memset(g_accessory_records, 0, sizeof g_accessory_records);
        std::memset(g_resistance_bonus, 0, sizeof g_resistance_bonus);
        // An item whose use_flags are 0 is refused, so the whole table gets a flag.
        for (ItemRecord& item : g_item_records) item.use_flags = 0x01;
        g_party_members[0] = 0;
        g_party_members[1] = 1;
        // 255 marks an empty place, which leaves a party of two.
        g_party_members[2] = 255;
        for (int i = 0; i < 2; i++) {
            CharacterRecord& r = g_character_records[i];
            r.teacher = 255;
            r.base.max_hp = 100;
            r.base.max_ap = 50;
            r.base.attack = r.base.defence = r.base.agility = r.base.wisdom = 10;
            r.base.gauge_max = 10;
            // The current block is worked out from base, so this has to follow the base values. HP
            // and AP are filled once the maximums are known.
            sys_recalc_character_stats(&r);
            r.hp = 100;
            r.ap = 50;
        }
    }
};

// One use of an item: the state before, the expected code and the state after. The second member's
// HP tells party items from single ones: item 62 leaves it alone, item 64 takes it from 10 to 90.
struct UseCase {
    const char* what;
    uint8_t item;
    uint16_t hp, ap, status;
    uint8_t knockouts;
    uint16_t other_hp;  // the second party member
    uint8_t result;
    uint16_t hp_after, ap_after, status_after, other_hp_after;
};

TEST_F(ItemUseTest, EachRoutineGivesItsResultAndEffect) {
    // A party item counts as used if one member gains: item 6 works with the user at 100 and the
    // other at 10, but has no effect with both full. In the item 42 row, two knock-out points
    // lower the maximum to 80, so HP 80 is already full.
    const UseCase cases[] = {
        {"HP +20", 1, 50, 50, 0, 0, 100, ITEM_USED, 70, 50, 0, 100},
        {"HP +40", 3, 50, 50, 0, 0, 100, ITEM_USED, 90, 50, 0, 100},
        {"HP +100 capped", 4, 50, 50, 0, 0, 100, ITEM_USED, 100, 50, 0, 100},
        {"full HP", 5, 10, 50, 0, 0, 100, ITEM_USED, 100, 50, 0, 100},
        {"full HP at full HP", 5, 100, 50, 0, 0, 100, ITEM_NO_EFFECT, 100, 50, 0, 100},
        {"party HP +100", 6, 100, 50, 0, 0, 10, ITEM_USED, 100, 50, 0, 100},
        {"party HP +100, all full", 6, 100, 50, 0, 0, 100, ITEM_NO_EFFECT, 100, 50, 0, 100},
        {"AP +20", 7, 100, 10, 0, 0, 100, ITEM_USED, 100, 30, 0, 100},
        {"AP +100", 8, 100, 10, 0, 0, 100, ITEM_USED, 100, 50, 0, 100},
        {"HP +5 without a condition", 9, 100, 50, 0, 0, 100, ITEM_NO_EFFECT, 100, 50, 0, 100},
        {"cure 0x80", 10, 100, 50, 0x80, 0, 100, ITEM_USED, 100, 50, 0, 100},
        {"cure 0x80, none", 10, 100, 50, 0x20, 0, 100, ITEM_NO_EFFECT, 100, 50, 0x20, 100},
        {"cure 0x08", 11, 100, 50, 0x0C, 0, 100, ITEM_USED, 100, 50, 0x04, 100},
        {"cure 0x100", 12, 100, 50, 0x100, 0, 100, ITEM_USED, 100, 50, 0, 100},
        {"cure 0x20 and 0x80", 13, 100, 50, 0x20, 0, 100, ITEM_USED, 100, 50, 0, 100},
        {"revive", 14, 0, 50, 0x4000, 0, 100, ITEM_USED, 1, 50, 0, 100},
        {"revive, not down", 14, 40, 50, 0, 0, 100, ITEM_NO_EFFECT, 40, 50, 0, 100},
        {"party cure and heal", 15, 50, 50, 0x80, 0, 20, ITEM_USED, 100, 50, 0, 100},
        {"heal for a knock-out point, at full HP", 42, 80, 50, 0, 2, 100, ITEM_NO_EFFECT, 80, 50, 0, 100},
        {"HP +1", 56, 50, 50, 0, 0, 100, ITEM_USED, 51, 50, 0, 100},
        {"AP +5", 60, 100, 40, 0, 0, 100, ITEM_USED, 100, 45, 0, 100},
        {"HP +80", 62, 10, 50, 0, 0, 100, ITEM_USED, 90, 50, 0, 100},
        {"party HP +80", 64, 100, 50, 0, 0, 10, ITEM_USED, 100, 50, 0, 90},
        {"party HP +240", 65, 10, 50, 0, 0, 10, ITEM_USED, 100, 50, 0, 100},
        {"party cure 0x80", 68, 100, 50, 0x80, 0, 100, ITEM_USED, 100, 50, 0, 100},
        {"HP +5", 86, 50, 50, 0, 0, 100, ITEM_USED, 55, 50, 0, 100},
        {"not usable by routine", 16, 50, 50, 0, 0, 100, ITEM_NOT_USABLE, 50, 50, 0, 100},
        {"no such item", 200, 50, 50, 0, 0, 100, ITEM_NOT_USABLE, 50, 50, 0, 100},
    };
    for (const UseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows change the same globals, so the fixture is set up again by hand; otherwise one
        // row's healing and status would carry into the next.
        SetUp();
        CharacterRecord& r = g_character_records[0];
        r.knockout_count = c.knockouts;
        // Brings the maximum in line with the knock-out count before HP is written; run later, it
        // could cut the HP the row asks for.
        sys_recalc_character_stats(&r);
        r.hp = c.hp;
        r.ap = c.ap;
        r.status = c.status;
        g_character_records[1].hp = c.other_hp;
        EXPECT_EQ(sys_use_item(0, c.item, false), c.result);
        EXPECT_EQ(r.hp, c.hp_after);
        EXPECT_EQ(r.ap, c.ap_after);
        EXPECT_EQ(r.status, c.status_after);
        EXPECT_EQ(g_character_records[1].hp, c.other_hp_after);
    }
}

TEST_F(ItemUseTest, ItemWithoutUseFlagsIsNotUsable) {
    g_item_records[1].use_flags = 0;
    g_character_records[0].hp = 10;
    EXPECT_EQ(sys_use_item(0, 1, false), ITEM_NOT_USABLE);
    EXPECT_EQ(g_character_records[0].hp, 10);
}

TEST_F(ItemUseTest, RaisingBaseAndCurrentStatsReportsTheCap) {
    CharacterRecord& r = g_character_records[0];
    EXPECT_EQ(sys_use_item(0, 25, false), ITEM_USED);  // max HP +1
    EXPECT_EQ(r.base.max_hp, 101);
    EXPECT_EQ(r.current.max_hp, 101);
    EXPECT_EQ(sys_use_item(0, 26, false), ITEM_USED);  // max AP +1
    EXPECT_EQ(r.current.max_ap, 51);
    // With base and current both at 999 nothing can rise, yet the code is ITEM_USED_AT_CAP and not
    // ITEM_NO_EFFECT.
    r.base.attack = r.current.attack = 999;
    EXPECT_EQ(sys_use_item(0, 27, false), ITEM_USED_AT_CAP);
    // Base is still at 999, but current has room for one point, and that is enough for a plain
    // ITEM_USED.
    r.current.attack = 998;
    EXPECT_EQ(sys_use_item(0, 27, false), ITEM_USED);
    EXPECT_EQ(r.current.attack, 999);
    EXPECT_EQ(sys_use_item(0, 30, false), ITEM_USED);  // stat 4
    EXPECT_EQ(r.base.wisdom, 11);
    // The gauge has its own cap of 99, not 999.
    r.base.gauge_max = r.current.gauge_max = 99;
    EXPECT_EQ(sys_use_item(0, 31, false), ITEM_USED_AT_CAP);
    r.base.max_ap = r.current.max_ap = 999;
    EXPECT_EQ(sys_use_item(0, 26, false), ITEM_USED_AT_CAP);
}

TEST_F(ItemUseTest, KnockOutHealTakesAPointAndFillsTheNewMaximum) {
    CharacterRecord& r = g_character_records[0];
    r.knockout_count = 2;
    sys_recalc_character_stats(&r);
    r.hp = 30;
    // The point is added first: three points cut the maximum to 100 - 30 = 70, and HP then fills
    // to that value, not to the old 80.
    EXPECT_EQ(sys_use_item(0, 42, false), ITEM_USED);
    EXPECT_EQ(r.knockout_count, 3);
    EXPECT_EQ(r.current.max_hp, 70);
    EXPECT_EQ(r.hp, 70);
    // The count stops at 9, which leaves a maximum of 100 - 90 = 10 to fill; a tenth point would
    // bring it to 0.
    r.knockout_count = 9;
    sys_recalc_character_stats(&r);
    r.hp = 1;
    EXPECT_EQ(sys_use_item(0, 42, false), ITEM_USED);
    EXPECT_EQ(r.knockout_count, 9);
    EXPECT_EQ(r.hp, r.current.max_hp);
}

TEST_F(ItemUseTest, ConditionCureWithHpRollsItsChance) {
    CharacterRecord& r = g_character_records[0];
    int cured = 0;
    for (int i = 0; i < 200; i++) {
        // 0xA0 is 0x80 and 0x20 together: a successful roll clears both, a failed one neither. HP
        // is full, so the condition alone gives the item something to work on, and the use counts
        // even when the roll fails.
        r.status = 0xA0;
        r.hp = 100;
        ASSERT_EQ(sys_use_item(0, 9, false), ITEM_USED);
        if (r.status == 0) cured++;
        else ASSERT_EQ(r.status, 0xA0);
    }
    // 200 uses must cure more than 15% and less than 45% of the time, so a change to the item's
    // chance may need new bounds.
    EXPECT_GT(cured, 30);
    EXPECT_LT(cured, 90);
}

TEST_F(ItemUseTest, WarpGoesToTheAreaOfTheFurthestFlagAndKeepsTheItem) {
    struct Case {
        int set_flag;  // -1 none
        uint8_t area;
    };
    // In these rows the area is the flag number minus 70: 253 gives 183. With no flag set, the
    // warp falls back to 175.
    const Case cases[] = {{255, 185}, {253, 183}, {246, 176}, {-1, 175}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set_flag);
        SetUp();
        if (c.set_flag >= 0) sys_set_flag(g_global_flags, static_cast<uint8_t>(c.set_flag));
        if (c.set_flag == 253) sys_set_flag(g_global_flags, 250);  // a nearer flag does not matter
        g_thread_slots[0].persistent[1].u32 = 1;
        g_area_number = 42;
        g_test_party_actor_x[0] = 0x30000;
        g_test_party_actor_z[0] = 0x58000;
        ASSERT_TRUE(sys_add_item(0, 87, 1));
        EXPECT_EQ(sys_use_item(0, 87, false), ITEM_USED);
        // The use itself adds one of the item, so the caller's removal leaves the count where it
        // began: 1 + 1 - 1 = 1. Both halves have to change together, or the item is lost or
        // multiplied.
        ASSERT_TRUE(sys_remove_item(0, 87, 1));  // what the caller does on success
        EXPECT_EQ(sys_count_item(0, 87, false), 1);
        EXPECT_EQ(g_warp_area, c.area);
        EXPECT_EQ(g_subscreen_state, 10);
        EXPECT_EQ(g_thread_slots[0].persistent[1].u32, 2u);
        EXPECT_EQ(g_return_point.x, 0x30000);
        EXPECT_EQ(g_return_point.z, 0x58000);
        EXPECT_EQ(g_return_point.area, 42);
    }
    // The last row leaves 2 here; later tests must not inherit it.
    g_thread_slots[0].persistent[1].u32 = 0;
}

TEST_F(ItemUseTest, TravelSupplyItemFillsTheSupply) {
    g_travel_supply = 3;
    EXPECT_EQ(sys_use_item(0, 91, false), ITEM_USED);
    // The supply is set to 240, not raised by it, which would give 243.
    EXPECT_EQ(g_travel_supply, 240);
}

TEST_F(ItemUseTest, BattleFlagChangesThePartyActorCopy) {
    g_test_party_actor_records[1].current.max_hp = 100;
    g_test_party_actor_records[1].hp = 10;
    g_character_records[1].hp = 10;
    EXPECT_EQ(sys_use_item(1, 1, true), ITEM_USED);
    // Item 1 gives 20 HP, so the copy goes from 10 to 30.
    EXPECT_EQ(g_test_party_actor_records[1].hp, 30);
    EXPECT_EQ(g_character_records[1].hp, 10);
}

}  // namespace
