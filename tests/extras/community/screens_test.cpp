// The community's music list, workshop and record screens, a frame at a time with the pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/text_report.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/extras.h"
#include "field/field.h"
#include "menus/menu_input.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/silent_mpeg.h"
#include "support/builders/system_texts.h"
#include "support/doubles/text_doubles.h"
#include "support/files/temp_dir.h"
#include "support/kits/menu_sounds.h"
#include "support/kits/pad_kit.h"
#include "tests/extras/community/commu_fixture.h"

namespace {

// Feeds the pad to the community's event routines and checks the music, bag, member records and
// missing-text reports they leave behind. A test picks a routine and a state within it, so it can
// enter in the middle, then moves on by single frames. Messages are only requested: the routine
// waits until the test clears g_mode_request, which stands in for the player closing the window.
// The records and logs are globals shared by the tests, so a test that changes item records puts
// them back at its end.
constexpr uint32_t B = 400;
constexpr uint16_t CONFIRM = 0x20, CANCEL = 0x40;

class CommuScreens : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.enter();
        const std::vector<uint8_t> m = silent_frames(4);
        // The music test needs a file for each number it plays: 40 is the music found on entry, 0
        // and 7 are tracks of the list.
        for (const char* music : {"BGM/000.DAT", "BGM/007.DAT", "BGM/040.DAT"}) dir_.write(music, std::string(m.begin(), m.end()));
        sys_reset_sound_driver();
        CommuBuilder w(B, 180, 180);
        g_button_map[MENU_BUTTON_CONFIRM] = CONFIRM;
        g_button_map[MENU_BUTTON_CANCEL] = CANCEL;
        g_pad1 = {};
        // A latch or delay left by an earlier test could turn the first press into a repeat.
        g_pad_repeat_latch = g_pad_repeat_delay = 0;
        g_mode_request = 0;
        g_commu_talk_object = nullptr;
        sys_close_all_menu_windows();
        text_frame_begin();
    }
    // Stops what a test left playing, so the next one starts without music.
    void TearDown() override { sys_reset_sound_driver(); }
    // The param is the number of the member the screen belongs to in routines 24 and 25. The work
    // bytes are zeroed so that no cursor or step survives from an earlier run.
    static void start(uint8_t routine, uint8_t state, uint8_t param) {
        g_event_routine = static_cast<int8_t>(routine);
        g_event_routine_state = static_cast<int8_t>(state);
        g_event_routine_param = param;
        std::memset(g_commu_work, 0, sizeof g_commu_work);
    }
    // The pad has to be set before the routine runs, or the routine would act on the keys of the
    // frame before.
    static void frame(uint16_t held = 0) {
        kit_hold_pad(held);
        text_frame_begin();
        evt_run_global_event_routine();
    }
    // The released frame makes the next press a new one. Tests use frame with a key instead when
    // they must check the state before a further frame changes it.
    static void press(uint16_t keys) {
        frame(keys);
        frame(0);
    }
    static bool ended() { return g_event_routine == 0; }
    TempDir dir_;
};

TEST_F(CommuScreens, TheMusicListOffersTheHallsTracksAndRestoresTheMusicItFound) {
    // Member 6 has job 3, which is building 2, so the hall's progress of 5 decides how long the
    // list is.
    CommuBuilder(B, 180, 180).building(2, COMMU_KIND_HALL, 0, 0, 5).member(6, 3);
    // Started before the screen opens, because the screen has to remember this number and bring it
    // back on leaving.
    sys_play_music(40, 0);
    ASSERT_EQ(g_current_music, 40);
    // The second CommuBuilder ran after SetUp, so the button map is set once more.
    g_button_map[MENU_BUTTON_CONFIRM] = CONFIRM;
    g_button_map[MENU_BUTTON_CANCEL] = CANCEL;
    start(24, 2, 6);
    for (int i = 0; i < 5; ++i) frame();  // the panel slides in
    ASSERT_EQ(g_commu_screen_state, 1);
    // Left from track 0 wraps to the last track, which shows the length of the list without
    // stepping through it.
    press(MENU_KEY_LEFT);
    EXPECT_EQ(g_commu_music_screen.cursor, 5) << "tracks 0..5 at progress 5";
    press(MENU_KEY_RIGHT);
    EXPECT_EQ(g_commu_music_screen.cursor, 0);
    press(MENU_KEY_RIGHT);  // track 1, music 7

    frame(CONFIRM);  // play: the music found fades out over 10 frames, then track 1 fades in
    EXPECT_EQ(g_music_fade_steps, 10u);
    // A stop value of 1 goes with the fade-out that ends the music, 0 with the fade-in of the new
    // track one frame later.
    EXPECT_EQ(g_music_fade_stop, 1u);
    frame();
    EXPECT_EQ(g_current_music, 7);
    EXPECT_EQ(g_music_fade_steps, 8u);
    EXPECT_EQ(g_music_fade_stop, 0u);
    frame(CONFIRM);  // the same track again: faded out and shown stopped
    EXPECT_EQ(g_current_music, MUSIC_NONE);
    EXPECT_EQ(g_music_fade_steps, 10u);
    frame();
    EXPECT_EQ(g_current_music, MUSIC_NONE);
    press(MENU_KEY_LEFT);  // track 0, music 0
    frame(CONFIRM);
    frame();
    EXPECT_EQ(g_current_music, 0);

    frame(CANCEL);  // leave
    EXPECT_EQ(g_commu_screen_state, 2);
    frame();  // the chosen track fades out
    EXPECT_EQ(g_music_fade_steps, 10u);
    // The music found on entry comes back only after the chosen track's fade-out has been started
    // in the frame before.
    frame();
    EXPECT_EQ(g_current_music, 40);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(g_message_id, 90);
    EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
    frame();
    EXPECT_EQ(g_event_routine_state, 2) << "waits for the message";
    // Clearing the request lets the routine finish; until then it stays in state 2 however many
    // frames pass.
    g_mode_request = 0;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(ended());
    EXPECT_EQ(g_current_music, 40);

    struct Case {
        uint8_t progress;
        int16_t last;
    } cases[] = {{39, 39}, {200, 39}};
    // Progress 39 reaches the last track, and a progress of 200 must be held to the same 39
    // instead of moving the cursor past the list.
    for (const Case& c : cases) {
        g_commu_buildings[2].progress = c.progress;
        start(24, 2, 6);
        for (int i = 0; i < 5; ++i) frame();
        press(MENU_KEY_LEFT);
        EXPECT_EQ(g_commu_music_screen.cursor, c.last);
    }
}

// The high half of work is the outcome and the low half the item's category, so 0x31 is outcome 3
// for category 1. An outcome is handed over completely or not at all: with 98 held, a doubled item
// would make 100, so both stay with the member although one would still fit. The outcome 9 is
// answered like an item still in process.
TEST_F(CommuScreens, TheWorkshopHandsBackItsResultWholeOrKeepsIt) {
    struct Case {
        uint8_t work;
        uint8_t held;  // the count the party already has of item 12
        uint16_t message;
        int8_t state_after;
        uint8_t gained;
        bool kept;
    } cases[] = {
        {0x00, 0, 94, 2, 0, true},   {0x10, 0, 100, 1, 0, true},  {0x20, 0, 101, 1, 2, false},
        {0x20, 98, 102, 1, 0, true}, {0x31, 0, 103, 1, 1, false}, {0x30, 99, 214, 1, 0, true},
        {0x40, 0, 104, 1, 1, false}, {0x40, 99, 215, 1, 0, true}, {0x90, 0, 100, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.work));
        g_inventory = Inventory{};
        const uint8_t category = c.work & 15;
        if (c.held) {
            g_inventory.ids[category][0] = 12;
            g_inventory.counts[category][0] = c.held;
        }
        // In order: active, job, trip_item, work and mark.
        g_commu_members[3] = {1, 4, 12, c.work, 0};
        start(25, 0, 3);
        frame();
        EXPECT_EQ(g_message_id, c.message);
        EXPECT_EQ(g_event_routine_state, c.state_after);
        EXPECT_EQ(sys_count_item(category, 12, false), c.held + c.gained);
        // Handing over clears both the work and the item, which frees the member for a new order;
        // a refused hand-over must keep both, or the item would be lost.
        EXPECT_EQ(g_commu_members[3].work, c.kept ? c.work : 0);
        EXPECT_EQ(g_commu_members[3].trip_item, c.kept ? 12 : 0);
        g_mode_request = 0;
    }
}

TEST_F(CommuScreens, TheItemListRefusesAnEmptySlotAndAFlagBit3ItemAndHandsOverAnother) {
    MenuSoundProbe sounds_;  // after the driver's reset
    // The item with bit 3 set goes first and ends in the question whether to choose again; the
    // second round starts afresh with the bit clear.
    for (uint8_t flags : {uint8_t{0x08}, uint8_t{0}}) {
        SCOPED_TRACE(int(flags));
        g_item_records[12].use_flags = flags;
        g_inventory = Inventory{};
        g_inventory.ids[0][0] = 12;
        g_inventory.counts[0][0] = 3;
        g_commu_members[3] = {1, 4, 0, 0, 0};
        // State 4 goes straight to the choice of an item, past the hand-over of a finished one.
        start(25, 4, 3);
        frame();
        EXPECT_EQ(g_message_id, 96);
        g_mode_request = 0;
        frame();  // the list opens and slides in
        ASSERT_TRUE(g_menu_windows[0].active);
        // The window takes input only once its sub_state is back to 0, with x at its resting place
        // of 80.
        for (int i = 0; i < 10; ++i) frame();
        ASSERT_EQ(g_menu_windows[0].sub_state, 0);
        EXPECT_EQ(g_menu_windows[0].x, 80);
        press(MENU_KEY_DOWN);
        EXPECT_EQ(g_menu_windows[0].bytes[MW_LIST_CURSOR], 1);
        sounds_.clear();
        // The bag holds one item, so row 1 is empty; the refusal must leave the step at 2 with the
        // list still open.
        press(CONFIRM);
        EXPECT_TRUE(sounds_.played(MENU_SOUND_REFUSE));
        EXPECT_EQ(g_commu_screen_step, 2);
        press(MENU_KEY_UP);
        sounds_.clear();
        frame(CONFIRM);
        EXPECT_TRUE(sounds_.played(MENU_SOUND_TRADE));
        // The pick is stored on the member for both kinds of item. Bit 3 is answered afterwards by
        // message 235, before anything leaves the bag.
        EXPECT_EQ(g_commu_members[3].trip_item, 12);
        for (int i = 0; i < 12 && g_mode_request != REQUEST_MESSAGE; ++i) frame();
        if (flags) {
            EXPECT_EQ(g_message_id, 235);
            EXPECT_EQ(g_commu_screen_step, 6);
            EXPECT_EQ(sys_count_item(0, 12, false), 3) << "the item stays in the bag";
            g_mode_request = 0;
            frame();
            EXPECT_EQ(g_message_id, 99) << "choose again?";
            g_mode_request = 0;
            continue;
        }
        EXPECT_EQ(g_message_id, 97);
        // Moving the count on while the message is open shows that the mark is taken at the
        // hand-over and not at the pick.
        g_battle_count = B + 3;
        g_mode_request = 0;
        frame();
        EXPECT_EQ(sys_count_item(0, 12, false), 2);
        // The category is 0, so the work byte is just the outcome in its high half.
        EXPECT_EQ(g_commu_members[3].work, WORK_IN_PROCESS << 4);
        EXPECT_EQ(g_commu_members[3].mark, B + 3);
        for (int i = 0; i < 4; ++i) frame();
        EXPECT_TRUE(ended());
    }
    g_item_records[12].use_flags = 0;
}

// The item list's help line names what the data lacks for the item under the cursor: a
// description its definition does not name (text 0, drawn as it stands) or one whose text is
// empty, once; a described item and an empty row say nothing.
TEST_F(CommuScreens, AnItemUnderTheCursorWithoutADescriptionIsNamed) {
    // Text 31 is cut to its terminator: it exists but is empty, which is a different report from
    // the undefined text 0.
    std::map<uint16_t, std::vector<uint8_t>> texts = numbered_texts(240);
    texts[31] = {0};
    const std::vector<uint8_t> block = system_text_block(texts);
    std::memcpy(g_data_image + DATA_SYSTEM_TEXT, block.data(), block.size());
    std::vector<ItemRecord> items(g_item_records, g_item_records + ITEM_COUNT);  // as the other tests leave them
    // Names and titles get a short text so that only descriptions can be reported as missing.
    for (ItemRecord& r : g_item_records) std::memcpy(r.name, "\x27\x28", 3);
    uint8_t titles[sizeof g_list_titles];
    std::memcpy(titles, g_list_titles, sizeof titles);
    for (auto& title : g_list_titles) std::memcpy(title, "\x27\x28", 3);
    // Row 0 has a description, row 1 has text 0, row 2 is empty and row 3 points at the empty text
    // 31.
    const uint8_t rows[] = {12, 13, 0, 14};
    const uint16_t descriptions[] = {30, 0, 0, 31};
    g_inventory = Inventory{};
    for (int r = 0; r < 4; ++r) {
        g_inventory.ids[0][r] = rows[r];
        g_inventory.counts[0][r] = rows[r] ? 1 : 0;
        g_item_records[rows[r]].description = descriptions[r];
    }
    g_commu_members[3] = {1, 4, 0, 0, 0};
    start(25, 4, 3);
    frame();
    g_mode_request = 0;
    for (int i = 0; i < 11; ++i) frame();
    ASSERT_EQ(g_menu_windows[0].sub_state, 0);
    // A missing text is reported once, so earlier reports have to be forgotten or the expected
    // lines might not appear.
    sys_forget_missing_texts();
    testing::internal::CaptureStderr();
    // The second pass over the same rows must add nothing to the output.
    for (int twice = 0; twice < 2; ++twice) {
        for (int down = 0; down < 3; ++down) press(MENU_KEY_DOWN);
        ASSERT_EQ(g_menu_windows[0].bytes[MW_LIST_CURSOR], 3);
        for (int up = 0; up < 3; ++up) press(MENU_KEY_UP);
    }
    // The order follows the cursor's first way down: row 1 gives one line, and row 3 gives two,
    // one for the text and one for the item that uses it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarn: item 0:13's description is undefined\n"
              "tarn: system text 31 is empty\n"
              "tarn: item 0:14's description is empty\n");
    sys_forget_missing_texts();
    std::copy(items.begin(), items.end(), g_item_records);
    std::memcpy(g_list_titles, titles, sizeof titles);
}

TEST_F(CommuScreens, RecordPagesRunLeaveThenJoinThenEventsAndEmptyLogsHandOverToRoutine6) {
    start(26, 0, 0);
    frame();
    EXPECT_EQ(g_event_routine, EVENT_ROUTINE_MESSAGE_216);
    EXPECT_EQ(g_field_flags & COMMU_PARTY_FROZEN, 0) << "no data file loaded";
    evt_finish_event_routine();

    // The pages are counted per log in the order leaves, joins, events. Eight events fill one page
    // and a ninth opens a second, while eight leaves already need two.
    struct Case {
        uint8_t leaves, joins, events;
        uint8_t pages[3];
    } cases[] = {{0, 0, 8, {0, 0, 1}}, {1, 0, 9, {1, 0, 2}}, {8, 21, 1, {2, 2, 1}}};
    for (const Case& c : cases) {
        g_commu_leave_count = c.leaves;
        g_commu_join_count = c.joins;
        g_commu_event_count = c.events;
        for (int i = 0; i < c.events; ++i) g_commu_event_log[i] = {COMMU_LOG_SHOP, 9};
        for (int i = 0; i < c.leaves; ++i) g_commu_leave_log[i] = 4;
        std::memcpy(g_commu_member_names[9], "\x41\x42\x43", 4);
        start(26, 0, 0);
        frame();
        frame();  // loaded
        frame();  // pages counted
        for (int k = 0; k < 3; ++k) EXPECT_EQ(g_commu_record_screen.pages[k], c.pages[k]);
    }
    // 9 events and a leave: the leave page first, then the two event pages, then round again.
    g_commu_leave_count = 1;
    g_commu_join_count = 0;
    // Only the counts are set, since the log entries written by the loop above are still in place.
    g_commu_event_count = 9;
    start(26, 0, 0);
    for (int i = 0; i < 3; ++i) frame();
    // The marker would be overwritten if drawing the page stored a member's name, as the event
    // pages do.
    g_name_strings[0][0] = 0x7F;
    frame();
    EXPECT_EQ(g_name_strings[0][0], 0x7F) << "the leave page names no event";
    press(MENU_KEY_RIGHT);
    EXPECT_EQ(g_commu_record_screen.page, 1);
    EXPECT_STREQ(reinterpret_cast<char*>(g_name_strings[0]), "ABC");
    // Three pages in all: from page 1 right leads to 2 and then back to 0, and left from 0 leads
    // to 2.
    press(MENU_KEY_RIGHT);
    press(MENU_KEY_RIGHT);
    EXPECT_EQ(g_commu_record_screen.page, 0);
    press(MENU_KEY_LEFT);
    EXPECT_EQ(g_commu_record_screen.page, 2);
    frame(CONFIRM);
    frame();
    EXPECT_EQ(g_event_routine_state, 3);
    EXPECT_EQ(g_commu_event_count, 9) << "the logs are read, never cleared";
    frame();
    frame();
    EXPECT_TRUE(ended());
}

}  // namespace
