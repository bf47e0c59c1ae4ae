// The information panel's table file: loaded with the program's tables, refused by name when it
// is short, of another record size, claims more records than it holds, or is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "abilities/rules/rules.h"
#include "app/program_tables.h"
#include "platform/files.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"

namespace {

// Loads a good INFOTEXT.TBL from a temporary directory, then swaps in three damaged ones and
// finally removes the file. Each bad state must make app_load_program_tables return the table's
// file name. The good load has to come first, because the later comparisons look for the texts it
// left in the globals.
TEST(InfoTexts, LoadAndADamagedTableIsRefusedByName) {
    TempDir dir;
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    g_drive_prefix = dir.path() + "/";
    const std::string path = dir.path() + "/TABLES/INFOTEXT.TBL";
    TableBuilder good(INFO_TEXT_SIZE);
    for (int i = 0; i < INFO_TEXT_COUNT; i++) {
        const std::vector<uint8_t> t = glyph_text("Text " + std::to_string(i));
        std::memcpy(good.add_record(), t.data(), t.size());
    }
    ASSERT_TRUE(good.write(path));
    ASSERT_EQ(app_load_program_tables(), nullptr);
    EXPECT_EQ(std::memcmp(g_info_heading_lower, glyph_text("Text 1").data(), 6), 0);
    EXPECT_EQ(std::memcmp(g_text_money_unit, glyph_text("Text 2").data(), 6), 0);
    EXPECT_EQ(std::memcmp(g_info_icon_glyphs[5], glyph_text("Text 8").data(), 6), 0);
    // One record too few, each of the right size, so the count alone is at fault.
    TableBuilder short_list(INFO_TEXT_SIZE);
    for (int i = 0; i < INFO_TEXT_COUNT - 1; i++) short_list.add_record();
    // The right number of records, each two bytes too long.
    TableBuilder wide(INFO_TEXT_SIZE + 2);
    for (int i = 0; i < INFO_TEXT_COUNT; i++) wide.add_record();
    // A copy of the good table whose count claims 50 records more than it holds.
    TableBuilder overrun = good;
    overrun.count_override = INFO_TEXT_COUNT + 50;
    for (const TableBuilder* t : {&short_list, &wide, &overrun}) {
        ASSERT_TRUE(t->write(path));
        EXPECT_STREQ(app_load_program_tables(), INFO_TEXT_TABLE_FILE);
        EXPECT_EQ(std::memcmp(g_info_heading_lower, glyph_text("Text 1").data(), 6), 0) << "the loaded texts stay";
    }
    std::remove(path.c_str());
    EXPECT_STREQ(app_load_program_tables(), INFO_TEXT_TABLE_FILE) << "missing";
    // The prefix is a global and would outlive this test's directory.
    g_drive_prefix.clear();
}

}  // namespace
