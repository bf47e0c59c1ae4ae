// The game house's text table at start-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/program_tables.h"
#include "extras/community/game_house.h"
#include "platform/files.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"

namespace {

// Writes a full set of sample tables into a temporary directory, then puts good, too short, too
// wide and finally no game text table in their place. After each change it reloads through
// app_load_program_tables, which returns null when the load succeeds and the table's file name
// when this table is refused.
TEST(GameTexts, TheTableLoadsAndADamagedOneIsRefusedByName) {
    TempDir dir;
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    g_drive_prefix = dir.path() + "/";
    const std::string path = dir.path() + "/TABLES/GAMETXT.TBL";
    TableBuilder good(GAME_TEXT_SIZE);
    for (int i = 0; i < GAME_TEXT_COUNT; i++) {
        uint8_t* r = good.add_record();
        if (i == GAME_TEXT_STAKE_TITLE) std::memset(r, 'A', GAME_TEXT_SIZE);  // fills its record
        else std::memcpy(r, glyph_text("Up").data(), 3);
    }
    ASSERT_TRUE(good.write(path));
    ASSERT_EQ(app_load_program_tables(), nullptr);
    EXPECT_EQ(std::memcmp(g_game_texts[GAME_TEXT_HIGHER], glyph_text("Up").data(), 3), 0);
    // Index GAME_TEXT_SIZE is the byte just past the record's own text, so a loaded row has room
    // for one byte more than the file's record.
    EXPECT_EQ(g_game_texts[GAME_TEXT_STAKE_TITLE][GAME_TEXT_SIZE], 0) << "a full record still ends";

    TableBuilder short_list(GAME_TEXT_SIZE);
    for (int i = 0; i < GAME_TEXT_COUNT - 1; i++) short_list.add_record();
    TableBuilder wide(GAME_TEXT_SIZE + 1);
    for (int i = 0; i < GAME_TEXT_COUNT; i++) wide.add_record();
    for (const TableBuilder* t : {&short_list, &wide}) {
        ASSERT_TRUE(t->write(path));
        EXPECT_STREQ(app_load_program_tables(), GAME_TEXT_TABLE_FILE);
    }
    std::remove(path.c_str());
    EXPECT_STREQ(app_load_program_tables(), GAME_TEXT_TABLE_FILE) << "missing";
    // The prefix is global and would otherwise still name the removed directory.
    g_drive_prefix.clear();
}

}  // namespace
