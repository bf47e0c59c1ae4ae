/*
 * Drives the fish trading screen through simulated button presses and checks its state, sounds and
 * drawing, then checks how the trade tables load. The fixture resets the fishing kit and writes
 * its own offers into the global tables, so the screen tests do not depend on loaded files. Tests
 * read the global TradeState after a tap, and compare drawing by tracing the expected draw call
 * and looking for that run in the trace of a pass. Sounds are counted from a pass number taken
 * before the tap. The last test uses no fixture and loads table files from a temporary directory.
 */
#include "menus/trade_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/program_tables.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/party/character_record.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"
#include "core/ui/window_toolkit.h"
#include "menus/trade/trade_tables.h"
#include "platform/files.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"
#include "support/builders/table_builder.h"
#include "support/doubles/text_doubles.h"
#include "support/files/temp_dir.h"
#include "support/kits/fishing_kit.h"

namespace {

using Lines = std::vector<std::string>;

constexpr uint16_t UP = 0x1000, RIGHT = 0x2000, DOWN = 0x4000, LEFT = 0x8000;
constexpr uint16_t CONFIRM = 0x0020, CANCEL = 0x0040;
// Used both as the argument of the kit reset and as the index of the offer list that SetUp fills,
// so the two must stay the same number.
constexpr uint8_t EXCHANGE = 2;

// Offers name fish by kind while the inventory stores item ids, so stock for an offer has to go
// through this shift.
uint8_t fish(int kind) { return static_cast<uint8_t>(TRADE_FISH_ITEM_FIRST + kind); }

// Exchange 2 lists three offers: item 20 for one fish of kind 7; accessory 29 for two of kind 1
// and three of kind 4; armour 3 for one of kind 3, one of kind 5 and two of kind 6.
class TradeScreen : public ::testing::Test {
protected:
    // Some tests call this again from a loop, so it has to rebuild the offers and the trade state
    // completely and not rely on a fresh process.
    void SetUp() override {
        fishing_kit_reset(EXCHANGE);
        std::memset(g_trade_offers, 0, sizeof g_trade_offers);
        // TRADE_NONE in the whole table leaves the other lists empty and also marks the end of the
        // list filled below.
        std::memset(g_trade_offer_lists, TRADE_NONE, sizeof g_trade_offer_lists);
        // The offers sit at indices 10 to 12 but are listed as 11, 10, 12, so a test that mixed up
        // the row with the offer index would fail: row 0 is offer 11 and row 1 is offer 10.
        g_trade_offers[11] = TradeOffer{20, 0, {7, TRADE_NONE, TRADE_NONE}, {1, 0, 0}};
        g_trade_offers[10] = TradeOffer{29, 3, {1, 4, TRADE_NONE}, {2, 3, 0}};
        g_trade_offers[12] = TradeOffer{3, 2, {3, 5, 6}, {1, 1, 2}};
        const uint8_t list[3] = {11, 10, 12};
        // Copies three entries and leaves the rest at TRADE_NONE, which is why the screen counts
        // three offers.
        std::memcpy(g_trade_offer_lists[EXCHANGE].offers, list, sizeof list);
        g_trade_state = TradeState{};
        g_game_submode = 3;  // as the angler leaves it for the trade
    }
    void TearDown() override { fishing_kit_end(); }

    // Through the opening fade to the offer list.
    static void open() {
        // A failed ASSERT here returns from open() but not from the calling test, which would go
        // on with the screen still closed.
        ASSERT_TRUE(fishing_run_until([] { return g_trade_mode == 1; }, 120));
    }
    static TradeState& s() { return g_trade_state; }
    // The cursor byte also carries flags such as TRADE_CURSOR_CHOSEN, so tests that care about the
    // row alone mask them off.
    static uint8_t row() { return s().offer_cursor & TRADE_CURSOR_ROW; }
    static void tap(uint16_t button) { fishing_tap(button); }
    static int sounds(uint16_t id, int from) { return fishing_sound_count(id, from); }
    static bool has(const Lines& whole, const Lines& part) { return trace_contains_run(whole, part); }
    // The expected lines come from making the same draw call under the trace, so tests name
    // positions and text and not the trace format.
    static Lines ascii(int x, int y, uint8_t palette, const char* text) {
        return text_trace_of([&] { sys_draw_ascii_small(static_cast<int16_t>(x), static_cast<int16_t>(y), palette, text); });
    }
    static Lines icon(int x, int y, uint8_t id, uint8_t category, bool grey) {
        return text_trace_of([&] { menu_draw_item_icon(static_cast<int16_t>(x), static_cast<int16_t>(y), id, category, grey); });
    }
    static Lines cursor(int x, int y) {
        return text_trace_of([&] { sys_draw_menu_cursor(static_cast<int16_t>(x), static_cast<int16_t>(y)); });
    }
};

// Walks the list, then tries offer 10 with no fish, with too few and with exactly enough, and
// backs out of the quantity step.
TEST_F(TradeScreen, OpensWithItsOffersAndPicksOnlyAnOfferTheFishAllow) {
    open();
    EXPECT_EQ(s().offer_count, 3);
    EXPECT_EQ(s().quantity, 1);
    const Lines list = fishing_pass();
    EXPECT_TRUE(has(list, cursor(26, 81)));
    // The cursor row lifted by two pixels, the others in place; none has a shadow while lacking.
    EXPECT_TRUE(has(list, icon(28, 82, 20, 0, false)));
    // Rows are 13 pixels apart with icons at 84, 97 and 110; the cursor row's icon is at 84 - 2 =
    // 82, and a grey copy at 84 would be its shadow.
    EXPECT_FALSE(has(list, icon(28, 84, 20, 0, true)));
    EXPECT_TRUE(has(list, icon(28, 97, 29, 3, false)));
    EXPECT_TRUE(has(list, icon(28, 110, 3, 2, false)));
    // Taken before the tap, so that the count below covers the sound the tap makes and leaves out
    // earlier ones.
    int from = g_fishing_kit.pass;
    tap(DOWN);
    EXPECT_EQ(row(), 1);
    EXPECT_EQ(sounds(256, from), 1);
    EXPECT_TRUE(has(fishing_pass(), cursor(26, 94)));
    tap(UP);
    // The first UP goes from row 1 to 0 and the second from 0 to 2. The two DOWNs further on wrap
    // the other way, 2 to 0 to 1.
    tap(UP);  // wraps to the last row
    EXPECT_EQ(row(), 2);
    tap(DOWN);
    tap(DOWN);
    ASSERT_EQ(row(), 1);

    from = g_fishing_kit.pass;
    tap(CONFIRM);  // no fish yet
    EXPECT_EQ(sounds(263, from), 1);
    EXPECT_EQ(s().step, 0);
    // Row 1 asks for two of kind 1 and three of kind 4. Kind 1 is now met and kind 4 is not, so
    // one satisfied fish must not be enough.
    sys_add_item(0, fish(1), 2);
    sys_add_item(0, fish(4), 2);  // one short
    tap(CONFIRM);
    EXPECT_EQ(s().step, 0);
    sys_add_item(0, fish(4), 1);
    from = g_fishing_kit.pass;
    tap(CONFIRM);
    EXPECT_EQ(sounds(260, from), 1);
    EXPECT_EQ(s().step, 1);
    // The row stays in the low bits while the flag marks the offer as picked, so the screen can
    // return to the same row.
    EXPECT_EQ(s().offer_cursor, TRADE_CURSOR_CHOSEN | 1);
    // The quantity panel and its cursor, the requirement at one trade.
    const Lines t = fishing_pass();
    EXPECT_TRUE(has(t, cursor(26, 107)));
    EXPECT_TRUE(has(t, ascii(132, 108, TEXT_NORMAL, "* 1")));
    EXPECT_TRUE(has(t, ascii(272, 92 + 13, TEXT_NORMAL, "* 3")));
    EXPECT_TRUE(has(t, ascii(272, 168 + 13, TEXT_NORMAL, "* 3")));
    // The list cursor for row 1 would be at 81 + 13 = 94; it must be gone while the quantity panel
    // has the cursor.
    EXPECT_FALSE(has(t, cursor(26, 94)));
    EXPECT_TRUE(has(t, icon(28, 97, 29, 3, true)));  // the list greyed, nothing lifted
    // Cancel goes back to the list at quantity 1.
    tap(CANCEL);
    EXPECT_EQ(s().step, 0);
    // Compares the whole byte and not row(), so a chosen flag left behind would fail here.
    EXPECT_EQ(s().offer_cursor, 1);
}

// The banner names what the data lacks for the offer under the cursor: a description its item
// does not name (text 0, drawn as it stands) or one whose text is empty, once; a described
// offer says nothing.
TEST_F(TradeScreen, AnOfferedItemWithoutADescriptionIsNamed) {
    std::map<uint16_t, std::vector<uint8_t>> texts = numbered_texts(40);
    // A lone zero byte makes text 31 present but empty, which is a different case from an item
    // that names text 0.
    texts[31] = {0};
    const std::vector<uint8_t> block = system_text_block(texts);
    std::memcpy(g_data_image + DATA_SYSTEM_TEXT, block.data(), block.size());
    // Puts one case on each row: row 0 has a real text, row 1 names none and row 2 names the empty
    // one.
    g_item_records[20].description = 30;
    g_accessory_records[29].description = 0;
    g_armour_records[3].description = 31;
    // Reports are made once and then remembered, so the memory is cleared or an earlier report
    // could hide one expected here.
    sys_forget_missing_texts();
    testing::internal::CaptureStderr();
    open();
    fishing_pass();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the list and a described offer";
    testing::internal::CaptureStderr();
    // Each round visits rows 1 and 2 and ends on row 0, so the second starts from the same place;
    // it must add nothing to the output.
    for (int twice = 0; twice < 2; ++twice) {
        tap(DOWN);
        fishing_pass();
        tap(DOWN);
        fishing_pass();
        ASSERT_EQ(row(), 2);
        tap(UP);
        tap(UP);
        fishing_pass();
    }
    // Items are written as category:id. The armour gives two lines, one for the empty text and one
    // for the item that names it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarn: item 3:29's description is undefined\n"
              "tarn: system text 31 is empty\n"
              "tarn: item 2:3's description is empty\n");
    sys_forget_missing_texts();
}

// The upper limit is the smallest of stock divided by need for each fish, and 99 less the pieces
// held and worn. The lower limit is 1.
TEST_F(TradeScreen, QuantityStaysWithinWhatTheFishAndTheHoldingAllow) {
    struct Case {
        uint8_t fish1, fish4;  // in stock
        uint8_t held, worn;    // of accessory 29
        std::vector<uint16_t> keys;
        uint8_t quantity;
    };
    // With 10 and 99 fish the limits are 10 / 2 = 5 and 99 / 3 = 33, so 5 wins. With 80 held and 5
    // worn, 99 - 85 = 14 is below 33. LEFT at 1 stays at 1 and does not wrap to the maximum.
    const Case cases[] = {
        {99, 99, 0, 0, {UP, UP, UP, UP}, 33},   // 99 of kind 4 make 33 trades
        {10, 99, 0, 0, {UP}, 5},                // 10 of kind 1: five
        {99, 99, 90, 0, {UP}, 9},               // 90 held: 9 more
        {99, 99, 80, 5, {UP, UP}, 14},          // worn pieces count
        {99, 99, 0, 0, {LEFT}, 1},
        {99, 99, 0, 0, {UP, DOWN}, 1},
        {99, 99, 0, 0, {RIGHT, RIGHT, DOWN}, 1},
        {99, 99, 0, 0, {RIGHT, RIGHT, RIGHT}, 4},
    };
    for (const Case& c : cases) {
        // Runs for each case on top of the call the test framework already made, so that no stock
        // or quantity carries over.
        SetUp();
        sys_add_item(0, fish(1), c.fish1);
        sys_add_item(0, fish(4), c.fish4);
        if (c.held) sys_add_item(3, 29, c.held);
        for (int i = 0; i < c.worn; i++) {
            CharacterRecord& r = g_character_records[i];
            // The worn accessory is put on a record marked as present in the roster, one piece per
            // record, so c.worn records are used.
            r.roster |= ROSTER_PRESENT;
            r.accessories[0] = 29;
        }
        open();
        tap(DOWN);
        tap(CONFIRM);
        ASSERT_EQ(s().step, 1);
        for (uint16_t k : c.keys) tap(k);
        EXPECT_EQ(s().quantity, c.quantity) << int(c.fish1) << " " << int(c.held) << " " << c.keys.size();
        fishing_kit_end();
        // Blanks the records that wore the accessory, or their pieces would lower the limit in the
        // cases that follow.
        for (int i = 0; i < c.worn; i++) g_character_records[i] = CharacterRecord{};
    }
    // The loop has already ended the kit, so it is set up again for the fixture's TearDown to end.
    SetUp();
}

// Two trades of offer 10 take 2 * 2 = 4 of kind 1 and 2 * 3 = 6 of kind 4, leaving 10 - 4 = 6 and
// 9 - 6 = 3, and add two accessories.
TEST_F(TradeScreen, ConfirmTakesQuantityTimesEachFishAndAddsTheItem) {
    sys_add_item(0, fish(1), 10);
    sys_add_item(0, fish(4), 9);
    open();
    tap(DOWN);
    tap(CONFIRM);
    tap(RIGHT);  // two trades
    tap(CONFIRM);
    ASSERT_EQ(s().step, 2);
    // The question opens on answer 0, which is yes; moving right puts the cursor on no.
    EXPECT_EQ(s().answer, 0);
    EXPECT_TRUE(has(fishing_pass(), cursor(220, 22)));
    tap(RIGHT);  // "no" goes back to the quantity
    EXPECT_TRUE(has(fishing_pass(), cursor(256, 22)));
    int from = g_fishing_kit.pass;
    tap(CONFIRM);
    EXPECT_EQ(sounds(262, from), 1);
    EXPECT_EQ(s().step, 1);
    EXPECT_EQ(s().quantity, 2);
    // Asks the question again. It opens on yes once more although no was chosen last time, so the
    // next confirm makes the trade.
    tap(CONFIRM);
    from = g_fishing_kit.pass;
    tap(CONFIRM);
    EXPECT_EQ(sounds(261, from), 1);
    EXPECT_EQ(sys_count_item(0, fish(1), false), 6);
    EXPECT_EQ(sys_count_item(0, fish(4), false), 3);
    EXPECT_EQ(sys_count_item(3, 29, false), 2);
    EXPECT_EQ(s().step, 0);
    EXPECT_EQ(s().quantity, 1);
    EXPECT_EQ(s().offer_cursor, 1);
}

// The five fish are plenty for this offer, so what stops the trade is the 99 already held. The
// pick still makes the accepting sound, and the quantity becomes 0 because there is room for none.
TEST_F(TradeScreen, HoldingNinetyNineShowsTheFullMessageInsteadOfTheQuantity) {
    sys_add_item(0, fish(7), 5);
    sys_add_item(0, 20, 99);
    open();
    int from = g_fishing_kit.pass;
    tap(CONFIRM);
    EXPECT_EQ(sounds(260, from), 1);
    EXPECT_EQ(s().step, 3);
    EXPECT_EQ(s().quantity, 0);
    EXPECT_EQ(s().offer_cursor, TRADE_CURSOR_INACTIVE);
    EXPECT_FALSE(has(fishing_pass(), cursor(26, 81)));
    tap(CANCEL);
    EXPECT_EQ(s().step, 0);
    // The message set the quantity to 0, so leaving it has to bring back 1 as well as the cursor
    // row.
    EXPECT_EQ(s().quantity, 1);
    EXPECT_EQ(s().offer_cursor, 0);
    EXPECT_EQ(sys_count_item(0, fish(7), false), 5);
}

TEST_F(TradeScreen, AFullCategoryRefusesTheTradeAndKeepsTheFish) {
    // Category 0 full: the fish and 126 other items, none of them item 20.
    std::memset(g_inventory.ids[0], 0, sizeof g_inventory.ids[0]);
    g_inventory.ids[0][0] = fish(7);
    g_inventory.counts[0][0] = 4;
    for (int i = 1; i < INVENTORY_ENTRIES; i++) {
        // The ids start at 100, so none of the fillers is item 20 and the offered item would need
        // an entry of its own.
        g_inventory.ids[0][i] = static_cast<uint8_t>(99 + i);
        g_inventory.counts[0][i] = 1;
    }
    open();
    tap(CONFIRM);
    // Four fish at one per trade allow this second trade. The quantity step does not notice the
    // full category; the refusal comes after the yes.
    tap(RIGHT);
    tap(CONFIRM);
    ASSERT_EQ(s().step, 2);
    const int from = g_fishing_kit.pass;
    tap(CONFIRM);
    EXPECT_EQ(sounds(263, from), 1);
    EXPECT_EQ(sounds(261, from), 0);
    EXPECT_EQ(s().step, 3);
    // Still four fish and no item 20: a trade that fails when adding the item must leave the stock
    // as it was.
    EXPECT_EQ(sys_count_item(0, fish(7), false), 4);
    EXPECT_EQ(sys_count_item(0, 20, false), 0);
    tap(CONFIRM);
    EXPECT_EQ(s().step, 0);
    EXPECT_EQ(s().offer_cursor, 0);
}

TEST_F(TradeScreen, ExchangesWithoutOffersRefuseConfirmAndStillLeave) {
    for (uint8_t exchange : {0, 20}) {
        SetUp();
        // Must follow SetUp, which selects exchange 2, and come before open(), so that the screen
        // opens on this exchange.
        g_area_entry_index = exchange;
        // One fish would pay for offer 11, so the refusal below comes from the missing offers and
        // not from missing fish.
        sys_add_item(0, fish(7), 5);
        open();
        EXPECT_EQ(s().offer_count, 0);
        // With no rows there is nothing to wrap around, and the cursor has to stay at 0.
        tap(DOWN);
        EXPECT_EQ(row(), 0);
        int from = g_fishing_kit.pass;
        tap(CONFIRM);
        EXPECT_EQ(sounds(263, from), 1) << int(exchange);
        EXPECT_EQ(s().step, 0);
        tap(CANCEL);
        ASSERT_EQ(g_trade_mode, 2);
        // The leave question starts on answer 1, which stays; answer 0 has to be chosen to get
        // out.
        tap(LEFT);
        EXPECT_EQ(s().answer, 0);
        tap(CONFIRM);
        EXPECT_EQ(s().step, 1);
        EXPECT_TRUE(fishing_run_until([] { return g_game_submode == 1; }, 120)) << int(exchange);
        fishing_kit_end();
    }
    SetUp();
}

// Cancel and answer 1 both return to the list, told apart by their sounds, 262 and 260, and both
// must keep row 2.
TEST_F(TradeScreen, TheLeaveQuestionCancelledOrAnsweredNoKeepsTheCursor) {
    open();
    tap(DOWN);
    tap(DOWN);
    int from = g_fishing_kit.pass;
    tap(CANCEL);
    EXPECT_EQ(sounds(262, from), 1);
    ASSERT_EQ(g_trade_mode, 2);
    EXPECT_EQ(s().answer, 1);
    EXPECT_TRUE(has(fishing_pass(), cursor(260, 22)));
    tap(CANCEL);
    EXPECT_EQ(g_trade_mode, 1);
    EXPECT_EQ(s().offer_cursor, 2);
    tap(CANCEL);
    from = g_fishing_kit.pass;
    tap(CONFIRM);  // answer 1: stay
    EXPECT_EQ(sounds(260, from), 1);
    EXPECT_EQ(g_trade_mode, 1);
    EXPECT_EQ(s().offer_cursor, 2);
    EXPECT_TRUE(has(fishing_pass(), cursor(26, 81 + 26)));
    EXPECT_EQ(g_game_submode, 3);
}

TEST_F(TradeScreen, ItemIconsComeFromTheKindTableAndKindsPastItShowIcon6) {
    struct Case {
        uint8_t kind, icon;
    };
    const Case cases[] = {{0, 6}, {1, 8}, {5, 12}, {12, 22}, {13, 6}, {15, 6}};
    for (const Case& c : cases) {
        // Rewrites the icon kind of one accessory and compares its drawing with a direct draw of
        // the expected icon.
        g_accessory_records[9].icon = c.kind;
        const Lines drawn = text_trace_of([] { menu_draw_item_icon(24, 108, 9, 3, false); });
        const Lines want = text_trace_of([&] { sys_draw_item_icon(24, 108, c.icon, false); });
        EXPECT_EQ(drawn, want) << int(c.kind);
    }
    // Id 0 stands for no item, and nothing at all is drawn for it.
    EXPECT_TRUE(text_trace_of([] { menu_draw_item_icon(24, 108, 0, 3, false); }).empty());
}

TEST(TradeTables, ALoadedSampleAndDamagedTablesRefusedByName) {
    TempDir dir;
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    g_drive_prefix = dir.path() + "/";
    // The loader returns null on success and otherwise the name of the table it refused, which the
    // cases below compare.
    ASSERT_EQ(app_load_program_tables(), nullptr);
    // The sample's known offers and the exchanges' offer counts.
    EXPECT_EQ(g_trade_offers[0].item, 3);
    EXPECT_EQ(g_trade_offers[0].category, 2);
    EXPECT_EQ(g_trade_offers[5].counts[2], 3);
    const uint8_t counts[TRADE_LIST_COUNT] = {0, 10, 0, 7, 0, 0, 0, 0, 8, 0, 10, 0, 7, 0, 7, 0, 6};
    for (uint8_t e = 0; e < TRADE_LIST_COUNT; e++) {
        // The count is taken from the list that this global selects, so setting it is enough and
        // no screen has to be opened.
        g_area_entry_index = e;
        EXPECT_EQ(menu_count_trade_offers(), counts[e]) << int(e);
    }
    const TradeOffer kept = g_trade_offers[25];

    struct Case {
        const char* file;
        // For an offer, field is the byte position in the record: 0 the item, 1 the category, 2
        // the first fish kind.
        int offer, field;  // -1: the list entry
        uint8_t value;
    };
    const Case cases[] = {
        {TRADE_OFFER_TABLE_FILE, 25, 2, 23},   // a fish past kind 22
        {TRADE_OFFER_TABLE_FILE, 25, 1, 4},    // a category past accessories
        {TRADE_LIST_TABLE_FILE, 3, -1, 55},    // an offer past 54
    };
    for (const Case& c : cases) {
        TableBuilder t(c.field < 0 ? sizeof(TradeOfferList) : sizeof(TradeOffer));
        // Rebuilds the whole table from the loaded one and changes a single byte, so a refusal can
        // only come from that value.
        for (int i = 0; i < (c.field < 0 ? TRADE_LIST_COUNT : TRADE_OFFER_COUNT); i++) {
            uint8_t* r = t.add_record();
            if (c.field < 0) {
                std::memcpy(r, &g_trade_offer_lists[i], sizeof(TradeOfferList));
                if (i == c.offer) r[0] = c.value;
            } else {
                std::memcpy(r, &g_trade_offers[i], sizeof(TradeOffer));
                if (i == c.offer) r[c.field] = c.value;
            }
        }
        // Skips the seven characters of the directory part in the file constant, since the path
        // already supplies it.
        ASSERT_TRUE(t.write(dir.path() + "/TABLES/" + (c.file + 7)));
        EXPECT_STREQ(app_load_program_tables(), c.file) << c.value;
        EXPECT_EQ(std::memcmp(&g_trade_offers[25], &kept, sizeof kept), 0) << "the loaded table stays";
        // Puts good files back, so the next case has one damaged table and not two.
        ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    }
    // A wrong count is refused too.
    TableBuilder short_list(sizeof(TradeOfferList));
    for (int i = 0; i < TRADE_LIST_COUNT - 1; i++) short_list.add_record();
    ASSERT_TRUE(short_list.write(dir.path() + "/TABLES/TRADELST.TBL"));
    EXPECT_STREQ(app_load_program_tables(), TRADE_LIST_TABLE_FILE);
    // The prefix is global and the directory belongs to this test, so later loads must not look
    // there.
    g_drive_prefix.clear();
}

}  // namespace
