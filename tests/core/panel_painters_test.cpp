/*
 * Checks the menu panel painters by recording what they draw as lines of text. A test sets up the
 * global game state, runs a painter under trace_of, and then either looks for the same lines that
 * a direct drawing call produces or counts the lines holding a given position, picture or colour.
 * Comparing with a direct call keeps most tests free of the trace format, while the counting ones
 * depend on its exact spelling. The confirm prompt is tested by its answer and choice instead of
 * its drawing.
 */
#include "core/panel_painters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/area_change.h"
#include "core/character_record.h"
#include "core/game_state.h"
#include "core/items.h"
#include "core/menu_windows.h"
#include "core/window_toolkit.h"
#include "core/text.h"
#include "menus/menus.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "support/glyph_encoder.h"
#include "support/text_doubles.h"

namespace {

using Lines = std::vector<std::string>;

// Each call begins a new frame record, so calls must follow one another and not nest. The lines
// are returned by value, which lets a test keep a panel's trace while it records the expected one.
Lines trace_of(const std::function<void()>& draw) {
    text_frame_begin();
    draw();
    return text_frame_trace();
}

// True when `part` appears in `whole` as one run of lines.
bool contains_run(const Lines& whole, const Lines& part) {
    // An empty part is turned down first. std::search finds an empty range at the very start, so
    // an expected trace that drew nothing would otherwise match almost any panel.
    return !part.empty() && std::search(whole.begin(), whole.end(), part.begin(), part.end()) != whole.end();
}

// Counts lines, not occurrences: a line that holds the piece twice adds one.
int count_with(const Lines& lines, const std::string& piece) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(piece) != std::string::npos; }));
}

class PanelPaintersTest : public ::testing::Test {
protected:
    // The game state is cleared before the record is filled in, so the order matters if the
    // records are part of it. Member 1 ends up with full HP and AP, and each test changes just the
    // values it is about.
    void SetUp() override {
        text_doubles_reset();
        std::memset(&g_game_state, 0, sizeof g_game_state);
        std::memset(g_button_labels, 0, sizeof g_button_labels);
        std::memset(g_button_rows, 0, sizeof g_button_rows);
        g_frame_counter = 0;
        g_area_flags = 0;
        g_pad1 = PadState{};
        // Circle and cross are the two buttons that answer the prompt in ConfirmPromptKeys.
        g_button_map[7] = PAD_CIRCLE;
        g_button_map[8] = PAD_CROSS;
        CharacterRecord& r = g_character_records[1];
        r.character_id = 1;
        r.level = 12;
        r.current.max_hp = 100;
        r.current.max_ap = 40;
        r.hp = 100;
        r.ap = 40;
    }
};

TEST_F(PanelPaintersTest, StatusPanelColoursHpAndKeepsTheLowHpBit) {
    struct Case {
        uint16_t hp;
        bool greyed;
        uint8_t colour;
        bool low_bit;
    };
    // With a maximum of 100, 20 HP counts as low and 25 does not. The last case shows that greying
    // replaces the warning colour but leaves the status bit to follow the HP.
    const Case cases[] = {
        {1, false, TEXT_HIGHLIGHT, true}, {20, false, TEXT_WARNING, true}, {25, false, TEXT_NORMAL, false},
        {100, false, TEXT_NORMAL, false}, {20, true, TEXT_GREYED, true},
    };
    for (const Case& c : cases) {
        CharacterRecord& r = g_character_records[1];
        r.hp = c.hp;
        r.status = c.low_bit ? 0 : CHAR_STATUS_LOW_HP;  // the painter must set or clear it
        const Lines panel = trace_of([&] { sys_draw_character_panel(10, 20, 1, c.greyed); });
        char hp[16];
        std::snprintf(hp, sizeof hp, "%3d/   ", c.hp);
        // The panel is drawn at (10,20), so its HP text, 22 right and 31 down, lands at (32,51).
        // The string holds only the current value, with blanks for the maximum, because the two
        // parts can differ in colour.
        const Lines want = trace_of([&] { sys_draw_ascii_small(32, 51, c.colour, hp); });
        EXPECT_TRUE(contains_run(panel, want)) << c.hp << (c.greyed ? " greyed" : "");
        EXPECT_EQ((r.status & CHAR_STATUS_LOW_HP) != 0, c.low_bit) << c.hp;
    }
}

TEST_F(PanelPaintersTest, StatusPanelMarksKnockOutsAndLowAp) {
    CharacterRecord& r = g_character_records[1];
    r.knockout_count = 2;
    r.ap = 0;
    const Lines panel = trace_of([] { sys_draw_character_panel(0, 0, 1, false); });
    // HP is full here, so the warning colour on the maximum comes from the knock-out count alone.
    EXPECT_TRUE(contains_run(panel, trace_of([] { sys_draw_ascii_small(22, 31, TEXT_WARNING, "   /100"); })));
    EXPECT_TRUE(contains_run(panel, trace_of([] { sys_draw_ascii_small(22, 39, TEXT_HIGHLIGHT, "  0/   "); })));
    // Out of a maximum of 40, an AP of 0 is highlighted and 9 gets the warning colour.
    r.ap = 9;
    const Lines low = trace_of([] { sys_draw_character_panel(0, 0, 1, false); });
    EXPECT_TRUE(contains_run(low, trace_of([] { sys_draw_ascii_small(22, 39, TEXT_WARNING, "  9/   "); })));
}

TEST_F(PanelPaintersTest, ExperiencePanelShowsDashesAtTheLastLevel) {
    g_character_records[1].level = 99;
    // The last argument chooses the figure: 1 shows what is needed for the next level, 0 the
    // experience so far. Level 99 puts dashes in place of the first only; the second still shows
    // its number, right-aligned in eight places.
    const Lines next = trace_of([] { sys_draw_experience_panel(0, 0, 1, 1); });
    EXPECT_TRUE(contains_run(next, trace_of([] { sys_draw_ascii_large(30, 7, 0, "NEXT"); })));
    EXPECT_TRUE(contains_run(next, trace_of([] { sys_draw_ascii_large(5, 26, 0, "--------"); })));
    g_character_records[1].experience = 12345;
    const Lines exp = trace_of([] { sys_draw_experience_panel(0, 0, 1, 0); });
    EXPECT_TRUE(contains_run(exp, trace_of([] { sys_draw_ascii_large(5, 26, 0, "   12345"); })));
}

TEST_F(PanelPaintersTest, PlayTimeColonBlinksOnceASecond) {
    g_play_time[0] = 3;
    g_play_time[1] = 7;
    for (int frame = 0; frame < 30; frame++) {
        g_play_time[3] = static_cast<uint8_t>(frame);
        const Lines t = trace_of([] { sys_draw_play_time_panel(0, 0); });
        // The colon makes two glyph lines in frames 0 to 14 and none in 15 to 29. The digits are
        // drawn in every frame without adding to this count, as the zero in the second half shows.
        EXPECT_EQ(count_with(t, "glyph="), frame < 15 ? 2 : 0) << frame;
        EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_ascii_large(28, 4, 0, "03"); })));
        EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_ascii_large(60, 4, 0, "07"); })));
    }
}

TEST_F(PanelPaintersTest, ButtonRowGreysOtherButtonsAndUnavailableOnes) {
    // Three bytes take in the terminating zero along with the two letters.
    for (uint8_t label : {3, 8, 18}) std::memcpy(g_button_labels[label], "AB", 3);
    g_button_rows[2] = ButtonRow{3, {3, 8, 18, 0}};
    // Gives one character per button, the last digit of its clut: 0 for normal, 7 for grey. It
    // works because each label "AB" makes just one line with glyph 27. The 255 passed to the
    // painter puts the cursor on no button.
    auto colours = [] {
        const Lines t = trace_of([] { sys_draw_button_row(0, 0, 2, 255); });
        std::string out;
        for (const std::string& l : t)
            if (l.find("glyph=27 ") != std::string::npos) out += l.substr(l.find("clut=0x780") + 10, 1);
        return out;
    };
    EXPECT_EQ(colours(), "077");  // no world map flag, neither item held
    g_area_flags = 1;
    sys_add_key_item(15);
    EXPECT_EQ(colours(), "000");
    // All three buttons are available now, so the two grey ones are grey only because the cursor
    // is on button 1.
    const Lines cursor = trace_of([] { sys_draw_button_row(0, 0, 2, 1); });
    EXPECT_EQ(count_with(cursor, "clut=0x7807 glyph=27 "), 2);
    // Centred: two characters start 22 - 12 pixels into the button.
    EXPECT_EQ(count_with(cursor, "glyph=27 (10,4 "), 1);
}

TEST_F(PanelPaintersTest, ConfirmPromptKeys) {
    struct Case {
        uint8_t choice;
        uint16_t pressed;
        bool answered;
        uint8_t choice_after;
    };
    // Cross answers 0 whatever was chosen, circle answers with the present choice, left selects 1
    // and right selects 0 without answering, and no key changes nothing.
    const Case cases[] = {
        {1, PAD_CROSS, true, 0},  {0, PAD_CROSS, true, 0},  {1, PAD_CIRCLE, true, 1}, {0, PAD_CIRCLE, true, 0},
        {0, PAD_LEFT, false, 1},  {1, PAD_RIGHT, false, 0}, {1, 0, false, 1},
    };
    for (const Case& c : cases) {
        g_subscreen_choice = c.choice;
        g_pad1.now = g_pad1.pressed = c.pressed;
        text_frame_begin();
        // The choice is cast to int for the message, since a uint8_t would be printed as a
        // character.
        EXPECT_EQ(sys_run_confirm_choice(), c.answered) << int(c.choice) << "/" << c.pressed;
        EXPECT_EQ(g_subscreen_choice, c.choice_after) << int(c.choice) << "/" << c.pressed;
    }
}

TEST_F(PanelPaintersTest, SaveSlotPanelDrawsFacesOnlyForKnownIds) {
    SaveSlotSummary s{};
    std::memcpy(s.leader_name, "ABCDE", 5);
    s.member_ids[0] = 0;
    s.member_ids[1] = 12;   // from a damaged save: no such face
    s.member_ids[2] = 255;  // none
    s.level = 7;
    const Lines t = trace_of([&] { sys_draw_save_slot_panel(3, 0, 0, &s); });
    EXPECT_EQ(count_with(t, "size=40,48"), 1);
    EXPECT_EQ(count_with(t, " (86,2,"), 1);
    // Id 11 is drawn and 12 is not, so the two cases enclose the limit of the known faces.
    s.member_ids[1] = 11;
    EXPECT_EQ(count_with(trace_of([&] { sys_draw_save_slot_panel(3, 0, 0, &s); }), "size=40,48"), 2);
    // An empty slot draws no face and no name.
    const Lines empty = trace_of([] { sys_draw_save_slot_panel(3, 0, 0, nullptr); });
    EXPECT_EQ(count_with(empty, "size=40,48"), 0);
}

TEST_F(PanelPaintersTest, CharacterFourShowsItsLaterFace) {
    // The two entries have different u values, so the trace tells which was used: character 4
    // takes entry 4 while g_event_module is 7 and entry 11 once it is 8.
    g_face_pictures[4] = FacePicture{4, 0, 0, 0};
    g_face_pictures[11] = FacePicture{44, 0, 0, 0};
    g_event_module = 7;
    EXPECT_EQ(count_with(trace_of([] { sys_draw_character_face(0, 0, 4, 0); }), "uv=4,0"), 1);
    g_event_module = 8;
    EXPECT_EQ(count_with(trace_of([] { sys_draw_character_face(0, 0, 4, 0); }), "uv=44,0"), 1);
}

}  // namespace

namespace {

TEST_F(PanelPaintersTest, ComparePanelLiftsTheCursorSlotAndPreviewsOnRequest) {
    CharacterRecord& r = g_character_records[1];
    r.current.attack = 33;
    MenuWindow w{};
    w.bytes[MW_LIST_CURSOR] = 1;
    w.bytes[MW_LIST_MARK] = 255;
    const uint8_t ids[6] = {};
    // The 1 before the window asks for no stat markers; the 0 in the second call brings them out.
    const Lines plain = trace_of([&] { sys_draw_equip_compare_panel(1, 0, 0, ids, 1, &w); });
    EXPECT_TRUE(contains_run(plain, trace_of([] { sys_draw_ascii_small(49, 28, 0, " 33"); })));
    // Slot 1 (row y 98) is drawn grey in place and again 2 pixels higher.
    EXPECT_EQ(count_with(plain, "(8,98,"), 1);
    EXPECT_EQ(count_with(plain, "(8,96,"), 1);
    // Rows are 13 pixels apart, so slot 2 is at 98 + 13 = 111. It has no copy at 109, which shows
    // that only the cursor's slot is lifted.
    EXPECT_EQ(count_with(plain, "(8,111,"), 1);
    EXPECT_EQ(count_with(plain, "(8,109,"), 0);
    EXPECT_EQ(count_with(plain, "uv=152,224"), 0);
    const Lines preview = trace_of([&] { sys_draw_equip_compare_panel(1, 0, 0, ids, 0, &w); });
    EXPECT_EQ(count_with(preview, "(81,"), 4);  // a marker cell per stat
}

TEST_F(PanelPaintersTest, CandidatePanelGreysAnItemTheMemberCannotWear) {
    CharacterRecord& r = g_character_records[1];
    r.current.attack = 41;
    // Both signs of an unusable item are checked: the attack figure turns grey and the window box
    // is dimmed.
    const Lines t = trace_of([] { sys_draw_equip_candidate_panel(0, 0, 1, 1, 5); });
    EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_ascii_small(44, 8, TEXT_GREYED, " 41"); })));
    EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_window_box(3, 3, 108, 48, BOX_DIMMED, 0); })));
}

}  // namespace
