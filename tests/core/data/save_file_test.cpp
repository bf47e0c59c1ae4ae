#include "core/data/save_file.h"
#include "core/flow/save_load.h"

#include <gtest/gtest.h>

#include "support/doubles/text_doubles.h"
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "field/party/party_roster.h"
#include "core/data/data_files.h"
#include "core/party/character_record.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "platform/files.h"
#include "support/builders/dat_writer.h"
#include "support/builders/sample_save.h"
#include "support/builders/save_builder.h"
#include "support/builders/table_builder.h"
#include "support/doubles/save_doubles.h"
#include "support/kits/field_kit.h"
#include "support/builders/sound_bank_builder.h"
#include "support/files/write_limit.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test runs in a fresh current directory, where the save layer reads and writes.
class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_dir_ = fs::current_path();
        char pattern[] = "/tmp/tarn_save_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::current_path(dir_);
        save_doubles_reset();
        sys_clear_game_state();
        g_player_flags = 0;
        g_save_slot = 0;
        g_restore_delay = 0;
        g_second_button_defaults = 0;
        // The builder's saves stand in area 0: its file is there, in a data root of its own so
        // that the save folder holds only what the tests put there.
        data_ = dir_.string() + "_data";
        ASSERT_TRUE(kit_write_smallest_area_file(data_, 0));
        g_drive_prefix = data_ + "/";
    }
    void TearDown() override {
        g_drive_prefix.clear();
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
        fs::remove_all(data_);
    }

    // A recognisable state that a refused load must leave alone.
    void fill_sentinel_state() {
        g_money = 4321;
        g_global_flags[5] = 0xA5;
        g_game_state.entry_area = 77;
        g_player_flags = 0x1234;
    }
    void expect_sentinel_state() {
        EXPECT_EQ(g_money, 4321u);
        EXPECT_EQ(g_global_flags[5], 0xA5);
        EXPECT_EQ(g_game_state.entry_area, 77);
        EXPECT_EQ(g_player_flags, 0x1234);
    }
    // Loads slot 0 over the sentinel state: it loads, or it is refused as out of range and
    // leaves the state alone.
    void expect_range_check(bool loads) {
        fill_sentinel_state();
        const SaveLoadResult r = sys_load_save_slot();
        if (loads) {
            EXPECT_EQ(r, SAVE_LOAD_OK);
        } else {
            EXPECT_EQ(r, SAVE_LOAD_OUT_OF_RANGE);
            expect_sentinel_state();
        }
    }
    bool refusal_sound_played() const { return refusal_probe_.played(); }

    fs::path old_dir_;
    fs::path dir_;
    std::string data_;
    SoundEffectProbe refusal_probe_{263};
};

TEST_F(SaveFileTest, ChecksumSkipsItsOwnWordAndWrapsAt16Bits) {
    SaveBuilder b;
    for (int i = 0; i < SaveBuilder::kImageSize; ++i) b.u8(i, static_cast<uint8_t>(i * 7 + 3));
    const std::vector<uint8_t> file = b.file_with_checksum(0xFFFF);
    EXPECT_EQ(sys_save_checksum(file.data()), b.checksum());

    std::vector<uint8_t> full(SaveBuilder::kImageSize, 0xFF);  // 4270 counted bytes of 255
    EXPECT_EQ(sys_save_checksum(full.data()), static_cast<uint16_t>(4270 * 255));
}

TEST_F(SaveFileTest, SlotNamesAreTwoUpperCaseHexDigits) {
    char name[13];
    sys_save_file_name(name, 0);
    EXPECT_STREQ(name, "VIVUZA00.DAT");
    sys_save_file_name(name, 10);
    EXPECT_STREQ(name, "VIVUZA0A.DAT");
    sys_save_file_name(name, 15);
    EXPECT_STREQ(name, "VIVUZA0F.DAT");
}

TEST_F(SaveFileTest, BuiltSaveLoadsAndRestoresTheState) {
    SaveBuilder b;
    b.u8(0x000, 3)                  // story module
        .u8(0x004, 2)               // scene step
        .u8(0x013, 9)               // running global event routine
        .bytes(0x020, {1, 2, 3, 4}) // script scratch copy
        .u16(0x024, 42)             // area
        .u8(0x027, 5)               // entry byte
        .u32(0x028, 0x00123456)
        .u32(0x02C, 0x00654321)
        .u8(0x07A, 3)               // window colour
        .u8(0x090 + 164 + 10, 17)   // level of character record 1
        .u8(0x5B0 + 3 * 8, 0x81)    // module 3's flags 0 and 7
        .u8(0x650 + 18, 0x04)       // global flag 146
        .u32(0x678, 9999999)
        .bytes(0x682, {2, 4, 0xFF, 2, 0xFF, 0xFF})
        .u8(0x74C, 0x85)            // party file 5, field file loaded
        .u8(0x74D, 0x5A)            // player flags, low byte
        .u8(0x751, 12)              // music
        .u16(0xCBC, 0x23)
        .u16(0xCBC + 16, 0x40)      // button map word 8
        .u8(0x10AF, 0x99);          // last byte of the community state
    b.write("VIVUZA03.DAT");
    ASSERT_TRUE(kit_write_smallest_area_file(data_, 42, 0x13, 0x66));  // (0x12, 0x65) its last cell
    g_save_slot = 3;
    g_player_flags = 0xFF00;

    ASSERT_EQ(sys_load_save_slot(), SAVE_LOAD_OK);
    EXPECT_FALSE(refusal_sound_played());
    EXPECT_EQ(g_game_state.scene.module, 3);
    EXPECT_EQ(g_event_routine, 9);
    EXPECT_EQ(g_game_state.entry_area, 42);
    EXPECT_EQ(g_game_state.entry_facing, 5);
    EXPECT_EQ(g_game_state.entry_x, 0x00123456);
    EXPECT_EQ(g_game_state.entry_z, 0x00654321);
    EXPECT_EQ(g_window_colour, 3);
    EXPECT_EQ(g_character_records[1].level, 17);
    EXPECT_EQ(sys_test_flag(g_module_flag_blocks[3], 7), 1);
    EXPECT_EQ(sys_test_flag(g_global_flags, 146), 1);
    EXPECT_EQ(g_money, 9999999u);
    EXPECT_EQ(g_party_members[1], 4);
    EXPECT_EQ(g_battle_members[0], 2);
    EXPECT_EQ(g_party_file, 0x85);
    EXPECT_EQ(g_current_music, 12);
    EXPECT_EQ(g_game_state.commu.reserved[115], 0x99);
    EXPECT_EQ(g_player_flags, 0x005A);  // only the saved low byte
    EXPECT_EQ(g_game_state.checksum, 0);  // the word is 0 in memory
}

TEST_F(SaveFileTest, AnyChangedByteIsRefusedAndLeavesTheStateAlone) {
    const SaveBuilder b;
    for (int offset : {0x000, 0x070, 0x071, 0x090, 0x678, 0xCA0, 0x10AF}) {
        SCOPED_TRACE(offset);
        std::vector<uint8_t> file = b.file();
        file[offset] ^= 0x10;
        SaveBuilder::write_bytes("VIVUZA00.DAT", file);
        save_doubles_reset();
        refusal_probe_.clear();
        fill_sentinel_state();
        EXPECT_EQ(sys_load_save_slot(), SAVE_LOAD_BAD_CHECKSUM);
        expect_sentinel_state();
        EXPECT_TRUE(refusal_sound_played());
    }
    // The same change with the checksum made to fit loads.
    SaveBuilder changed;
    changed.u8(0x678, 0x10);
    changed.write("VIVUZA00.DAT");
    EXPECT_EQ(sys_load_save_slot(), SAVE_LOAD_OK);
    EXPECT_EQ(g_money, 0x10u);
}

TEST_F(SaveFileTest, FilesOfAnyOtherLengthAreRefused) {
    const std::vector<uint8_t> good = SaveBuilder().file();
    struct Case {
        size_t size;
        SaveLoadResult why;
    };
    const Case cases[] = {{0, SAVE_LOAD_TOO_SHORT},    {28, SAVE_LOAD_TOO_SHORT},   {4272, SAVE_LOAD_TOO_SHORT},
                          {4783, SAVE_LOAD_TOO_SHORT}, {4785, SAVE_LOAD_TOO_LONG},  {7680, SAVE_LOAD_TOO_LONG},
                          {20000, SAVE_LOAD_TOO_LONG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> file = good;
        file.resize(c.size, 0);
        SaveBuilder::write_bytes("VIVUZA00.DAT", file);
        fill_sentinel_state();
        EXPECT_EQ(sys_load_save_slot(), c.why);
        expect_sentinel_state();
    }
}

TEST_F(SaveFileTest, MissingFileIsRefusedWithoutTheSound) {
    g_save_slot = 7;
    fill_sentinel_state();
    EXPECT_EQ(sys_load_save_slot(), SAVE_LOAD_NO_FILE);
    expect_sentinel_state();
    EXPECT_FALSE(refusal_sound_played());
}

struct RangeCase {
    const char* what;
    int offset;
    uint8_t value;
    bool loads;
};

TEST_F(SaveFileTest, ValuesThatBecomeIndexesAreChecked) {
    const RangeCase cases[] = {
        {"module 19", 0x000, 19, true},
        {"module 20", 0x000, 20, false},
        {"module -1", 0x000, 0xFF, false},
        {"area 199", 0x024, 199, true},
        {"area 200", 0x024, 200, false},
        {"area high byte", 0x025, 1, false},
        {"party file 18 field", 0x74C, 0x92, true},
        {"party file 19", 0x74C, 19, false},
        {"party file none loaded", 0x74C, 0xFF, true},
        {"party file 127", 0x74C, 0x7F, false},
        {"leader id 15", 0x682, 15, true},
        {"leader id 16", 0x682, 16, false},
        {"battle member 200", 0x687, 200, false},
    };
    ASSERT_TRUE(kit_write_smallest_area_file(data_, 199));
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        SaveBuilder().u8(c.offset, c.value).write("VIVUZA00.DAT");
        expect_range_check(c.loads);
    }
}

// Money only ever reaches its cap; the saved position must lie on the saved area's map, read
// from the area's data file (a damaged file leaves the position to the area load, which refuses
// it; one without a map has no cell to stand on).
TEST_F(SaveFileTest, MoneyAndPositionMustBeValuesTheGameWrites) {
    enum Area { DAMAGED, MAP, NO_MAP };
    struct Case {
        const char* what;
        Area area;
        int32_t x, z;  // 16.16
        uint32_t money;
        bool loads;
    };
    const Case cases[] = {
        {"money at its cap", MAP, 0, 0, 9999999, true},
        {"money past its cap", MAP, 0, 0, 10000000, false},
        {"the map's last cell", MAP, 0xF8000, 0x90000, 5, true},
        {"past the map's width", MAP, 0x100000, 0x10000, 5, false},
        {"past the map's depth", MAP, 0x10000, 0xA0000, 5, false},
        {"before the map", MAP, -1, 0x10000, 5, false},
        {"far off a map in a damaged file", DAMAGED, 0x7FFF0000, 0, 5, true},
        {"in an area without a map", NO_MAP, 0, 0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("DAT");
        fs::create_directory("DAT");
        Bytes header(0x30, 0);
        header[0] = 16;  // width
        header[1] = 10;  // depth
        // The area without a map holds only other data, before where the map would go.
        const DatWriter area = c.area == MAP      ? DatWriter().copy(DATA_FIELD_MAP, header)
                               : c.area == NO_MAP ? DatWriter().copy(0, header)
                                                  : DatWriter().copy(DATA_FIELD_MAP, header).tail({1, 2, 3});
        ASSERT_TRUE(area.write("DAT/AREA000.DAT"));
        SaveBuilder().u32(0x028, static_cast<uint32_t>(c.x)).u32(0x02C, static_cast<uint32_t>(c.z))
            .u32(0x678, c.money).write("VIVUZA00.DAT");
        expect_range_check(c.loads);
    }
}

TEST_F(SaveFileTest, TheFormationMustBeARowForThePartySize) {
    struct Case {
        std::vector<uint8_t> members;  // the field group at 0x682
        uint8_t formation;             // 0x680
        bool loads;
    };
    const Case cases[] = {
        {{0, 255, 255}, 0, true},  {{0, 255, 255}, 1, false}, {{0, 1, 255}, 2, true},
        {{0, 1, 255}, 3, false},   {{0, 1, 2}, 5, true},      {{0, 1, 2}, 6, false},
        {{255, 255, 255}, 0, true}, {{255, 255, 255}, 1, false}, {{0, 1, 2}, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.members[0]) << "," << int(c.members[1]) << ","
                                        << int(c.members[2]) << " formation " << int(c.formation));
        SaveBuilder().bytes(0x682, c.members).u8(0x680, c.formation).write("VIVUZA00.DAT");
        expect_range_check(c.loads);
    }
}

TEST_F(SaveFileTest, WriteReplacesTheFileWithExactlyTheBufferBytes) {
    SaveBuilder::write_bytes("VIVUZA02.DAT", std::vector<uint8_t>(100, 0xEE));
    for (int i = 0; i < SAVE_FILE_SIZE; ++i) g_save_buffer[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(sys_write_save_file("VIVUZA02.DAT", SAVE_FILE_SIZE), 0);
    const std::vector<uint8_t> got = read_file("VIVUZA02.DAT");
    ASSERT_EQ(got.size(), size_t(SAVE_FILE_SIZE));
    EXPECT_EQ(0, std::memcmp(got.data(), g_save_buffer, SAVE_FILE_SIZE));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);  // no temporary left
}

TEST_F(SaveFileTest, WriteThatCannotCompleteFailsAndKeepsTheOldSave) {
    const std::vector<uint8_t> old = SaveBuilder().u32(0x678, 555).file();
    SaveBuilder::write_bytes("VIVUZA05.DAT", old);
    std::memset(g_save_buffer, 0x11, SAVE_FILE_SIZE);
    {
        const FileSizeLimit full_disc(1000);
        EXPECT_EQ(sys_write_save_file("VIVUZA05.DAT", SAVE_FILE_SIZE), -1);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);  // the temporary went
    EXPECT_EQ(read_file("VIVUZA05.DAT"), old);
    g_save_slot = 5;
    EXPECT_EQ(sys_load_save_slot(), SAVE_LOAD_OK);
    EXPECT_EQ(g_money, 555u);
}

// Two copies of the game saving slot 0 in one folder, each killed at moments drawn from a fixed
// seed and started again until it has saved 50 times: whenever the reader looks, the save is a
// whole one, and the next start leaves no temporary behind.
TEST_F(SaveFileTest, TwoCopiesSavingAtOnceNeverLeaveADamagedSave) {
    constexpr int kSaves = 50;
    SaveBuilder().u32(0x678, 1).write("VIVUZA00.DAT");
    auto* done = static_cast<int*>(mmap(nullptr, 2 * sizeof(int), PROT_READ | PROT_WRITE,
                                        MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(done, MAP_FAILED);
    done[0] = done[1] = 0;
    auto start_writer = [&](int w) {
        const pid_t pid = fork();
        if (pid != 0) return pid;
        for (int n = __atomic_load_n(&done[w], __ATOMIC_SEQ_CST); n < kSaves; ++n) {
            const std::vector<uint8_t> image = SaveBuilder().u32(0x678, 1000u * (w + 1) + n).file();
            std::memcpy(g_save_buffer, image.data(), image.size());
            if (sys_write_save_file("VIVUZA00.DAT", SAVE_FILE_SIZE) == 0) __atomic_store_n(&done[w], n + 1, __ATOMIC_SEQ_CST);
            else --n;
        }
        _exit(0);
    };
    pid_t writers[2] = {start_writer(0), start_writer(1)};
    ASSERT_GT(writers[0], 0);
    ASSERT_GT(writers[1], 0);
    std::minstd_rand moments(20260);
    int loads = 0, kills = 0;
    while (writers[0] > 0 || writers[1] > 0) {
        usleep(static_cast<useconds_t>(moments() % 1500));
        const int w = static_cast<int>(moments() % 2);
        if (writers[w] > 0) {
            int status = 0;
            if (waitpid(writers[w], &status, WNOHANG) == 0) {
                kill(writers[w], SIGKILL);
                waitpid(writers[w], &status, 0);
                ++kills;
            }
            writers[w] = __atomic_load_n(&done[w], __ATOMIC_SEQ_CST) < kSaves ? start_writer(w) : 0;
        }
        g_save_slot = 0;
        ASSERT_EQ(sys_load_save_slot(), SAVE_LOAD_OK) << "after " << kills << " kills";
        ++loads;
    }
    EXPECT_EQ(done[0], kSaves);
    EXPECT_EQ(done[1], kSaves);
    EXPECT_GT(kills, 10);
    EXPECT_EQ(sys_load_save_slot(), SAVE_LOAD_OK);
    munmap(done, 2 * sizeof(int));

    plat_remove_stale_temporaries("");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(".")) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"VIVUZA00.DAT"});
}

TEST_F(SaveFileTest, WriteKeepsTheSpellingOfAnExistingSave) {
    SaveBuilder::write_bytes("vivuza0c.dat", {1, 2, 3});
    std::memset(g_save_buffer, 0x22, SAVE_FILE_SIZE);
    ASSERT_EQ(sys_write_save_file("VIVUZA0C.DAT", SAVE_FILE_SIZE), 0);
    EXPECT_FALSE(fs::exists("VIVUZA0C.DAT"));
    EXPECT_EQ(read_file("vivuza0c.dat").size(), size_t(SAVE_FILE_SIZE));
}

TEST_F(SaveFileTest, ListingTakesMatchingFilesOnlyAndAtMostSixteen) {
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "VIVUZA%02X.DAT", i);
        SaveBuilder::write_bytes(name, {1});
    }
    SaveBuilder::write_bytes("VIVUZA0.DAT", {1});
    SaveBuilder::write_bytes("OTHER.DAT", {1});
    ASSERT_TRUE(fs::create_directory("VIVUZAFF.DAT"));
    EXPECT_EQ(sys_list_save_files(), 16);
    for (const SaveDirectoryEntry& e : g_save_directory) {
        EXPECT_EQ(std::strncmp(e.name, "VIVUZA", 6), 0);
        EXPECT_STRNE(e.name, "VIVUZAFF.DAT");
        EXPECT_EQ(e.size, 1u);
    }
}

TEST_F(SaveFileTest, ScanFillsSlotsBySecondDigitAndReadsTheSummary) {
    SaveBuilder().bytes(0xCA0, {'A', 'B', 'C', 'D', 'E'}).u8(0xCA0 + 8, 12).u32(0xCA0 + 16, 777).write("VIVUZA0A.DAT");
    SaveBuilder().bytes(0xCA0, {'X', 'Y', 'Z', 'W', 'V'}).write("VIVUZA1A.DAT");
    SaveBuilder().bytes(0xCA0, {'L', 'O', 'W', 'E', 'R'}).write("vivuza0b.dat");
    ASSERT_EQ(sys_list_save_files(), 3);
    sys_scan_save_slots();

    // 0A and 1A both answer slot 10; the one listed first wins.
    int first = -1;
    for (int i = 0; i < 3 && first < 0; ++i)
        if (std::strstr(g_save_directory[i].name, "A.DAT")) first = i;
    ASSERT_GE(first, 0);
    const bool first_is_0a = std::strcmp(g_save_directory[first].name, "VIVUZA0A.DAT") == 0;
    EXPECT_EQ(g_save_slot_table[10].directory_index, first);
    EXPECT_EQ(g_save_slot_table[10].leader_name[0], first_is_0a ? 'A' : 'X');
    if (first_is_0a) {
        EXPECT_EQ(g_save_slot_table[10].level, 12);
        EXPECT_EQ(g_save_slot_table[10].experience, 777u);
    }
    EXPECT_EQ(g_save_slot_table[11].leader_name[0], 'L');  // lower-case digits count too
    for (int s = 0; s < SAVE_SLOT_COUNT; ++s) {
        if (s == 10 || s == 11) continue;
        EXPECT_EQ(g_save_slot_table[s].directory_index, SAVE_SLOT_EMPTY) << s;
    }
}

// The continue list draws a summary only from a file the load would take: a slot is listed as
// damaged exactly when the load refuses it, and the list and the load say the same line on
// standard error. Nothing of a damaged file's bytes is drawn.
TEST_F(SaveFileTest, TheListMarksDamagedExactlyTheSavesTheLoadRefuses) {
    std::minstd_rand random_bytes(7);
    std::vector<uint8_t> noise(SAVE_FILE_SIZE);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random_bytes());
    std::vector<uint8_t> short_file = SaveBuilder().file(), long_file = short_file;
    short_file.resize(SAVE_FILE_SIZE - 1);
    long_file.resize(SAVE_FILE_SIZE + 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        SaveLoadResult why;
        const char* reason;  // "" for a save that loads
    };
    const Case cases[] = {
        {"0xFF name", SaveBuilder().bytes(0xCA0, std::vector<uint8_t>(5, 0xFF)).bytes(0xCA0 + 22, {0xFF, 0xFF, 0xFF, 0xFF}).file(),
         SAVE_LOAD_BAD_NAME, "its leader's name is not text"},
        {"empty name", SaveBuilder().bytes(0xCA0, {0, 0, 0, 0, 0}).file(), SAVE_LOAD_BAD_NAME, "its leader's name is not text"},
        {"short", short_file, SAVE_LOAD_TOO_SHORT, "it is shorter than a save"},
        {"long", long_file, SAVE_LOAD_TOO_LONG, "it is longer than a save"},
        {"random bytes", noise, SAVE_LOAD_BAD_CHECKSUM, "its checksum does not hold"},
        {"missing area file", SaveBuilder().u16(0x024, 1).file(), SAVE_LOAD_NO_AREA_FILE,
         "its area file DAT\\AREA001.DAT is missing"},
        {"one-glyph name", SaveBuilder().bytes(0xCA0, {'Q', 0}).file(), SAVE_LOAD_OK, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove("VIVUZA03.DAT");
        SaveBuilder::write_bytes("VIVUZA03.DAT", c.file);
        const std::string line = c.reason[0] ? std::string("tarn: save VIVUZA03.DAT refused: ") + c.reason + "\n" : "";
        ASSERT_EQ(sys_list_save_files(), 1);
        testing::internal::CaptureStderr();
        sys_scan_save_slots();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
        EXPECT_NE(g_save_slot_table[3].directory_index, SAVE_SLOT_EMPTY);
        EXPECT_EQ(g_save_slot_damaged[3], c.why != SAVE_LOAD_OK);

        g_save_slot = 3;
        refusal_probe_.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(sys_load_save_slot(), c.why);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
        EXPECT_EQ(refusal_sound_played(), c.why != SAVE_LOAD_OK);

        g_save_slot = 3;
        g_first_visible_slot = 2;
        const std::vector<std::string> list = text_trace_of([] { sys_draw_save_slot_list(32, 48, 0); });
        const std::vector<std::string> damaged = text_trace_of([] { sys_draw_damaged_save_slot_panel(3, 48, 110); });
        EXPECT_EQ(trace_contains_run(list, damaged), c.why != SAVE_LOAD_OK);
    }
    // A save written to the slot takes the mark away.
    std::memcpy(g_save_buffer, SaveBuilder().file().data(), SAVE_FILE_SIZE);
    ASSERT_EQ(sys_write_save_file("VIVUZA03.DAT", SAVE_FILE_SIZE), 0);
    EXPECT_EQ(g_save_slot_damaged[3], 0);
}

// The sample's own save is one the game wrote: the list shows its slot with the leader's name,
// level and play time, and it loads with the leader at the walkway's start.
TEST_F(SaveFileTest, TheSampleSaveIsListedAsAPlayersSaveAndLoads) {
    g_area_number = 7;
    SaveBuilder::write_bytes(SAMPLE_SAVE_FILE, sample_slice_save().file());
    EXPECT_EQ(g_area_number, 7) << "the builder keeps the live state";
    ASSERT_EQ(sys_list_save_files(), 1);
    testing::internal::CaptureStderr();
    sys_scan_save_slots();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(g_save_slot_table[SAMPLE_SAVE_SLOT].directory_index, SAVE_SLOT_EMPTY);
    EXPECT_EQ(g_save_slot_damaged[SAMPLE_SAVE_SLOT], 0);

    // Slot 1 is the list's second row: its panel at (48, 110).
    g_first_visible_slot = 0;
    g_save_slot = SAMPLE_SAVE_SLOT;
    const std::vector<std::string> list = text_trace_of([] { sys_draw_save_slot_list(32, 48, 0); });
    const CharacterRecord leader = tbl_sample_character(0);
    uint8_t name[CHARACTER_NAME_SIZE + 1] = {};
    std::memcpy(name, leader.name, CHARACTER_NAME_SIZE);
    ASSERT_NE(name[0], 0);
    const std::vector<std::string> drawn_name = text_trace_of([&] { sys_draw_text(67, 112, 0, 5, name, sizeof name); });
    const std::vector<std::string> level = text_trace_of([] { sys_draw_ascii_small(79, 134, 0, " 1"); });
    const std::vector<std::string> time = text_trace_of([] { sys_draw_ascii_small(87, 147, 0, "00 12"); });
    EXPECT_TRUE(trace_contains_run(list, drawn_name));
    EXPECT_TRUE(trace_contains_run(list, level));
    EXPECT_TRUE(trace_contains_run(list, time));

    g_save_slot = SAMPLE_SAVE_SLOT;
    ASSERT_EQ(sys_load_save_slot(), SAVE_LOAD_OK);
    EXPECT_EQ(g_game_state.scene.module, 18);
    EXPECT_EQ(g_game_state.entry_area, 0);
    EXPECT_EQ(g_game_state.entry_x, 2 << 16);
    EXPECT_EQ(g_game_state.entry_z, 2 << 16);
}

// The slot panel puts the name together in a buffer of its own: a name of lead bytes only (whose
// last two-byte glyph takes the buffer's zero) stops at the buffer's end. 0xFF glyphs lie past
// the glyph set and draw nothing; 0x81 glyphs draw.
TEST_F(SaveFileTest, SlotPanelReadsTheNameWithinItsBuffer) {
    for (const uint8_t lead : {uint8_t{0xFF}, uint8_t{0x81}}) {
        SCOPED_TRACE(lead);
        SaveSlotSummary summary{};
        std::memset(summary.leader_name, lead, sizeof summary.leader_name);
        std::memset(summary.leader_name_tail, lead, sizeof summary.leader_name_tail);
        summary.member_ids[0] = summary.member_ids[1] = summary.member_ids[2] = 255;
        const std::vector<std::string> drawn = text_trace_of([&] { sys_draw_save_slot_panel(0, 48, 54, &summary); });
        EXPECT_FALSE(drawn.empty());
        uint8_t name[CHARACTER_NAME_SIZE + 1] = {};
        std::memset(name, lead, CHARACTER_NAME_SIZE);
        const std::vector<std::string> alone =
            text_trace_of([&] { sys_draw_text(67, 56, 0, 5, name, sizeof name); });
        if (lead == 0xFF) {
            EXPECT_TRUE(alone.empty());
        } else {
            EXPECT_EQ(alone.size(), 5u);  // four whole glyphs and the one that ends on the zero
            EXPECT_TRUE(trace_contains_run(drawn, alone));
        }
        // The other helpers stop there too.
        EXPECT_EQ(sys_count_text_chars(name, sizeof name), 5);
        uint8_t copy[16];
        EXPECT_EQ(sys_copy_text(copy, name, 15, sizeof name) - copy, 10);
    }
}

TEST_F(SaveFileTest, RestoreWaitsItsDelayThenRebuildsTheLiveState) {
    SaveBuilder()
        .u8(0x000, 6)
        .u8(0x004, 3)
        .u32(0x00C, 0xCAFEF00D)
        .bytes(0x020, {9, 8, 7, 6})
        .u8(0x74C, 0x84)
        .u16(0xCBC, 0x23)
        .u16(0xCBC + 14, 0x23)
        .u16(0xCBC + 16, 0x40)
        .write("VIVUZA00.DAT");
    ASSERT_EQ(sys_load_save_slot(), SAVE_LOAD_OK);
    g_save_double_group_members = 2;
    g_restore_delay = 2;

    EXPECT_FALSE(sys_restore_loaded_game(0, true));
    EXPECT_FALSE(sys_restore_loaded_game(0, true));
    EXPECT_TRUE(g_save_double_calls.empty());
    EXPECT_TRUE(sys_restore_loaded_game(0, false));

    const std::vector<std::string> expected = {
        "fld_count_group_members(0)", "fld_load_model_set_file(4,3)", "fld_load_model_set_file(4,0)",
        "fld_build_party_actors(0)", "evt_load_module_data()",
    };
    EXPECT_EQ(g_save_double_calls, expected);
    EXPECT_EQ(g_party_count, 2);
    EXPECT_EQ(g_event_module, 6);
    EXPECT_EQ(g_scene_step, 3);
    EXPECT_EQ(g_event_scene_state.reserved_0c, 0xCAFEF00Du);
    EXPECT_EQ(g_module_flags, g_module_flag_blocks[6]);
    EXPECT_EQ(g_script_scratch[0], 9);
    EXPECT_EQ(g_script_scratch[3], 6);
    EXPECT_EQ(g_button_map[0], 0x23);
    EXPECT_EQ(g_button_map[7], 0x23);
    EXPECT_EQ(g_button_map[8], 0x40);
    g_module_flags = g_module_flag_blocks[0];
}

TEST_F(SaveFileTest, StartHeldDuringTheFadeGivesTheSecondButtonDefaults) {
    SaveBuilder().u16(0xCBC, 0x23).u16(0xCBC + 14, 0x23).write("VIVUZA00.DAT");
    ASSERT_EQ(sys_load_save_slot(), SAVE_LOAD_OK);
    g_restore_delay = 1;
    EXPECT_FALSE(sys_restore_loaded_game(0x800, true));
    EXPECT_TRUE(sys_restore_loaded_game(0, false));
    const uint16_t expected[BUTTON_MAP_WORDS] = {0x20, 0x80, 0x10, 0x08, 0x04, 0x100, 0x40, 0x20, 0x40};
    for (int i = 0; i < BUTTON_MAP_WORDS; ++i) EXPECT_EQ(g_button_map[i], expected[i]) << i;
    g_module_flags = g_module_flag_blocks[0];
}

}  // namespace

namespace {

TEST_F(SaveFileTest, SlotListDrawsThreeVisibleSlotsAndTheSelection) {
    for (SaveSlotSummary& s : g_save_slot_table) s.directory_index = SAVE_SLOT_EMPTY;
    g_save_slot_table[5].directory_index = 0;
    g_save_slot_table[5].leader_name[0] = 'Q';
    g_first_visible_slot = 4;
    g_save_slot = 6;
    text_frame_begin();
    sys_draw_save_slot_list(32, 48, 1);
    const std::vector<std::string> drawn = text_frame_trace();
    auto count = [&](const std::string& part) {
        int n = 0;
        for (const std::string& l : drawn) n += l.find(part) != std::string::npos;
        return n;
    };
    // Three panel boxes 56 pixels apart, and the selection outline around slot 6.
    for (int y : {54, 110, 166}) EXPECT_GT(count("(56," + std::to_string(y) + ",0.01"), 0) << y;
    int outlines = 0;
    for (const std::string& l : drawn)
        outlines += l.find("flat_polyline3") != std::string::npos && l.find("(52,166,0.01) (48,170,0.01) (48,217,0.01)") != std::string::npos;
    EXPECT_EQ(outlines, 1);
}

}  // namespace
