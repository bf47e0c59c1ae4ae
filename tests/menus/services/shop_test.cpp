/*
 * Runs the shop screen frame by frame with scripted key presses and compares screen state, money
 * and bag with worked figures. The fixture places a shopkeeper and a two-row stock and leaves the
 * screen about to enter; a helper then runs frames until the buy or sell list accepts input. State
 * 1 is the choice between buying and selling, 2 is buying and 3 is selling, with the substate
 * counting the steps from list to quantity to question. Price, equip and window tests call the
 * functions directly. Money, inventory and character records are globals, so table tests rebuild
 * the fixture for each case.
 */
#include "menus/services/shop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/party/characters.h"
#include "core/data/mode_state.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text_report.h"
#include "field/actors/field_actor.h"
#include "menus/services/service_mode.h"
#include "menus/services/service_windows.h"
#include "menus/services/shop_stock.h"
#include "platform/input.h"
#include "support/doubles/service_doubles.h"
#include "support/kits/service_frames.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/sound_bank_builder.h"
#include "support/builders/system_texts.h"
#include "support/doubles/text_doubles.h"

namespace {

// Indexes the stock table and is also carried by the shopkeeper actor. The number matters to the
// price as well: in shop 3, wearing accessory 27 brings the rate down to 80.
constexpr uint8_t SHOP = 3;

class ShopTest : public ::testing::Test {
protected:
    // Table tests call this again inside their loops, so whatever a case changes in stock, prices
    // or money has to be set again here. The resets come before the values that the tests count
    // on.
    void SetUp() override {
        service_frames_reset();
        service_doubles_reset();
        g_service_frames.run_windows = true;
        std::memset(g_item_records, 0, sizeof g_item_records);
        std::memset(g_weapon_records, 0, sizeof g_weapon_records);
        std::memset(g_accessory_records, 0, sizeof g_accessory_records);
        std::memset(g_shop_stock_lists, 0, sizeof g_shop_stock_lists);
        // The loop starts at 1 because id 0 marks an empty inventory entry; its record stays
        // zeroed.
        for (int id = 1; id < ITEM_COUNT; ++id) g_item_records[id].price = 100;
        // A price unlike the other items' makes a sale of item 6 recognisable: 20 a piece instead
        // of 50.
        g_item_records[6].price = 40;
        g_item_records[8].use_flags = 0x08;  // may not be sold
        for (int id = 1; id < WEAPON_COUNT; ++id) {
            g_weapon_records[id].price = 300;
            g_weapon_records[id].icon = 1;
            g_weapon_records[id].class_mask = 0x01;  // record 0 only
        }
        // Each entry is a category and an id, so row 0 offers item 5 at 100 and row 1 offers
        // weapon 20 at 300. Rows past count are not part of the stock.
        ShopStockList& s = g_shop_stock_lists[SHOP];
        s.count = 2;
        s.entries[0] = {0, 5};
        s.entries[1] = {1, 20};
        g_money = 1000;
        // The shopkeeper in slot 2.
        FieldActor& a = g_field_actors[2];
        a.head.kind = ACTOR_KIND_SERVICE;
        // The carrier picks the kind of service and carrier_offset the stock list, so a test can
        // switch to another shop by changing the offset before the first frame.
        a.head.carrier = SERVICE_KIND_SHOP;
        a.head.carrier_offset = SHOP;
        g_service_object = 2;
        g_subscreen_mode = SERVICE_SCREEN_ENTER;
    }
    static bool at(uint8_t state, uint8_t sub) { return g_subscreen_state == state && g_subscreen_substate == sub; }
    // The press must wait for state 1, where buying is preset. A failed ASSERT leaves only this
    // helper and the calling test runs on, so later failures may be mere consequences of the
    // first.
    void open_buy() {
        ASSERT_TRUE(service_frames_until([] { return g_subscreen_mode == 2 && g_subscreen_state == 1; }));
        service_frame(SERVICE_TEST_CONFIRM);
        ASSERT_TRUE(service_frames_until([] { return at(2, 1); }));
    }
    // One step right moves the choice from buying to selling. State (3, 1) is not enough to go on
    // with: window 7 must also have reached sub_state 0, which means that its slide has ended.
    void open_sell() {
        ASSERT_TRUE(service_frames_until([] { return g_subscreen_mode == 2 && g_subscreen_state == 1; }));
        service_frame(PAD_RIGHT);
        service_frame(SERVICE_TEST_CONFIRM);
        ASSERT_TRUE(service_frames_until([] { return at(3, 1) && g_menu_windows[7].sub_state == 0; }));
    }
    // In the buy list: row `row`, then `more` right presses on the quantity and yes.
    void buy(int row, int more) {
        for (int i = 0; i < row; ++i) {
            service_frame(PAD_DOWN);
            // The frame without keys puts a release between two presses.
            service_frame();
        }
        service_frame(SERVICE_TEST_CONFIRM);
        ASSERT_TRUE(at(2, 2));
        // With room in the bag the quantity starts at 1, so `more` = 2 buys three pieces.
        for (int i = 0; i < more; ++i) {
            service_frame(PAD_RIGHT);
            service_frame();
        }
        service_frame(SERVICE_TEST_CONFIRM);
        ASSERT_TRUE(at(2, 3));
        service_frame(SERVICE_TEST_CONFIRM);  // yes is preset
    }
    // Gives each entry its own id with one piece. The ids must not include the one under test, and
    // first_id + INVENTORY_ENTRIES must not exceed 256, or the cast wraps to id 0 and leaves an
    // entry free.
    static void fill_category(int category, uint8_t first_id) {
        for (int i = 0; i < INVENTORY_ENTRIES; ++i) {
            g_inventory.ids[category][i] = static_cast<uint8_t>(first_id + i);
            g_inventory.counts[category][i] = 1;
        }
    }
};

TEST_F(ShopTest, PriceRateAndPrices) {
    struct Case {
        bool wears_27;
        bool key_item_1;
        uint8_t shop;
        uint16_t rate;
    };
    // Accessory 27 alone gives 80 and key item 1 alone gives 70 in shop 6. With both, shop 7 takes
    // the lower 70 but shop 5 stays at 80, and in shop 8 the key item changes nothing, so its
    // effect depends on the shop number.
    const Case cases[] = {
        {false, false, 6, 100}, {true, false, 3, 80}, {false, true, 6, 70}, {true, true, 7, 70},
        {true, true, 5, 80},    {false, true, 8, 100},
    };
    for (const Case& c : cases) {
        // Without the clearing, a key item given in one row would still lower the rate in the rows
        // after it.
        sys_clear_game_state();
        g_party_members[0] = 0;
        g_party_members[1] = 2;
        g_party_members[2] = 255;
        // The accessory sits in the second slot of record 2, which is the second party member. A
        // search of the leader only, of the first slot only, or by party place instead of record
        // number would miss it.
        g_character_records[2].accessories[1] = c.wears_27 ? 27 : 0;
        if (c.key_item_1) sys_add_key_item(1);
        g_shop_number = c.shop;
        uint16_t rate = 0;
        menu_shop_price_rate(&rate);
        EXPECT_EQ(rate, c.rate) << c.wears_27 << c.key_item_1 << int(c.shop);
    }
    // The rate is a percentage: 1000 * 80 / 100 = 800. For a price of 1 at 70 the whole-number
    // result would be 0, so it is raised to 1, and a price of 0 is raised as well.
    EXPECT_EQ(menu_apply_price_rate(1000, 80), 800u);
    EXPECT_EQ(menu_apply_price_rate(1, 70), 1u);  // never free
    EXPECT_EQ(menu_apply_price_rate(0, 100), 1u);
    // The usual sale price is half the record's price, 40 / 2 = 20. Items 43 and 54 bring 5000
    // although their records say 100, while 55 is back at 50. The exception belongs to category 0:
    // weapon 43 sells for 300 / 2 = 150.
    EXPECT_EQ(menu_sell_price(0, 6, 0), 20u);
    EXPECT_EQ(menu_sell_price(0, 43, 1), 5000u);
    EXPECT_EQ(menu_sell_price(0, 54, 1), 5000u);
    EXPECT_EQ(menu_sell_price(0, 55, 1), 50u);
    EXPECT_EQ(menu_sell_price(1, 43, 1), 150u);
}

TEST_F(ShopTest, BuysAtItsRateAndSellsAtHalf) {
    g_accessory_records[27].price = 1;
    g_character_records[0].accessories[0] = 27;  // rate 80
    open_buy();
    EXPECT_EQ(g_shop_rate, 80);
    // Three pieces at 100 * 80 / 100 = 80 each cost 240 and leave 760.
    buy(0, 2);
    EXPECT_EQ(g_money, 1000u - 3 * 80);
    EXPECT_EQ(sys_count_item(0, 5, false), 3);
    EXPECT_TRUE(at(2, 1));  // items are not worn: back to the list
    service_frame(SERVICE_TEST_CANCEL);
    ASSERT_TRUE(service_frames_until([] { return g_subscreen_state == 1; }));

    // The three bought pieces of item 5 already hold entry 0, so item 6 goes into entry 1. The
    // sell list shows the bag by entry, which is why one press down reaches it.
    sys_add_item(0, 6, 5);  // row 1 of the items
    service_frame(PAD_RIGHT);
    service_frame(SERVICE_TEST_CONFIRM);
    ASSERT_TRUE(service_frames_until([] { return at(3, 1) && g_menu_windows[7].sub_state == 0; }));
    service_frame(PAD_DOWN);
    service_frame();
    service_frame(SERVICE_TEST_CONFIRM);
    ASSERT_TRUE(at(3, 2));
    // Two presses raise the quantity from 1 to 3, leaving two of the five pieces.
    service_frame(PAD_RIGHT);
    service_frame();
    service_frame(PAD_RIGHT);
    service_frame();
    service_frame(SERVICE_TEST_CONFIRM);
    service_frame(SERVICE_TEST_CONFIRM);
    // The buying rate does not touch sales: each piece brings 40 / 2 = 20, not 16, so the money
    // ends at 820.
    EXPECT_EQ(g_money, 760u + 3 * 20);
    EXPECT_EQ(sys_count_item(0, 6, false), 2);
    EXPECT_EQ(g_money_earned, 0u);  // sales are not earnings
}

TEST_F(ShopTest, SellingTheLastPieceEmptiesTheEntryAndUnsellableIsRefused) {
    g_inventory.ids[0][0] = 8;  // not for sale
    g_inventory.counts[0][0] = 4;
    g_inventory.ids[0][1] = 6;
    g_inventory.counts[0][1] = 1;
    open_sell();
    // The probe has to exist before the press whose sound it is to catch.
    SoundEffectProbe refusal(263);
    service_frame(SERVICE_TEST_CONFIRM);
    EXPECT_TRUE(refusal.played());
    EXPECT_TRUE(at(3, 1));
    service_frame(PAD_DOWN);
    service_frame();
    // The three presses pick the row, accept the quantity of 1 and answer the question with the
    // preset yes.
    service_frame(SERVICE_TEST_CONFIRM);
    service_frame(SERVICE_TEST_CONFIRM);
    service_frame(SERVICE_TEST_CONFIRM);
    EXPECT_EQ(g_money, 1020u);
    EXPECT_EQ(g_inventory.ids[0][1], 0);  // emptied in place, no compaction
    EXPECT_EQ(g_inventory.counts[0][1], 0);
    EXPECT_EQ(g_inventory.ids[0][0], 8);
}

// A refused purchase still opens the quantity step, but with 0 pieces; confirming that 0 plays the
// refusal and stays there. The three cases reach the limit by different roads: no free entry, 99
// in the bag, and 98 in the bag with one worn.
TEST_F(ShopTest, FullCategoryOrNinetyNineRefusesWithoutTakingMoney) {
    struct Case {
        const char* what;
        void (*set_up)();
    };
    const Case cases[] = {
        {"category full", [] { fill_category(0, 30); }},
        {"99 held", [] { sys_add_item(0, 5, 99); }},
        {"98 held, 1 worn", [] {}},
    };
    for (const Case& c : cases) {
        SetUp();
        c.set_up();
        if (std::string(c.what) == "98 held, 1 worn") {
            // Worn pieces count against the 99 as well.
            g_shop_stock_lists[SHOP].entries[0] = {1, 20};
            sys_add_item(1, 20, 98);
            g_character_records[0].weapon = 20;
            g_character_records[0].roster = 1;
        }
        // Taken after the case is set up and before the shop opens, so the byte comparison at the
        // end also catches a change made while opening or moving through the lists.
        const GameState ready = g_game_state;
        open_buy();
        SoundEffectProbe refusal(263);
        service_frame(SERVICE_TEST_CONFIRM);
        ASSERT_TRUE(at(2, 2)) << c.what;
        // Quantity 0 instead of the usual 1 shows that the room was worked out on entering this
        // step, before any confirmation.
        EXPECT_EQ(g_shop_quantity, 0) << c.what;
        service_frame(SERVICE_TEST_CONFIRM);
        EXPECT_TRUE(refusal.played()) << c.what;
        // Window 0 is the title, and its first word holds the number of the system text it shows.
        EXPECT_EQ(g_menu_windows[0].word[0], 78) << c.what;
        EXPECT_TRUE(at(2, 2)) << c.what;
        EXPECT_EQ(0, std::memcmp(&g_game_state, &ready, sizeof ready)) << c.what;
    }
}

// The quantity was accepted while there was room, so the check made then is out of date by the
// time of the yes. Without a second check the money would go and the piece would have no entry to
// go to.
TEST_F(ShopTest, RoomIsAskedAgainBeforeTheMoneyGoes) {
    open_buy();
    service_frame(SERVICE_TEST_CONFIRM);
    service_frame(SERVICE_TEST_CONFIRM);
    ASSERT_TRUE(at(2, 3));
    fill_category(0, 30);  // the bag fills while the question stands
    SoundEffectProbe refusal(263);
    service_frame(SERVICE_TEST_CONFIRM);
    EXPECT_TRUE(refusal.played());
    EXPECT_EQ(g_money, 1000u);
    EXPECT_EQ(sys_count_item(0, 5, false), 0);
}

TEST_F(ShopTest, BuyAndEquipReturnsTheOldPieceAndOffersTheSecond) {
    g_character_records[0].weapon = 9;
    g_character_records[0].roster = 1;
    g_shop_stock_lists[SHOP].entries[0] = {1, 20};
    open_buy();
    buy(0, 1);  // two weapons
    // A wearable piece leads on to more steps instead of back to the list: 4 asks whether to
    // equip, 5 picks the member, 6 the slot, and 7 follows once the piece is on.
    ASSERT_TRUE(at(2, 4));
    service_frame(SERVICE_TEST_CONFIRM);  // equip now: yes
    ASSERT_TRUE(at(2, 5));
    service_frame(SERVICE_TEST_CONFIRM);  // member 0
    ASSERT_TRUE(at(2, 6));
    service_frame(SERVICE_TEST_CONFIRM);  // the weapon slot
    ASSERT_TRUE(at(2, 7));
    EXPECT_EQ(g_character_records[0].weapon, 20);
    // The bag gains the old weapon 9 and loses one of the two bought pieces, so one of each is
    // left.
    EXPECT_EQ(sys_count_item(1, 9, false), 1);
    EXPECT_EQ(sys_count_item(1, 20, false), 1);
    service_frame(PAD_UP);
    EXPECT_TRUE(at(2, 5));  // another piece is left: the member choice again
}

TEST_F(ShopTest, MemberWhoCannotWearThePieceIsRefused) {
    // Record 1 would need bit 1 of the class mask, but the weapons have only bit 0 set (0x01).
    g_party_members[1] = 1;
    g_shop_stock_lists[SHOP].entries[0] = {1, 20};
    open_buy();
    buy(0, 0);
    service_frame(SERVICE_TEST_CONFIRM);
    service_frame(PAD_DOWN);  // member 1, record 1: not in the class mask
    service_frame();
    SoundEffectProbe refusal(263);
    service_frame(SERVICE_TEST_CONFIRM);
    EXPECT_TRUE(refusal.played());
    // The refusal stays at the member choice, so another member can still be picked.
    EXPECT_TRUE(at(2, 5));
}

TEST_F(ShopTest, EquipWithAFullInventoryKeepsBothPieces) {
    CharacterRecord& r = g_character_records[0];
    r.weapon = 9;
    fill_category(1, 100);            // 100..227: full
    // Entry 5 held id 105. Weapon 9 is nowhere in the bag, so taking it off needs an entry of its
    // own.
    g_inventory.ids[1][5] = 20;       // two bought pieces in one entry
    g_inventory.counts[1][5] = 2;
    // Taking one of two pieces leaves entry 5 in use, and weapon 9 has no place to go. The swap
    // must fail as a whole, with the weapon still worn and both pieces still counted.
    EXPECT_FALSE(menu_equip_bought_item(0, 0, 20));
    EXPECT_EQ(r.weapon, 9);
    EXPECT_EQ(sys_count_item(1, 20, false), 2);
    // With the last piece the entry frees itself, so the old one fits.
    g_inventory.counts[1][5] = 1;
    // The count falls from 1 to 0, which frees entry 5 for weapon 9. This works only if the new
    // piece is taken out before the old one is put back.
    EXPECT_TRUE(menu_equip_bought_item(0, 0, 20));
    EXPECT_EQ(r.weapon, 20);
    EXPECT_EQ(sys_count_item(1, 9, false), 1);
    // Accessory slot 2 and armour slot 3 take their own places.
    sys_add_item(3, 4, 1);
    // Slot 5 stands for accessories[1], and the piece is taken from category 3, not from the
    // weapons.
    EXPECT_TRUE(menu_equip_bought_item(0, 5, 4));
    EXPECT_EQ(r.accessories[1], 4);
}

// A stock number outside the table must act as an empty list: the buy screen still opens, but
// confirming is refused and the list stays.
TEST_F(ShopTest, EmptyStockOffersNothingToBuy) {
    g_field_actors[2].head.carrier_offset = 60;  // past the table
    open_buy();
    SoundEffectProbe refusal(263);
    service_frame(SERVICE_TEST_CONFIRM);
    EXPECT_TRUE(refusal.played());
    EXPECT_TRUE(at(2, 1));
    EXPECT_EQ(g_money, 1000u);
}

TEST_F(ShopTest, CancelClosesTheShopAndTheModeLeaves) {
    ASSERT_TRUE(service_frames_until([] { return g_subscreen_state == 1; }));
    service_frame(SERVICE_TEST_CANCEL);
    // State 4 is the closing phase. The screen needs more frames before submode 2 shows that the
    // mode has been left.
    EXPECT_EQ(g_subscreen_state, 4);
    ASSERT_TRUE(service_frames_until([] { return g_game_submode == 2; }));
    // A window still active here would outlive the shop.
    for (const MenuWindow& w : g_menu_windows) EXPECT_EQ(w.active, 0);
}

// The title names what the data lacks for the item under the cursor, to buy or to sell: a
// description its definition does not name (text 0: the title stays blank) or one whose text is
// empty, once; a described item and an empty row of the bag say nothing.
TEST_F(ShopTest, AnItemUnderTheCursorWithoutADescriptionIsNamed) {
    constexpr uint16_t TEXT = 150, EMPTY_TEXT = 151, NO_TEXT = 0;
    struct Case {
        const char* what;
        bool sell;
        uint16_t description;  // item 5's in the stock's first row, item 6's in the bag's
        bool empty_row;        // selling: the cursor on the bag's empty second row
        const char* line;
    };
    const Case cases[] = {
        {"a described item to buy", false, TEXT, false, ""},
        {"an item to buy naming no text", false, NO_TEXT, false, "tarn: item 0:5's description is undefined\n"},
        {"an item to buy with an empty text", false, EMPTY_TEXT, false,
         "tarn: system text 151 is empty\ntarn: item 0:5's description is empty\n"},
        {"a described item to sell", true, TEXT, false, ""},
        {"an item to sell naming no text", true, NO_TEXT, false, "tarn: item 0:6's description is undefined\n"},
        {"an item to sell with an empty text", true, EMPTY_TEXT, false,
         "tarn: system text 151 is empty\ntarn: item 0:6's description is empty\n"},
        {"an empty row of the bag", true, TEXT, true, ""},
    };
    std::map<uint16_t, std::vector<uint8_t>> texts = numbered_texts(TEXT);
    // A lone terminator makes a text that exists but has no glyphs, unlike number 0, which names
    // no text.
    texts[EMPTY_TEXT] = {0};
    const std::vector<uint8_t> block = system_text_block(texts);
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.what);
        std::memcpy(g_data_image + DATA_SYSTEM_TEXT, block.data(), block.size());
        // Two glyphs and the terminator give each name some content. Blank names, labels or titles
        // could add reports of their own to the captured output, which is compared whole.
        for (ItemRecord& r : g_item_records) std::memcpy(r.name, "\x27\x28", 3);
        for (WeaponRecord& r : g_weapon_records) std::memcpy(r.name, "\x27\x28", 3);
        for (auto& label : g_panel_labels) std::memcpy(label, "\x27\x28", 3);
        for (auto& title : g_panel_titles) std::memcpy(title, "\x27\x28", 3);
        // The stock's second row is described too, so only the item under test can cause a report.
        g_weapon_records[20].description = TEXT;
        g_item_records[c.sell ? 6 : 5].description = c.description;
        g_inventory.ids[0][0] = 6;
        g_inventory.counts[0][0] = 1;
        // A missing text is reported once and then remembered. Without forgetting, the selling
        // case with text 151 would lack the first line, already printed by the buying case.
        sys_forget_missing_texts();
        // Capturing starts before the shop opens, since the report may come on the first frame
        // that shows the item.
        testing::internal::CaptureStderr();
        if (c.sell) open_sell();
        else open_buy();
        service_frame();
        EXPECT_EQ(g_menu_windows[0].word[0], c.description);
        if (c.empty_row) {
            service_frame(PAD_DOWN);
            service_frame();
            // The title's word is 0 here just as for an item with no description, yet nothing may
            // be reported. The word alone therefore cannot decide it; the row must hold an item.
            EXPECT_EQ(g_menu_windows[0].word[0], 0);
        }
        // The extra frames would expose a report repeated on each redraw.
        for (int frame = 0; frame < 3; ++frame) service_frame();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    sys_forget_missing_texts();
}

// ---------------------------------------------------------------------------------------------
// Service windows

TEST_F(ShopTest, WindowsSlideToTheirEndsAndStayThere) {
    struct Case {
        uint8_t state;
        uint8_t sub;
        int16_t x, y;
        uint8_t p2;
        int16_t end_x, end_y;
        int frames;
    };
    // The sub-state picks the direction or the resting place: the buy list started at 320 ends at
    // 132 with 2 but at 70 with 3. The sideways slides fit steps of 32 pixels with the last one
    // cut short: 188 pixels take 6 frames, since 5 steps cover only 160.
    const Case cases[] = {
        {SW_TITLE, 2, 20, -20, 0, 20, 16, 3},
        {SW_TITLE, 1, 20, 16, 0, 20, -20, 3},
        {SW_MONEY, 1, 198, 38, 0, 198, -20, 1},  // from its place it leaves in one frame
        {SW_MONEY, 2, 198, -20, 0, 198, 38, 4},
        {SW_MEMBER, 2, -150, 62, 0, 17, 62, 6},
        {SW_MEMBER, 4, 17, 62, 2, 17, 170, 7},
        {SW_MEMBER, 3, 17, 170, 2, 17, 62, 7},
        {SW_BUY_LIST, 2, 320, 62, 0, 132, 62, 6},
        {SW_BUY_LIST, 3, 320, 62, 0, 70, 62, 8},
        {SW_INVENTORY, 2, 320, 62, 0, 75, 62, 8},
        {SW_EQUIPMENT, 2, -150, 116, 0, 15, 116, 6},
        {SW_TEACHER_PUPILS, 2, 0, 240, 0, 0, 128, 8},
    };
    for (const Case& c : cases) {
        MenuWindow* w = menu_open_service_window(5, c.state, c.x, c.y, c.sub);
        w->bytes[SW_P2] = c.p2;
        int frames = 0;
        // Sub-state 0 means that the window has arrived. The limit of 40 turns a window that never
        // settles into a failed count instead of an endless loop.
        while (w->sub_state != 0 && frames < 40) {
            text_frame_begin();
            // The window function takes no argument and works on g_current_window, so this must be
            // set before each call.
            g_current_window = w;
            menu_window_type7();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << int(c.state) << "/" << int(c.sub);
        EXPECT_EQ(w->x, c.end_x) << int(c.state) << "/" << int(c.sub);
        EXPECT_EQ(w->y, c.end_y) << int(c.state) << "/" << int(c.sub);
        text_frame_begin();
        g_current_window = w;
        menu_window_type7();  // at rest it keeps its place
        EXPECT_EQ(w->x, c.end_x);
        EXPECT_EQ(w->y, c.end_y);
    }
}

TEST_F(ShopTest, BuyListGreysEveryRowItCannotPayIncludingTheCurrentOne) {
    ShopStockList& stock = g_shop_stock_lists[SHOP];
    stock.count = 3;
    stock.entries[2] = {0, 7};
    // Draws the list once at rest, with only the current row varying, so two traces with the same
    // money differ only by how that row is drawn.
    auto trace = [&](uint8_t current) {
        text_frame_begin();
        MenuWindow* w = menu_open_service_window(8, SW_BUY_LIST, 70, 62, 0, &stock);
        w->bytes[SW_P3] = 100;
        w->bytes[SW_P4] = current;
        g_current_window = w;
        menu_window_type7();
        return text_frame_trace();
    };
    // The cheapest row costs 100, so 99 falls one short of it.
    g_money = 99;  // below every price
    const auto none_0 = trace(0);
    EXPECT_EQ(none_0, trace(2));  // no row stands out: the current one is greyed like the rest
    g_money = 100000;
    const auto all_0 = trace(0);
    EXPECT_NE(all_0, trace(2));   // the current row is raised over its shadow
    // The shadow under the raised row is extra drawing, so the trace grows when the row can be
    // paid.
    EXPECT_GT(all_0.size(), none_0.size());
}

}  // namespace
