/*
 * Checks the camp menu's windows one at a time, without running the menu around them. Each test
 * puts a window into slot 12, makes it the current one and calls the window step or a painter
 * directly. Movement tests read the coordinates and the sub-state after every step. Drawing tests
 * begin a text frame, draw, and compare the recorded trace with that of another state or of a
 * shared painter. The window's parameter bytes, word[0] and list carry the inputs, and some draws
 * write results back into them.
 */
#include "menus/camp/camp_windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ui/menu_windows.h"
#include "core/ui/panel_painters.h"
#include "core/party/characters.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "support/kits/camp_frames.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"
#include "support/doubles/text_doubles.h"

namespace {

class CampWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        camp_frames_reset({0, 1, 2});
        // Frame layouts as a loaded table leaves them: ended.
        for (PanelFrameLayout& l : g_panel_frames) l.entries[0].glyph = FRAME_LAYOUT_END;
        text_frame_begin();
    }
    static MenuWindow& window(uint8_t state, uint8_t sub_state, int x, int y) {
        // Every call reuses slot 12 and clears it, so a reference from an earlier call then shows
        // the new window's contents.
        MenuWindow& w = g_menu_windows[12];
        std::memset(&w, 0, sizeof w);
        w.active = 1;
        w.type = MENU_WINDOW_CAMP;
        w.state = state;
        w.sub_state = sub_state;
        w.x = static_cast<int16_t>(x);
        w.y = static_cast<int16_t>(y);
        // The step functions take no argument and work on the current window, so this must point
        // at the slot before any of them runs.
        g_current_window = &w;
        return w;
    }
};

// One slide: the window state and sub-state that select it, the axis it moves along, and its two
// ends. p2 and p3 are needed only where the end depends on the window's parameters.
struct SlideCase {
    uint8_t state, sub_state;
    char axis;
    int16_t start, end;
    uint8_t p2 = 0, p3 = 0;
};

// Runs the slide until it stops; answers the frames, -1 when it went past its end or never stopped.
int run_to_rest(MenuWindow& w, char axis, int16_t end, void (*step)()) {
    const int start = axis == 'x' ? w.x : w.y;
    for (int frame = 1; frame <= 40; ++frame) {
        step();
        const int at = axis == 'x' ? w.x : w.y;
        // The direction comes from start and end, so one check covers both ways: going from 98 to
        // 182, 183 is too far; going from 98 to 17, 16 is.
        if (end > start ? at > end : at < end) return -1;
        // A slide reports that it is done by clearing the sub-state. Stopping short of the end is
        // as wrong as passing it, so both answer -1.
        if (w.sub_state == 0) return at == end ? frame : -1;
    }
    return -1;
}

TEST_F(CampWindowsTest, EverySlideOfTheSubStatesStopsExactlyOnItsEnd) {
    // Some ends are worked out from a parameter: {0, 6} with p2 = 2 stops at the third member row,
    // 62 + 54 * 2 = 170, and {5, 4} with p2 = 1 at the second, 116. State 11 runs 75 further right
    // when p3 is 1: 150 to 320 becomes 225 to 395.
    const SlideCase cases[] = {
        {0, 1, 'x', 98, 182}, {0, 2, 'x', 98, 17}, {0, 3, 'x', 182, 92}, {0, 4, 'x', 17, 92},
        {0, 5, 'y', 170, 62}, {0, 6, 'y', 62, 62 + 54 * 2, 2}, {0, 7, 'x', 98, -300}, {0, 8, 'x', -300, 17},
        {0, 9, 'x', 98, 320}, {0, 10, 'x', 320, 182},
        {1, 1, 'x', 200, 320}, {1, 2, 'x', 320, 200}, {2, 1, 'x', 16, -100}, {2, 2, 'x', -100, 16},
        {3, 1, 'y', 42, -20}, {3, 2, 'y', -20, 42}, {4, 1, 'y', 16, -20}, {4, 2, 'y', -20, 16},
        {5, 1, 'x', 137, 320}, {5, 2, 'x', 320, 17 + 120}, {5, 3, 'y', 116, 62}, {5, 4, 'y', 62, 62 + 54, 1},
        {5, 5, 'x', 137, -180}, {5, 6, 'x', -180, 137},
        {6, 1, 'x', 166, 320}, {6, 2, 'x', 320, 166}, {7, 1, 'x', 45, -110}, {7, 2, 'x', -100, 45},
        {8, 1, 'x', 45, -110}, {8, 2, 'x', -100, 45}, {9, 1, 'y', 16, -20}, {9, 2, 'y', -20, 16},
        {11, 1, 'x', 150, 320}, {11, 2, 'x', 320, 150}, {11, 1, 'x', 225, 395, 0, 1}, {11, 2, 'x', 395, 225, 0, 1},
        {12, 1, 'x', 17, -200}, {12, 2, 'x', -200, 17}, {12, 3, 'x', 152, 320}, {12, 4, 'x', 320, 152},
        {13, 1, 'y', 38, -20}, {13, 2, 'y', -20, 38},
        {16, 1, 'x', 165, 320}, {16, 2, 'x', 320, 165}, {16, 3, 'x', 165, 17}, {16, 4, 'x', 17, 165},
        {17, 1, 'x', 150, 320}, {17, 2, 'x', 320, 150}, {17, 3, 'x', 17, 150}, {17, 4, 'x', 150, 17},
        {18, 1, 'x', 17, -200}, {18, 2, 'x', -200, 17}, {18, 3, 'x', 152, 320}, {18, 4, 'x', 320, 152},
        {19, 1, 'x', 150, 320}, {19, 2, 'x', 320, 150}, {20, 1, 'x', 150, 320}, {20, 2, 'x', 320, 150},
    };
    // The case {5, 2} writes its end as 17 + 120, in step with this x; change one and the other
    // has to follow.
    g_menu_windows[4].x = 17;  // the member panels in the left column
    for (const SlideCase& c : cases) {
        MenuWindow& w = window(c.state, c.sub_state, c.axis == 'x' ? c.start : 50, c.axis == 'y' ? c.start : 50);
        w.bytes[CW_P2] = c.p2;
        w.bytes[CW_P3] = c.p3;
        // The coordinate across the slide is kept and compared afterwards, so a slide that also
        // drifts on the other axis fails.
        const int other = c.axis == 'x' ? w.y : w.x;
        EXPECT_GT(run_to_rest(w, c.axis, c.end, menu_window_type6), 0)
            << "state " << int(c.state) << " sub-state " << int(c.sub_state);
        EXPECT_EQ(c.axis == 'x' ? w.y : w.x, other);
    }
}

TEST_F(CampWindowsTest, StatesWithoutMovesAndStillWindowsStayPut) {
    for (uint8_t state : {10, 14, 15}) {
        // These states have no slide for sub-state 1, so the step must leave it at 1 as well as
        // leaving the position alone. A cleared sub-state would claim that a move had finished.
        MenuWindow& w = window(state, 1, 40, 60);
        menu_window_type6();
        EXPECT_EQ(w.x, 40);
        EXPECT_EQ(w.y, 60);
        EXPECT_EQ(w.sub_state, 1) << int(state);
    }
    // Here the state is one that does have slides, and sub-state 0 alone keeps the window still.
    MenuWindow& w = window(CW_MONEY, 0, 40, 60);
    menu_window_type6();
    EXPECT_EQ(w.x, 40);
}

TEST_F(CampWindowsTest, TheSharedSlidesStopExactlyOnTheirEnds) {
    struct Case {
        void (*slide)();
        char axis;
        int16_t start, end;
    };
    const Case cases[] = {
        {menu_slide_window_out_up, 'y', 38, -20},       {menu_slide_window_in_top, 'y', -20, 16},
        {menu_slide_window_in_mid, 'y', -20, 38},       {menu_slide_window_out_left_far, 'x', 17, -200},
        {menu_slide_window_in_left_near, 'x', -200, 17}, {menu_slide_window_out_right, 'x', 152, 320},
        {menu_slide_window_in_right, 'x', 320, 152},
    };
    for (const Case& c : cases) {
        // These slides are called directly and not chosen by state, so any state will do. The
        // sub-state starts at 1 so that its fall to 0 can mark the end.
        MenuWindow& w = window(CW_CURSOR, 1, c.axis == 'x' ? c.start : 0, c.axis == 'y' ? c.start : 0);
        EXPECT_GT(run_to_rest(w, c.axis, c.end, c.slide), 0) << c.end;
    }
}

TEST_F(CampWindowsTest, IconRowRestartsItsGrowOnlyWhenTheCursorChanges) {
    MenuWindow& w = window(CW_ICONS, 0, 104, 42);
    // CW_P2 is the cursor and CW_P3 the cursor at the last draw. Making them equal means that the
    // first draw sees no change.
    w.bytes[CW_P2] = 2;
    w.bytes[CW_P3] = 2;
    std::vector<int> grow;
    for (int i = 0; i < 5; ++i) {
        menu_draw_camp_icons(&w);
        grow.push_back(w.word[0]);
    }
    // word[0] counts the growth up by one per draw and holds at 3.
    EXPECT_EQ(grow, (std::vector<int>{1, 2, 3, 3, 3}));
    w.bytes[CW_P2] = 3;
    menu_draw_camp_icons(&w);
    // The draw that notices the new cursor sets the count to 0 and remembers the cursor; the
    // growth starts with the draw after it, which gives 1.
    EXPECT_EQ(w.word[0], 0);
    EXPECT_EQ(w.bytes[CW_P3], 3);
    menu_draw_camp_icons(&w);
    EXPECT_EQ(w.word[0], 1);
}

TEST_F(CampWindowsTest, RefusedCampVisitDrawsItsIconDarker) {
    MenuWindow& w = window(CW_ICONS, 0, 104, 42);
    w.bytes[CW_P2] = w.bytes[CW_P3] = 0;
    // The growth is already at its limit and the cursor unchanged, so both draws show the icon at
    // the same size and only the refusal byte can make them differ.
    w.word[0] = 3;
    text_frame_begin();
    menu_draw_camp_icons(&w);
    const auto allowed = text_frame_trace();
    w.bytes[CW_P4] = 1;
    text_frame_begin();
    menu_draw_camp_icons(&w);
    const auto refused = text_frame_trace();
    // The lines are compared by index, so the traces must be equally long: a refused icon changes
    // a line and neither adds nor drops one.
    ASSERT_EQ(allowed.size(), refused.size());
    int differing = 0;
    for (size_t i = 0; i < allowed.size(); ++i) differing += allowed[i] != refused[i];
    EXPECT_EQ(differing, 1) << "only icon 6, which the cursor is not on";
}

TEST_F(CampWindowsTest, TextLineWithoutTextDrawsOnlyItsFrame) {
    // The text block holds one text, under number 18, and is copied into the data image where the
    // window looks it up. word[0] is that number, with 0 for no text.
    const std::vector<uint8_t> texts = system_text_block({{18, glyph_text("HERO")}});
    std::memcpy(g_data_image + DATA_SYSTEM_TEXT, texts.data(), texts.size());
    MenuWindow& w = window(CW_TEXT_LINE, 0, 20, 16);
    text_frame_begin();
    menu_window_type6();
    const auto empty = text_frame_trace();
    w.word[0] = 18;
    text_frame_begin();
    menu_window_type6();
    const auto shown = text_frame_trace();
    EXPECT_FALSE(empty.empty());
    EXPECT_LT(empty.size(), shown.size());
    // The frame's lines may come before or after those of the text in the trace, so either end of
    // the longer trace may match.
    EXPECT_TRUE(std::equal(empty.begin(), empty.end(), shown.begin()) ||
                std::equal(empty.rbegin(), empty.rend(), shown.rbegin()));
}

TEST_F(CampWindowsTest, MemberPanelsDrawTheirOwnPositionBadge) {
    std::vector<std::vector<std::string>> traces;
    for (uint8_t p = 0; p < 3; ++p) {
        MenuWindow& w = window(CW_MEMBER, 0, 92, 62);
        w.bytes[CW_P2] = p;
        text_frame_begin();
        menu_window_type6();
        traces.push_back(text_frame_trace());
        // With the panel at (92, 62) the badge is at 92 + 9 and 62 + 5. All three panels stand in
        // the same place, so what differs between the traces comes from the party position alone.
        const std::string badge = "(101,67";
        int found = 0;
        for (const std::string& line : traces.back()) found += line.find("sprite8") != std::string::npos &&
                                                                line.find(badge) != std::string::npos;
        EXPECT_EQ(found, 1) << int(p);
    }
    EXPECT_NE(traces[0], traces[1]);
    EXPECT_NE(traces[1], traces[2]);
}

TEST_F(CampWindowsTest, GeneListGathersTheOwnedGenesAndAnswersTheOneUnderTheCursor) {
    MenuWindow& w = window(CW_GENES, 0, 150, 40);
    text_frame_begin();
    menu_window_type6();
    const auto empty = text_frame_trace();
    EXPECT_EQ(w.bytes[CW_P4], 0);

    // Bit n stands for gene n + 1, so bits 0, 5 and 17 are genes 1, 6 and 18.
    g_owned_genes = (1u << 0) | (1u << 5) | (1u << 17);
    struct Case {
        uint8_t cursor, gene;
    };
    // The cursor counts owned genes and not bits, so row 1 answers gene 6. Rows past the third, 3
    // and even 200, answer 0 in CW_P4.
    for (const Case& c : {Case{0, 1}, Case{1, 6}, Case{2, 18}, Case{3, 0}, Case{200, 0}}) {
        w.bytes[CW_P3] = c.cursor;
        text_frame_begin();
        menu_window_type6();
        EXPECT_EQ(w.bytes[CW_P4], c.gene) << int(c.cursor);
    }
    // Row 9 lies below the three genes, so no entry is chosen and the trace grows by the listed
    // rows themselves.
    w.bytes[CW_P3] = 9;
    text_frame_begin();
    menu_window_type6();
    const auto three = text_frame_trace();
    EXPECT_GT(three.size(), empty.size()) << "the empty list draws no rows";
    g_owned_genes = 0;
    text_frame_begin();
    menu_window_type6();
    // The cursor byte is still 9 here and was 0 for the first empty trace, so an empty list must
    // look the same wherever the cursor is.
    EXPECT_EQ(text_frame_trace(), empty);
}

TEST_F(CampWindowsTest, CharacterCardsDrawOneCardPerIdAndGreyAFixedCharacter) {
    uint8_t ids[2] = {1, 2};
    MenuWindow& w = window(CW_CARDS, 0, 150, 40);
    // The window only points at the ids, so the array has to outlive every draw made through it.
    // CW_P2 says how many of them to use.
    w.list = ids;
    auto trace = [&](uint8_t count) {
        w.bytes[CW_P2] = count;
        text_frame_begin();
        menu_window_type6();
        return text_frame_trace();
    };
    const auto none = trace(0), one = trace(1), two = trace(2);
    EXPECT_TRUE(none.empty());
    // Each card costs the same number of trace lines, and a count of 0 draws nothing, not even a
    // frame.
    EXPECT_EQ(two.size(), 2 * one.size());
    // The roster bit is set on the record of id 1, the only card in a one-card draw, so the trace
    // has to change.
    g_character_records[g_character_slot_of_id[1]].roster |= ROSTER_KEPT;
    EXPECT_NE(trace(1), one);
}

TEST_F(CampWindowsTest, ChoiceBoxDrawsTheRowsOfItsLabelSet) {
    for (int i = 0; i < CAMP_CHOICE_LABEL_COUNT; ++i) {
        const std::vector<uint8_t> t = glyph_text(std::string(1, static_cast<char>('A' + i)));
        // Each label is cleared before its single letter is copied in, so no end of a longer text
        // is left behind it.
        std::memset(g_camp_choice_labels[i], 0, sizeof g_camp_choice_labels[i]);
        std::memcpy(g_camp_choice_labels[i], t.data(), t.size());
    }
    MenuWindow& w = window(CW_CHOICE_BOX, 0, 100, 60);
    auto trace = [&](uint8_t set, uint8_t marked, uint8_t cursor) {
        w.bytes[CW_P2] = set;
        w.bytes[CW_P3] = marked;
        w.bytes[CW_P4] = cursor;
        text_frame_begin();
        menu_window_type6();
        return text_frame_trace();
    };
    // 255 matches no row, which leaves the plain box. Its size then depends only on the number of
    // rows: set 4 has fewer than set 1, and set 1 fewer than set 0.
    const size_t one = trace(4, 255, 255).size(), two = trace(1, 255, 255).size(), three = trace(0, 255, 255).size();
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
    EXPECT_EQ(trace(5, 255, 255), trace(6, 255, 255));
    EXPECT_NE(trace(2, 255, 255), trace(0, 255, 255)) << "other labels";
    // The same row 1 is drawn once under the cursor and once as marked. Both cost the same number
    // of lines but have to look different.
    const auto cursor = trace(0, 255, 1), marked = trace(0, 1, 255);
    EXPECT_GT(cursor.size(), three) << "the cursor row is drawn over its shadow";
    EXPECT_EQ(marked.size(), cursor.size());
    EXPECT_NE(marked, cursor);
}

}  // namespace

// The same panel is drawn twice, through the camp window and by calling the shared painter with
// matching arguments. Equal traces prove that the window hands each of its bytes to the right
// argument.
TEST_F(CampWindowsTest, ComparisonPanelLiftsTheChosenSlotAndTheMarkNotThePositionOrFlag) {
    uint8_t ids[6] = {1, 2, 3, 4, 5, 6};
    auto camp = [&](uint8_t chosen, uint8_t mark, uint8_t position) {
        MenuWindow& w = window(CW_COMPARE, 0, 165, 62);
        w.list = ids;
        w.bytes[CW_P2] = chosen;
        w.bytes[CW_P3] = mark;
        w.bytes[CW_P4] = position;
        w.bytes[CW_P5] = 1;
        text_frame_begin();
        menu_window_type6();
        return text_frame_trace();
    };
    // The painter reads the cursor and the mark from a list window, so a temporary one carries
    // them. The position and the flag are plain arguments, the flag fixed at 1 to match CW_P5.
    auto painter = [&](uint8_t cursor, uint8_t mark, uint8_t position) {
        MenuWindow list{};
        list.bytes[MW_LIST_CURSOR] = cursor;
        list.bytes[MW_LIST_MARK] = mark;
        text_frame_begin();
        sys_draw_equip_compare_panel(sys_record_of_party_position(position), 165, 62, ids, 1, &list);
        return text_frame_trace();
    };
    // The cases cover no chosen slot, a chosen slot alone, and a slot with a mark, each at another
    // party position, so bytes handed over in the wrong order would show.
    EXPECT_EQ(camp(255, 255, 2), painter(255, 255, 2));
    EXPECT_EQ(camp(3, 255, 1), painter(3, 255, 1));
    EXPECT_EQ(camp(0, 4, 0), painter(0, 4, 0));
    // This guards the equalities above: if the chosen slot had no effect on the picture, they
    // would hold without proving anything.
    EXPECT_NE(camp(3, 255, 1), camp(255, 255, 1));
}
