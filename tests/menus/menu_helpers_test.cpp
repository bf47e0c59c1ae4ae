/*
 * Checks the helpers behind the menus' lists: moving a cursor through a paged or a plain list,
 * compacting and sorting the inventory, gathering the reserve characters and putting a worn piece
 * back. The tests set the global game state directly, call a helper and compare the state
 * afterwards, mostly from tables of cases. The sorting helpers take their category from CW_P2 of
 * menu window 13, so that byte has to be set before they are called.
 */
#include "menus/menu_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "menus/camp/camp_screens.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_input.h"

namespace {

TEST(MenuListCursor, PageAndRowKeysOverEveryListLength) {
    struct Case {
        int entries;
        bool paged;  // the list has a first visible row
        uint8_t row, first;
        uint16_t key;
        uint8_t want_row, want_first;
        uint16_t want_scroll;
    };
    const uint16_t up = MENU_KEY_UP, down = MENU_KEY_DOWN, pu = MENU_KEY_PAGE_UP, pd = MENU_KEY_PAGE_DOWN;
    // Nine rows are visible, so the highest first row is entries - 9, or 119 of 128. A page key
    // moves the first row by up to nine and keeps the cursor's distance from it: 115/111 is 4
    // down, so page down gives 119 + 4 = 123. With the first row already at its limit, the cursor
    // goes to the very end instead, as 120/119 goes to 127.
    const Case cases[] = {
        // 128 rows
        {128, true, 0, 0, pu, 0, 0, 0},
        {128, true, 4, 0, pu, 0, 0, 0},
        {128, true, 3, 0, pd, 12, 9, 0},
        {128, true, 8, 5, pu, 3, 0, 0},
        {128, true, 8, 5, pd, 17, 14, 0},
        {128, true, 115, 111, pd, 123, 119, 0},
        {128, true, 115, 111, pu, 106, 102, 0},
        {128, true, 112, 110, pd, 121, 119, 0},
        {128, true, 120, 119, pd, 127, 119, 0},
        {128, true, 120, 119, pu, 111, 110, 0},
        {128, true, 0, 0, up, 0, 0, 0},
        {128, true, 5, 5, up, 4, 5, LIST_SCROLL_UP},
        {128, true, 13, 5, down, 14, 5, LIST_SCROLL_DOWN},
        {128, true, 12, 5, down, 13, 5, 0},
        {128, true, 127, 119, down, 127, 119, 0},
        // 32 key items
        {32, true, 20, 14, pd, 29, 23, 0},
        {32, true, 20, 15, pd, 28, 23, 0},
        {32, true, 25, 23, pd, 31, 23, 0},
        {32, true, 31, 23, down, 31, 23, 0},
        // 18 genes: first row 0 or 9
        {18, true, 3, 0, pd, 12, 9, 0},
        {18, true, 12, 9, pd, 17, 9, 0},
        {18, true, 12, 9, pu, 3, 0, 0},
        {18, true, 3, 0, pu, 0, 0, 0},
        // 17 teachers: first row 0 or 8
        {17, true, 3, 0, pd, 11, 8, 0},
        {17, true, 4, 2, pd, 10, 8, 0},
        {17, true, 11, 8, pd, 16, 8, 0},
        {17, true, 11, 8, pu, 3, 0, 0},
        {17, true, 16, 8, down, 16, 8, 0},
        // ten-entry lists show every row
        {10, false, 8, 0, down, 9, 0, 0},
        {10, false, 9, 0, down, 9, 0, 0},
        {10, false, 0, 0, up, 0, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t row = c.row, first = c.first;
        // A row key that leaves the visible rows only asks for a scroll: from 13/5 down, row 14 is
        // past 5 + 8, so the flag is set and first stays 5. Starting from 0 shows when nothing was
        // asked for.
        uint16_t scroll = 0;
        // A list that shows every row has no first row to keep, and passes null for it.
        const bool moved = menu_move_list_cursor(&row, c.paged ? &first : nullptr, &scroll, c.key, c.entries);
        const std::string what = std::to_string(c.entries) + " rows from " + std::to_string(c.row) + "/" +
                                 std::to_string(c.first) + " key " + std::to_string(c.key);
        EXPECT_EQ(row, c.want_row) << what;
        EXPECT_EQ(first, c.want_first) << what;
        EXPECT_EQ(scroll, c.want_scroll) << what;
        // The answer tells whether the row changed, so a key pressed at either end answers false.
        EXPECT_EQ(moved, c.want_row != c.row) << what;
    }
}

class MenuSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        sys_clear_game_state();
        std::memset(g_item_records, 0, sizeof g_item_records);
        std::memset(g_weapon_records, 0, sizeof g_weapon_records);
        std::memset(g_armour_records, 0, sizeof g_armour_records);
        std::memset(g_accessory_records, 0, sizeof g_accessory_records);
        // The window is cleared too, so no category is left over from an earlier test.
        g_menu_windows[13] = MenuWindow{};
    }
    // Items: use flags bit 0 on 7 and 9, bit 1 on 3 and 9. Weapons 2 and 6 share a bonus, and
    // armour 4 and 8; accessories go by the low nibble of the icon byte.
    static void records() {
        g_item_records[7].use_flags = 0x01;
        g_item_records[9].use_flags = 0x03;
        g_item_records[3].use_flags = 0x02;
        g_item_records[5].use_flags = 0x10;
        // Indexed by id, with entry 0 unused: ids 2 and 6 tie at 9, followed by 1, 4, 5 and 3 with
        // 5, 3, 2 and 1.
        const uint8_t attack[] = {0, 5, 9, 1, 3, 2, 9};
        for (int id = 1; id <= 6; ++id) g_weapon_records[id].attack = attack[id];
        g_armour_records[4].defence = g_armour_records[8].defence = 6;
        g_armour_records[2].defence = 7;
        // Only the low nibble ranks: 0x35 counts as 5 and ties with accessory 3, although the
        // whole byte is larger.
        g_accessory_records[1].icon = 0x35;
        g_accessory_records[2].icon = 0x03;
        g_accessory_records[3].icon = 0x05;
        g_accessory_records[4].icon = 0x01;
    }
    static void fill(int category, const std::vector<uint8_t>& ids) {
        for (size_t i = 0; i < ids.size(); ++i) {
            g_inventory.ids[category][i] = ids[i];
            // Each count is its id plus 10, so a count that parted from its id during a sort can
            // be recognised. Empty entries have count 0.
            g_inventory.counts[category][i] = static_cast<uint8_t>(ids[i] ? 10 + ids[i] : 0);
        }
    }
};

TEST_F(MenuSortTest, RulesKeepEqualEntriesInOrderWithEmptiesLastAndCountsBesideTheirIds) {
    struct Case {
        int category;
        uint8_t rule;  // 0: compaction alone
        std::vector<uint8_t> before, after;
    };
    // Rules 1 and 2 bring the items with their use bit to the front: 7 and 9 for bit 0, 3 and 9
    // for bit 1. Rules 3 and 4 put the highest value first, rule 5 the lowest nibble. Ties keep
    // their earlier order, as accessory 3 stays ahead of 1.
    const Case cases[] = {
        {0, 0, {0, 5, 0, 7, 3}, {5, 7, 3}},
        {0, 1, {0, 5, 0, 7, 3, 9, 0, 1}, {7, 9, 5, 3, 1}},
        {0, 2, {0, 5, 0, 7, 3, 9, 0, 1}, {3, 9, 5, 7, 1}},
        {1, 3, {3, 0, 2, 1, 0, 6, 5, 4}, {2, 6, 1, 4, 5, 3}},
        {2, 4, {1, 0, 4, 0, 8, 2}, {2, 4, 8, 1}},
        {3, 5, {3, 1, 0, 2, 4}, {4, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(testing::Message() << "category " << c.category << " rule " << int(c.rule));
        records();
        fill(c.category, c.before);
        g_menu_windows[13].bytes[CW_P2] = static_cast<uint8_t>(c.category);
        if (c.rule == 0) menu_compact_inventory();
        else menu_sort_inventory(c.rule);
        // The whole category is compared, so entries after the expected ones must be 0 in both
        // arrays and no moved item may leave a copy behind.
        for (int i = 0; i < INVENTORY_ENTRIES; ++i) {
            const uint8_t want = i < static_cast<int>(c.after.size()) ? c.after[i] : 0;
            ASSERT_EQ(g_inventory.ids[c.category][i], want) << "entry " << i;
            ASSERT_EQ(g_inventory.counts[c.category][i], want ? 10 + want : 0) << "entry " << i;
        }
    }
}

TEST_F(MenuSortTest, KeyItemsAreNeverSorted) {
    g_inventory.key_items[0] = 0;
    g_inventory.key_items[1] = 4;
    // Category 4 is the key items. The empty entry 0 in front of item 4 would be closed by a sort
    // or a compaction, so it shows that both calls leave this list alone.
    g_menu_windows[13].bytes[CW_P2] = 4;
    menu_sort_inventory(5);
    menu_compact_inventory();
    EXPECT_EQ(g_inventory.key_items[0], 0);
    EXPECT_EQ(g_inventory.key_items[1], 4);
}

TEST(MenuReserveList, PresentCharactersOutsideTheFieldPartyInRecordOrderAtMostThree) {
    sys_clear_game_state();
    // Records 0..7 hold characters 0..7; all but record 3 present.
    for (int r = 0; r < CHARACTER_RECORD_COUNT; ++r) {
        g_character_records[r].character_id = static_cast<uint8_t>(r);
        g_character_records[r].roster = r == 3 ? 0 : ROSTER_PRESENT;
    }
    g_party_members[0] = 1;
    g_party_members[1] = 5;
    // 255 marks the third place in the field party as vacant; it must not be taken for a
    // character.
    g_party_members[2] = 255;
    EXPECT_EQ(menu_build_reserve_list(), 3);  // 0, 2, 4, 6 and 7 qualify
    EXPECT_EQ(g_reserve_count, 3);
    EXPECT_EQ(g_reserve_list[0], 0);
    EXPECT_EQ(g_reserve_list[1], 2);
    EXPECT_EQ(g_reserve_list[2], 4);

    // Only records 0 and 1 are left, and 1 is in the field party. The 2 and 4 from the first call
    // must give way to 255, so the list is rebuilt and not merely shortened.
    for (int r = 2; r < CHARACTER_RECORD_COUNT; ++r) g_character_records[r].roster = 0;
    EXPECT_EQ(menu_build_reserve_list(), 1);
    EXPECT_EQ(g_reserve_list[0], 0);
    EXPECT_EQ(g_reserve_list[1], 255);
    EXPECT_EQ(g_reserve_list[2], 255);
}

TEST(MenuPutBack, AWornPieceGoesBackOnlyWhereItHasRoom) {
    struct Case {
        const char* what;
        uint8_t id;
        bool full, at_99;
        bool want;
    };
    // Id 0 means that nothing is worn: it succeeds even with a full category, since no entry is
    // needed.
    const Case cases[] = {
        {"empty slot", 0, true, false, true},
        {"room", 9, false, false, true},
        {"category full", 9, true, false, false},
        {"its stack at 99", 9, false, true, false},
    };
    for (const Case& c : cases) {
        sys_clear_game_state();
        if (c.full)
            for (int e = 0; e < INVENTORY_ENTRIES; ++e) {
                // The ids run from 10 to 49, so no entry is empty and none already holds piece 9,
                // which could otherwise join its own stack.
                g_inventory.ids[3][e] = static_cast<uint8_t>(e % 40 + 10);
                g_inventory.counts[3][e] = 1;
            }
        if (c.at_99) {
            // Here the other entries are empty, yet the piece is refused: a full stack of 99 does
            // not spill over into a second entry.
            g_inventory.ids[3][4] = 9;
            g_inventory.counts[3][4] = 99;
        }
        const Inventory before = g_inventory;
        EXPECT_EQ(menu_put_back_worn_piece(3, c.id), c.want) << c.what;
        if (c.want && c.id) {
            EXPECT_EQ(sys_count_item(3, c.id, false), 1) << c.what;
        } else {
            // The whole inventory is compared, so a refusal, like the empty slot, must leave no
            // trace. A caller can then give up without undoing anything.
            EXPECT_EQ(std::memcmp(&before, &g_inventory, sizeof before), 0) << c.what;
        }
    }
}

}  // namespace
