/*
 * Checks that the area table file is turned into the in-memory area records, and that a damaged
 * file changes nothing. A builder describes two areas, the fixture writes their bytes where the
 * loader looks, and the tests read the results through the global records and the lookup
 * functions. The fixture points the drive prefix at a temporary directory and clears the area code
 * double, so both must be set up before a load. The records hold offsets and pointers into shared
 * area data, and the lighting and region tests also go through global state.
 */
#include "field/map/area_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/program_tables.h"
#include "core/data/area_state.h"
#include "core/party/item_use.h"
#include "core/data/table_file.h"
#include "field/actors/view.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/geometry.h"
#include "support/doubles/area_code_doubles.h"
#include "support/kits/field_kit.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"

namespace {

// The part after the directory must match the name the loader appends to g_drive_prefix, or the
// tests would write one file and load another.
std::string areas_path(const TempDir& dir) { return dir.path() + "/TABLES/AREAS.TBL"; }

// Destinations are in 1/256 cell: 0x1F80 is 31.5 cells and 0x0A00 is 10. The remaining fields are
// fixed because no test here reads them.
AreaExitRecord exit_at(uint8_t x, uint8_t z, uint16_t destination, uint16_t dest_x, uint16_t dest_z) {
    return AreaExitRecord{x, z, destination, dest_x, dest_z, 0, 3, 0x12, 0};
}

// Area 0 has something in every list, area 1 only what every area must have.
AreaTableBuilder two_areas() {
    AreaTableBuilder b;
    AreaSpec& a = b[0];
    a.placement_script = {0x01, 0x02, 0xFF};
    // The empty middle entry still takes a place in the list, so the count is 3 and index 1 reads
    // back as a null script.
    a.examine_scripts = {{0x10, 0xFF}, {}, {0x12, 0x13, 0xFF}};
    a.move_scripts = {{0x20}, {0x21, 0x22}};
    a.cast_scripts = {{0x03, 0, 1, 2}};
    a.party_move_scripts = {{0x30}, {0x31}, {0x32}};
    a.view_scripts = {{0x40, 0x41}};
    a.models = {{AreaModelEntry{1, -2, 0x40, 0}, KitBytes(AREA_MODEL_POLYGON_SIZE, 7)}};
    a.model_points = {{10, 20, -30}, {1, 2, 3}};
    // For a conditional exit dest_x is not a position but the index of its alternative list, here
    // list 0, the only one.
    a.exits = {exit_at(10, 4, 5, 0x1F80, 0x0A00), exit_at(2, 2, AREA_EXIT_CONDITIONAL, 0, 0)};
    a.exit_alternatives = {{ExitAlternative{7, 0x100, 0x200, 3, 9, 1, 0}, ExitAlternative{8, 0x300, 0x400, 0, 0, 2, 0}}};
    a.examine_points = {ExaminePoint{3, 4, 8, 1, {0x05, 0x80}, 1, 0}, ExaminePoint{6, 7, 2, 2, {1, 2}, 255, 0}};
    // The order matters: the second region covers the first, so a search at (3, 4) tells whether
    // the earlier entry wins.
    a.encounter_regions = {EncounterRegion{2, 2, 5, 5, 3, 7, 40, 0}, EncounterRegion{0, 0, 255, 255, 1, 2, 41, 0}};
    a.area_flags = 0x19;
    AreaLightingBlock light{};
    for (int i = 0; i < 3; i++) light.light_colour.m[i][i] = 4096;
    // Differs from the default tilt of 2560, so a test can tell this block from the fallback.
    light.base_tilt = 3584;
    light.view_distance = 4096;
    a.lighting = light;
    b[1].last_examine_point = 255;  // no list: the byte is to be ignored
    return b;
}

// Each test gets a fresh directory holding a full set of sample tables; write() then replaces just
// the area file. That lets the start-up loader run over the whole set with the area table as the
// only changed one.
class AreaTablesTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override {
        ASSERT_TRUE(plat_select_backend("headless"));
        plat_headless_reset();
        ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
        // The prefix is joined to file names as it stands, so it has to end in a slash.
        g_drive_prefix = dir.path() + "/";
        // The double is global and keeps pointers set by an earlier test, which would otherwise
        // give area 0 code here.
        std::memset(g_area_code_double, 0, sizeof g_area_code_double);
    }
    void TearDown() override {
        plat_close_all_files();
        g_drive_prefix.clear();
    }
    // Opening with "wb" empties the old file first, so a shorter table leaves no tail of the one
    // before.
    void write(const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen(areas_path(dir).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // For good tables only: it asserts success, which the loader reports as null. Tests of bad
    // files call write() and the loader themselves.
    void load(const AreaTableBuilder& b) {
        write(b.table().bytes());
        ASSERT_EQ(fld_load_area_tables(), nullptr);
    }
};

// Builds from the length rather than a terminator, so zero bytes inside a script survive, and a
// null script stays distinct from one of length 0.
std::string text(const AreaScript& s) { return s.bytes ? std::string(s.bytes, s.bytes + s.length) : "<null>"; }

TEST_F(AreaTablesTest, TwoAreaFixtureResolvesEveryList) {
    load(two_areas());
    const AreaRecord& a = *g_area_records[0];
    EXPECT_EQ(text(a.placement_script), std::string("\x01\x02\xFF"));
    ASSERT_EQ(a.examine_script_count, 3);
    EXPECT_EQ(text(a.examine_scripts[0]), std::string("\x10\xFF"));
    EXPECT_EQ(text(fld_area_script(a.examine_scripts, a.examine_script_count, 1)), "<null>");
    EXPECT_EQ(text(fld_area_script(a.examine_scripts, a.examine_script_count, 3)), "<null>");  // past the list
    EXPECT_EQ(a.move_script_count, 2);
    EXPECT_EQ(text(a.move_scripts[1]), std::string("\x21\x22"));
    EXPECT_EQ(a.cast_script_count, 1);
    EXPECT_EQ(a.party_move_script_count, 3);
    EXPECT_EQ(text(a.view_scripts[0]), std::string("\x40\x41"));
    // Scripts are read in place in the area data, where objects keep offsets to them.
    EXPECT_GE(a.view_scripts[0].bytes, g_area_data);
    // The script is two bytes long, so its end may equal the end of the data but not pass it.
    EXPECT_LE(a.view_scripts[0].bytes + 2, g_area_data + g_area_data_size);

    ASSERT_EQ(a.model_count, 1);
    EXPECT_EQ(a.model_list[0].polygon_count, 1);
    EXPECT_EQ(a.model_list[0].row_bias, -2);
    // The polygons field is an offset into g_area_data, not a pointer; the byte found there is the
    // 7 given to the builder.
    EXPECT_EQ(g_area_data[a.model_list[0].polygons], 7);
    ASSERT_EQ(a.model_point_count, 2);
    EXPECT_EQ(a.model_points[0].height, -30);

    ASSERT_EQ(a.exit_count, 2);
    EXPECT_EQ(a.last_exit, 1);
    // The 8.8 value is shifted up to 16.16: 0x1F80 becomes 0x1F8000.
    EXPECT_EQ(fld_exit_destination(a.exits[0].dest_x), 0x1F8000);  // x = 31.5 cells
    EXPECT_EQ(fld_exit_destination(a.exits[0].dest_z), 0xA0000);
    ASSERT_EQ(a.exit_alternative_list_count, 1);
    // The count leaves out the default entry, so a list counted as 1 holds two entries and the
    // default sits at index 1.
    EXPECT_EQ(a.exit_alternative_counts[0], 1);
    EXPECT_EQ(a.exit_alternatives[0][1].destination, 8);  // the default after the one alternative

    ASSERT_EQ(a.examine_point_count, 2);
    // An index, not a count: two points give 1.
    EXPECT_EQ(a.last_examine_point, 1);
    EXPECT_EQ(a.examine_points[1].kind, 255);
    EXPECT_EQ(a.area_flags, 0x19);
    ASSERT_NE(a.lighting, nullptr);
    EXPECT_EQ(a.lighting->base_tilt, 3584);

    const AreaRecord& b = *g_area_records[1];
    EXPECT_EQ(text(b.placement_script), "\xFF");
    EXPECT_EQ(b.examine_scripts, nullptr);
    EXPECT_EQ(b.model_list, nullptr);
    EXPECT_EQ(b.model_points, nullptr);
    EXPECT_EQ(b.move_scripts, nullptr);
    EXPECT_EQ(b.exits, nullptr);
    EXPECT_EQ(b.exit_count, 0);
    EXPECT_EQ(b.exit_alternatives, nullptr);
    EXPECT_EQ(b.lighting, nullptr);
    EXPECT_EQ(b.choice_handlers, nullptr);
    // A null examine list gives no points whatever the last-index byte says.
    EXPECT_EQ(b.examine_points, nullptr);
    EXPECT_EQ(b.last_examine_point, 255);
    EXPECT_EQ(b.examine_point_count, 0);
}

TEST_F(AreaTablesTest, LightingBlockOnlyForTheAreaThatHasOne) {
    load(two_areas());
    // The lighting call takes its area from this global. Area 0 goes first so that values left
    // over from it would show up when area 1 is applied.
    g_area_number = 0;
    fld_apply_area_lighting();
    EXPECT_EQ(g_view_base_angles[0], 3584);
    EXPECT_EQ(g_view_base_angles[3], 4096);
    EXPECT_EQ(g_geo_state.colour_matrix.m[1][1], 4096);
    // The next area has none: the default words and a colour matrix of zeros.
    g_area_number = 1;
    fld_apply_area_lighting();
    const int16_t expect[4] = {2560, 0, 0, 4096};
    for (int i = 0; i < 4; i++) EXPECT_EQ(g_view_base_angles[i], expect[i]) << i;
    EXPECT_EQ(g_geo_state.colour_matrix.m[1][1], 0);
    // Put back because SetUp does not set the area number.
    g_area_number = 0;
}

TEST_F(AreaTablesTest, EncounterRegionsAreCountedWritableAndSearched) {
    load(two_areas());
    EXPECT_EQ(fld_area_region_count(0), 2);
    EXPECT_EQ(fld_area_region(0, 2), nullptr);  // reads outside the list are refused
    EXPECT_EQ(fld_area_region(AREA_COUNT, 0), nullptr);
    // (3, 4) lies in both regions and the first listed is found; (9, 9) lies only in the second.
    EXPECT_EQ(fld_find_encounter_region(0, 3, 4).zone, 7);
    EXPECT_EQ(fld_find_encounter_region(0, 9, 9).zone, 2);
    // Entry hooks change the kind byte of their regions.
    fld_area_region(0, 0)->encounter_kind = 6;
    // The search reads the same storage that fld_area_region hands out, so the write is seen
    // without a reload.
    EXPECT_EQ(fld_find_encounter_region(0, 3, 4).encounter_kind, 6);
    // Area 1's list is empty: no match gives kind 0, zone 0, music 255.
    const EncounterRegion& none = fld_find_encounter_region(1, 3, 4);
    EXPECT_EQ(none.encounter_kind, 0);
    EXPECT_EQ(none.zone, 0);
    EXPECT_EQ(none.music, 255);
    // A negative coordinate matches not even the region spanning 0 to 255, and gets the same
    // no-match result.
    EXPECT_EQ(fld_find_encounter_region(0, -1, 4).music, 255);
}

// Empty bodies are enough, as the tests compare only the addresses.
void handler_a() {}
void handler_b() {}
void hook() {}

TEST_F(AreaTablesTest, AreaCodeComesThroughTheLookupAndShortChoiceTablesArePadded) {
    // Static because the global double still points at these tables after the test body ends.
    static const AreaRoutine choices[2] = {handler_a, handler_b};
    static const AreaRoutine routines[3] = {handler_b, handler_a, hook};
    static const AreaCodeTables code = {choices, 2, routines, 3, hook};
    // Has to come before load(), which looks the code up while it fills the records.
    g_area_code_double[0] = &code;
    load(two_areas());
    const AreaRecord& a = *g_area_records[0];
    ASSERT_NE(a.choice_handlers, nullptr);
    EXPECT_EQ(a.choice_handlers[1], handler_b);
    // The message window may index any kind up to 127: a missing handler reads null, and the
    // message then ends.
    EXPECT_EQ(a.choice_handlers[2], nullptr);
    // The last index is readable although only two handlers were supplied, so the record's table
    // is a padded one and not the choices array itself.
    EXPECT_EQ(a.choice_handlers[AREA_CHOICE_KINDS - 1], nullptr);
    EXPECT_EQ(a.area_routine_count, 3);
    EXPECT_EQ(a.area_routines[2], hook);
    EXPECT_EQ(a.entry_hook, hook);
    // An area without code keeps null tables.
    EXPECT_EQ(g_area_records[1]->choice_handlers, nullptr);
    EXPECT_EQ(g_area_records[1]->area_routines, nullptr);
    EXPECT_EQ(g_area_records[1]->entry_hook, nullptr);
}

// Each case damages a good file one way; the whole file is refused, the records loaded before
// stay, and start-up names the file.
TEST_F(AreaTablesTest, DamagedFileIsRefusedWhole) {
    load(two_areas());
    // Kept to compare by address: a refused load must leave this very record in place.
    const AreaRecord* before = g_area_records[0];
    const std::vector<uint8_t> good = two_areas().table().bytes();
    const uint32_t rec0 = area_file_record_offset(good, 0);
    const uint32_t rec1 = area_file_record_offset(good, 1);
    // Copies the four bytes out instead of casting, so the offset need not be aligned.
    auto u32 = [](const std::vector<uint8_t>& b, uint32_t at) {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    const uint32_t size = static_cast<uint32_t>(good.size());
    struct Case {
        const char* what;
        size_t at;       // byte to overwrite
        uint32_t value;  // u32 written there
    };
    // These are file offsets of the lists themselves, read from record 0, so that cases can damage
    // list entries as well as record fields.
    const uint32_t examine_list = u32(good, rec0 + offsetof(AreaFileRecord, examine_scripts));
    const uint32_t alternative_list = u32(good, rec0 + offsetof(AreaFileRecord, exit_alternatives));
    const uint32_t exits = u32(good, rec0 + offsetof(AreaFileRecord, exits));
    const uint32_t models = u32(good, rec0 + offsetof(AreaFileRecord, models));
    // Each list field is an offset followed by a count or length 4 bytes on. Values derived from
    // size overrun whatever the fixture's length: size / 12 exits of 12 bytes nearly fill the
    // file, yet start well inside it. 0x0519 keeps the flags byte 0x19 and puts 5 in the next
    // byte, the last examine index, where the list has two points.
    const Case cases[] = {
        {"placement script offset past the file", rec0 + offsetof(AreaFileRecord, placement_script), size},
        {"placement script missing", rec1 + offsetof(AreaFileRecord, placement_script), 0},
        {"script length past the file", examine_list + 4, size},
        {"script offset into the header", examine_list, 4},
        {"exit count past its list", rec0 + offsetof(AreaFileRecord, exits) + 4, size / 12},
        {"exit list offset past the file", rec0 + offsetof(AreaFileRecord, exits), size - 4},
        {"null list with a count", rec1 + offsetof(AreaFileRecord, exits) + 4, 1},
        {"alternative count past the file", alternative_list + 4, size / 10},
        {"conditional exit past the alternative lists", exits + 12 + offsetof(AreaExitRecord, dest_x), 1},
        {"examine last index beyond its list", rec0 + offsetof(AreaFileRecord, area_flags), 0x0519},
        {"lighting block of the wrong length", rec0 + offsetof(AreaFileRecord, lighting) + 4, 32},
        {"model polygons past the file", models + 4, size - 8},
        {"region count past its list", rec0 + offsetof(AreaFileRecord, encounter_regions) + 4, size},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        // The label text selects this branch, so rewording that case changes how it is written.
        // One byte suffices, since the index goes from 0 to 1, while a four-byte write would also
        // reach dest_z.
        if (std::string(c.what).find("conditional") != std::string::npos) {
            bad[c.at] = static_cast<uint8_t>(c.value);  // a u16 field
        } else {
            std::memcpy(bad.data() + c.at, &c.value, 4);
        }
        write(bad);
        EXPECT_STREQ(fld_load_area_tables(), AREA_TABLE_FILE) << c.what;
        EXPECT_EQ(g_area_records[0], before) << c.what;
        // The other tables are the good samples from SetUp, so the start-up loader can only stop
        // at the area file.
        EXPECT_STREQ(app_load_program_tables(), AREA_TABLE_FILE) << c.what;
    }
    // A file cut short and a missing file, too.
    write(std::vector<uint8_t>(good.begin(), good.end() - 1));
    EXPECT_STREQ(fld_load_area_tables(), AREA_TABLE_FILE);
    std::remove(areas_path(dir).c_str());
    EXPECT_STREQ(fld_load_area_tables(), AREA_TABLE_FILE);
    EXPECT_EQ(g_area_records[0], before);
}

// Loads the tables SetUp wrote, with no call to write(), so the sample writer and the loaders are
// checked against each other.
TEST_F(AreaTablesTest, SampleSetLoads) {
    EXPECT_EQ(app_load_program_tables(), nullptr);
    ASSERT_NE(g_area_records[199], nullptr);
    EXPECT_EQ(g_area_records[199]->placement_script.length, 1u);
    EXPECT_EQ(fld_area_region_count(199), 1);
}

}  // namespace
