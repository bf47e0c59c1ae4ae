// The community's text table and the reader of stored member names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/program_tables.h"
#include "core/party/characters.h"
#include "extras/community/community.h"
#include "platform/files.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"

namespace {

// Checks how the community's texts get into memory and how a saved member name is read out. The
// first test writes sample tables to a temporary folder, puts its own COMMUTXT.TBL among them and
// loads them through app_load_program_tables, which returns null on success and the file's name on
// failure. Damaged tables are loaded after a good one, so that kept texts can be told from
// replaced ones. The second test stores five raw bytes as a member's name and reads them through a
// name string slot.
TEST(CommuTexts, TheTableLoadsAndADamagedOneIsRefusedByName) {
    TempDir dir;
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    g_drive_prefix = dir.path() + "/";
    const std::string path = dir.path() + "/TABLES/COMMUTXT.TBL";
    TableBuilder good(COMMU_TEMPLATE_NAME_SIZE);
    // The member names come first and the kind names follow, so record COMMU_MEMBER_COUNT + 2 must
    // arrive as kind name 2.
    for (int i = 0; i < COMMU_TEXT_COUNT; i++) {
        const std::vector<uint8_t> t = glyph_text(i == 7 ? "Seven" : i == COMMU_MEMBER_COUNT + 2 ? "Inn" : "N" + std::to_string(i));
        std::memcpy(good.add_record(), t.data(), t.size());
    }
    ASSERT_TRUE(good.write(path));
    ASSERT_EQ(app_load_program_tables(), nullptr);
    EXPECT_EQ(std::memcmp(g_commu_member_templates[7].name, glyph_text("Seven").data(), 6), 0);
    EXPECT_EQ(g_commu_member_templates[7].aptitude[1], 0);  // the aptitudes are the program's
    EXPECT_EQ(g_commu_member_templates[10].aptitude[3], 5);
    EXPECT_EQ(std::memcmp(g_commu_kind_names[2], glyph_text("Inn").data(), 4), 0);

    // Each of the three tables breaks one rule: one record too few, records four bytes too long,
    // or record 40 filled with A and no zero to end it.
    TableBuilder short_list(COMMU_TEMPLATE_NAME_SIZE);
    for (int i = 0; i < COMMU_TEXT_COUNT - 1; i++) short_list.add_record();
    TableBuilder wide(COMMU_TEMPLATE_NAME_SIZE + 4);
    for (int i = 0; i < COMMU_TEXT_COUNT; i++) wide.add_record();
    TableBuilder unterminated(COMMU_TEMPLATE_NAME_SIZE);
    for (int i = 0; i < COMMU_TEXT_COUNT; i++) std::memset(unterminated.add_record(), i == 40 ? 'A' : 0, COMMU_TEMPLATE_NAME_SIZE);
    for (const TableBuilder* t : {&short_list, &wide, &unterminated}) {
        ASSERT_TRUE(t->write(path));
        EXPECT_STREQ(app_load_program_tables(), COMMU_TEXT_TABLE_FILE);
        EXPECT_EQ(std::memcmp(g_commu_member_templates[7].name, glyph_text("Seven").data(), 6), 0) << "the loaded texts stay";
    }
    std::remove(path.c_str());
    EXPECT_STREQ(app_load_program_tables(), COMMU_TEXT_TABLE_FILE) << "missing";
    // The prefix is global, so it is cleared before later tests could look in this folder.
    g_drive_prefix.clear();
}

TEST(CommuTexts, AStoredNameEndsOnAWholeCharacter) {
    struct Case {
        std::vector<uint8_t> stored;  // five bytes
        std::vector<uint8_t> read;
    } cases[] = {
        {{0x41, 0x42, 0x43, 0x44, 0x45}, {0x41, 0x42, 0x43, 0x44, 0x45}},  // no terminator in the field
        {{0x81, 0x10, 0x82, 0x20, 0x83}, {0x81, 0x10, 0x82, 0x20}},        // a cut two-byte glyph
        {{0x41, 0x81, 0x10, 0x00, 0x99}, {0x41, 0x81, 0x10}},
        {{0x00, 0x41, 0x42, 0x43, 0x44}, {}},
        {{0x81, 0x00, 0x41, 0x42, 0x83}, {}},            // a lead byte before the end
        {{0x41, 0x05, 0x42, 0x43, 0x44}, {0x41}},        // a control code with an operand
        {{0x41, 0x20, 0x42, 0x43, 0x44}, {0x41, 0x20, 0x42, 0x43, 0x44}},
    };
    for (const Case& c : cases) {
        std::memcpy(g_commu_member_names[12], c.stored.data(), COMMU_NAME_SIZE);
        mini_commu_name_to_slot(3, 12);
        std::vector<uint8_t> got(g_name_strings[3], g_name_strings[3] + std::strlen(reinterpret_cast<char*>(g_name_strings[3])));
        EXPECT_EQ(got, c.read);
        EXPECT_EQ(std::memcmp(g_commu_member_names[12], c.stored.data(), COMMU_NAME_SIZE), 0) << "the saved field stays";
    }
    // Member number 200 gives an empty string. Slot 3 still held the five characters of the last
    // case, so the zero must come from this call.
    mini_commu_name_to_slot(3, 200);
    EXPECT_EQ(g_name_strings[3][0], 0);
}

}  // namespace
