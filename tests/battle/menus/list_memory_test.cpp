// Where the ability and item lists were left: the ability list per party position, the item list
// for everybody; kept in the game state across members, battles, a save and a load.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/flow/battle_state.h"
#include "battle/menus/command_menus.h"
#include "core/data/game_state.h"
#include "core/data/save_file.h"
#include "core/flow/save_load.h"
#include "core/party/item_use.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "field/party/party_actor.h"
#include "menus/services/save_writer.h"
#include "platform/input.h"
#include "support/files/temp_dir.h"
#include "support/kits/field_kit.h"
#include "support/kits/menu_battle.h"

namespace {

struct Lists : MenuBattle {
    Lists() {
        member(0, 0).current.agility = 90;
        member(1, 1);
        enemies(1);
        g_party_members[0] = 0;
        g_party_members[1] = 1;
        g_party_members[2] = 255;
    }
    void down(int rows) {
        for (int i = 0; i < rows; i++) tap(PAD_DOWN);
    }
    // Cancel out of a list: the same member chooses again.
    void leave_list() {
        tap(MENU_KEY_CANCEL);
        ASSERT_TRUE(until([] { return g_battle_subphase == 2; }, 30));
    }
    uint8_t list_cursor() const { return g_menu_windows[MENU_SLOT_LIST].bytes[4]; }
};

TEST(ListMemory, TheAbilityListsArePerPositionTheItemListIsShared) {
    TempDir dir;
    dir.enter();
    ASSERT_TRUE(kit_write_smallest_area_file(dir.path(), 0));  // where the save stands
    {
        Lists m;
        ASSERT_TRUE(m.start());
        m.command(1);
        m.down(2);
        m.leave_list();
        EXPECT_EQ(g_ability_list_memory[0].cursor_row, 2);
        m.command(2);
        m.tap(PAD_RIGHT);
        m.down(3);
        m.leave_list();
        EXPECT_EQ(g_item_list_memory.kind, 1);
        EXPECT_EQ(g_item_list_memory.cursor_row, 3);
        m.command(4);  // guard: member 1 chooses
        ASSERT_TRUE(m.until([] { return g_input_member == 1 && g_battle_subphase == 2; }, 10));
        m.command(1);
        EXPECT_EQ(m.list_cursor(), 0) << "member 1's own position";
        m.leave_list();
        m.command(2);
        EXPECT_EQ(m.list_cursor(), 3);
        EXPECT_EQ(g_menu_windows[MENU_SLOT_LIST].bytes[2], 1) << "the category too";
        g_area_number = 0;
        std::memcpy(sys_record_of_id(g_party_members[0])->name, "Lead", 5);  // the summary names the leader
        ASSERT_TRUE(menu_write_save_slot(0));
    }
    // A new battle on a fresh game state, loaded from that save.
    Lists m;
    EXPECT_EQ(g_ability_list_memory[0].cursor_row, 0);
    g_save_slot = 0;
    ASSERT_EQ(sys_load_save_slot(), SAVE_LOAD_OK);
    ASSERT_TRUE(m.start());
    m.command(1);
    EXPECT_EQ(m.list_cursor(), 2);
    m.leave_list();
    m.command(2);
    EXPECT_EQ(m.list_cursor(), 3);
    EXPECT_EQ(g_menu_windows[MENU_SLOT_LIST].bytes[2], 1);
}

// A damaged save's positions open the lists within their rows.
TEST(ListMemory, PositionsOutOfRangeOpenTheListsWithinTheirRows) {
    Lists m;
    ASSERT_TRUE(m.start());
    g_ability_list_memory[0] = ListMemory{9, 200, 77};
    g_item_list_memory = ListMemory{9, 250, 200};
    m.command(1);
    const MenuWindow& w = g_menu_windows[MENU_SLOT_LIST];
    EXPECT_LT(w.bytes[3], 4);
    EXPECT_LT(w.bytes[4], 10);
    EXPECT_LE(w.word[0], 3);
    m.leave_list();
    m.command(2);
    EXPECT_LT(w.bytes[2], 4);
    EXPECT_LE(w.bytes[3], 121);
    EXPECT_LT(w.bytes[4], 128);
}

}  // namespace
