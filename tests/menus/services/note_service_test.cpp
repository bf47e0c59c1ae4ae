/*
 * Works the note service by key presses and checks how abilities move between a member's slots and
 * the shared list of 128 entries. The helpers follow the screen's own path: the two buttons, the
 * slot list, then an entry of the shared list, and each of them asserts the state it ends in so
 * that the next can rely on it. Writing needs key item 15 or uses up an item 88. The remaining
 * tests cover sorting, arranging by hand and the reports about missing descriptions. An id of 0
 * means an empty slot or entry throughout.
 */
#include "menus/services/note_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "battle/rules/battle_tables.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text_report.h"
#include "field/actors/field_actor.h"
#include "menus/menu_input.h"
#include "menus/services/service_mode.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"
#include "support/kits/menu_sounds.h"
#include "support/kits/service_frames.h"

namespace {

constexpr uint16_t CONFIRM = SERVICE_TEST_CONFIRM, CANCEL = SERVICE_TEST_CANCEL;
constexpr uint16_t TO_SHARED_LIST = 0x0010;
constexpr uint8_t SLOT_SKILLS = 3, SLOT_LIST = 4;

class NoteServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        service_frames_reset();
        g_service_frames.run_windows = true;
        // Cleared records cost 0 and name no description, so a test sets just the values it
        // depends on.
        std::memset(g_ability_records, 0, sizeof g_ability_records);
        for (PanelFrameLayout& l : g_panel_frames) l.entries[0].glyph = FRAME_LAYOUT_END;
        g_character_records[0].roster = ROSTER_PRESENT;
        g_character_records[0].character_id = 0;
        FieldActor& a = g_field_actors[4];
        a.head.kind = ACTOR_KIND_SERVICE;
        a.head.carrier = SERVICE_KIND_NOTE;
        g_service_object = 4;
        g_subscreen_mode = SERVICE_SCREEN_ENTER;
    }
    // Row 3 of the member's abilities is the one that the service exchanges with the shared list.
    static uint8_t* slots() { return g_character_records[0].abilities[3]; }
    static int note_items() { return sys_count_item(0, 88, false); }
    static bool at(uint8_t state, uint8_t sub) { return g_subscreen_state == state && g_subscreen_substate == sub; }
    static void to_buttons() { ASSERT_TRUE(service_frames_until([] { return g_subscreen_mode == 7 && at(1, 0); })); }
    // From the buttons: the write button, paid for when it asks, on to the slot list.
    static void to_slots() {
        // Expects the cursor on the view button, so a test that comes back for a second visit has
        // to press left first.
        service_frame(MENU_KEY_RIGHT);
        service_frame(CONFIRM);
        // The question appears just when item 88 has to pay; with key item 15 the service goes
        // straight on to substate 1.
        if (at(2, 0)) service_frame(CONFIRM);  // yes to using an item 88
        ASSERT_TRUE(service_frames_until([] { return at(2, 2); }));
        service_frame(CONFIRM);
        ASSERT_TRUE(at(2, 3));
    }
    // From the slot list: slot `slot` marked, the shared list's row `row` under the cursor.
    static void move_to(const uint8_t& row, int target) {
        // `row` is a reference to the window's live cursor byte, so it changes as the frames run.
        // The limit of 16 presses makes a cursor that does not move fail the assertion below and
        // not loop forever.
        for (int i = 0; i < 16 && row != target; ++i) service_frame(row < target ? MENU_KEY_DOWN : MENU_KEY_UP);
        ASSERT_EQ(row, target);
    }
    static void to_entry(int slot, int row) {
        move_to(g_menu_windows[SLOT_SKILLS].bytes[3], slot);
        service_frame(CONFIRM);
        ASSERT_TRUE(at(2, 4));
        // The state changes before the list window is ready for the cursor, so its sub_state is
        // awaited as well.
        ASSERT_TRUE(service_frames_until([] { return g_menu_windows[SLOT_LIST].sub_state == 0; }));
        move_to(g_menu_windows[SLOT_LIST].bytes[3], row);
    }
    static void back_to_buttons() {
        service_frame(CANCEL);  // the slots
        service_frame(CANCEL);  // the member
        ASSERT_TRUE(at(1, 0));
    }
};

TEST_F(NoteServiceTest, KeyItem15WritesWithoutAskingForItem88) {
    sys_add_key_item(15);
    sys_add_item(0, 88, 3);
    to_buttons();
    EXPECT_FALSE(g_menu_windows[6].active) << "no counter with the key item";
    // Two visits show that the key item is not used up either: the second goes through without a
    // question just like the first.
    for (int visit = 0; visit < 2; ++visit) {
        service_frame(MENU_KEY_RIGHT);
        service_frame(CONFIRM);
        EXPECT_TRUE(at(2, 1)) << "no question";
        ASSERT_TRUE(service_frames_until([] { return at(2, 2); }));
        service_frame(CANCEL);
        ASSERT_TRUE(at(1, 0));
        service_frame(MENU_KEY_LEFT);
    }
    EXPECT_EQ(note_items(), 3);
}

TEST_F(NoteServiceTest, WithItem88OnlyEveryVisitToWritingUsesOne) {
    sys_add_item(0, 88, 2);
    to_buttons();
    EXPECT_TRUE(g_menu_windows[6].active);
    EXPECT_EQ(g_menu_windows[6].state, 18);
    for (int visit = 0; visit < 2; ++visit) {
        to_slots();
        // From two items, one is left after the first visit and none after the second. The item is
        // gone although nothing was written.
        EXPECT_EQ(note_items(), 1 - visit);
        back_to_buttons();
        service_frame(MENU_KEY_LEFT);
    }
    // No is free; without a key item or an item 88 the button is refused.
    MenuSoundProbe sounds;
    // Both items are used up by now and there is no key item.
    service_frame(MENU_KEY_RIGHT);
    service_frame(CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_TRUE(at(1, 0));
}

TEST_F(NoteServiceTest, NoToTheQuestionUsesNothing) {
    sys_add_item(0, 88, 1);
    to_buttons();
    service_frame(MENU_KEY_RIGHT);
    service_frame(CONFIRM);
    ASSERT_TRUE(at(2, 0));
    // Yes is preset, so the question needs a step to the left before the confirm.
    service_frame(MENU_KEY_LEFT);  // no
    service_frame(CONFIRM);
    EXPECT_TRUE(at(1, 0));
    EXPECT_EQ(note_items(), 1);
}

TEST_F(NoteServiceTest, TheSharedListKeyStoresASlotUnlessTheListIsFull) {
    sys_add_key_item(15);
    slots()[0] = 21;
    slots()[1] = 22;
    // Entry 5 is the one gap in the list, so the first slot must land there and the second finds
    // no room.
    for (int i = 0; i < 128; ++i) g_note_list[i] = static_cast<uint8_t>(i == 5 ? 0 : 100);
    to_buttons();
    to_slots();
    MenuSoundProbe sounds;
    service_frame(TO_SHARED_LIST);
    EXPECT_EQ(slots()[0], 0);
    EXPECT_EQ(g_note_list[5], 21);  // the first free entry
    service_frame(MENU_KEY_DOWN);
    service_frame(TO_SHARED_LIST);  // the list is full now
    EXPECT_EQ(slots()[1], 22);
    service_frame(MENU_KEY_DOWN);
    // The full list may already have caused a refusal; clearing the probe makes sure that the
    // sound checked below belongs to the empty slot.
    sounds.clear();
    service_frame(TO_SHARED_LIST);  // an empty slot
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
}

TEST_F(NoteServiceTest, ASlotAndAnEntryExchangeBothWaysButTwoEmptiesAreRefused) {
    sys_add_key_item(15);
    slots()[2] = 30;
    g_note_list[4] = 0;
    g_note_list[1] = 31;
    to_buttons();
    to_slots();
    // Slot 2 holds 30 and entry 4 is empty, so the exchange amounts to a move into the list.
    to_entry(2, 4);
    service_frame(CONFIRM);
    EXPECT_TRUE(at(2, 3));
    EXPECT_EQ(g_note_list[4], 30);
    EXPECT_EQ(slots()[2], 0);
    // The same slot, empty now, takes it back.
    to_entry(2, 4);
    service_frame(CONFIRM);
    EXPECT_EQ(slots()[2], 30);
    EXPECT_EQ(g_note_list[4], 0);
    // An empty slot with an empty entry: refused, and the choice stays open.
    MenuSoundProbe sounds;
    to_entry(1, 2);
    service_frame(CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_TRUE(at(2, 4));
    // A filled entry into an empty slot.
    service_frame(MENU_KEY_UP);
    service_frame(CONFIRM);
    EXPECT_EQ(slots()[1], 31);
    EXPECT_EQ(g_note_list[1], 0);
}

TEST_F(NoteServiceTest, SortKindsKeepEqualCostsInOrderAndEmptiesLast) {
    // The costs are indexed by ability id: 2 and 5 cost 9; 1, 3 and 6 cost 5; 4 costs 2. Equal
    // costs keep the order they had in the list, so 3, 1, 6 stays 3, 1, 6 in both directions.
    // Highest first therefore gives 2, 5, then 3, 1, 6, then 4.
    const uint8_t costs[] = {0, 5, 9, 5, 2, 9, 5};
    for (int id = 1; id < 7; ++id) g_ability_records[id].ap_cost = costs[id];
    struct Case {
        uint8_t kind;
        std::vector<uint8_t> after;
    };
    const Case cases[] = {
        {NOTE_SORT_COMPACT, {3, 1, 6, 2, 4, 5, 0, 0}},
        {NOTE_SORT_COST_HIGH, {2, 5, 3, 1, 6, 4, 0, 0}},
        {NOTE_SORT_COST_LOW, {4, 3, 1, 6, 2, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        std::memset(g_note_list, 0, sizeof g_note_list);
        const uint8_t before[] = {0, 3, 1, 0, 6, 2, 4, 5};
        std::memcpy(g_note_list, before, sizeof before);
        g_note_list[100] = 0;
        menu_sort_note_list(c.kind);
        EXPECT_EQ(std::vector<uint8_t>(g_note_list, g_note_list + 8), c.after) << int(c.kind);
        for (int i = 8; i < 128; ++i) EXPECT_EQ(g_note_list[i], 0) << int(c.kind);
    }
}

TEST_F(NoteServiceTest, TheChoiceBoxSortsAndArrangesByHand) {
    // The cost equals the id, so the list 1, 0, 3, 2 sorted by highest cost becomes 3, 2, 1, 0.
    for (int id = 1; id < 4; ++id) g_ability_records[id].ap_cost = static_cast<uint8_t>(id);
    g_note_list[0] = 1;
    g_note_list[2] = 3;
    g_note_list[3] = 2;
    to_buttons();
    service_frame(CONFIRM);  // view
    ASSERT_TRUE(service_frames_until([] { return at(3, 1); }));
    service_frame(MENU_KEY_DOWN);
    service_frame(CONFIRM);  // highest cost first
    EXPECT_EQ(std::vector<uint8_t>(g_note_list, g_note_list + 4), (std::vector<uint8_t>{3, 2, 1, 0}));
    service_frame(MENU_KEY_UP);
    service_frame(CONFIRM);  // arrange by hand
    ASSERT_TRUE(at(3, 2));
    ASSERT_TRUE(service_frames_until([] { return g_menu_windows[SLOT_LIST].sub_state == 0; }));
    MenuSoundProbe sounds;
    // After the sort row 3 is the empty one, so three steps down reach an entry that must be
    // refused.
    for (int i = 0; i < 3; ++i) service_frame(MENU_KEY_DOWN);
    service_frame(CONFIRM);  // an empty entry cannot be picked
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    service_frame(MENU_KEY_UP);
    service_frame(CONFIRM);  // pick the entry of row 2
    service_frame(MENU_KEY_UP);
    service_frame(MENU_KEY_UP);
    // Exchanges ability 1 of row 2 with ability 3 of row 0, which turns 3, 2, 1 into 1, 2, 3.
    service_frame(CONFIRM);  // with row 0
    EXPECT_EQ(std::vector<uint8_t>(g_note_list, g_note_list + 4), (std::vector<uint8_t>{1, 2, 3, 0}));
    service_frame(CANCEL);
    EXPECT_TRUE(at(3, 1));
    service_frame(CANCEL);
    EXPECT_TRUE(at(1, 0));
    service_frame(CANCEL);
    ASSERT_TRUE(service_frames_until([] { return g_game_submode == 2; }));
}

// The title names what the data lacks for the ability under the cursor, in the slots and in the
// shared list: a description its record does not name (text 0: the title stays blank) or one
// whose text is empty, once; a described ability and an empty slot or entry say nothing.
TEST_F(NoteServiceTest, AnAbilityUnderTheCursorWithoutADescriptionIsNamed) {
    constexpr uint8_t DESCRIBED = 21, UNDESCRIBED = 22, EMPTY_TEXT = 23, IN_THE_LIST = 24;
    constexpr uint16_t TEXT = 150, EMPTY = 151;
    std::map<uint16_t, std::vector<uint8_t>> texts = numbered_texts(TEXT);
    // A text made of nothing but its closing zero exists but is empty, which is reported
    // differently from a description number of 0.
    texts[EMPTY] = {0};
    const std::vector<uint8_t> block = system_text_block(texts);
    std::memcpy(g_data_image + DATA_SYSTEM_TEXT, block.data(), block.size());
    // Names, labels and titles get some text of their own, so that the captured output holds
    // reports about descriptions and nothing else. Three bytes are copied to include the closing
    // zero.
    for (AbilityRecord& a : g_ability_records) std::memcpy(a.name, "\x27\x28", 3);
    for (auto& label : g_panel_labels) std::memcpy(label, "\x27\x28", 3);
    for (auto& title : g_panel_titles) std::memcpy(title, "\x27\x28", 3);
    std::memcpy(g_character_records[0].name, "\x27\x28", 3);
    g_ability_records[DESCRIBED].description = TEXT;
    g_ability_records[EMPTY_TEXT].description = EMPTY;
    sys_add_key_item(15);
    const uint8_t rows[] = {DESCRIBED, UNDESCRIBED, 0, EMPTY_TEXT};
    for (int r = 0; r < 4; ++r) slots()[r] = rows[r];
    g_note_list[1] = IN_THE_LIST;  // naming no text; entry 0 is empty
    // A missing text is reported once and then remembered. Forgetting what earlier tests met keeps
    // the captured output complete, and the call at the end does the same for later tests.
    sys_forget_missing_texts();
    testing::internal::CaptureStderr();
    to_buttons();
    to_slots();
    service_frame();
    EXPECT_EQ(g_menu_windows[0].word[0], TEXT);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the buttons, the panels and a described ability";
    testing::internal::CaptureStderr();
    // The cursor crosses rows 1 and 2 on its way to row 3 and back, twice over, so a report that
    // came more than once would show in the captured text.
    for (int twice = 0; twice < 2; ++twice) {
        move_to(g_menu_windows[SLOT_SKILLS].bytes[3], 3);
        service_frame();
        // The title still gets number 151 here, because the record names a text, even though that
        // text is empty.
        EXPECT_EQ(g_menu_windows[0].word[0], EMPTY);
        move_to(g_menu_windows[SLOT_SKILLS].bytes[3], 0);
    }
    to_entry(2, 0);
    service_frame();
    EXPECT_EQ(g_menu_windows[0].word[0], 0) << "an empty entry";
    move_to(g_menu_windows[SLOT_LIST].bytes[3], 1);
    service_frame();
    // The order follows the cursor: ability 22 on row 1, then text 151 and ability 23 on row 3,
    // and ability 24 in the shared list at the end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarn: ability 22's description is undefined\n"
              "tarn: system text 151 is empty\n"
              "tarn: ability 23's description is empty\n"
              "tarn: ability 24's description is undefined\n");
    sys_forget_missing_texts();
}

}  // namespace
