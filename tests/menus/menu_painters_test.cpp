#include "menus/menu_painters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/program_tables.h"
#include "core/ui/panel_painters.h"
#include "core/ui/window_toolkit.h"
#include "menus/menu_labels.h"
#include "platform/files.h"
#include "platform/packets.h"
#include "support/builders/table_builder.h"
#include "support/doubles/text_doubles.h"
#include "support/files/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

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
        for (const std::string& l : t) EXPECT_EQ(l.rfind("L1 ", 0), 0u) << l;
        char clut[16];
        std::snprintf(clut, sizeof clut, "clut=0x%04x", plat_clut_word(32 * c.colour + 16, 481));
        const Lines quads = with(t, "textured_quad");
        ASSERT_EQ(quads.size(), 4u);
        const int lefts[4] = {c.x, c.x + 2, c.x + c.w / 2, c.x + c.w - 2};
        const int rights[4] = {c.x + 2, c.x + c.w / 2, c.x + c.w - 2, c.x + c.w};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NE(quads[i].find("semi rgb=172,172,172"), std::string::npos) << quads[i];
            EXPECT_NE(quads[i].find(clut), std::string::npos) << quads[i];
            const std::string corner0 = "(" + std::to_string(lefts[i]) + "," + std::to_string(c.y) + ",";
            const std::string corner3 = "(" + std::to_string(rights[i]) + "," + std::to_string(c.y + c.h) + ",";
            EXPECT_NE(quads[i].find(corner0), std::string::npos) << quads[i];
            EXPECT_NE(quads[i].find(corner3), std::string::npos) << quads[i];
        }
        // Draw modes around the quads: the pattern's texture window, then the whole page again.
        ASSERT_GE(t.size(), 6u);
        EXPECT_EQ(t[0].rfind("L1 draw_mode", 0), 0u) << t[0];
        EXPECT_EQ(t[5].rfind("L1 draw_mode", 0), 0u) << t[5];
        // Then the window border, two pixels in.
        const Lines border = text_trace_of([&] {
            sys_draw_window_border(static_cast<int16_t>(c.x + 2), static_cast<int16_t>(c.y + 2),
                                   static_cast<int16_t>(c.w - 4), static_cast<int16_t>(c.h - 4), false);
        });
        ASSERT_GE(t.size(), border.size());
        EXPECT_TRUE(std::equal(border.begin(), border.end(), t.end() - static_cast<long>(border.size())));
    }
}

TEST(MenuPainters, TheSheetSpriteIsOneOpaqueCellOnLayer1) {
    const Lines t = text_trace_of([] { menu_draw_sheet_sprite(81, 41, 19, 28, plat_clut_word(0, 480), 128); });
    EXPECT_EQ(t, text_trace_of([] { sys_draw_cell_sprite8(81, 41, 19, 28, plat_clut_word(0, 480), 128); }));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].rfind("L1 sprite8", 0), 0u) << t[0];
    EXPECT_EQ(t[0].find("semi"), std::string::npos);
}

TEST(MenuLabels, LoadAndADamagedOrMissingTableIsRefusedByName) {
    TempDir dir;
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    g_drive_prefix = dir.path() + "/";
    const std::string path = dir.path() + "/TABLES/MENULBL.TBL";
    TableBuilder good(MENU_LABEL_SIZE);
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
    overrun.count_override = MENU_LABEL_COUNT + 40;
    const Case cases[] = {{"seven labels", short_list}, {"17-byte records", wide}, {"records past the end", overrun}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.table.write(path));
        EXPECT_STREQ(app_load_program_tables(), MENU_LABEL_TABLE_FILE) << c.what;
        EXPECT_EQ(g_menu_labels[5][0], 45) << c.what << ": the loaded labels stay";
    }
    std::remove(path.c_str());
    EXPECT_STREQ(app_load_program_tables(), MENU_LABEL_TABLE_FILE);
    plat_close_all_files();
    g_drive_prefix.clear();
}

}  // namespace
