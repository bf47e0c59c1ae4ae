#include "core/party/items.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/party/characters.h"
#include "core/data/game_state.h"

namespace {

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sys_clear_game_state();
        std::memset(g_accessory_records, 0, sizeof g_accessory_records);
    }
};

// One step of an inventory script: an operation and what it must answer and leave.
enum Op { ADD, REMOVE };
struct Step {
    Op op;
    int category;
    uint8_t id;
    uint8_t count;
    bool answer;
    uint8_t held_after;  // sys_count_item afterwards (categories 0..3)
    uint8_t work_byte;   // after ADD
};

TEST_F(ItemsTest, AddRemoveAndCountFollowTheCapsAndEntries) {
    const Step steps[] = {
        {ADD, 0, 5, 50, true, 50, 1},     // a new entry
        {ADD, 0, 5, 60, false, 50, 0},    // 60 more than fit: nothing is added
        {ADD, 0, 5, 49, true, 99, 0},     // exactly what fits
        {ADD, 0, 8, 100, false, 0, 0},    // more than a whole stack takes no entry
        {ADD, 0, 0, 3, false, 0, 0},      // id 0
        {ADD, 0, 6, 0, false, 0, 0},      // count 0
        {ADD, 1, 7, 3, true, 3, 1},
        {REMOVE, 1, 7, 4, false, 3, 0},   // fewer held than asked
        {REMOVE, 1, 7, 3, true, 0, 0},    // 3 of 3 empties the entry
        {REMOVE, 1, 7, 1, false, 0, 0},   // now absent
        {REMOVE, 0, 5, 0, false, 99, 0},
        {ADD, 7, 5, 1, false, 0, 0},      // no such category
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << (s.op == ADD ? "add " : "remove ") << s.category << "/"
                                        << int(s.id) << " x" << int(s.count));
        bool answer = s.op == ADD ? sys_add_item(s.category, s.id, s.count)
                                  : sys_remove_item(s.category, s.id, s.count);
        EXPECT_EQ(answer, s.answer);
        if (s.category < 4) {
            EXPECT_EQ(sys_count_item(s.category, s.id, false), s.held_after);
        }
        if (s.op == ADD) {
            EXPECT_EQ(g_work_byte, s.work_byte);
        }
    }
    EXPECT_EQ(g_inventory.ids[1][0], 0);  // the emptied weapon entry
    EXPECT_EQ(sys_count_inventory_entries(0), 1);
}

// 98 held and 5 more: the add takes all or nothing, so every caller's reading of the answer is
// true. Callers that show "nothing fits" on false (prizes, rewards, chests, steals) leave the
// bag as it was; those that ask sys_item_room first (shop, trade, workshop) never see false.
TEST_F(ItemsTest, AnAddThatDoesNotFitWholeAddsNothing) {
    struct Case {
        int category;
        uint8_t held, add;
        bool answer;
        uint8_t held_after;
    } cases[] = {
        {0, 98, 5, false, 98}, {0, 98, 1, true, 99}, {0, 99, 1, false, 99},
        {1, 98, 5, false, 98}, {3, 94, 5, true, 99}, {2, 0, 99, true, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << ": " << int(c.held) << " + " << int(c.add));
        std::memset(&g_inventory, 0, sizeof g_inventory);
        if (c.held) ASSERT_TRUE(sys_add_item(c.category, 9, c.held));
        const Inventory before = g_inventory;
        const bool room = sys_item_room(c.category, 9) >= c.add;
        EXPECT_EQ(sys_add_item(c.category, 9, c.add), c.answer);
        EXPECT_EQ(sys_count_item(c.category, 9, false), c.held_after);
        EXPECT_EQ(room, c.answer) << "the room asked first agrees";
        if (!c.answer) EXPECT_EQ(std::memcmp(&before, &g_inventory, sizeof before), 0);
    }
}

TEST_F(ItemsTest, FullInventoryRefusesANewIdAndChangesNothing) {
    for (int i = 0; i < INVENTORY_ENTRIES; i++) ASSERT_TRUE(sys_add_item(2, static_cast<uint8_t>(i + 1), 1));
    GameState before = g_game_state;
    EXPECT_FALSE(sys_add_item(2, 200, 1));
    EXPECT_EQ(std::memcmp(&before, &g_game_state, sizeof before), 0);
    EXPECT_TRUE(sys_add_item(2, 5, 1));  // an id held still grows
    EXPECT_EQ(sys_count_item(2, 5, false), 2);
    // An entry whose count reached 0 is free again.
    g_inventory.counts[2][10] = 0;
    EXPECT_TRUE(sys_add_item(2, 201, 4));
    EXPECT_EQ(g_inventory.ids[2][10], 201);
}

TEST_F(ItemsTest, RoomIsWhatAnAddTakesWhole) {
    EXPECT_EQ(sys_item_room(1, 7), 99);   // no entry yet, entries free
    EXPECT_EQ(sys_item_room(1, 0), 0);    // id 0
    EXPECT_EQ(sys_item_room(5, 7), 0);    // no such category
    ASSERT_TRUE(sys_add_item(1, 7, 50));
    EXPECT_EQ(sys_item_room(1, 7), 49);
    ASSERT_TRUE(sys_add_item(1, 7, 49));  // exactly the room fits whole
    EXPECT_EQ(sys_item_room(1, 7), 0);    // at 99
    for (int i = 1; i < INVENTORY_ENTRIES; i++) ASSERT_TRUE(sys_add_item(1, static_cast<uint8_t>(i + 7), 20));
    EXPECT_EQ(sys_item_room(1, 200), 0);  // category full
    EXPECT_EQ(sys_item_room(1, 8), 79);   // an id held still has room
    EXPECT_EQ(sys_item_room(0, 200), 99); // other categories are not affected
    EXPECT_EQ(sys_item_room(4, 3), 1);
    for (int i = 0; i < KEY_ITEM_ENTRIES; i++) ASSERT_TRUE(sys_add_key_item(9));
    EXPECT_EQ(sys_item_room(4, 3), 0);
}

TEST_F(ItemsTest, KeyItemsTake32EntriesAndMayRepeat) {
    EXPECT_TRUE(sys_add_item(4, 3, 1));
    EXPECT_TRUE(sys_add_key_item(3));  // held twice: no duplicate check
    for (int i = 2; i < KEY_ITEM_ENTRIES; i++) ASSERT_TRUE(sys_add_key_item(9));
    EXPECT_FALSE(sys_add_key_item(10));  // the 33rd
    EXPECT_FALSE(sys_add_item(4, 10, 1));
    EXPECT_EQ(sys_count_inventory_entries(4), 32);
    EXPECT_TRUE(sys_remove_item(4, 3, 1));
    EXPECT_TRUE(sys_has_key_item(3));  // the second copy
    EXPECT_TRUE(sys_remove_key_item(3));
    EXPECT_FALSE(sys_has_key_item(3));
    EXPECT_FALSE(sys_remove_key_item(3));
}

TEST_F(ItemsTest, MoneyCapsWhileTheEarnedTotalGrowsByTheWholeAmount) {
    struct Case {
        uint32_t start;
        uint32_t amount;
        bool not_earned;
        bool answer;
        uint32_t money;
        uint32_t earned;
    };
    const Case cases[] = {
        {100, 50, false, true, 150, 50},
        {9999990, 20, false, false, 9999999, 20},
        {9999990, 0xFFFFFFF0u, false, false, 9999999, 0xFFFFFFF0u},  // no wrap
        {100, 50, true, true, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        g_money = c.start;
        g_money_earned = 0;
        EXPECT_EQ(sys_add_money(c.amount, c.not_earned), c.answer);
        EXPECT_EQ(g_money, c.money);
        EXPECT_EQ(g_money_earned, c.earned);
    }
    g_money = 30;
    EXPECT_FALSE(sys_spend_money(31));
    EXPECT_EQ(g_money, 30u);
    EXPECT_TRUE(sys_spend_money(30));
    EXPECT_EQ(g_money, 0u);
}

TEST_F(ItemsTest, WornCountLooksAtPresentCharactersAndTheFishingGear) {
    g_character_records[0].roster = ROSTER_PRESENT;
    g_character_records[0].weapon = 4;
    g_character_records[0].armour[2] = 9;
    g_character_records[0].accessories[1] = 30;
    g_character_records[1].roster = ROSTER_PRESENT;
    g_character_records[1].armour[0] = 9;
    g_character_records[2].weapon = 4;  // not present
    g_fishing_rod = 47;
    g_fishing_lure = 30;
    g_fishing_lure_count = 5;
    EXPECT_EQ(sys_count_item(1, 4, true), 1);
    EXPECT_EQ(sys_count_item(2, 9, true), 2);
    EXPECT_EQ(sys_count_item(3, 30, true), 6);
    EXPECT_EQ(sys_count_item(3, 47, true), 1);
    EXPECT_EQ(sys_count_item(3, 0, true), 0);
}

TEST_F(ItemsTest, DefinitionLookupsReadTheirCategoryAndSurviveBadIds) {
    g_weapon_records[3].class_mask = 0x05;
    g_weapon_records[3].icon = 0x72;
    g_weapon_records[3].price = 300;
    g_item_records[3].price = 30;
    g_item_records[3].use_flags = 0x11;
    g_key_item_records[3].description = 77;
    EXPECT_EQ(sys_item_equip_mask(1, 3), 0x05);
    EXPECT_EQ(sys_item_equip_mask(0, 3), -1);
    EXPECT_EQ(sys_item_icon(1, 3), 2);
    EXPECT_EQ(sys_item_icon(0, 3), 0);
    EXPECT_EQ(sys_item_price(1, 3), 300);
    EXPECT_EQ(sys_item_price(4, 3), 30);  // key items: the item of the same id
    EXPECT_EQ(sys_item_use_flags(4, 3), 0);
    EXPECT_EQ(sys_item_use_flags(9, 3), 0x11);  // above 4: items
    EXPECT_EQ(sys_item_description_id(4, 3), 77);
    EXPECT_EQ(sys_item_record(1, 3), g_weapon_records[3].name);
    // Ids from a damaged save must not read past a table.
    EXPECT_EQ(sys_item_price(1, 255), 0);
    EXPECT_EQ(sys_item_record(4, 200)[0], 0);
}

}  // namespace
