/*
 * Draws menu panels and windows into a text trace and checks them there: the expected text, box or
 * line is drawn alone, and its trace must occur as a run inside the panel's trace, or the lines
 * holding a given piece are counted. The fixtures reset shared globals and set up character 1; a
 * test then changes records, tables or window bytes, draws, and compares. Some painters also write
 * back, to the low-HP status bit, to flash timers or to list results in the window bytes, so those
 * are read after the draw. The last test leaves the painters and loads table files from a
 * temporary directory, where damaged ones must be refused by name.
 */
#include "core/ui/panel_painters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "core/party/character_record.h"
#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/window_toolkit.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"
#include "menus/menus.h"
#include "menus/window_types.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "support/builders/glyph_encoder.h"
#include "support/doubles/core_doubles.h"
#include "support/builders/table_builder.h"
#include "support/doubles/text_doubles.h"

namespace {

using Lines = std::vector<std::string>;

Lines trace_of(const std::function<void()>& draw) { return text_trace_of(draw); }
bool contains_run(const Lines& whole, const Lines& part) { return trace_contains_run(whole, part); }

// Counts lines, not occurrences: a line that holds the piece twice still counts once. Pieces are
// therefore cut to something one draw writes once, such as a size or the start of a position.
int count_with(const Lines& lines, const std::string& piece) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(piece) != std::string::npos; }));
}

// Gives a test character 1 at full HP and AP over zeroed game state. Tests change only what they
// are about, so the numbers set here (100 HP, 40 AP, level 12) are the base for the thresholds
// they check.
class PanelPaintersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs first, so the text doubles start clean before a test draws anything.
        text_doubles_reset();
        std::memset(&g_game_state, 0, sizeof g_game_state);
        std::memset(g_button_labels, 0, sizeof g_button_labels);
        std::memset(g_button_rows, 0, sizeof g_button_rows);
        g_frame_counter = 0;
        g_area_flags = 0;
        g_pad1 = PadState{};
        // The confirm prompt depends on these two entries: circle answers with the choice as it
        // stands, cross answers 0.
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

// With a maximum of 100, HP 1 is highlighted, 20 is a warning and 25 is already normal. Greying
// replaces the colour but not the bookkeeping: at HP 20 the low-HP bit is still set.
TEST_F(PanelPaintersTest, StatusPanelColoursHpAndKeepsTheLowHpBit) {
    struct Case {
        uint16_t hp;
        bool greyed;
        uint8_t colour;
        bool low_bit;
    };
    const Case cases[] = {
        {1, false, TEXT_HIGHLIGHT, true}, {20, false, TEXT_WARNING, true}, {25, false, TEXT_NORMAL, false},
        {100, false, TEXT_NORMAL, false}, {20, true, TEXT_GREYED, true},
    };
    for (const Case& c : cases) {
        CharacterRecord& r = g_character_records[1];
        r.hp = c.hp;
        // The bit starts as the opposite of what is expected, so a painter that leaves it alone
        // fails in both directions: HP 20 starts clear and must end set, HP 25 starts set and must
        // end clear.
        r.status = c.low_bit ? 0 : CHAR_STATUS_LOW_HP;  // the painter must set or clear it
        const Lines panel = trace_of([&] { sys_draw_character_panel(10, 20, 1, c.greyed); });
        char hp[16];
        std::snprintf(hp, sizeof hp, "%3d/   ", c.hp);
        // The HP text sits 22 right and 31 down from the panel's corner: a panel at (10,20) puts
        // it at (32,51). The test below draws at (0,0) and finds it at (22,31).
        const Lines want = trace_of([&] { sys_draw_ascii_small(32, 51, c.colour, hp); });
        EXPECT_TRUE(contains_run(panel, want)) << c.hp << (c.greyed ? " greyed" : "");
        EXPECT_EQ((r.status & CHAR_STATUS_LOW_HP) != 0, c.low_bit) << c.hp;
    }
}

// The current value and the maximum are matched as two strings of seven characters at one
// position, because they are coloured apart. A knockout count turns the maximum to the warning
// colour even though HP is full.
TEST_F(PanelPaintersTest, StatusPanelMarksKnockOutsAndLowAp) {
    CharacterRecord& r = g_character_records[1];
    r.knockout_count = 2;
    r.ap = 0;
    const Lines panel = trace_of([] { sys_draw_character_panel(0, 0, 1, false); });
    EXPECT_TRUE(contains_run(panel, trace_of([] { sys_draw_ascii_small(22, 31, TEXT_WARNING, "   /100"); })));
    EXPECT_TRUE(contains_run(panel, trace_of([] { sys_draw_ascii_small(22, 39, TEXT_HIGHLIGHT, "  0/   "); })));
    // 9 is just under a quarter of the 40 AP maximum, so it warns; 0 had the stronger highlight.
    // HP behaves alike above, where 20 of 100 warns and 25 does not.
    r.ap = 9;
    const Lines low = trace_of([] { sys_draw_character_panel(0, 0, 1, false); });
    EXPECT_TRUE(contains_run(low, trace_of([] { sys_draw_ascii_small(22, 39, TEXT_WARNING, "  9/   "); })));
}

// The last argument picks what is shown: 1 the points to the next level, 0 the total. Only the
// first has no answer at level 99, so the dashes must not replace the total.
TEST_F(PanelPaintersTest, ExperiencePanelShowsDashesAtTheLastLevel) {
    g_character_records[1].level = 99;
    const Lines next = trace_of([] { sys_draw_experience_panel(0, 0, 1, 1); });
    EXPECT_TRUE(contains_run(next, trace_of([] { sys_draw_ascii_large(30, 7, 0, "NEXT"); })));
    EXPECT_TRUE(contains_run(next, trace_of([] { sys_draw_ascii_large(5, 26, 0, "--------"); })));
    // The level is still 99 here. The total is right-aligned in eight columns, the same width and
    // place as the dashes, so 12345 gets three leading spaces.
    g_character_records[1].experience = 12345;
    const Lines exp = trace_of([] { sys_draw_experience_panel(0, 0, 1, 0); });
    EXPECT_TRUE(contains_run(exp, trace_of([] { sys_draw_ascii_large(5, 26, 0, "   12345"); })));
}

// Element 3 of the play time counts the frames of a second, 0 to 29. The colon shows for frames 0
// to 14 and is gone for 15 to 29, while hours and minutes stay drawn throughout.
TEST_F(PanelPaintersTest, PlayTimeColonBlinksOnceASecond) {
    g_play_time[0] = 3;
    g_play_time[1] = 7;
    for (int frame = 0; frame < 30; frame++) {
        g_play_time[3] = static_cast<uint8_t>(frame);
        const Lines t = trace_of([] { sys_draw_play_time_panel(0, 0); });
        // Only the colon leaves "glyph=" lines in this trace, two of them; the digits drawn as
        // large ASCII leave none, which is why the count can fall to 0.
        EXPECT_EQ(count_with(t, "glyph="), frame < 15 ? 2 : 0) << frame;
        EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_ascii_large(28, 4, 0, "03"); })));
        EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_ascii_large(60, 4, 0, "07"); })));
    }
}

// A table text a panel draws that holds nothing is named on standard error, once for the run
// however often the panel is drawn; the texts that hold something say nothing.
TEST_F(PanelPaintersTest, AnEmptyTableTextIsNamedOnceAsItIsDrawn) {
    struct Case {
        const char* what;
        std::function<void()> empty;   // gives the drawn text nothing
        std::function<void()> draw;
        const char* line;
    };
    const Case cases[] = {
        {"button label", [] { g_button_labels[4][0] = 0; }, [] { sys_draw_button_row(0, 0, 2, 255); },
         "tarn: table BUTTONS.TBL entry 4 is empty\n"},
        {"currency sign", [] { g_panel_labels[PANEL_LABEL_CURRENCY][0] = 0; },
         [] { sys_draw_money_panel(0, 0, 0, 120); }, "tarn: table PANELLBL.TBL entry 6 is empty\n"},
        {"empty save slot", [] { g_panel_labels[PANEL_LABEL_EMPTY_SLOT][0] = 0; },
         [] { sys_draw_save_slot_panel(1, 0, 0, nullptr); }, "tarn: table PANELLBL.TBL entry 7 is empty\n"},
        {"formation name", [] { g_formations[3].name[0] = 0; },
         [] { sys_draw_party_formation_panel(0, 0, 3, 0, 0); }, "tarn: table FORMATN.TBL entry 3 is empty\n"},
    };
    text_frame_begin();  // the draws go into a frame of their own
    for (const Case& c : cases) {
        // Every text filled first: the draw then says nothing.
        for (int i = 0; i < PANEL_LABEL_COUNT; i++) std::memcpy(g_panel_labels[i], "AB", 3);
        // Refilled for each case, since the case before has emptied one text. The 3 bytes are two
        // letters and the terminator.
        for (int i = 0; i < BUTTON_LABEL_COUNT; i++) std::memcpy(g_button_labels[i], "AB", 3);
        for (FormationRecord& f : g_formations) std::memcpy(f.name, "AB", 3);
        // The row's second button is label 4, the one its case empties. The message must give the
        // label's number in the table, 4, and not its position in the row, 1.
        g_button_rows[2] = ButtonRow{2, {3, 4, 0, 0}};
        SCOPED_TRACE(c.what);
        expect_named_once_when_emptied(c.draw, c.empty, c.line);
    }
    // A text is named only once for the run, so what was named here is forgotten again before
    // other tests draw.
    sys_forget_missing_texts();
}

// A name a panel draws from a character record or an item definition that holds nothing is named
// on standard error, once for the run.
TEST_F(PanelPaintersTest, AnEmptyNameIsNamedOnceAsItIsDrawn) {
    struct Case {
        const char* what;
        std::function<void()> empty;  // gives the drawn name nothing
        std::function<void()> draw;
        const char* line;
    };
    // Messages name an item as category and id, so weapon 7 is 1:7 and accessory 3 is 3:3. The
    // first and last cases expect the same line from two different panels, so each panel has to
    // name the empty character name by itself.
    const Case cases[] = {
        {"a member's status panel", [] { g_character_records[1].name[0] = 0; },
         [] { sys_draw_character_panel(0, 0, 1, false); }, "tarn: character name 1 is empty\n"},
        {"a worn weapon", [] { g_weapon_records[7].name[0] = 0; }, [] { sys_draw_equipment_panel(0, 0, 1); },
         "tarn: item 1:7's name is empty\n"},
        {"a worn accessory", [] { g_accessory_records[3].name[0] = 0; }, [] { sys_draw_equipment_panel(0, 0, 1); },
         "tarn: item 3:3's name is empty\n"},
        {"the compared member", [] { g_character_records[1].name[0] = 0; },
         [] { sys_draw_equip_compare_panel(1, 0, 0, nullptr, 1, nullptr); }, "tarn: character name 1 is empty\n"},
    };
    text_frame_begin();  // the draws go into a frame of their own
    for (const Case& c : cases) {
        CharacterRecord& r = g_character_records[1];
        std::memcpy(r.name, "AB", 3);
        // The equipment panel reaches the two item names through the member's record; without
        // these ids the emptied records would not be the ones drawn.
        r.weapon = 7;
        r.accessories[1] = 3;
        std::memcpy(g_weapon_records[7].name, "AB", 3);
        std::memcpy(g_accessory_records[3].name, "AB", 3);
        // The panel labels are filled too, so that the only empty text in a draw is the name under
        // test.
        for (int i = 0; i < PANEL_LABEL_COUNT; i++) std::memcpy(g_panel_labels[i], "AB", 3);
        SCOPED_TRACE(c.what);
        expect_named_once_when_emptied(c.draw, c.empty, c.line);
    }
    sys_forget_missing_texts();
}

// A button is grey for either of two reasons: it is not available, or the cursor is on another
// button. A cursor of 255 is on no button, which leaves availability alone to decide.
TEST_F(PanelPaintersTest, ButtonRowGreysOtherButtonsAndUnavailableOnes) {
    for (uint8_t label : {3, 8, 18}) std::memcpy(g_button_labels[label], "AB", 3);
    g_button_rows[2] = ButtonRow{3, {3, 8, 18, 0}};
    // Gives one digit per button, left to right: the last digit of the colour table word, 0 for
    // normal and 7 for grey. Glyph 27 is the first of a label's two characters, so a button is
    // read once and not twice.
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
    // With the cursor on button 1, buttons 0 and 2 turn grey although they are available, hence
    // two grey first letters out of three.
    const Lines cursor = trace_of([] { sys_draw_button_row(0, 0, 2, 1); });
    EXPECT_EQ(count_with(cursor, "clut=0x7807 glyph=27 "), 2);
    // Centred: two characters start 22 - 12 pixels into the button.
    EXPECT_EQ(count_with(cursor, "glyph=27 (10,4 "), 1);
}

// Cross answers and forces the choice to 0, whatever it was. Circle answers and keeps it. Left
// sets 1 and right sets 0 without answering, and with no key the prompt stays open unchanged.
TEST_F(PanelPaintersTest, ConfirmPromptKeys) {
    struct Case {
        uint8_t choice;
        uint16_t pressed;
        bool answered;
        uint8_t choice_after;
    };
    const Case cases[] = {
        {1, PAD_CROSS, true, 0},  {0, PAD_CROSS, true, 0},  {1, PAD_CIRCLE, true, 1}, {0, PAD_CIRCLE, true, 0},
        {0, PAD_LEFT, false, 1},  {1, PAD_RIGHT, false, 0}, {1, 0, false, 1},
    };
    for (const Case& c : cases) {
        g_subscreen_choice = c.choice;
        g_pad1.now = g_pad1.pressed = c.pressed;
        // The prompt is called directly here and not through trace_of, so its drawing needs a
        // frame begun for it.
        text_frame_begin();
        EXPECT_EQ(sys_run_confirm_choice(), c.answered) << int(c.choice) << "/" << c.pressed;
        EXPECT_EQ(g_subscreen_choice, c.choice_after) << int(c.choice) << "/" << c.pressed;
    }
}

// Faces are counted by their 40 by 48 size. Id 0 is a real face, so only 255 means an empty place,
// and an id past the known ones has to be skipped rather than looked up.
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
    // 11 is the last id with a face, next to the refused 12, so the second face now appears.
    s.member_ids[1] = 11;
    EXPECT_EQ(count_with(trace_of([&] { sys_draw_save_slot_panel(3, 0, 0, &s); }), "size=40,48"), 2);
    // An empty slot draws no face and no name.
    const Lines empty = trace_of([] { sys_draw_save_slot_panel(3, 0, 0, nullptr); });
    EXPECT_EQ(count_with(empty, "size=40,48"), 0);
}

TEST_F(PanelPaintersTest, SaveSlotGaugeMeasuresRecordZeroWhoeverLeads) {
    // Record 0 needs 100 points a level, record 2 needs 10, record 11 does not exist: the
    // summary's level and experience are record 0's, so every leader draws the same gauge.
    std::memset(g_level_table, 0, sizeof g_level_table);
    // Seven records make 0 and 2 valid and 11 out of range, so a painter that used the leader's id
    // would draw another gauge or look up a record that is not there.
    g_level_table_records = 7;
    for (int k = 0; k < LEVEL_ROWS_PER_RECORD; k++) {
        g_level_table[k].experience = 100;
        // A record's rows follow one another, so record 2 begins at twice the rows per record.
        g_level_table[2 * LEVEL_ROWS_PER_RECORD + k].experience = 10;
    }
    SaveSlotSummary s{};
    s.level = 3;
    s.experience = 350;  // half way from 300 to 400
    for (const uint8_t leader : {0, 2, 11}) {
        s.member_ids[0] = leader;
        const Lines t = trace_of([&] { sys_draw_save_slot_panel(3, 0, 0, &s); });
        // A full gauge runs from x 20 to 77, 57 pixels. Half of that is 28 after rounding down, so
        // the red line ends at 20 + 28 = 48.
        EXPECT_EQ(count_with(t, "flat_line rgb=128,0,0 (20,18,0.01) (48,18,0.01)"), 1) << int(leader);
    }
    // The fixture does not reset the record count, so it is put back here for the tests that
    // follow.
    g_level_table_records = 0;
}

// No level follows 99, so there is nothing to measure against and the gauge is drawn full, from x
// 20 to 77, however many points lie beyond the level's start.
TEST_F(PanelPaintersTest, TheGaugeOfTheLastLevelIsFull) {
    std::memset(g_level_table, 0, sizeof g_level_table);
    g_level_table_records = 7;
    // The offset of one record's rows gives character 1 a cost of 50 points a level.
    for (int k = 0; k < LEVEL_ROWS_PER_RECORD; k++) g_level_table[LEVEL_ROWS_PER_RECORD + k].experience = 50;
    CharacterRecord& r = g_character_records[1];
    r.level = 99;
    // 20 points of 50 would end the line well short of 77, so this cannot pass by measuring.
    r.experience = sys_exp_for_level(1, 99) + 20;
    const Lines panel = trace_of([] { sys_draw_character_panel(0, 0, 1, false); });
    EXPECT_EQ(count_with(panel, "flat_line rgb=128,0,0 (20,18,0.01) (77,18,0.01)"), 1);
    // One level below, the gauge measures as before.
    r.level = 98;
    // 25 points of 50 is half, and half of 57 pixels ends the line at 48 again.
    r.experience = sys_exp_for_level(1, 98) + 25;
    const Lines below = trace_of([] { sys_draw_character_panel(0, 0, 1, false); });
    EXPECT_EQ(count_with(below, "flat_line rgb=128,0,0 (20,18,0.01) (48,18,0.01)"), 1);
    g_level_table_records = 0;
}

// Only the event module changes between the two draws. At 7 character 4 uses face picture 4, at 8
// it uses picture 11; the pictures get different u values, 4 and 44, so the trace tells which was
// taken.
TEST_F(PanelPaintersTest, CharacterFourShowsItsLaterFace) {
    g_face_pictures[4] = FacePicture{4, 0, 0, 0};
    g_face_pictures[11] = FacePicture{44, 0, 0, 0};
    g_event_module = 7;
    EXPECT_EQ(count_with(trace_of([] { sys_draw_character_face(0, 0, 4, 0); }), "uv=4,0"), 1);
    g_event_module = 8;
    EXPECT_EQ(count_with(trace_of([] { sys_draw_character_face(0, 0, 4, 0); }), "uv=44,0"), 1);
}

}  // namespace

namespace {

// The fifth argument is 1 for the plain panel and 0 for the preview of the candidate pieces. The
// mark is 255, no slot, so the cursor alone decides which row is lifted.
TEST_F(PanelPaintersTest, ComparePanelLiftsTheCursorSlotAndPreviewsOnRequest) {
    CharacterRecord& r = g_character_records[1];
    r.current.attack = 33;
    MenuWindow w{};
    w.bytes[MW_LIST_CURSOR] = 1;
    w.bytes[MW_LIST_MARK] = 255;
    const uint8_t ids[6] = {};
    const Lines plain = trace_of([&] { sys_draw_equip_compare_panel(1, 0, 0, ids, 1, &w); });
    EXPECT_TRUE(contains_run(plain, trace_of([] { sys_draw_ascii_small(49, 28, 0, " 33"); })));
    // Slot 1 (row y 98) is drawn grey in place and again 2 pixels higher.
    EXPECT_EQ(count_with(plain, "(8,98,"), 1);
    // Rows are 13 pixels apart. Slot 2 at y 111 is drawn once in place, and nothing at 109 shows
    // that it was not lifted as well.
    EXPECT_EQ(count_with(plain, "(8,96,"), 1);
    EXPECT_EQ(count_with(plain, "(8,111,"), 1);
    EXPECT_EQ(count_with(plain, "(8,109,"), 0);
    EXPECT_EQ(count_with(plain, "uv=152,224"), 0);
    const Lines preview = trace_of([&] { sys_draw_equip_compare_panel(1, 0, 0, ids, 0, &w); });
    EXPECT_EQ(count_with(preview, "(81,"), 4);  // a marker cell per stat
}

// The member's own attack of 41 is still shown, but in grey, and the box behind it is dimmed; one
// without the other would fail.
TEST_F(PanelPaintersTest, CandidatePanelGreysAnItemTheMemberCannotWear) {
    CharacterRecord& r = g_character_records[1];
    r.current.attack = 41;
    const Lines t = trace_of([] { sys_draw_equip_candidate_panel(0, 0, 1, 1, 5); });
    EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_ascii_small(44, 8, TEXT_GREYED, " 41"); })));
    EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_window_box(3, 3, 108, 48, BOX_DIMMED, 0); })));
}

}  // namespace

namespace {

// The panel's mark sprites in drawing order, as "column@x,y/shade".
std::vector<std::string> marks_of(const Lines& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        if (l.find(" sprite8 ") == std::string::npos) continue;
        int r, g, b, x, y, u, v;
        float z;
        // All eight fields must be read. The pattern also fixes the first layer and the sprite8
        // kind, so other lines drop out here.
        if (std::sscanf(l.c_str(), "L1 sprite8 rgb=%d,%d,%d (%d,%d,%f) uv=%d,%d", &r, &g, &b, &x, &y, &z, &u, &v) != 8)
            continue;
        // The marks lie in the texture row at v 240; 8-pixel sprites from other rows belong to
        // other parts of the panel.
        if (v != 240) continue;
        // Cells are 8 pixels wide, so u 24 becomes column 3. Red stands for the shade, as the
        // marks are drawn in greys.
        out.push_back(std::to_string(u / 8) + "@" + std::to_string(x) + "," + std::to_string(y) + "/" +
                      std::to_string(r));
    }
    return out;
}

// Returns the first triangle in the trace, or an empty string when none was drawn, which then
// fails the comparison with a readable message.
std::string triangle_of(const Lines& lines) {
    for (const std::string& l : lines)
        if (l.find("gouraud_triangle") != std::string::npos) return l;
    return "";
}

// Replaces the frame tables with ones that explain themselves: a piece found in the trace tells by
// its glyph and its column which layout was drawn. Tests of list windows can then check the choice
// of layout without real artwork.
class ListPaintersTest : public PanelPaintersTest {
protected:
    void SetUp() override {
        // The base setup comes first, because it clears the game state and fills in character 1,
        // on which the party entry below relies.
        PanelPaintersTest::SetUp();
        std::memset(g_panel_titles, 0, sizeof g_panel_titles);
        std::memset(g_panel_frames, 0, sizeof g_panel_frames);
        std::memset(g_formations, 0, sizeof g_formations);
        std::memset(g_menu_backgrounds, 0, sizeof g_menu_backgrounds);
        // Frame glyph n of the alternate set shows at u = n, so the trace names it.
        g_frame_glyph_1_count = 64;
        for (int n = 0; n < 64; n++) g_frame_glyphs_1[n] = FrameGlyphRecord{static_cast<uint8_t>(n), 0, 8, 8};
        for (int n = 0; n < PANEL_FRAME_COUNT; n++) {
            // Layout n: one piece, glyph 30 + n, at column n.
            g_panel_frames[n].entries[0] = FrameLayoutEntry{static_cast<int8_t>(n), 0, static_cast<uint8_t>(30 + n)};
            // A layout is read up to its end mark. Left at zero, this entry would count as one
            // more piece.
            g_panel_frames[n].entries[1].glyph = FRAME_LAYOUT_END;
        }
        // Windows that take a party position instead of a character id reach character 1 through
        // position 0.
        g_party_members[0] = 1;
        g_subscreen_member = 0;
    }
    // True when frame glyph `glyph` is drawn at (x, y).
    static bool piece_at(const Lines& lines, int glyph, int x, int y) {
        // The opening bracket and the comma keep x 8 from matching 108 and y 0 from matching 05;
        // the spaces around "sprite" below keep out the sprite8 lines.
        const std::string key = " (" + std::to_string(x) + "," + std::to_string(y) + ",";
        const std::string uv = "uv=" + std::to_string(glyph) + ",0 ";
        for (const std::string& l : lines)
            if (l.find(" sprite ") != std::string::npos && l.find(key) != std::string::npos &&
                l.find(uv) != std::string::npos)
                return true;
        return false;
    }
};

// Angles run 4096 to a full turn, so 1024 is a quarter and 3072 three quarters. With the panel at
// (100,50) the marks turn about (135,65): a spot of (-10,1) lands at (125,66) facing front and at
// (135,66) edge on. The turn moves x only.
TEST_F(ListPaintersTest, FormationPanelTurnsItsMarkerAndSortsItsMarks) {
    g_formations[5] = FormationRecord{{}, {{-10, 1}, {0, 2}, {10, 3}}};
    // Facing the viewer: the triangle flat, x doubled, every corner at the middle shade.
    const Lines front = trace_of([] { sys_draw_party_formation_panel(100, 50, 5, 0, 0); });
    EXPECT_EQ(triangle_of(front), "L1 gouraud_triangle rgb=128,128,128 (138,61,0.01) (130,85,0.01 rgb=128,128,128) "
                                  "(146,85,0.01 rgb=128,128,128)");
    EXPECT_EQ(marks_of(front), (std::vector<std::string>{"3@125,66/128", "4@135,67/128", "5@145,68/128"}));
    // A quarter turn: edge on, the left corner away (darker), the right one near; the marks
    // line up at the centre and are drawn far to near.
    const Lines quarter = trace_of([] { sys_draw_party_formation_panel(100, 50, 5, 0, 1024); });
    EXPECT_EQ(triangle_of(quarter), "L1 gouraud_triangle rgb=128,128,128 (138,61,0.01) (138,85,0.01 rgb=64,64,64) "
                                    "(138,85,0.01 rgb=192,192,192)");
    EXPECT_EQ(marks_of(quarter), (std::vector<std::string>{"3@135,66/128", "4@135,67/128", "5@135,68/128"}));
    // Turned the other way, the right-hand spot is the far one, so the drawing order reverses
    // while the positions stay the same.
    const Lines back = trace_of([] { sys_draw_party_formation_panel(100, 50, 5, 0, 3072); });
    EXPECT_EQ(marks_of(back), (std::vector<std::string>{"5@135,68/128", "4@135,67/128", "3@135,66/128"}));
}

TEST_F(ListPaintersTest, FormationPanelShowsOneToThreeMarksAndPulsesTheHighlighted) {
    // The values probe both ends of the ranges: formation 0 has one mark, 1 to 3 have two, 4 to 9
    // have three, and 10 is past the last and draws none.
    const std::pair<uint8_t, size_t> counts[] = {{0, 1}, {1, 2}, {3, 2}, {4, 3}, {9, 3}, {10, 0}};
    for (const auto& [formation, marks] : counts)
        EXPECT_EQ(marks_of(trace_of([&] { sys_draw_party_formation_panel(0, 0, formation, 0, 0); })).size(), marks)
            << int(formation);
    // Bit k of the mask highlights mark k: 0b010 is the second. Only its shade follows the frame
    // counter, the others stay at 128. The formations are zeroed, so the three marks share the
    // centre, (35,15).
    g_frame_counter = 2;  // level 127
    const auto lit = marks_of(trace_of([] { sys_draw_party_formation_panel(0, 0, 9, 0b010, 0); }));
    EXPECT_EQ(lit, (std::vector<std::string>{"3@35,15/128", "4@35,15/127", "5@35,15/128"}));
    g_frame_counter = 12;  // inverted: 64
    EXPECT_EQ(marks_of(trace_of([] { sys_draw_party_formation_panel(0, 0, 9, 0b100, 0); }))[2], "5@35,15/64");
}

// Cells of a setting are stacked down a column and start over until the height of 240 is covered.
// Here that is 100 + 50 + 100 = 250, three sprites a column and 30 for ten columns of 32 pixels.
TEST_F(ListPaintersTest, MenuBackgroundFillsTenColumnsFromTheSettingsCells) {
    g_menu_backgrounds[1].count = 2;
    g_menu_backgrounds[1].cells[0] = MenuBackgroundCell{0, 0, 32, 100};
    g_menu_backgrounds[1].cells[1] = MenuBackgroundCell{32, 8, 32, 50};
    const Lines t = trace_of([] { sys_draw_menu_background(1); });
    // Each column: 100, 50, then 100 again, which reaches past 240.
    EXPECT_EQ(count_with(t, " sprite "), 30);
    char clut[16];
    std::snprintf(clut, sizeof clut, "clut=0x%04X", plat_clut_word(80, 482));
    EXPECT_EQ(count_with(t, clut), 30);
    // The last column starts at 9 * 32 = 288, and its third sprite at 100 + 50 = 150 is the first
    // cell again, so uv is back at 0,0.
    EXPECT_EQ(count_with(t, "(288,150,0.01) uv=0,0 "), 1);
    EXPECT_EQ(count_with(t, "(0,100,0.01) uv=32,8 "), 1);
    EXPECT_EQ(count_with(t, "size=32,50"), 10);
    // A setting past the table's end draws nothing at all.
    EXPECT_TRUE(trace_of([] { sys_draw_menu_background(4); }).empty());
}

// Rows lie 13 pixels apart from y 26. The row under the cursor is drawn 2 pixels higher, at 24,
// over a grey copy in place; the marked third row rises from 52 to 50, but being grey already it
// leaves no copy.
TEST_F(ListPaintersTest, InventoryWindowUsesTheScreensBytesAndItsOwnFrames) {
    sys_add_item(0, 5, 2);
    sys_add_item(0, 6, 1);
    sys_add_item(0, 7, 1);
    g_item_records[5].use_flags = g_item_records[6].use_flags = 1;  // field use: bright with kind 1
    g_item_records[7].use_flags = 0;
    MenuWindow w{};
    w.x = 0;
    w.y = 0;
    w.bytes[0] = ITEM_CHECK_FIELD_USE;
    w.bytes[2] = 0;
    w.bytes[4] = 0;    // cursor
    w.bytes[5] = 2;    // mark, greyed: no grey copy
    w.word[0] = 0x31;  // flash to the right
    const Lines t = trace_of([&] { sys_draw_inventory_window(&w); });
    EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_item_line(7, 24, TEXT_HIGHLIGHT, 0, 5, 2, false); })));
    EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_item_line(7, 26, TEXT_GREYED, 0, 5, 2, false); })));
    EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_item_line(7, 39, TEXT_NORMAL, 0, 6, 1, false); })));
    EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_item_line(7, 50, TEXT_GREYED, 0, 7, 1, true); })));
    EXPECT_FALSE(contains_run(t, trace_of([] { sys_draw_item_line(7, 52, TEXT_GREYED, 0, 7, 1, true); })));
    // The counter shows different items held, not pieces: three, although there are two of item 5.
    EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_ascii_small(85, 146, 0, "  3/128"); })));
    EXPECT_TRUE(piece_at(t, 30 + PANEL_FRAME_INVENTORY_LEFT, 0, 0));
    EXPECT_TRUE(piece_at(t, 30 + PANEL_FRAME_INVENTORY_RIGHT + 1, 8 * (PANEL_FRAME_INVENTORY_RIGHT + 1), 0));
    // The low digit is the side of the flash and stays 1; the high digit is its time and loses one
    // per draw, 3 to 2. While it runs, the right side uses the layout after its usual one, and the
    // left side keeps its own.
    EXPECT_EQ(w.word[0], 0x21);
    EXPECT_FALSE(piece_at(t, 50, 8, 0));
    // Key items: one of each, out of 32, and two more pieces.
    sys_add_key_item(3);
    w.bytes[2] = 4;
    const Lines keys = trace_of([&] { sys_draw_inventory_window(&w); });
    EXPECT_TRUE(contains_run(keys, trace_of([] { sys_draw_ascii_small(85, 146, 0, "  1/ 32"); })));
    EXPECT_TRUE(piece_at(keys, 50, 8, 0));
    EXPECT_TRUE(piece_at(keys, 51, 144, 0));
}

// The window both draws and reports: it puts the number of pieces found in byte 0 and the id under
// the cursor in byte 5.
TEST_F(ListPaintersTest, EquipChoiceGathersWearablePiecesOfTheSlot) {
    // Armour 3 and 5 fit slot 2 (icon kind 3); 4 is another kind; 6 is not for this member.
    for (int id : {3, 4, 5, 6}) {
        g_armour_records[id].class_mask = id == 6 ? 0 : 0xFF;
        g_armour_records[id].icon = id == 4 ? 2 : 3;
        // The quantity equals the id, so a line drawn with another piece's count would not match.
        sys_add_item(2, static_cast<uint8_t>(id), static_cast<uint8_t>(id));
    }
    MenuWindow w{};
    w.bytes[1] = 2;  // slot
    w.bytes[3] = 1;  // cursor on the second piece found
    w.bytes[4] = 0;  // party position
    const Lines t = trace_of([&] { sys_draw_equip_choice_window(&w); });
    EXPECT_EQ(w.bytes[0], 2);
    // The cursor counts pieces that passed the filter. Position 1 is therefore armour 5, not
    // armour 4, which was skipped.
    EXPECT_EQ(w.bytes[5], 5);
    EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_item_line(7, 26, TEXT_NORMAL, 2, 3, 3, false); })));
    EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_item_line(7, 37, TEXT_HIGHLIGHT, 2, 5, 5, false); })));
    EXPECT_TRUE(contains_run(t, trace_of([] { sys_draw_ascii_small(85, 146, 0, "  2/128"); })));
    EXPECT_EQ(count_with(t, "rgb=128,0,0"), 2);  // a scroll-bar tick per piece found
    // Weapons need no icon kind; an empty row under the cursor names id 0.
    sys_add_item(1, 9, 1);
    // The cursor stays at 1 from before, but only one weapon is held, so it points at the empty
    // row below it.
    w.bytes[1] = 0;
    // Drawn for what it writes to the window bytes; the trace itself is not needed.
    trace_of([&] { sys_draw_equip_choice_window(&w); });
    EXPECT_EQ(w.bytes[0], 1);
    EXPECT_EQ(w.bytes[5], 0);
}

// Three lines are set up with one reason each: cost 4 with 5 AP is usable, cost 9 is too dear, and
// cost 1 is affordable but the ability is not for the field.
TEST_F(ListPaintersTest, AbilityWindowGreysWhatTheMemberCannotUse) {
    CharacterRecord& r = g_character_records[g_character_slot_of_id[1]];
    r.ap = 5;
    r.abilities[2][0] = 40;  // usable
    // Entry 2 is left empty, and the ability after it keeps its own row: entry 3 is drawn at 46 +
    // 3 * 13 = 85, not moved up.
    r.abilities[2][1] = 41;  // too dear
    r.abilities[2][3] = 42;  // not a field ability
    g_test_ability_records[40] = AbilityRecord{{}, 1, 2, 4, 0, 0x0004, 0};
    g_test_ability_records[41] = AbilityRecord{{}, 1, 2, 9, 0, 0, 0};
    g_test_ability_records[42] = AbilityRecord{{}, 2, 2, 1, 0, 0, 0};
    std::memcpy(g_panel_titles[PANEL_TITLE_ABILITY + 2], "AB", 3);
    MenuWindow w{};
    w.x = 10;
    w.y = 20;
    w.bytes[0] = ABILITY_CONTEXT_FIELD;
    w.bytes[1] = 0x32;  // flash to the left
    w.bytes[2] = 0;
    w.bytes[3] = 2;
    w.bytes[4] = 0;    // cursor
    w.bytes[5] = 1;    // mark
    const Lines t = trace_of([&] { sys_draw_ability_window(&w); });
    // The three records have empty names, so one name pointer serves for the expected lines of
    // them all.
    const uint8_t* none = g_test_ability_records[40].name;
    const uint8_t icon3 = sys_ability_icon(3);
    const uint8_t icon0 = sys_ability_icon(0);
    // The last argument of a line is true only for an ability that cannot be used. The grey copy
    // under the cursor is grey as well but passes false, so the two kinds of grey stay
    // distinguishable.
    EXPECT_TRUE(contains_run(t, trace_of([&] { sys_draw_ability_line(17, 44, TEXT_HIGHLIGHT, icon3, none, 4, false); })));
    EXPECT_TRUE(contains_run(t, trace_of([&] { sys_draw_ability_line(17, 46, TEXT_GREYED, icon3, none, 4, false); })));
    EXPECT_TRUE(contains_run(t, trace_of([&] { sys_draw_ability_line(17, 57, TEXT_GREYED, icon0, none, 9, true); })));
    EXPECT_FALSE(contains_run(t, trace_of([&] { sys_draw_ability_line(17, 59, TEXT_GREYED, icon0, none, 9, true); })));
    EXPECT_TRUE(contains_run(t, trace_of([&] { sys_draw_ability_line(17, 85, TEXT_GREYED, icon0, none, 1, true); })));
    EXPECT_EQ(count_with(t, "glyph="), 2);  // the kind's title only: ability names are empty
    // The window stands at x 10, so the piece of layout n is at 10 + 8n. A flash to the left takes
    // the layout after the usual left one, and the right side is unchanged.
    EXPECT_TRUE(piece_at(t, 30 + PANEL_FRAME_ABILITY_LEFT + 1, 10 + 8 * (PANEL_FRAME_ABILITY_LEFT + 1), 20));
    EXPECT_TRUE(piece_at(t, 30 + PANEL_FRAME_ABILITY_RIGHT, 10 + 8 * PANEL_FRAME_ABILITY_RIGHT, 20));
    EXPECT_TRUE(piece_at(t, 30 + PANEL_FRAME_ABILITY_EDGES, 10 + 8 * PANEL_FRAME_ABILITY_EDGES, 20));
    EXPECT_EQ(w.bytes[1], 0x22);
}

}  // namespace

namespace {

// The list painters' tables load from the sample set; a layout without its end, or a background
// that cannot fill a column, refuses its file.
TEST(PanelTablesTest, DamagedListTablesAreRefused) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("tarn_panel_tables_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Files left by an earlier run under the same name would mix with the new samples.
    std::filesystem::remove_all(root);
    ASSERT_TRUE(tbl_write_sample_tables(root.string()));
    g_drive_prefix = root.string() + "/";
    ASSERT_TRUE(plat_select_backend("headless"));
    // Table names use backslashes as separators; they are turned into slashes so that the test
    // overwrites the very file the loader opens.
    auto path = [&](const char* name) {
        std::string p = root.string() + "/";
        for (const char* c = name; *c; c++) p += *c == '\\' ? '/' : *c;
        return p;
    };
    // The loader returns null when the tables are accepted, or else the name of the file it
    // refused. This load shows that the samples are good before one is damaged.
    EXPECT_EQ(sys_load_panel_tables(), nullptr);
    EXPECT_EQ(g_formations[0].spots[1][0], -12);
    EXPECT_EQ(g_menu_backgrounds[2].cells[0].v, 32);

    TableBuilder frames(sizeof(PanelFrameLayout));
    for (int i = 0; i < PANEL_FRAME_COUNT; i++) {
        PanelFrameLayout f{};
        for (FrameLayoutEntry& e : f.entries) e.glyph = 1;
        // The other layouts are as long as they may be, with the end mark in the very last entry.
        // Only layout 7 has none, so the refusal is due to it.
        if (i != 7) f.entries[PANEL_FRAME_LAYOUT_SIZE - 1].glyph = FRAME_LAYOUT_END;
        frames.add(f);
    }
    ASSERT_TRUE(frames.write(path(PANEL_FRAME_TABLE_FILE)));
    EXPECT_STREQ(sys_load_panel_tables(), PANEL_FRAME_TABLE_FILE);
    // The good frame table is written back first; otherwise the loads below would still stop at it
    // and never reach the backgrounds.
    ASSERT_TRUE(tbl_write_sample_tables(root.string()));

    struct Case {
        uint8_t count;
        uint8_t second_height;
    };
    // The three faults are a cell of height 0 within the count, no cells at all, and a count of
    // 16. Only setting 3 carries the count, so the last setting must be checked too.
    for (const Case c : {Case{2, 0}, Case{0, 8}, Case{16, 8}}) {
        TableBuilder backgrounds(sizeof(MenuBackgroundSetting));
        for (int i = 0; i < MENU_BACKGROUND_COUNT; i++) {
            MenuBackgroundSetting s{};
            s.count = i == 3 ? c.count : 1;
            s.cells[0] = MenuBackgroundCell{0, 0, 32, 8};
            s.cells[1] = MenuBackgroundCell{0, 0, 32, c.second_height};
            backgrounds.add(s);
        }
        ASSERT_TRUE(backgrounds.write(path(MENU_BACKGROUND_TABLE_FILE)));
        EXPECT_STREQ(sys_load_panel_tables(), MENU_BACKGROUND_TABLE_FILE) << int(c.count);
    }
    // The prefix is global and names a directory about to be deleted, so it is cleared for later
    // tests.
    g_drive_prefix.clear();
    std::filesystem::remove_all(root);
}

}  // namespace
