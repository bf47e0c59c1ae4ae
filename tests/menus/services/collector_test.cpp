/*
 * Drives the shop's selling steps frame by frame for a service object of the collector kind and
 * checks what it pays. The fixture stocks three stacks of items at one price, opens the service
 * and waits until the sell list takes input, so a test starts with the cursor on the first row.
 * Sales are made by key presses, and the results are read back from the global money and
 * inventory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/panel_painters.h"
#include "field/actors/field_actor.h"
#include "menus/menu_input.h"
#include "menus/services/service_mode.h"
#include "menus/services/shop.h"
#include "support/kits/service_frames.h"

namespace {

constexpr uint16_t CONFIRM = SERVICE_TEST_CONFIRM, CANCEL = SERVICE_TEST_CANCEL;
constexpr uint8_t SLOT_SELL_LIST = 7;

class CollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        service_frames_reset();
        g_service_frames.run_windows = true;
        for (PanelFrameLayout& l : g_panel_frames) l.entries[0].glyph = FRAME_LAYOUT_END;
        std::memset(g_item_records, 0, sizeof g_item_records);
        // With a price of 10, the special rate is 10 x 50 = 500 a piece and the usual half is 5.
        for (int id = 1; id < ITEM_COUNT; ++id) g_item_records[id].price = 10;
        sys_add_item(0, 43, 2);
        sys_add_item(0, 54, 1);
        sys_add_item(0, 55, 4);
        g_money = 100;
        FieldActor& a = g_field_actors[6];
        a.head.kind = ACTOR_KIND_SERVICE;
        a.head.carrier = SERVICE_KIND_COLLECTOR;
        g_service_object = 6;
        g_subscreen_mode = SERVICE_SCREEN_ENTER;
        ASSERT_TRUE(service_frames_until(
            [] { return g_subscreen_state == 2 && g_subscreen_substate == 1 && g_menu_windows[SLOT_SELL_LIST].sub_state == 0; }));
    }
    // The row under the cursor, all of it, through the shop's quantity and confirm steps.
    static void sell_all(int more) {
        // The quantity starts at one, so `more` is the count less one: 3 sells four pieces.
        service_frame(CONFIRM);
        for (int i = 0; i < more; ++i) service_frame(MENU_KEY_RIGHT);
        service_frame(CONFIRM);
        service_frame(CONFIRM);  // yes is preset
        ASSERT_EQ(g_subscreen_substate, 1);
    }
};

TEST_F(CollectorTest, PaysFiftyTimesThePriceForItems43To54AndHalfForOthers) {
    EXPECT_EQ(g_shop_sell_special, 1);
    EXPECT_EQ(g_shop_has_equipment, 0);
    sell_all(1);  // two of item 43
    EXPECT_EQ(g_money, 100u + 2 * 500);
    // The sold-out row has to keep its place: if the list closed up, this step down would pass
    // over item 54.
    service_frame(MENU_KEY_DOWN);
    sell_all(0);  // item 54
    EXPECT_EQ(g_money, 1100u + 500);
    service_frame(MENU_KEY_DOWN);
    sell_all(3);  // four of item 55: the usual half
    EXPECT_EQ(g_money, 1600u + 4 * 5);
    EXPECT_EQ(sys_count_item(0, 55, false), 0);
}

TEST_F(CollectorTest, LeavingTheListClosesTheService) {
    service_frame(CANCEL);
    ASSERT_TRUE(service_frames_until([] { return g_subscreen_state == 1 || g_subscreen_state == 3; }));
    ASSERT_TRUE(service_frames_until([] { return g_game_submode == 2; }));
    for (const MenuWindow& w : g_menu_windows) EXPECT_EQ(w.active, 0);
    EXPECT_EQ(g_money, 100u);
}

}  // namespace
