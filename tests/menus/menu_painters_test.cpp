/*
 * Checks the menus' drawing by the text lines it leaves in a trace, and their label table by
 * loading it from a temporary directory. The painter tests compare trace lines with positions and
 * colours worked out from the arguments, or with the trace of a shared drawing call. The last test
 * loads a whole set of sample tables and measures the glyphs of command rows, boxes and panels
 * against their limits. Both table tests point g_drive_prefix at their own directory and clear it
 * at the end.
 */
#include "menus/menu_painters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/program_tables.h"
#include "core/data/game_state.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text_report.h"
#include "core/ui/window_toolkit.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_labels.h"
#include "platform/files.h"
#include "platform/packets.h"
#include "support/builders/table_builder.h"
#include "support/doubles/text_doubles.h"
#include "support/files/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// Keeps the lines that contain the piece, in drawing order, so an index into the result is the
// order of drawing.
Lines with(const Lines& lines, const std::string& piece) {
    Lines out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [&](const std::string& l) { return l.find(piece) != std::string::npos; });
    return out;
}

TEST(MenuPainters, TheFramedPanelsQuadsTakeTheWindowColoursSemiTransparentBand) {
    struct Case {
        int16_t x, y, w, h;
        uint8_t colour;
    };
    const Case cases[] = {{20, 16, 280, 19, 0}, {37, 50, 120, 40, 2}, {0, -4, 60, 19, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " colour " << int(c.colour));
        const Lines t = text_trace_of([&] { menu_draw_framed_panel(c.x, c.y, c.w, c.h, c.colour); });
        // rfind with position 0 can only match at the start of the line, so this asks whether
        // every line begins with layer 1.
        for (const std::string& l : t) EXPECT_EQ(l.rfind("L1 ", 0), 0u) << l;
        char clut[16];
        // Each window colour has its own palette 32 entries further along row 481: colour 2 gives
        // 32 * 2 + 16 = 80.
        std::snprintf(clut, sizeof clut, "clut=0x%04x", plat_clut_word(32 * c.colour + 16, 481));
        const Lines quads = with(t, "textured_quad");
        ASSERT_EQ(quads.size(), 4u);
        // The band is cut into two edges of 2 pixels and two halves between them. At x = 20 with
        // width 280 the cuts are at 20, 22, 160, 298 and 300.
        const int lefts[4] = {c.x, c.x + 2, c.x + c.w / 2, c.x + c.w - 2};
        const int rights[4] = {c.x + 2, c.x + c.w / 2, c.x + c.w - 2, c.x + c.w};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NE(quads[i].find("semi rgb=172,172,172"), std::string::npos) << quads[i];
            EXPECT_NE(quads[i].find(clut), std::string::npos) << quads[i];
            // The first corner is top left and the last bottom right. The closing comma keeps a
            // coordinate such as 50 from matching 500.
            const std::string corner0 = "(" + std::to_string(lefts[i]) + "," + std::to_string(c.y) + ",";
            const std::string corner3 = "(" + std::to_string(rights[i]) + "," + std::to_string(c.y + c.h) + ",";
            EXPECT_NE(quads[i].find(corner0), std::string::npos) << quads[i];
            EXPECT_NE(quads[i].find(corner3), std::string::npos) << quads[i];
        }
        // Draw modes around the quads: the pattern's texture window, then the whole page again.
        ASSERT_GE(t.size(), 6u);
        // The four quads fit between these two lines, at 1 to 4. The second draw mode must follow
        // them, or later textures on the layer would still be read through the pattern's window.
        EXPECT_EQ(t[0].rfind("L1 draw_mode", 0), 0u) << t[0];
        EXPECT_EQ(t[5].rfind("L1 draw_mode", 0), 0u) << t[5];
        // Then the window border, two pixels in.
        const Lines border = text_trace_of([&] {
            sys_draw_window_border(static_cast<int16_t>(c.x + 2), static_cast<int16_t>(c.y + 2),
                                   static_cast<int16_t>(c.w - 4), static_cast<int16_t>(c.h - 4), false);
        });
        // The border has to be the tail of the panel's trace. Without this size check, the step
        // back from t.end() could go past its beginning.
        ASSERT_GE(t.size(), border.size());
        EXPECT_TRUE(std::equal(border.begin(), border.end(), t.end() - static_cast<long>(border.size())));
    }
}

TEST(MenuPainters, TheSheetSpriteIsOneOpaqueCellOnLayer1) {
    const Lines t = text_trace_of([] { menu_draw_sheet_sprite(81, 41, 19, 28, plat_clut_word(0, 480), 128); });
    // The sprite must match the shared cell drawing line for line; the checks after it pin down
    // the layer and the opacity, which a change in both calls would otherwise hide.
    EXPECT_EQ(t, text_trace_of([] { sys_draw_cell_sprite8(81, 41, 19, 28, plat_clut_word(0, 480), 128); }));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].rfind("L1 sprite8", 0), 0u) << t[0];
    EXPECT_EQ(t[0].find("semi"), std::string::npos);
}

TEST(MenuLabels, LoadAndADamagedOrMissingTableIsRefusedByName) {
    TempDir dir;
    // The loader reads all the program's tables, so a full valid set is written first and only the
    // label table is replaced. A refusal can then come from that table alone.
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    g_drive_prefix = dir.path() + "/";
    const std::string path = dir.path() + "/TABLES/MENULBL.TBL";
    TableBuilder good(MENU_LABEL_SIZE);
    // Label i is filled to its last byte with 40 + i, so label 5 reads 45 and has no end mark of
    // its own within the record.
    for (int i = 0; i < MENU_LABEL_COUNT; ++i) std::fill_n(good.add_record(), MENU_LABEL_SIZE, static_cast<uint8_t>(40 + i));
    ASSERT_TRUE(good.write(path));
    ASSERT_EQ(app_load_program_tables(), nullptr);
    EXPECT_EQ(g_menu_labels[5][0], 45);
    EXPECT_EQ(g_menu_labels[5][MENU_LABEL_SIZE], 0) << "a full label ends";
    struct Case {
        const char* what;
        TableBuilder table;
    };
    TableBuilder short_list(MENU_LABEL_SIZE);
    for (int i = 0; i < MENU_LABEL_COUNT - 1; ++i) short_list.add_record();
    TableBuilder wide(MENU_LABEL_SIZE + 1);
    for (int i = 0; i < MENU_LABEL_COUNT; ++i) wide.add_record();
    TableBuilder overrun = good;
    // The count claims 40 records more than were added, so a loader that trusted it would read
    // past the data.
    overrun.count_override = MENU_LABEL_COUNT + 40;
    const Case cases[] = {{"seven labels", short_list}, {"17-byte records", wide}, {"records past the end", overrun}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.table.write(path));
        // The loader answers null on success and otherwise the name of the table it refused.
        EXPECT_STREQ(app_load_program_tables(), MENU_LABEL_TABLE_FILE) << c.what;
        // The value 45 comes from the good load. A loader that copied records before checking the
        // table would have overwritten it.
        EXPECT_EQ(g_menu_labels[5][0], 45) << c.what << ": the loaded labels stay";
    }
    // The same answer is expected when the table does not exist at all.
    std::remove(path.c_str());
    EXPECT_STREQ(app_load_program_tables(), MENU_LABEL_TABLE_FILE);
    // Open files are closed while the directory still exists; it goes when dir leaves scope.
    plat_close_all_files();
    g_drive_prefix.clear();
}

// The left and right edges of the glyphs a draw puts down (the cell's first two corners).
struct Span {
    int left, right;
};
std::vector<Span> glyph_spans(const Lines& trace) {
    std::vector<Span> out;
    for (const std::string& l : with(trace, "glyph_quad")) {
        const size_t first = l.find(" (");
        // A corner is written as a space, a bracket and its x first. The first two corners give
        // the left and right edges, and a line where either cannot be read is left out.
        const size_t second = first == std::string::npos ? first : l.find(" (", first + 1);
        Span s{};
        if (second != std::string::npos && std::sscanf(l.c_str() + first, " (%d,", &s.left) == 1 &&
            std::sscanf(l.c_str() + second, " (%d,", &s.right) == 1)
            out.push_back(s);
    }
    return out;
}

// The sample's tables give the camp's command rows their buttons and every button, panel and
// choice box a text that fits it: nothing drawn is named empty, no glyph leaves its box.
TEST(SampleTableTexts, TheCommandRowsAndTheirBoxesHoldTextsThatFit) {
    TempDir dir;
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    g_drive_prefix = dir.path() + "/";
    ASSERT_EQ(app_load_program_tables(), nullptr);
    sys_forget_missing_texts();
    // Capturing starts before the first draw, so whatever the draws below write to stderr, such as
    // a report of an empty text, is caught by the check at the end.
    testing::internal::CaptureStderr();
    // The rows' button counts by screen: camp items, equipment, abilities; the shop, the note, the
    // settings, the formation and the mixing.
    const struct {
        uint8_t row, buttons;
    } rows[] = {{0, 4}, {1, 4}, {2, 4}, {3, 2}, {4, 2}, {6, 2}, {7, 2}, {8, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "button row " << int(r.row));
        EXPECT_EQ(g_button_rows[r.row].count, r.buttons);
        const std::vector<Span> spans = glyph_spans(text_trace_of([&] { sys_draw_button_row(0, 0, r.row, 255); }));
        std::vector<int> per_button(r.buttons, 0);
        for (const Span& g : spans) {
            // Buttons stand 48 units apart, so the left edge tells which one a glyph belongs to:
            // 100 / 48 is button 2, whose text must stay within 98 and 139.
            const int button = g.left / 48;
            // This has to stop the test, because the number is used as an index into per_button
            // further down.
            ASSERT_LT(button, r.buttons) << g.left;
            EXPECT_GE(g.left, 48 * button + 2) << "button " << button;
            EXPECT_LE(g.right, 48 * button + 43) << "button " << button;
            per_button[button]++;
        }
        // A button without any text would pass the position checks, as it has no glyphs to
        // measure, so each one needs at least one.
        for (int b = 0; b < r.buttons; b++) EXPECT_GT(per_button[b], 0) << "button " << b << " has no label";
    }
    // The arrangement box of every label set: its title and rows inside the 101-unit box at x + 3.
    for (uint8_t set = 0; set < 7; set++) {
        SCOPED_TRACE(testing::Message() << "choice set " << int(set));
        MenuWindow w{};
        w.bytes[CW_P2] = set;
        w.bytes[CW_P4] = 0;
        const std::vector<Span> spans = glyph_spans(text_trace_of([&] { menu_draw_camp_choice_box(&w); }));
        EXPECT_FALSE(spans.empty());
        for (const Span& g : spans) {
            // The text keeps 2 units clear of the box on both sides: the box runs from 3 to 104,
            // so glyphs stay within 5 and 102.
            EXPECT_GE(g.left, 5);
            EXPECT_LE(g.right, 3 + 101 - 2);
        }
    }
    // The formation names under the panel's marker, inside its 69-unit box at x + 3.
    for (uint8_t f = 0; f < FORMATION_COUNT; f++) {
        const std::vector<Span> spans = glyph_spans(text_trace_of([&] { sys_draw_party_formation_panel(0, 0, f, 0, 0); }));
        EXPECT_FALSE(spans.empty()) << "formation " << int(f);
        // The same margin of 2 applies on the right side: 3 + 69 - 2 = 70.
        for (const Span& g : spans) EXPECT_LE(g.right, 3 + 69 - 2) << "formation " << int(f);
    }
    // The stat labels left of their values (at x + 48 and x + 120).
    g_character_records[0].teacher = 255;
    const std::vector<Span> stats = glyph_spans(text_trace_of([] { sys_draw_stats_panel(0, 0, 0); }));
    EXPECT_EQ(stats.size(), 8u);
    // The left edge tells the column: a label starting before 72 must end by 48, where the first
    // values begin, and any other by 120.
    for (const Span& g : stats) EXPECT_LE(g.right, g.left < 72 ? 48 : 120);
    // The money panel, the empty save slot (a member with no teacher, whose line is a system text).
    text_trace_of([] {
        // The trace of these draws is thrown away; they run only so that a text they cannot find
        // would show up in the captured output.
        sys_draw_stats_panel(0, 0, 0);
        sys_draw_money_panel(0, 0, 0, 500);
        sys_draw_save_slot_panel(1, 0, 0, nullptr);
        for (uint8_t f = 0; f < FORMATION_COUNT; f++) sys_draw_party_formation_panel(0, 0, f, 0, 0);
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    sys_forget_missing_texts();
    plat_close_all_files();
    g_drive_prefix.clear();
}

}  // namespace
