// The community menu (routine 14) driven by the pad a frame at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/ui/message_window.h"
#include "events/global_events.h"
#include "extras/community/commu_menu.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "field/field.h"
#include "menus/menu_input.h"
#include "menus/services/shop_stock.h"
#include "support/doubles/text_doubles.h"
#include "support/kits/menu_sounds.h"
#include "support/kits/pad_kit.h"
#include "tests/extras/community/commu_fixture.h"

namespace {

constexpr uint32_t B = 300;
constexpr uint16_t CONFIRM = 0x20, CANCEL = 0x40;
constexpr uint16_t UP = MENU_KEY_UP, DOWN = MENU_KEY_DOWN, LEFT = MENU_KEY_LEFT, RIGHT = MENU_KEY_RIGHT;

CommuPageCursor cursor_on(uint8_t page, uint8_t column) {
    if (page == 0) return {0, 0, column};
    if (page <= 8) return {1, static_cast<uint8_t>((page - 1) / 4), static_cast<uint8_t>((page - 1) % 4 + 1)};
    return {2, static_cast<uint8_t>(page - 9), column};
}

TEST(CommuMenuCursor, EachPageAndDirectionLeadsToItsPage) {
    // Up, down, left, right from each page; the idle strip remembers column 2, the job boxes 1.
    const uint8_t expected[COMMU_PAGE_COUNT][4] = {
        {6, 2, 9, 9},   {0, 5, 10, 2}, {0, 6, 1, 3},  {0, 7, 2, 4},  {0, 8, 3, 10}, {1, 0, 11, 6},
        {2, 0, 5, 7},   {3, 0, 6, 8},  {4, 0, 7, 11}, {11, 10, 0, 0}, {9, 11, 4, 1}, {10, 9, 8, 5},
    };
    const uint16_t dirs[4] = {UP, DOWN, LEFT, RIGHT};
    for (uint8_t p = 0; p < COMMU_PAGE_COUNT; ++p) {
        for (int d = 0; d < 4; ++d) {
            CommuPageCursor c = cursor_on(p, p == 0 ? 2 : 1);
            ASSERT_EQ(mini_commu_cursor_page(c), p);
            EXPECT_TRUE(mini_commu_move_page_cursor(c, dirs[d]));
            EXPECT_EQ(mini_commu_cursor_page(c), expected[p][d]) << "page " << int(p) << " direction " << d;
        }
    }
    // The column carries through the idle strip and the job boxes.
    CommuPageCursor c = cursor_on(3, 1);
    mini_commu_move_page_cursor(c, UP);
    mini_commu_move_page_cursor(c, UP);
    EXPECT_EQ(mini_commu_cursor_page(c), 7);
}

class CommuMenu : public ::testing::Test {
protected:
    static void buttons() {
        g_button_map[MENU_BUTTON_CONFIRM] = CONFIRM;
        g_button_map[MENU_BUTTON_CANCEL] = CANCEL;
        g_pad1 = {};
        g_pad_repeat_latch = g_pad_repeat_delay = 0;
    }
    // The menu of the community built, at its first frame.
    void open_menu() {
        buttons();
        g_commu_state.level = 10;
        g_event_routine = 14;
        g_event_routine_state = 3;
        g_commu_screen_state = 0;
        frame(0);
        sounds_.clear();
    }
    static void frame(uint16_t held) {
        kit_hold_pad(held);
        text_frame_begin();
        mini_commu_menu_routine();
    }
    // Presses and releases.
    void press(uint16_t keys) {
        frame(keys);
        frame(0);
    }
    void presses(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) press(k);
    }
    static uint8_t under() { return mini_commu_cursor_page(g_commu_page_cursor); }
    MenuSoundProbe sounds_;
};

TEST_F(CommuMenu, PagesOpenOnlyWhereSomethingIsAndMovesAreRefusedOnClosedFullOrSamePages) {
    CommuBuilder(B, 180, 180).member(0, 0).member(1, 2).member(2, 2).member(3, 2).member(4, 9);  // four open tiles
    open_menu();
    // The empty special-job box refuses; tile 5 is closed in area 180.
    presses({LEFT, DOWN});  // page 10
    ASSERT_EQ(under(), 10);
    press(CONFIRM);
    EXPECT_TRUE(sounds_.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(g_commu_screen_state, COMMU_MENU_PICK_PAGE);
    presses({RIGHT, DOWN});  // page 5
    ASSERT_EQ(under(), 5);
    sounds_.clear();
    press(CONFIRM);
    EXPECT_TRUE(sounds_.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(g_commu_screen_state, COMMU_MENU_PICK_PAGE);

    // The idle strip opens; member 0 cannot stay on its own page, nor join full tile 2 or closed 5.
    presses({DOWN});  // idle
    sounds_.clear();
    press(CONFIRM);
    EXPECT_TRUE(sounds_.played(MENU_SOUND_ACCEPT));
    EXPECT_EQ(g_commu_screen_state, COMMU_MENU_PAGE);
    EXPECT_EQ(g_event_routine_param, 0);
    press(CONFIRM);  // member 0 chosen
    EXPECT_EQ(g_commu_screen_step, COMMU_STEP_PICK_TARGET);
    EXPECT_EQ(g_commu_help_id, 68);
    for (std::initializer_list<uint16_t> way : {std::initializer_list<uint16_t>{}, {DOWN, RIGHT}, {DOWN}}) {
        presses(way);
        sounds_.clear();
        press(CONFIRM);
        EXPECT_TRUE(sounds_.played(MENU_SOUND_REFUSE)) << int(under());
        EXPECT_EQ(g_commu_members[0].job, 0);
        EXPECT_EQ(g_commu_screen_step, COMMU_STEP_PICK_TARGET);
    }
    EXPECT_EQ(under(), 6);
    EXPECT_EQ(g_commu_help_id, 68);  // a closed tile's target help
}

TEST_F(CommuMenu, AMoveResetsTheMembersMarkTripAndWork) {
    CommuBuilder(B, 180, 180).member(7, 9, 40, 3, 0x21).member(8, 9);
    open_menu();
    presses({LEFT, CONFIRM});  // page 9, the outside work
    ASSERT_EQ(g_event_routine_param, 9);
    presses({RIGHT, LEFT, RIGHT});  // member 8, 7, 8... back to the second
    presses({LEFT, CONFIRM});       // member 7
    presses({DOWN, LEFT});          // target: page 10, then page 4
    ASSERT_EQ(under(), 4);
    EXPECT_EQ(g_commu_help_id, 105);  // an empty open tile
    g_battle_count = B + 5;
    sounds_.clear();
    press(CONFIRM);
    EXPECT_TRUE(sounds_.played(MENU_SOUND_PICK));
    const CommuMember& m = g_commu_members[7];
    EXPECT_EQ(m.job, 4);
    EXPECT_EQ(m.mark, B + 5);
    EXPECT_EQ(m.trip_item, 0);
    EXPECT_EQ(m.work, 0);
    EXPECT_EQ(g_commu_members[8].job, 9);
    EXPECT_EQ(g_commu_screen_step, COMMU_STEP_PICK_ENTRY);
    EXPECT_EQ(g_commu_help_id, 181);
    EXPECT_EQ(under(), 9) << "the page cursor comes back";
    EXPECT_EQ(g_commu_menu.entry, 0) << "the entry stays on a member who is there";
    // The last member moves away: the empty page refuses a confirm.
    presses({CONFIRM, DOWN, DOWN, CONFIRM});  // member 8 to page 11
    EXPECT_EQ(g_commu_members[8].job, 11);
    sounds_.clear();
    press(CONFIRM);
    EXPECT_TRUE(sounds_.played(MENU_SOUND_REFUSE));
    press(CANCEL);
    EXPECT_EQ(g_commu_screen_state, COMMU_MENU_PICK_PAGE);
}

TEST_F(CommuMenu, TheSameBuildIsANoOpAndAnotherResetsMembersAndProgress) {
    CommuBuilder(B, 180, 180)
        .building(0, COMMU_KIND_WORKSHOP, 0, 0, 0, 0)
        .member(3, 1, 50, 12, 0x10)
        .building(1, COMMU_KIND_SHOP, 2, 1, 6, 9);
    open_menu();
    // Tile 1: the building, the workshop kind (9) again, yes.
    presses({DOWN, CONFIRM, CONFIRM});
    ASSERT_EQ(g_commu_screen_step, COMMU_STEP_PICK_KIND);
    EXPECT_EQ(g_commu_menu.target, COMMU_KIND_WORKSHOP - 4);
    press(CONFIRM);
    ASSERT_EQ(g_commu_screen_step, COMMU_STEP_CONFIRM_BUILD);
    EXPECT_EQ(g_commu_help_id, 61);
    g_battle_count = B + 7;
    press(CONFIRM);
    EXPECT_EQ(g_commu_screen_state, COMMU_MENU_PICK_PAGE);
    EXPECT_EQ(g_commu_members[3].trip_item, 12) << "the workshop keeps its item";
    EXPECT_EQ(g_commu_members[3].mark, B - 50);

    // Now a gift house: the member starts over and the item is gone.
    presses({CONFIRM, CONFIRM});
    for (int i = 0; i < 6; ++i) press(UP);  // kind 13 -> 7
    ASSERT_EQ(g_commu_menu.target, COMMU_KIND_GIFTS - 4);
    EXPECT_EQ(g_commu_help_id, 148);
    presses({CONFIRM, CONFIRM});
    EXPECT_EQ(g_commu_buildings[0].kind, COMMU_KIND_GIFTS);
    EXPECT_EQ(g_commu_buildings[0].progress, 0);
    EXPECT_EQ(g_commu_buildings[0].mark, B + 7);
    EXPECT_EQ(g_commu_members[3].trip_item, 0);
    EXPECT_EQ(g_commu_members[3].work, 0);
    EXPECT_EQ(g_commu_members[3].mark, B + 7);

    // Tile 2's shop: the variant lists start on its own lines; no on the question goes back to
    // the second list with its help; the same lines again change nothing.
    presses({RIGHT, CONFIRM, CONFIRM, CONFIRM});
    ASSERT_EQ(g_commu_screen_step, COMMU_STEP_PICK_VARIANT);
    EXPECT_EQ(g_commu_menu.variant, 2);
    EXPECT_EQ(g_commu_help_id, 69);
    press(CONFIRM);
    ASSERT_EQ(g_commu_screen_step, COMMU_STEP_PICK_VARIANT2);
    EXPECT_EQ(g_commu_menu.variant2, 1);
    EXPECT_EQ(g_commu_help_id, 70);
    presses({CONFIRM, RIGHT, CONFIRM});
    EXPECT_EQ(g_commu_screen_step, COMMU_STEP_PICK_VARIANT2);
    EXPECT_EQ(g_commu_help_id, 70);
    presses({CONFIRM, CONFIRM});
    EXPECT_EQ(g_commu_buildings[1].progress, 6);
    EXPECT_EQ(g_commu_buildings[1].mark, B - 9);
}

TEST_F(CommuMenu, ClosingUpdatesTheSpecialScoresAndTheShops) {
    CommuBuilder(B, 180, 180).member(10, COMMU_JOB_SPECIAL_A).building(0, COMMU_KIND_SHOP);
    g_commu_talk_object = nullptr;
    open_menu();
    frame(CANCEL);
    EXPECT_EQ(g_event_routine_state, 4);
    EXPECT_EQ(g_commu_help_id, COMMU_HELP_NONE);
    frame(0);  // the party's sounds back
    EXPECT_EQ(g_party_file & 0x80, 0x80);
    frame(0);
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_EQ(g_commu_state.special_score_a, 5);  // member 10's aptitude 1
    EXPECT_EQ(g_commu_buildings[0].progress, 1);
}

TEST_F(CommuMenu, TheRoutineAsksThenLoadsAndTheMenuDrawsClosedTilesGreyed) {
    CommuBuilder(B, 176, 175).member(0, 0);
    buttons();
    g_event_routine = 14;
    g_event_routine_state = 0;
    g_message_id = 0;
    g_mode_request = 0;
    mini_commu_menu_routine();
    EXPECT_EQ(g_message_id, 248);
    EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
    mini_commu_menu_routine();
    EXPECT_EQ(g_event_routine_state, 0) << "waits while the message is open";
    g_mode_request = 0;
    g_message_id = 249;
    mini_commu_menu_routine();
    EXPECT_EQ(g_event_routine_state, 1);
    mini_commu_menu_routine();  // load
    g_commu_screen_state = 9;
    mini_commu_menu_routine();  // loaded: the screen bytes cleared
    EXPECT_EQ(g_event_routine_state, 3);
    EXPECT_EQ(g_commu_screen_state, 0);
    frame(0);
    const std::vector<std::string> t = text_frame_trace();
    // Area 176 opens one tile: the seven others are dimmed window boxes (grey 72).
    int dimmed = 0;
    for (const std::string& line : t) dimmed += line.find("rgb=72,72,72") != std::string::npos;
    EXPECT_GT(dimmed, 0);
    // Tile 2 refuses in area 176.
    presses({DOWN, RIGHT});
    ASSERT_EQ(under(), 2);
    sounds_.clear();
    press(CONFIRM);
    EXPECT_TRUE(sounds_.played(MENU_SOUND_REFUSE));
}

}  // namespace
