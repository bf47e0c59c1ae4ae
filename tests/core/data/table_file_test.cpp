/*
 * Checks that the program tables load from their files and that a bad file is refused by name. The
 * fixture writes a full sample set into a temporary folder and points g_drive_prefix at it; a test
 * then removes, cuts or rewrites files there and runs a loader. Refusals show at two levels:
 * sys_parse_table gives a result code for bytes in memory, while app_load_program_tables_or_report
 * leaves a message box in the headless backend. The prefix and the boxes are globals that outlive
 * a test, so the fixture resets them.
 */
#include "core/data/table_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/program_tables.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "support/builders/table_builder.h"

namespace {

class TableFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder name, so tests of this fixture don't share files.
        // Removing the folder first clears what an interrupted run left behind.
        root = std::filesystem::temp_directory_path() /
               ("tarn_tables_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        ASSERT_TRUE(tbl_write_sample_tables(root.string()));
        g_drive_prefix = root.string() + "/";
        ASSERT_TRUE(plat_select_backend("headless"));
        plat_headless_reset();
    }
    void TearDown() override {
        g_drive_prefix.clear();
        std::filesystem::remove_all(root);
    }
    // Table names use backslashes, which are ordinary characters in a path outside Windows:
    // "TABLES\ARMOUR.TBL" has to become root/TABLES/ARMOUR.TBL before the file can be found.
    std::string path(const char* name) {
        std::string p = root.string() + "/";
        for (const char* c = name; *c; c++) p += *c == '\\' ? '/' : *c;
        return p;
    }
    std::filesystem::path root;
};

TEST_F(TableFileTest, SampleSetLoadsEveryTable) {
    EXPECT_TRUE(app_load_program_tables_or_report());
    EXPECT_TRUE(plat_headless_message_boxes().empty());
    EXPECT_EQ(sys_item_price(0, 5), 50);
    EXPECT_EQ(sys_item_price(1, 3), 60);
    EXPECT_EQ(g_level_table_records, 7);
    EXPECT_EQ(g_level_table[2].experience, 200);
    EXPECT_EQ(g_initial_character_records[7].character_id, 10);
}

// Each case damages the weapon table one way; the load must refuse it and name the file.
TEST_F(TableFileTest, DamagedTableIsRefusedWithAMessageNamingIt) {
    struct Case {
        const char* what;
        // In count and offset, -1 keeps the value the builder works out; the fields are 64 bits
        // wide so that -1 can't be mistaken for a 32-bit value under test.
        int64_t count;
        int64_t offset;
        int cut;  // bytes cut off the end
        TblResult expect;
    };
    // An offset of 40 lies past the header but pushes the last record over the end, so it counts
    // as short, not as a bad offset. The last case cuts 28 bytes for each record and one more,
    // which reaches into the header.
    const Case cases[] = {
        {"count one short", WEAPON_COUNT - 1, -1, 0, TBL_BAD_COUNT},
        {"count huge", 0x40000000, -1, 0, TBL_BAD_COUNT},
        {"offset inside the header", -1, 8, 0, TBL_BAD_OFFSET},
        {"offset past the end", -1, 0x7FFFFFF0, 0, TBL_BAD_OFFSET},
        {"offset leaves records short", -1, 40, 0, TBL_SHORT},
        {"last record cut short", -1, -1, 1, TBL_SHORT},
        {"header cut short", -1, -1, 28 * WEAPON_COUNT + 1, TBL_SHORT},
    };
    const TableShape shape = {WEAPON_TABLE_FILE, sizeof(WeaponRecord), WEAPON_COUNT, WEAPON_COUNT};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The boxes pile up across loads; without this reset the check for exactly one box would
        // fail from the second case on.
        plat_headless_reset();
        TableBuilder t(sizeof(WeaponRecord));
        for (int i = 0; i < WEAPON_COUNT; i++) t.add_record();
        t.count_override = c.count;
        t.offset_override = c.offset;
        std::vector<uint8_t> bytes = t.bytes();
        bytes.resize(bytes.size() - static_cast<size_t>(c.cut));
        TableFile parsed;
        EXPECT_EQ(sys_parse_table(shape, bytes.data(), bytes.size(), &parsed), c.expect);

        // The same bytes now replace the sample weapon table. The other tables stay good, so the
        // single box must be about this one.
        std::FILE* f = std::fopen(path(WEAPON_TABLE_FILE).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        EXPECT_FALSE(app_load_program_tables_or_report());
        ASSERT_EQ(plat_headless_message_boxes().size(), 1u);
        EXPECT_NE(plat_headless_message_boxes()[0].text.find("WEAPON.TBL"), std::string::npos);
        EXPECT_EQ(plat_headless_message_boxes()[0].caption, "ERROR");
    }
}

TEST_F(TableFileTest, WrongMagicRecordSizeAndMissingFileAreRefused) {
    const TableShape shape = {"X", 4, 1, 1};
    TableBuilder good(4);
    good.add_record();
    std::vector<uint8_t> bytes = good.bytes();
    TableFile t;
    EXPECT_EQ(sys_parse_table(shape, bytes.data(), bytes.size(), &t), TBL_OK);
    // One changed byte at the start is enough, and the rest stays valid, so no other check can
    // explain the refusal.
    bytes[0] = 'X';
    EXPECT_EQ(sys_parse_table(shape, bytes.data(), bytes.size(), &t), TBL_BAD_MAGIC);
    TableBuilder wide(6);
    wide.add_record();
    bytes = wide.bytes();
    EXPECT_EQ(sys_parse_table(shape, bytes.data(), bytes.size(), &t), TBL_BAD_RECORD_SIZE);

    std::filesystem::remove(path(LEVEL_TABLE_FILE));
    EXPECT_STREQ(app_load_program_tables(), LEVEL_TABLE_FILE);
}

// A loader of several tables reads them all: every one that fails is named, each in its list.
TEST_F(TableFileTest, EveryFailedTableIsNamedEvenSeveralOfOneLoader) {
    std::filesystem::remove(path("TABLES\\ARMOUR.TBL"));
    std::filesystem::remove(path("TABLES\\CASTVOIC.TBL"));
    std::filesystem::remove(path("TABLES\\BTLSOUND.TBL"));
    // The file exists but holds four bytes, less than a header, so it must be listed as damaged
    // and not as missing.
    std::ofstream(path("TABLES\\KEYITEM.TBL"), std::ios::binary) << "TTBL";
    EXPECT_FALSE(app_load_program_tables_or_report());
    ASSERT_EQ(plat_headless_message_boxes().size(), 1u);
    const std::string text = plat_headless_message_boxes()[0].text;
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test. The names come in a fixed order that differs from the order of removal above.
    EXPECT_EQ(text.rfind("The program tables are missing: TABLES\\ARMOUR.TBL TABLES\\BTLSOUND.TBL "
                         "TABLES\\CASTVOIC.TBL (", 0),
              0u)
        << text;
    EXPECT_NE(text.find("A table file is damaged: TABLES\\KEYITEM.TBL ("), std::string::npos) << text;
}

TEST_F(TableFileTest, FolderWithoutTablesIsRefusedNamingTheTablesAndTheFolder) {
    std::vector<std::string> tables;
    // The names are collected before the folder goes, so the check covers whatever the sample set
    // contains.
    for (const auto& e : std::filesystem::directory_iterator(root / "TABLES")) tables.push_back(e.path().filename());
    std::filesystem::remove_all(root / "TABLES");
    EXPECT_FALSE(app_load_program_tables_or_report());
    ASSERT_EQ(plat_headless_message_boxes().size(), 1u);
    const std::string text = plat_headless_message_boxes()[0].text;
    EXPECT_EQ(text.rfind("The program tables are missing: TABLES\\ITEM.TBL ", 0), 0u) << text;
    for (const std::string& t : tables) EXPECT_NE(text.find("TABLES\\" + t), std::string::npos) << t;
    EXPECT_NE(text.find(root.string() + "/"), std::string::npos) << text;  // the folder searched
    EXPECT_NE(text.find("none are supplied"), std::string::npos) << text;
}

TEST_F(TableFileTest, TablesFolderSettingIsTheOnlyPlaceSearched) {
    const std::filesystem::path own = root.string() + "_own";
    std::filesystem::remove_all(own);
    ASSERT_TRUE(tbl_write_sample_tables(own.string()));
    // With the data folder's tables gone, the load below can succeed only through TARN_TABLES.
    std::filesystem::remove_all(root / "TABLES");
    setenv("TARN_TABLES", own.c_str(), 1);
    EXPECT_TRUE(app_load_program_tables_or_report());
    EXPECT_TRUE(plat_headless_message_boxes().empty());

    // With the setting, tables in the data folder are not looked at.
    ASSERT_TRUE(tbl_write_sample_tables(root.string()));
    std::filesystem::remove_all(own / "TABLES");
    EXPECT_FALSE(app_load_program_tables_or_report());
    ASSERT_EQ(plat_headless_message_boxes().size(), 1u);
    EXPECT_NE(plat_headless_message_boxes()[0].text.find("(looked for in " + own.string() + ")"), std::string::npos);
    // The environment belongs to the whole process: left set, it would steer the loads of later
    // tests to a folder that no longer exists.
    unsetenv("TARN_TABLES");
    std::filesystem::remove_all(own);
}

TEST_F(TableFileTest, PointerSpansMustStayInsideTheFile) {
    TableBuilder b(4);
    const uint8_t script[5] = {1, 2, 3, 4, 5};
    uint32_t at = b.add_data(script, sizeof script);
    b.add_record();
    std::vector<uint8_t> bytes = b.bytes();
    const TableShape shape = {"X", 4, 1, 1};
    TableFile t;
    ASSERT_EQ(sys_parse_table(shape, bytes.data(), bytes.size(), &t), TBL_OK);
    // Offset 0 stands for "no data" and passes whatever the length, so a loader that needs the
    // data must check for 0 itself.
    EXPECT_TRUE(sys_table_span_ok(t, 0, 100));  // null
    EXPECT_TRUE(sys_table_span_ok(t, at, sizeof script));
    EXPECT_EQ(t.bytes[at + 4], 5);
    EXPECT_FALSE(sys_table_span_ok(t, 4, 2));  // inside the header
    EXPECT_FALSE(sys_table_span_ok(t, at, static_cast<uint32_t>(bytes.size())));
    // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which would look like an end inside the file;
    // the check must not be fooled by the sum.
    EXPECT_FALSE(sys_table_span_ok(t, 0xFFFFFFF0u, 0x20));
}

TEST_F(TableFileTest, LevelTableMayCarryRowsForRecordSeven) {
    TableBuilder t(sizeof(LevelTableRow));
    for (int i = 0; i < 8 * LEVEL_ROWS_PER_RECORD; i++) t.add_record();
    ASSERT_TRUE(t.write(path(LEVEL_TABLE_FILE)));
    EXPECT_EQ(sys_load_level_table(), nullptr);
    EXPECT_EQ(g_level_table_records, 8);

    // One row more than seven full records: the row count must be a whole number of records, so
    // the loader returns the file's name instead of null.
    TableBuilder partial(sizeof(LevelTableRow));
    for (int i = 0; i < 7 * LEVEL_ROWS_PER_RECORD + 1; i++) partial.add_record();
    ASSERT_TRUE(partial.write(path(LEVEL_TABLE_FILE)));
    EXPECT_STREQ(sys_load_level_table(), LEVEL_TABLE_FILE);
}

}  // namespace
