/*
 * Drives the camp menu's items screen frame by frame with scripted keys, then checks the stacks,
 * HP, sounds and window slots that result. The fixture blanks the item records and resets the menu
 * for characters 0 and 1; open_items then brings the screen to its command row (state 2). From
 * there a confirmed command leads to the list (state 3, for use and discard), to arranging (5) or
 * to key items (9). The tests share the game's globals, so a stack or HP value has to be in place
 * before the key that acts on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/panel_painters.h"
#include "menus/camp/camp_menu.h"
#include "menus/camp/camp_screens.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_input.h"
#include "core/data/data_files.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "core/ui/text_report.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"
#include "support/kits/field_kit.h"
#include "support/kits/camp_frames.h"
#include "support/kits/menu_sounds.h"

namespace {

constexpr uint8_t HEAL_20 = 1;      // item 1 restores 20 HP to one member
constexpr uint8_t PARTY_HEAL = 6;   // item 6 restores 100 HP to each member
// Its record keeps use_flags 0 from SetUp, so using it in the field is refused, while discarding
// it still works.
constexpr uint8_t PLAIN_ITEM = 2;
constexpr uint8_t WARP_ITEM = 87;   // warps out of the area and is kept

// The helpers are static because they touch nothing but globals, which lets the capture-free
// lambdas given to until call list() without a fixture pointer.
class CampItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(g_item_records, 0, sizeof g_item_records);
        // Two non-zero bytes and the literal's own terminator make three, so no item name is
        // empty.
        for (ItemRecord& r : g_item_records) std::memcpy(r.name, "\x27\x28", 3);
        // Flags 0x01 make a confirm ask for a target (state 7), while 0x11 uses the item straight
        // from the list.
        g_item_records[HEAL_20].use_flags = 0x01;
        g_item_records[PARTY_HEAL].use_flags = 0x11;
        camp_frames_reset({0, 1});
    }
    static MenuWindow& slot(int s) { return g_menu_windows[s]; }
    static MenuWindow& list() { return slot(13); }
    // A party position is not a record index: it gives a character id, which the slot table turns
    // into the record. The position must be occupied.
    static CharacterRecord& member(int position) { return g_character_records[g_character_slot_of_id[g_party_members[position]]]; }
    // The condition is tested before each frame, so nothing runs if it already holds. After at
    // most `limit` frames it is tested once more for the result, so a screen that never gets there
    // fails the test instead of hanging it.
    static bool until(const std::function<bool()>& done, int limit = 40) {
        for (int i = 0; i < limit && !done(); ++i) camp_frame();
        return done();
    }
    // The menu open, entry 0 chosen, the items screen waiting on its command row.
    static void open_items() {
        camp_frame();
        camp_frame();
        camp_frame(CAMP_TEST_CONFIRM);
        ASSERT_TRUE(until([] { return g_subscreen_mode == CAMP_SCREEN_ITEMS && g_subscreen_state == 2; }));
    }
    // From the command row: command `c` confirmed.
    static void command(int c) {
        // Counts from the leftmost command, so the command cursor must still be on 0 when this is
        // called.
        for (int i = 0; i < c; ++i) camp_frame(MENU_KEY_RIGHT);
        camp_frame(CAMP_TEST_CONFIRM);
    }
    // A frame without keys follows each press, which gives the windows that follow the cursor time
    // to show the new row.
    static void press_down(int n) {
        for (int i = 0; i < n; ++i) {
            camp_frame(MENU_KEY_DOWN);
            camp_frame();
        }
    }
};

// Two items are used up on one member, 50 to 70 to 90 HP. The first use leaves a stack, so the
// target choice stays in state 7; the second empties the row and falls back to the list.
TEST_F(CampItemsTest, AHealOnAMemberKeepsTheTargetChoiceOpenUntilTheStackIsGone) {
    g_inventory.ids[0][0] = HEAL_20;
    g_inventory.counts[0][0] = 2;
    member(1).hp = 50;
    MenuSoundProbe sounds;
    open_items();
    command(0);
    ASSERT_EQ(g_subscreen_state, 3);
    camp_frame();
    EXPECT_EQ(list().bytes[CW_P0], 1) << "the list greys what the field cannot use";
    camp_frame(CAMP_TEST_CONFIRM);
    ASSERT_EQ(g_subscreen_state, 7);
    EXPECT_EQ(slot(CAMP_SLOT_CURSOR).active, 0);
    camp_frame(MENU_KEY_DOWN);
    camp_frame();
    EXPECT_EQ(g_subscreen_member, 1);
    // Member panels are 54 apart from y 62, so the highlight for position 1 sits at 116.
    EXPECT_EQ(slot(CAMP_SLOT_HIGHLIGHT).y, 62 + 54);
    EXPECT_EQ(slot(CAMP_SLOT_HIGHLIGHT).x, 182);
    EXPECT_EQ(slot(CAMP_SLOT_TEXT).word[0], 25);

    // Forgets the sounds made on the way here, so an accept found below can only come from the use
    // itself.
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_ACCEPT));
    EXPECT_EQ(member(1).hp, 70);
    EXPECT_EQ(g_inventory.counts[0][0], 1);
    EXPECT_EQ(g_subscreen_state, 7) << "one left: the choice stays open";
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(member(1).hp, 90);
    // The id goes to 0 together with the count; an empty row has both at 0.
    EXPECT_EQ(g_inventory.ids[0][0], 0);
    EXPECT_EQ(g_inventory.counts[0][0], 0);
    EXPECT_EQ(g_subscreen_state, 3);
    EXPECT_EQ(slot(CAMP_SLOT_HIGHLIGHT).active, 0);
    EXPECT_EQ(list().bytes[CW_P5], 255);
}

// The target choice opens even though no member can gain from the item. The refusal comes on
// confirming a member, and it costs neither the item nor the open choice; cancel is what returns
// to the list.
TEST_F(CampItemsTest, AUseWithNoEffectIsRefusedAndKeepsTheItem) {
    g_inventory.ids[0][0] = HEAL_20;
    g_inventory.counts[0][0] = 3;
    MenuSoundProbe sounds;
    open_items();
    command(0);
    camp_frame(CAMP_TEST_CONFIRM);
    ASSERT_EQ(g_subscreen_state, 7);
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);  // member 0 has full HP: the item answers 3
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_FALSE(sounds.played(MENU_SOUND_ACCEPT));
    EXPECT_EQ(g_inventory.counts[0][0], 3);
    EXPECT_EQ(g_subscreen_state, 7);
    camp_frame(CAMP_TEST_CANCEL);
    EXPECT_EQ(g_subscreen_state, 3);
}

// Neither item ever enters the target choice. One member gaining is enough for the party item to
// count as used, so the first confirm takes one of two; once both members are full the same
// confirm is refused and the count stays at 1.
TEST_F(CampItemsTest, AWholePartyItemIsUsedAtOnceAndAnItemTheFieldCannotUseIsRefused) {
    g_inventory.ids[0][0] = PARTY_HEAL;
    g_inventory.counts[0][0] = 2;
    g_inventory.ids[0][1] = PLAIN_ITEM;
    g_inventory.counts[0][1] = 1;
    member(0).hp = 10;
    MenuSoundProbe sounds;
    open_items();
    command(0);
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(g_subscreen_state, 3);
    // 10 + 100 would be 110, but HP stops at the member's maximum of 100.
    EXPECT_EQ(member(0).hp, 100);
    EXPECT_EQ(g_inventory.counts[0][0], 1);
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);  // nobody gains anything now
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(g_inventory.counts[0][0], 1);
    press_down(1);
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(g_subscreen_state, 3);
    EXPECT_EQ(g_inventory.counts[0][1], 1);
}

// The warp item is never used up, whatever the count: at the cap its put-back cannot be an
// ordinary add, and the one the menu takes must not come off the stack.
TEST_F(CampItemsTest, TheWarpItemKeepsItsCountUpToTheCap) {
    // With 1 held, taking the item would empty the row; 98 is one below the cap and 99 is the cap
    // itself.
    for (const uint8_t held : {uint8_t{1}, uint8_t{98}, uint8_t{99}}) {
        SCOPED_TRACE(int(held));
        // GoogleTest runs SetUp once per test, so each later pass calls it by hand to start from a
        // fresh menu and fresh records. The warp item's flags must follow it, as it zeroes the
        // records.
        SetUp();
        g_item_records[WARP_ITEM].use_flags = 0x11;
        g_inventory.ids[0][0] = WARP_ITEM;
        g_inventory.counts[0][0] = held;
        // Cleared in each pass, or the 175 left by the pass before would satisfy the check even if
        // the item did nothing.
        g_warp_area = 0;
        // The item is used only with the leader on an exit cell.
        FieldMapBuilder map(3, 3);
        map.attribute(1, 1, 174);
        const std::vector<uint8_t> bytes = map.bytes();
        // Clears the full span between the two data offsets, not just the size of this small map,
        // so nothing from an earlier map stays behind it. The copy must come next, before the map
        // is opened.
        std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
        std::memcpy(g_field_map, bytes.data(), bytes.size());
        ASSERT_TRUE(fld_open_field_map());
        // 0x18000 on both axes puts the leader in cell (1, 1), the one given attribute 174 above.
        g_party_actors[0].head.x = g_party_actors[0].head.z = 0x18000;
        MenuSoundProbe sounds;
        open_items();
        command(0);
        camp_frame(CAMP_TEST_CONFIRM);
        EXPECT_TRUE(sounds.played(MENU_SOUND_ACCEPT));
        EXPECT_EQ(g_warp_area, 175) << "no flag set: the first warp area";
        EXPECT_EQ(g_inventory.ids[0][0], WARP_ITEM);
        EXPECT_EQ(g_inventory.counts[0][0], held);
    }
}

// One yes removes the whole stack of 40, with no question about how many. Rows 0 and 1 are empty
// here, and the cursor still moves through them to reach row 2.
TEST_F(CampItemsTest, DiscardEmptiesTheWholeStackOnYes) {
    g_inventory.ids[0][2] = PLAIN_ITEM;
    g_inventory.counts[0][2] = 40;
    open_items();
    command(2);
    ASSERT_EQ(g_subscreen_state, 3);
    press_down(2);
    // The list's first parameter tells its purpose: 3 when discarding, against 1 when using.
    EXPECT_EQ(list().bytes[CW_P0], 3);
    camp_frame(CAMP_TEST_CONFIRM);
    ASSERT_EQ(g_subscreen_state, 6);
    camp_frame();
    EXPECT_EQ(slot(CAMP_SLOT_TEXT).word[0], 26);
    camp_frame(CAMP_TEST_CONFIRM);  // the answer starts at no
    EXPECT_EQ(g_subscreen_state, 3);
    EXPECT_EQ(g_inventory.counts[0][2], 40);
    camp_frame(CAMP_TEST_CONFIRM);
    camp_frame(MENU_KEY_RIGHT);
    EXPECT_EQ(g_subscreen_choice, 1);
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(g_inventory.ids[0][2], 0);
    EXPECT_EQ(g_inventory.counts[0][2], 0);
    EXPECT_EQ(g_subscreen_state, 3);
}

// An empty row may receive an item but cannot be the one picked up. Byte CW_P5 of the list holds
// the picked row, with 255 for none, so the test follows it from 0 to 255 to 3 and back to 255.
TEST_F(CampItemsTest, AnExchangeByHandMayMoveAnItemOntoAnEmptyRow) {
    g_inventory.ids[1][0] = 7;
    g_inventory.counts[1][0] = 4;
    MenuSoundProbe sounds;
    open_items();
    command(1);
    ASSERT_EQ(g_subscreen_state, 5);
    camp_frame(MENU_KEY_RIGHT);  // weapons
    EXPECT_EQ(list().bytes[CW_P2], 1);
    // Only the low four bits are compared, so the rest of the word may hold anything.
    EXPECT_EQ(list().word[0] & 0x0F, 1) << "the right arrow flashes";
    camp_frame(CAMP_TEST_CONFIRM);
    ASSERT_EQ(g_subscreen_substate, 1);
    EXPECT_EQ(slot(14).state, CW_CHOICE_BOX);
    EXPECT_EQ(slot(14).bytes[CW_P2], 1) << "the weapons' rules";
    camp_frame(CAMP_TEST_CONFIRM);  // rule 0, by hand
    ASSERT_EQ(g_subscreen_substate, 2);
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(list().bytes[CW_P5], 0);
    press_down(3);
    camp_frame(CAMP_TEST_CONFIRM);
    // Id and count travel together: row 0 is left with 0 and 0, and row 3 now has 7 and 4.
    EXPECT_EQ(g_inventory.ids[1][0], 0);
    EXPECT_EQ(g_inventory.counts[1][0], 0);
    EXPECT_EQ(g_inventory.ids[1][3], 7);
    EXPECT_EQ(g_inventory.counts[1][3], 4);
    EXPECT_EQ(list().bytes[CW_P5], 255);
    // The cursor is still on row 3, which now holds the item, so this confirm starts a new pick
    // there.
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(list().bytes[CW_P5], 3);
    camp_frame(CAMP_TEST_CANCEL);  // drops the pick
    EXPECT_EQ(list().bytes[CW_P5], 255);
    // Cancel gives up one thing at a time: the pick goes, but the exchange by hand stays open.
    EXPECT_EQ(g_subscreen_substate, 2);
    for (int i = 0; i < 3; ++i) camp_frame(MENU_KEY_UP);
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE)) << "nothing to pick on an empty row";
}

// Attack 8 comes before attack 1, so weapon 4 moves from row 5 to row 0 and weapon 3 follows on
// row 1. The gaps close up and the count of 2 moves with its weapon. The other weapon records are
// zeroed first to keep leftover values out.
TEST_F(CampItemsTest, ASortRuleFromTheBoxArrangesTheCategoryInPlace) {
    std::memset(g_weapon_records, 0, sizeof g_weapon_records);
    g_weapon_records[3].attack = 1;
    g_weapon_records[4].attack = 8;
    g_inventory.ids[1][1] = 3;
    g_inventory.counts[1][1] = 1;
    g_inventory.ids[1][5] = 4;
    g_inventory.counts[1][5] = 2;
    open_items();
    command(1);
    camp_frame(MENU_KEY_RIGHT);
    camp_frame(CAMP_TEST_CONFIRM);
    camp_frame(MENU_KEY_DOWN);  // rule 3: bonus
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(g_subscreen_substate, 1) << "a sort stays on the rules";
    EXPECT_EQ(g_inventory.ids[1][0], 4);
    EXPECT_EQ(g_inventory.counts[1][0], 2);
    EXPECT_EQ(g_inventory.ids[1][1], 3);
    EXPECT_EQ(g_inventory.ids[1][5], 0);
}

TEST_F(CampItemsTest, KeyItemsAreOnlyBrowsedAndCategoriesKeepTheirRows) {
    // Key items are a plain list of ids in an array of their own, without counts.
    g_inventory.key_items[0] = 2;
    open_items();
    command(0);
    press_down(4);
    camp_frame(MENU_KEY_RIGHT);
    EXPECT_EQ(list().bytes[CW_P2], 1);
    EXPECT_EQ(list().bytes[CW_P4], 0);
    camp_frame(MENU_KEY_LEFT);
    EXPECT_EQ(list().bytes[CW_P4], 4) << "category 0 remembered its row";
    camp_frame(CAMP_TEST_CANCEL);
    ASSERT_EQ(g_subscreen_state, 2);

    command(3);
    ASSERT_EQ(g_subscreen_state, 9);
    EXPECT_EQ(list().bytes[CW_P2], 4);
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(g_subscreen_state, 9);
    EXPECT_EQ(g_inventory.key_items[0], 2);
    // 40 presses for 32 rows: the cursor stops at 31, where wrapping would have brought it to row
    // 8.
    for (int i = 0; i < 40; ++i) camp_frame(MENU_KEY_DOWN);
    EXPECT_EQ(list().bytes[CW_P4], 31) << "32 key-item rows";
    ASSERT_TRUE(until([] { return list().word[1] == 0; }));
    camp_frame(CAMP_TEST_CANCEL);
    EXPECT_EQ(g_subscreen_state, 2);
    EXPECT_EQ(list().bytes[CW_P2], 0);
    // Back on the command row the list shows category 0 again with no row under the cursor, which
    // is what 255 means.
    EXPECT_EQ(list().bytes[CW_P4], 255);

    camp_frame(CAMP_TEST_CANCEL);  // and the screen closes back to the main list
    EXPECT_TRUE(until([] { return g_subscreen_mode == CAMP_SCREEN_MAIN; }));
    EXPECT_EQ(g_subscreen_cursor, 0);
}

}  // namespace

// The text line names what the data lacks: an item under the cursor whose record names no
// description (the line then shows text 0, its "nothing") or names an empty one is said, once;
// an item with its text and an empty row say nothing.
TEST_F(CampItemsTest, AnItemUnderTheCursorWithoutADescriptionIsNamed) {
    std::map<uint16_t, std::vector<uint8_t>> texts = numbered_texts(40);
    texts[31] = {0};
    const std::vector<uint8_t> block = system_text_block(texts);
    std::memcpy(g_data_image + DATA_SYSTEM_TEXT, block.data(), block.size());
    // UNDESCRIBED keeps description 0 from SetUp, while EMPTY_TEXT points at text 31, which holds
    // only a terminator. These are the two ways to lack a description.
    constexpr uint8_t UNDESCRIBED = 3, EMPTY_TEXT = 4;
    g_item_records[HEAL_20].description = 30;
    g_item_records[EMPTY_TEXT].description = 31;
    const uint8_t rows[] = {HEAL_20, UNDESCRIBED, 0, EMPTY_TEXT};
    for (int r = 0; r < 4; ++r) {
        g_inventory.ids[0][r] = rows[r];
        g_inventory.counts[0][r] = rows[r] ? 1 : 0;
    }
    // Members, labels and titles get non-empty names too, so that a report about one of them
    // cannot mix with the lines expected below.
    for (int position = 0; position < 2; ++position) std::memcpy(member(position).name, "\x27\x28", 3);
    for (auto& label : g_panel_labels) std::memcpy(label, "\x27\x28", 3);
    for (auto& title : g_panel_titles) std::memcpy(title, "\x27\x28", 3);
    // Reports are given once and then remembered, so the memory is cleared here to make them
    // appear, and again at the end so later tests start without it.
    sys_forget_missing_texts();
    testing::internal::CaptureStderr();
    open_items();
    command(0);
    camp_frames(3);
    EXPECT_EQ(slot(CAMP_SLOT_TEXT).word[0], 30);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the commands, the list and a described item";
    testing::internal::CaptureStderr();
    // The second trip down and up passes the same rows, and the expected output still has each
    // line once. The empty row 2 lies on the way and adds nothing.
    for (int twice = 0; twice < 2; ++twice) {
        press_down(3);
        EXPECT_EQ(slot(CAMP_SLOT_TEXT).word[0], 31);
        for (int up = 0; up < 3; ++up) {
            camp_frame(MENU_KEY_UP);
            camp_frame();
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarn: item 0:3's description is undefined\n"
              "tarn: system text 31 is empty\n"
              "tarn: item 0:4's description is empty\n");
    sys_forget_missing_texts();
}
