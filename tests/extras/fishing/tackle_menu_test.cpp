// The tackle menu on a fishing-spot fixture, through the game loop with the pad: the rod and lure
// lists of the equipment page, the fish list, the guide with its page change and demonstrations,
// and closing back to the ready state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_hud.h"
#include "extras/fishing/fishing_panels.h"
#include "platform/frame_loop.h"
#include "support/doubles/text_doubles.h"
#include "support/kits/fishing_kit.h"

namespace {

// Plays the tackle menu through the pad and checks the bag, the cursors, the sounds and the drawn
// texts. A test fills the accessory category, walks in with open, to_list or to_tab, and then taps
// keys. The menu's position is split between two objects: the angler's nested states tell the tab
// bar, a page and its steps apart, and the panel's mode says which list or page is up. Opening,
// closing and page changes take several passes, so the helpers wait for a state, with a limit.
// Loops over cases end the kit and set it up again, so no case inherits the menu or bag of the one
// before.
constexpr uint16_t CONFIRM = FISHING_KEY_CAST, CANCEL = FISHING_KEY_QUIT;
constexpr uint16_t UP = FISHING_KEY_UP, DOWN = FISHING_KEY_DOWN, LEFT = FISHING_KEY_LEFT, RIGHT = FISHING_KEY_RIGHT;
constexpr uint16_t PAGE_DOWN = 0x0008;

ObjectHead& angler() { return mini_angler_head(); }
EffectObject& panel() { return mini_tackle_panel(); }
// Within the equipment page, 1 is the choice between the rod and lure rows and 2 is an active
// list. A confirm in a list goes back to 1 whether or not it changed anything.
uint8_t page_step() { return angler().sub_sub_state; }

// The accessory category holding exactly these (id, count) entries from slot 0.
void bag(const std::vector<std::pair<uint8_t, uint8_t>>& entries) {
    // Ids and counts are separate arrays matched by slot, so both are cleared; otherwise a slot
    // could keep the count of an earlier case.
    std::memset(g_inventory.ids[3], 0, sizeof g_inventory.ids[3]);
    std::memset(g_inventory.counts[3], 0, sizeof g_inventory.counts[3]);
    for (size_t i = 0; i < entries.size(); i++) {
        g_inventory.ids[3][i] = entries[i].first;
        g_inventory.counts[3][i] = entries[i].second;
    }
}
// All 128 entries in use: the given ones first, then other accessories.
void full_bag(const std::vector<std::pair<uint8_t, uint8_t>>& entries) {
    bag(entries);
    for (size_t i = entries.size(); i < 128; i++) {
        // The fillers run through ids 1 to 27 and so stay below 28, the first lure the tests use.
        // They take up entries without adding a rod or lure to the lists.
        g_inventory.ids[3][i] = static_cast<uint8_t>(1 + i % 27);
        g_inventory.counts[3][i] = 1;
    }
}
uint8_t count(uint8_t id) { return sys_count_item(3, id, false); }

class Tackle : public ::testing::Test {
protected:
    void SetUp() override {
        fishing_kit_reset();
        for (int id = LURE_FIRST; id < LURE_FIRST + LURE_COUNT; id++) g_accessory_records[id].icon = 10;
        for (int id = ROD_FIRST; id < ROD_FIRST + ROD_COUNT; id++) g_accessory_records[id].icon = 11;
        bag({});
    }
    void TearDown() override { fishing_kit_end(); }

    // The tap runs passes of its own and may already bring the state about, so the condition is
    // tried once before waiting. The result is false if the limit runs out; it is returned as a
    // bool because GoogleTest's ASSERT macros work only in functions returning void, like the
    // helpers below.
    static bool tap_until(uint16_t button, const std::function<bool()>& done, int limit = 60) {
        fishing_tap(button);
        return done() || fishing_run_until(done, limit);
    }
    // From the ready state to the tab bar with the equipment page shown.
    static void open() {
        ASSERT_TRUE(fishing_kit_to_ready());
        fishing_tap(FISHING_KEY_TACKLE);
        // Sub-state 2 is the tab bar, the same value that a cancel from a page comes back to.
        ASSERT_TRUE(fishing_run_until([] { return angler().state == ANGLER_TACKLE_MENU && angler().sub_state == 2; }, 100));
    }
    // On to the rod list (or with `lures` the lure list), a list active.
    static void to_list(bool lures) {
        open();
        ASSERT_TRUE(tap_until(CONFIRM, [] { return page_step() == 1; }));
        if (lures) {
            ASSERT_TRUE(tap_until(DOWN, [] { return page_step() == 1 && panel().mode == TACKLE_LURE_LIST; }));
        }
        fishing_tap(CONFIRM);
        ASSERT_EQ(page_step(), 2);
        fishing_pass(0);  // the list drawn with the cursor's slot
    }
    // Takes 1 for the fish list or 2 for the guide. The equipment page has neither of the two
    // modes waited for here, so it is reached through open and a confirm instead.
    static void to_tab(int tab) {
        open();
        for (int i = 0; i < tab; i++) fishing_tap(RIGHT);
        fishing_tap(CONFIRM);
        const uint8_t shown = tab == 1 ? TACKLE_FISH_SHOWN : TACKLE_GUIDE_SHOWN;
        ASSERT_TRUE(fishing_run_until([shown] { return panel().mode == shown; }, 60));
    }
    // Finds the leading object of the running demonstration, or null if there is none. The search
    // starts behind the fixed slots, and the kind and mode tests pass over the companions, which
    // demos counts as well.
    static EffectObject* demo() {
        for (int n = FISHING_FIXED_SLOTS; n < EFFECT_OBJECT_COUNT; n++) {
            EffectObject& o = g_effect_objects[n];
            if (o.flags && o.slot == 26 && o.kind == DEMO_MAIN && o.mode >= TACKLE_DEMO_START) return &o;
        }
        return nullptr;
    }
    static int demos() {
        int n = 0;
        for (int i = FISHING_FIXED_SLOTS; i < EFFECT_OBJECT_COUNT; i++)
            n += g_effect_objects[i].flags && g_effect_objects[i].slot == 26;
        return n;
    }
};

TEST_F(Tackle, ARodSwapPutsTheOldRodBackUnlessItCannotGoBack) {
    // Rod 49 is in use after each reset and 47 is the one chosen. A swap needs somewhere to put
    // 49: a free entry, a stack of 49 below 99, or the entry that 47 leaves when its last one is
    // taken. With two of 47 in a full bag that entry stays in use, so the swap is refused.
    struct Case {
        const char* what;
        bool full;
        uint8_t chosen_count;
        uint8_t old_count;  // 49 in the bag before
        bool swaps;
    } cases[] = {
        {"room", false, 2, 0, true},
        {"the old rod's stack grows", false, 2, 5, true},
        {"the old rod's stack at 99", false, 2, 99, false},
        {"a full category", true, 2, 0, false},
        {"a full category, the chosen's last one frees its entry", true, 1, 0, true},
    };
    for (const Case& c : cases) {
        fishing_kit_end();
        SetUp();
        std::vector<std::pair<uint8_t, uint8_t>> e = {{47, c.chosen_count}};
        if (c.old_count) e.push_back({49, c.old_count});
        if (c.full) full_bag(e);
        else bag(e);
        to_list(false);
        ASSERT_EQ(tackle_rod_slot(panel()), 0) << c.what;
        // Sounds are counted from the next pass on, which leaves out those played while the menu
        // was being opened.
        const int from = g_fishing_kit.pass + 1;
        fishing_tap(CONFIRM);
        EXPECT_EQ(page_step(), 1) << c.what;
        EXPECT_EQ(g_fishing_rod, c.swaps ? 47 : 49) << c.what;
        // A swap moves one rod each way: with two of 47 and five of 49 the bag ends with one and
        // six. A refusal leaves both counts as they were and plays 263 in place of 259.
        EXPECT_EQ(count(47), c.swaps ? c.chosen_count - 1 : c.chosen_count) << c.what;
        EXPECT_EQ(count(49), c.swaps ? c.old_count + 1 : c.old_count) << c.what;
        EXPECT_EQ(fishing_sound_count(259, from), c.swaps ? 1 : 0) << c.what;
        EXPECT_EQ(fishing_sound_count(263, from), c.swaps ? 0 : 1) << c.what;
        if (c.swaps) {
            // The record pointer has to move along with the rod id, or the gauge would go on using
            // the old rod's values.
            EXPECT_EQ(g_rod_record, &g_rod_records[47 - ROD_FIRST]) << c.what;
        }
    }
}

TEST_F(Tackle, TheRodListCursorStaysOnItsRowsAndAConfirmOnNoRodChangesNothing) {
    // The lure in slot 1 is not a rod, so the list has three rows for slots 0, 2 and 3. Four downs
    // stop at row 2, which stands for slot 3 and rod 50; that is four ids after 46, hence the
    // description 50 + 4.
    bag({{46, 1}, {30, 4}, {48, 2}, {50, 1}});
    to_list(false);
    EXPECT_EQ(tackle_rod_count(panel()), 3);
    for (int i = 0; i < 4; i++) fishing_tap(DOWN);
    EXPECT_EQ(tackle_rod_cursor(panel()), 2);
    // Slot and description follow the cursor when the list is next run, so one idle pass comes
    // before they are read.
    fishing_pass(0);
    EXPECT_EQ(tackle_rod_slot(panel()), 3);
    EXPECT_EQ(tackle_description(panel()), 50 + 4);

    // No rods at all: the confirm plays 259 and goes back to the rows.
    fishing_kit_end();
    SetUp();
    bag({{30, 4}});
    to_list(false);
    const int from = g_fishing_kit.pass + 1;
    fishing_tap(CONFIRM);
    EXPECT_EQ(page_step(), 1);
    EXPECT_EQ(g_fishing_rod, 49);
    EXPECT_EQ(fishing_sound_count(259, from), 1);
}

// Twelve lures of one each, none on the line: the list scrolled to its bottom shows rows 3..11.
TEST_F(Tackle, TheLastLureOfItsKindGoesOnTheLineAndTheShrunkListPullsItsTopUp) {
    std::vector<std::pair<uint8_t, uint8_t>> e;
    for (uint8_t id = 28; id < 40; id++) e.push_back({id, 1});
    bag(e);
    // With nothing on the line no lure comes back into the bag, so the list really gets one entry
    // shorter.
    g_fishing_lure = 0;
    g_fishing_lure_count = 0;
    to_list(true);
    EXPECT_EQ(tackle_lure_last(panel()), 11);
    fishing_tap(PAGE_DOWN);
    // The list shows nine rows. A page down would move the top from 0 to 9, but the last index 11
    // less 8 allows only 3, so row 0 now stands for lure 31. Once that is taken, the last index is
    // 10 and the top must drop to 2 to keep the nine rows filled.
    EXPECT_EQ(tackle_lure_top(panel()), 3) << "at most the last index less 8";
    EXPECT_EQ(tackle_lure_cursor(panel()), 0);
    fishing_tap(CONFIRM);
    EXPECT_EQ(g_fishing_lure, 31);
    EXPECT_EQ(g_fishing_lure_count, 1);
    EXPECT_EQ(count(31), 0);
    EXPECT_EQ(tackle_lure_top(panel()), 2);
    EXPECT_EQ(tackle_lure_last(panel()), 10);
    EXPECT_EQ(page_step(), 1);
}

TEST_F(Tackle, TheLureOnTheLineChangesNothingAndAnotherComesBackToTheBag) {
    bag({{31, 2}, {33, 1}});
    to_list(true);
    fishing_tap(CONFIRM);
    EXPECT_EQ(g_fishing_lure, 31);
    EXPECT_EQ(count(31), 2) << "the lure already on the line";
    EXPECT_EQ(page_step(), 1);
    // The first confirm went back to the rows, so this one enters the lure list again before the
    // cursor moves to lure 33. Putting 33 on the line uses up its only copy and returns 31, which
    // grows from 2 to 3.
    fishing_tap(CONFIRM);
    fishing_tap(DOWN);
    fishing_tap(CONFIRM);
    EXPECT_EQ(g_fishing_lure, 33);
    EXPECT_EQ(count(33), 0);
    EXPECT_EQ(count(31), 3);
}

TEST_F(Tackle, PageKeysOfTheLureList) {
    // A page is nine rows. With 20 lures the top goes to 9, within the limit of 19 - 8 = 11, and
    // the cursor keeps its row. With nine or fewer there is nothing to scroll, so the cursor jumps
    // to the last row instead: 8 for nine lures, 4 for five.
    struct Case {
        int lures;
        int downs;  // rows moved down first
        uint16_t key;
        int top, row;
    } cases[] = {
        {9, 0, PAGE_DOWN, 0, 8},   // exactly 9: the last row
        {5, 0, PAGE_DOWN, 0, 4},
        {20, 0, PAGE_DOWN, 9, 0},
        {20, 3, PAGE_DOWN, 9, 3},
        {12, 0, 0x0004, 0, 0},
        {12, 4, 0x0004, 0, 0},     // the top already 0: the cursor to row 0
    };
    for (const Case& c : cases) {
        fishing_kit_end();
        SetUp();
        std::vector<std::pair<uint8_t, uint8_t>> e;
        // Lure ids run from 28 to 45, so the remainder starts them over after 18; of 20 lures the
        // last two entries are 28 and 29 again.
        for (int i = 0; i < c.lures; i++) e.push_back({static_cast<uint8_t>(28 + i % 18), 1});
        bag(e);
        to_list(true);
        for (int i = 0; i < c.downs; i++) fishing_tap(DOWN);
        fishing_tap(c.key);
        EXPECT_EQ(tackle_lure_top(panel()), c.top) << c.lures << " " << c.downs;
        EXPECT_EQ(tackle_lure_cursor(panel()), c.row) << c.lures << " " << c.downs;
    }
}

TEST_F(Tackle, TheLureListScrollsAtItsEdgesAndTakesNoKeysWhileItScrolls) {
    std::vector<std::pair<uint8_t, uint8_t>> e;
    for (uint8_t id = 28; id < 40; id++) e.push_back({id, 1});
    bag(e);
    to_list(true);
    for (int i = 0; i < 8; i++) fishing_tap(DOWN);
    EXPECT_EQ(tackle_lure_cursor(panel()), 8);
    // The cursor is on row 8, the last one visible, so this press scrolls the list instead. Single
    // passes are used from here on because a tap runs more than one and would hide at which pass
    // the list takes keys again.
    fishing_pass(DOWN);
    EXPECT_EQ(tackle_lure_top(panel()), 1);
    // Letting the key go makes the next down a new press, so the scroll under way is what keeps it
    // from counting.
    fishing_pass(0);
    fishing_pass(DOWN);  // still scrolling
    EXPECT_EQ(tackle_lure_top(panel()), 1);
    fishing_pass(0);
    fishing_pass(0);
    fishing_pass(DOWN);
    EXPECT_EQ(tackle_lure_top(panel()), 2);
}

TEST_F(Tackle, TheFishListStartsAtTheFirstRecordAndFlipsRoundTheKinds) {
    to_tab(1);
    EXPECT_EQ(tackle_current(panel()), 0) << "no records: kind 0";
    fishing_pass(0);
    // The comparison portrait is drawn with the frame counter set back by one, to match the pass
    // just traced, and the counter is restored right after.
    g_frame_counter--;
    const auto unknown = text_trace_of([] { mini_draw_fish_portrait(128, 91, FISH_KIND_UNKNOWN); });
    g_frame_counter++;
    EXPECT_TRUE(trace_contains_run(g_fishing_kit.last_trace, unknown));

    fishing_kit_end();
    SetUp();
    g_largest_catch[22] = 150;
    // A size of 0 means no catch, so the search passes kind 5 and stops at 22. That is also the
    // last kind, which is why RIGHT goes on to 0 and LEFT comes back to 22.
    g_largest_catch[5] = 0;
    to_tab(1);
    EXPECT_EQ(tackle_current(panel()), 22);
    ASSERT_TRUE(tap_until(RIGHT, [] { return panel().mode == TACKLE_FISH_SHOWN; }));
    EXPECT_EQ(tackle_current(panel()), 0);
    ASSERT_TRUE(tap_until(LEFT, [] { return panel().mode == TACKLE_FISH_SHOWN; }));
    EXPECT_EQ(tackle_current(panel()), 22);
}

TEST_F(Tackle, ClosingFromAnyPageGivesTheReadyStateBackWithTheMeter) {
    for (int tab = 0; tab < 3; tab++) {
        fishing_kit_end();
        SetUp();
        if (tab == 0) {
            open();
            ASSERT_TRUE(tap_until(CONFIRM, [] { return page_step() == 1; }));
        } else {
            to_tab(tab);
        }
        // Closing takes two cancels, the first from the page to the tab bar (2) and the second
        // from there into closing (4). The meter is waited for separately, since it may still be
        // sliding in when the angler is ready.
        fishing_tap(CANCEL);
        EXPECT_EQ(angler().sub_state, 2) << tab;
        fishing_tap(CANCEL);
        EXPECT_EQ(angler().sub_state, 4) << tab;
        ASSERT_TRUE(fishing_run_until([] { return angler().state == ANGLER_READY; }, 20)) << tab;
        EXPECT_EQ(panel().mode, TACKLE_CLOSED);
        ASSERT_TRUE(fishing_run_until([] { return mini_fishing_object_state(FISHING_SLOT_METER) == METER_SHOWN; }, 20)) << tab;
        EXPECT_TRUE(fishing_kit_to_ready()) << tab;
    }
}

// What the pages draw: the tab's help line, a list row with its count, the guide's lines, title
// and page number.
TEST_F(Tackle, ThePagesDrawTheirTextsInPlace) {
    using Lines = std::vector<std::string>;
    // Both helpers draw the expected text alone and return its trace, which must then turn up as
    // an unbroken run in the trace of the whole menu.
    const auto area = [](uint16_t n, int x, int y) {
        return text_trace_of([=] { sys_draw_text(static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0, 255, sys_area_text(n)); });
    };
    const auto small = [](const char* t, int x, int y) {
        return text_trace_of([=] { sys_draw_ascii_small(static_cast<int16_t>(x), static_cast<int16_t>(y), 0, t); });
    };
    bag({{46, 1}, {48, 3}});
    to_list(false);
    fishing_pass(0);
    // Copied, because last_trace is replaced as further passes run.
    const Lines list = g_fishing_kit.last_trace;
    EXPECT_TRUE(trace_contains_run(list, area(83, 29, 20))) << "the rod list's help";
    EXPECT_TRUE(trace_contains_run(list, small("* 3", 268, 102))) << "the second row's count";
    // Rod 46 is on the first row with a count of one, so no number may stand there; the rows are
    // 13 pixels apart, 89 and 102.
    EXPECT_FALSE(trace_contains_run(list, small("* 1", 268, 89))) << "no count below 2";

    fishing_kit_end();
    SetUp();
    open();
    fishing_tap(RIGHT);
    EXPECT_TRUE(trace_contains_run(g_fishing_kit.last_trace, area(96, 29, 20))) << "the fish list tab's help";
    fishing_tap(RIGHT);
    fishing_tap(CONFIRM);
    ASSERT_TRUE(fishing_run_until([] { return panel().mode == TACKLE_GUIDE_SHOWN; }, 60));
    fishing_pass(0);
    const Lines guide = g_fishing_kit.last_trace;
    EXPECT_TRUE(trace_contains_run(guide, area(114, 45, 89)));
    EXPECT_TRUE(trace_contains_run(guide, area(116, 45, 115)));
    EXPECT_TRUE(trace_contains_run(guide, area(113, 100, 70)));
    // Pages are counted from 0 inside the menu and from 1 on the screen.
    EXPECT_TRUE(trace_contains_run(guide, small("1/6", 241, 210)));
}

// ---------------------------------------------------------------------------------------------
// The guide

TEST_F(Tackle, GuidePagesStepALineEveryFourFramesAndWrap) {
    to_tab(2);
    EXPECT_EQ(demos(), 3) << "page 0: the figure and its two looping companions";
    fishing_tap(UP);  // page 0 to 5, over the wrap
    EXPECT_EQ(tackle_target(panel()), 5);
    EXPECT_EQ(demos(), 0) << "no demonstration while the page changes";
    std::vector<int> lines;
    ASSERT_TRUE(fishing_run_until(
        [&] {
            lines.push_back(tackle_guide_line(panel()));
            return tackle_direction(panel()) == 0;
        },
        60));
    // The tap's two passes were the step's first two frames.
    ASSERT_EQ(lines.size(), 34u);
    for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(lines[i], (54 - static_cast<int>((i + 3) / 4)) % 54) << i;
    EXPECT_EQ(lines.back(), 45);
    EXPECT_EQ(tackle_current(panel()), 5);
    ASSERT_NE(demo(), nullptr);
    // The demonstration is there as soon as the page stands still but needs one more pass to go
    // from its start mode to that of its page.
    fishing_pass(0);
    EXPECT_EQ(demo()->mode, TACKLE_DEMO_PAGE + 5);

    fishing_tap(DOWN);  // 5 to 0
    EXPECT_EQ(tackle_target(panel()), 0);
    ASSERT_TRUE(fishing_run_until([] { return tackle_direction(panel()) == 0; }, 60));
    EXPECT_EQ(tackle_guide_line(panel()), 0);
    EXPECT_EQ(tackle_current(panel()), 0);

    // Leaving the page ends its demonstration.
    fishing_tap(CANCEL);
    fishing_tap(RIGHT);
    fishing_tap(CONFIRM);
    fishing_pass(0);
    EXPECT_EQ(demos(), 0);
}

// One stretch of the demonstration: for this many frames the window and the marker each move by
// the given step every frame.
struct FightRow {
    int frames, window, marker;
};

// The demonstration's window and marker x frame by frame from 106, each kept in its range.
std::vector<std::pair<int, int>> expected_trace(const std::vector<FightRow>& rows) {
    std::vector<std::pair<int, int>> t;
    int w = 106, m = 106;
    for (const FightRow& r : rows)
        for (int i = 0; i < r.frames; i++) {
            // The limits are applied every frame and not at the end of a row, so movement beyond
            // them is lost. On page 4 the window falls from 106 to 90, 74 and 66, then reaches 57
            // and stays there; the later 16 frames of +2 start from 57 and end at 89.
            w = std::min(121, std::max(57, w + r.window));
            m = std::min(148, std::max(65, m + r.marker));
            t.push_back({w, m});
        }
    return t;
}

TEST_F(Tackle, TheDemoFightsOfPagesFourAndFiveFollowTheirRows) {
    const std::vector<FightRow> page4 = {
        {16, -1, -1}, {8, -2, -2}, {8, -1, -1}, {8, -2, -2}, {8, -1, 1},  {16, 0, 1}, {16, 2, 2}, {8, -1, 0}, {8, 0, 1},
        {8, -1, -1},  {8, 0, 0},   {16, 2, 1},  {8, 0, 0},   {8, 2, 1},   {8, -2, -2}, {8, -1, -1}, {8, -1, -1},
    };
    const std::vector<FightRow> page5 = {
        {8, -1, 2},  {8, -1, 1},  {8, -1, -1}, {8, -1, -1}, {16, 0, 1}, {8, -2, -2}, {8, 0, 1}, {16, 2, 1}, {8, 0, 2},
        {8, -1, 1},  {8, -2, -1}, {8, -1, 0},  {8, -1, -1}, {8, 0, 2},  {8, -1, 1},  {8, -2, -2}, {90, -1, 2},
    };
    to_tab(2);
    // A direction of 0 means that the page change is over. Each step waits for it, as the next row
    // of the fight is compared from the first pass after the page has come to rest.
    for (int page = 1; page <= 4; page++)
        ASSERT_TRUE(tap_until(DOWN, [] { return tackle_direction(panel()) == 0; })) << page;
    for (int page : {4, 5}) {
        if (page == 5) {
            ASSERT_TRUE(tap_until(DOWN, [] { return tackle_direction(panel()) == 0; }));
        }
        ASSERT_EQ(tackle_current(panel()), page);
        EffectObject* d = demo();
        ASSERT_NE(d, nullptr);
        std::vector<std::pair<int, int>> want = expected_trace(page == 4 ? page4 : page5);
        // Page 5 starts over from 106 as its last row ends.
        if (page == 5) want.back() = {106, 106};
        std::vector<std::pair<int, int>> got;
        // Both start outside the values expected, so the first pass replaces them.
        int counter_low = 99, counter_high = 0;
        for (size_t i = 0; i < want.size(); i++) {
            fishing_pass(0);
            got.push_back({demo_window_x(*d), demo_marker_x(*d)});
            counter_low = std::min(counter_low, static_cast<int>(demo_counter(*d)));
            counter_high = std::max(counter_high, static_cast<int>(demo_counter(*d)));
        }
        EXPECT_EQ(got, want) << page;
        if (page == 5) {
            EXPECT_EQ(counter_low, 55);
            EXPECT_GT(counter_high, 55);
            EXPECT_LE(counter_high, 60);
            EXPECT_EQ(demo_counter(*d), 55);
            fishing_pass(0);
            // The first step of page 5's first row, -1 and +2, taken from 106 again. Its last row
            // is 90 frames long and leaves the window at 57 and the marker at 148, so the restart
            // is a clear jump.
            EXPECT_EQ(demo_window_x(*d), 106 - 1);
            EXPECT_EQ(demo_marker_x(*d), 106 + 2);
        }
    }
}

}  // namespace
