// TABLES\AREAOBJ.TBL: records by (area, number), read within their lengths; a damaged table is
// refused whole, and at start-up by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/program_tables.h"
#include "areas/area_objects.h"
#include "core/data/table_file.h"
#include "field/objects/placement.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"

namespace {

// One record to be written: its key, made of area and number, and its bytes, whose count becomes
// the entry's length.
struct Row {
    uint16_t area;
    uint16_t number;
    std::vector<uint8_t> bytes;
};

// A table of the rows; `offset` and `length`, when given, replace the first row's span.
TableBuilder table(const std::vector<Row>& rows, int64_t offset = -1, int64_t length = -1) {
    TableBuilder t(sizeof(AreaObjectEntry));
    for (size_t i = 0; i < rows.size(); i++) {
        AreaObjectEntry e{rows[i].area, rows[i].number, 0, static_cast<uint32_t>(rows[i].bytes.size())};
        e.offset = t.add_data(rows[i].bytes.data(), static_cast<uint32_t>(rows[i].bytes.size()));
        // The data has already been added when the span is replaced, so only the first entry is
        // wrong and the bytes behind it stay whole.
        if (i == 0 && offset >= 0) e.offset = static_cast<uint32_t>(offset);
        if (i == 0 && length >= 0) e.length = static_cast<uint32_t>(length);
        t.add(e);
    }
    return t;
}

// Every test starts from a full set of sample tables in its own directory and overwrites just the
// one under test, because the start-up check loads the others as well.
class AreaObjectTable : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
        // File names are appended to the prefix as they are, so it needs the closing slash.
        g_drive_prefix = dir.path() + "/";
        ASSERT_TRUE(plat_select_backend("headless"));
        plat_headless_reset();
    }
    void TearDown() override {
        // Files are closed before the fixture's directory object is destroyed.
        plat_close_all_files();
        g_drive_prefix.clear();
    }
    void write(const TableBuilder& t) { ASSERT_TRUE(t.write(dir.path() + "/TABLES/AREAOBJ.TBL")); }
};

TEST_F(AreaObjectTable, RecordsAreFoundByAreaAndNumberWithTheirLengths) {
    write(table({{135, 0, {1, 2, 3}}, {135, 1, {4}}, {198, 0, {5, 6}}}));
    ASSERT_EQ(area_load_object_table(), nullptr);
    // The 99 shows that the length is really written, also on a miss, where it must become 0.
    uint32_t n = 99;
    const uint8_t* r = area_object_record(135, 1, &n);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(r[0], 4);
    r = area_object_record(198, 0, &n);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(r, r + n), (std::vector<uint8_t>{5, 6}));
    EXPECT_EQ(area_object_record(135, 2, &n), nullptr);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(area_object_record(85, 0, &n), nullptr);
}

TEST_F(AreaObjectTable, ADamagedTableIsRefusedWholeAndNamedAtStartUp) {
    write(table({{135, 0, {1, 2, 3}}}));
    // A sound table goes in first, so that each refusal below can be shown to leave it in use.
    ASSERT_EQ(area_load_object_table(), nullptr);
    struct Case {
        const char* what;
        TableBuilder t;
    };
    const Case cases[] = {
        {"an area past 199", table({{200, 0, {1}}})},
        {"a span past the file", table({{135, 0, {1, 2}}}, -1, 4096)},
        {"a span inside the header", table({{135, 0, {1, 2}}}, 8)},
        {"a record of no bytes", table({{135, 0, {1}}}, -1, 0)},
        {"a null offset", table({{135, 0, {1}}}, 0)},
        {"a key given twice", table({{141, 3, {1}}, {141, 3, {2}}})},
    };
    for (const Case& c : cases) {
        write(c.t);
        // Null means the table was accepted; a refusal returns the table's file name.
        const char* refused = area_load_object_table();
        EXPECT_STREQ(refused ? refused : "", AREA_OBJECT_TABLE_FILE) << c.what;
        // The refused file must not stay open when the next case writes over it.
        plat_close_all_files();
        // The table loaded before stays.
        uint32_t n = 0;
        EXPECT_NE(area_object_record(135, 0, &n), nullptr) << c.what;
        // Three is the length of the first table's record; the cases that reuse the key 135, 0
        // have one or two bytes, so their data cannot pass for it.
        EXPECT_EQ(n, 3u) << c.what;
    }
    write(table({{200, 0, {1}}}));
    EXPECT_FALSE(app_load_program_tables_or_report());
    // Start-up must report the table in exactly one message box, which is why SetUp resets the
    // headless backend.
    ASSERT_EQ(plat_headless_message_boxes().size(), 1u);
    EXPECT_NE(plat_headless_message_boxes()[0].text.find("AREAOBJ.TBL"), std::string::npos);
}

TEST_F(AreaObjectTable, TheSampleLoads) {
    ASSERT_EQ(area_load_object_table(), nullptr);
    EXPECT_TRUE(app_load_program_tables_or_report());
}

}  // namespace

// The sample set holds area 141's eight scene records, each a whole placement record of the kind
// its spawner creates.
TEST_F(AreaObjectTable, TheSampleHoldsArea141sSceneRecords) {
    ASSERT_EQ(area_load_object_table(), nullptr);
    for (uint16_t n = 0; n < 8; n++) {
        uint32_t length = 0;
        const uint8_t* r = area_object_record(141, n, &length);
        ASSERT_NE(r, nullptr) << n;
        // The kind is the upper half of the first byte: records 0 to 4 must have kind 6, records 5
        // to 7 kind 0.
        const uint8_t kind = r[0] >> 4;
        EXPECT_EQ(kind, n < 5 ? 6 : 0) << n;
        // A record shorter than its kind's fixed length would let a reader run past its end.
        EXPECT_GE(length, k_placement_record_lengths[kind]) << n;
    }
}
