// The sample tool's save in slot 1: written where slot 1 holds none or one the game refuses
// (that one kept aside under a name of its own, saying so with the reason), never over one the
// game loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/party/character_record.h"
#include "support/builders/sample_save.h"
#include "support/builders/save_builder.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"
#include "tarn_run.h"

namespace {

// The tool run on `folder`, its standard output and error together.
TarnOutcome run_sample_tool(const std::string& folder) {
    TarnOutcome o;
    const std::string command = "'" TARN_BINARY_DIR "/tools/make_sample_data' '" + folder + "' 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return o;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) o.output += buf;
    const int status = pclose(p);
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

// The sample's save as the tool wrote it before saves had a summary: story module 18, the global
// routines running, character 0 alone, the default buttons and the sample's records. The slot
// list shows it as damaged: its leader's name is no text.
std::vector<uint8_t> older_sample_save() {
    SaveBuilder save(std::vector<uint8_t>(SaveBuilder::kImageSize, 0));
    save.u8(0x683, 0xFF).u8(0x684, 0xFF).u8(0x685, 0xFF).u8(0x686, 0xFF).u8(0x687, 0xFF);
    save.u8(0x000, 18).u8(0x012, 1).u8(0x685, 0);
    for (int i = 0; i < 9; i++) save.u16(0xCBC + 2 * i, k_sample_save_buttons[i]);
    for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) {
        CharacterRecord r = tbl_sample_character(i);
        if (i == 0) r.roster |= ROSTER_PRESENT;
        std::vector<uint8_t> b(sizeof r);
        std::memcpy(b.data(), &r, sizeof r);
        save.bytes(0x090 + static_cast<int>(sizeof r) * i, b);
    }
    return save.file();
}

TEST(SampleSaveSlot, ARefusedSaveGivesWayToTheSamplesAndALoadableOneStays) {
    TempDir dir;
    const std::string fresh = dir.path() + "/fresh";
    ASSERT_EQ(run_sample_tool(fresh).code, 0);
    const std::vector<uint8_t> sample = tarn_file_bytes(fresh + "/" + SAMPLE_SAVE_FILE);
    ASSERT_EQ(sample.size(), static_cast<size_t>(SaveBuilder::kFileSize));

    // One the inn wrote later in the game: more money, more time played; it loads.
    std::vector<uint8_t> image(sample.begin(), sample.begin() + SaveBuilder::kImageSize);
    const std::vector<uint8_t> played = SaveBuilder(image).u32(0x678, 470).bytes(0x6E8, {1, 5, 30, 0}).file();
    std::vector<uint8_t> bad_sum = sample;
    bad_sum[0x678] ^= 1;

    struct Case {
        const char* label;
        std::vector<uint8_t> before;  // empty: no save in slot 1
        bool kept;
        const char* reason;  // the load's line; null: nothing said
    };
    const Case cases[] = {
        {"no save", {}, false, nullptr},
        {"an older sample's", older_sample_save(), false, "refused: its leader's name is not text\n"},
        {"a damaged one", bad_sum, false, "refused: its checksum does not hold\n"},
        {"a short one", std::vector<uint8_t>(sample.begin(), sample.begin() + 100), false,
         "refused: it is shorter than a save\n"},
        {"one the inn wrote", played, true, nullptr},
        {"the sample's own", sample, true, nullptr},
    };
    for (const Case& c : cases) {
        const std::string data = dir.path() + "/data";
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        if (!c.before.empty()) SaveBuilder::write_bytes(data + "/" + SAMPLE_SAVE_FILE, c.before);
        const TarnOutcome o = run_sample_tool(data);
        ASSERT_EQ(o.code, 0) << c.label << "\n" << o.output;
        EXPECT_EQ(tarn_file_bytes(data + "/" + SAMPLE_SAVE_FILE), c.kept ? c.before : sample) << c.label;
        if (c.reason) {
            EXPECT_NE(o.output.find("tarn: save VIVUZA01.DAT " + std::string(c.reason)), std::string::npos)
                << c.label << "\n" << o.output;
            EXPECT_NE(o.output.find("make_sample_data: " + data + "/VIVUZA01.DAT cannot be continued (the line above "
                                    "says why); it is kept as " + data + "/VIVUZA01.DAT.refused and the sample's save "
                                    "takes its place\n"),
                      std::string::npos)
                << c.label << "\n" << o.output;
            EXPECT_EQ(tarn_file_bytes(data + "/VIVUZA01.DAT.refused"), c.before) << c.label;
        } else {
            EXPECT_EQ(o.output, data + "\n") << c.label;  // only the folder's name
            EXPECT_FALSE(std::filesystem::exists(data + "/VIVUZA01.DAT.refused")) << c.label;
        }
    }
}

// Refused saves put in slot 1 one after another are each kept, under the first free name, and
// the tool's line names the one it took.
TEST(SampleSaveSlot, RefusedSavesInTurnAreEachKeptUnderANameOfTheirOwn) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_EQ(run_sample_tool(data).code, 0);
    std::vector<uint8_t> bad_sum = tarn_file_bytes(data + "/" + SAMPLE_SAVE_FILE);
    bad_sum[0x678] ^= 1;
    const std::vector<uint8_t> refused[] = {older_sample_save(), bad_sum};
    const char* const kept_as[] = {"/VIVUZA01.DAT.refused", "/VIVUZA01.DAT.refused.1"};
    for (int i = 0; i < 2; ++i) {
        SaveBuilder::write_bytes(data + "/" + SAMPLE_SAVE_FILE, refused[i]);
        const TarnOutcome o = run_sample_tool(data);
        ASSERT_EQ(o.code, 0) << o.output;
        EXPECT_NE(o.output.find("it is kept as " + data + kept_as[i] + " and the sample's save takes its place\n"),
                  std::string::npos)
            << o.output;
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(tarn_file_bytes(data + kept_as[i]), refused[i]) << kept_as[i];
    EXPECT_FALSE(std::filesystem::exists(data + "/VIVUZA01.DAT.refused.2"));
}

// A folder made by an older tool continues as README tells once the tool has run again: title,
// continue, slot 1, yes leads into area 0's field.
TEST(SampleSaveSlot, AnOlderSamplesFolderContinuesOnceTheToolRunsAgain) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    std::filesystem::create_directories(data);
    SaveBuilder::write_bytes(data + "/" + SAMPLE_SAVE_FILE, older_sample_save());
    ASSERT_EQ(run_sample_tool(data).code, 0);
    dir.write("pad.txt",
              "500 down 0x1C\n502 up 0x1C\n600 down 0x1C\n602 up 0x1C\n700 down 0xD0\n702 up 0xD0\n"
              "720 down 0x2F\n722 up 0x2F\n760 down 0x2F\n762 up 0x2F\n");
    const std::string dump = dir.path() + "/state.txt";
    const TarnOutcome o =
        tarn_run(data, "TARN_PASSES=1000 TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_STATE_DUMP='" + dump + "'");
    ASSERT_EQ(o.code, 0) << o.output;
    EXPECT_EQ(o.output.find("refused"), std::string::npos) << o.output;
    auto state = tarn_read_state_dump(dump);
    EXPECT_EQ(state["g_game_mode"], "2") << o.output;
    EXPECT_EQ(state["g_area_number"], "0");
}

}  // namespace
