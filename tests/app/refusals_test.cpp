// The real tarn program's refusals: each says why in a line of its own; and a player's TARN.CFG
// outlives the sample tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/sample_run.h"
#include "support/files/temp_dir.h"
#include "tarn_run.h"
#include "tools/sample_areas.h"

namespace {

class Refusals : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tarn_write_sample_data(data())); }
    std::string data() const { return dir.path() + "/data"; }
    std::string dump() const { return dir.path() + "/state.txt"; }
    TempDir dir;
};

// Start on the title once the lettering is up (pass 600): the start menu opens.
constexpr const char* k_enter_on_the_title = "600 down 0x1C\n602 up 0x1C\n";

TEST_F(Refusals, EachRefusalSaysWhyInOneLine) {
    struct Case {
        const char* label;
        std::string settings;
        const char* config;  // TARN.CFG; null: the sample's
        int code;
        std::string said;
    };
    const std::string missing = dir.path() + "/missing";
    const Case cases[] = {
        {"unknown sound output", "TARN_AUDIO=loud TARN_PASSES=5", nullptr, 8,
         "tarn: TARN_AUDIO names no sound output: \"loud\" (sdl, pull or none)\n"},
        {"screenshot folder missing", "TARN_PASSES=20 TARN_SCREENSHOTS=10 TARN_SCREENSHOT_DIR='" + missing + "'", nullptr, 0,
         "tarn: no picture for pass 10 into " + missing + "/shot_00010.png: No such file or directory\n"},
        {"screenshot pass not a number", "TARN_PASSES=20 TARN_SCREENSHOTS=10,1x", nullptr, 8,
         "tarn: TARN_SCREENSHOTS is not a list of pass numbers: \"10,1x\"\n"},
        {"screenshot pass past the run", "TARN_PASSES=20 TARN_SCREENSHOTS=10,25 TARN_SCREENSHOT_DIR='" + dir.path() + "'",
         nullptr, 0, "tarn: no picture for pass 25: the run ended at pass "},
        {"state dump folder missing", "TARN_PASSES=5 TARN_STATE_DUMP='" + missing + "/state.txt'", nullptr, 0,
         "tarn: cannot write the state to " + missing + "/state.txt: No such file or directory\n"},
        {"device line damaged", "TARN_PASSES=5", "0\nfast\n", 0,
         "tarn: TARN.CFG line 2 (rendering device) is not a number: \"fast\"; device 1 is taken\n"},
        {"key line damaged", "TARN_PASSES=5", "0\n1\n200 0\nup\n", 0,
         "tarn: TARN.CFG line 4 is not a key line of two numbers: \"up\"; key entry 0 keeps the default's pad bits\n"},
        {"no key bound", "TARN_PASSES=5", "0\n1\n0 0\n", 0,
         "tarn: TARN.CFG binds no key to a button; the default key table is taken\n"},
        {"key line with more than its numbers", "TARN_PASSES=5", "0\n1\n200 0 up\n0 16\n", 0,
         "tarn: TARN.CFG line 3 holds more than its two numbers: \"200 0 up\"; key entry 0 takes the first two as its "
         "scan code (bytes 200 and 0)\n"},
        {"pad script a folder", "TARN_PAD_SCRIPT='" + dir.path() + "'", nullptr, 7,
         "tarn: cannot open pad script " + dir.path() + " (it must be a regular file)\n"},
        {"pad script missing", "TARN_PAD_SCRIPT='" + missing + "'", nullptr, 7,
         "tarn: cannot open pad script " + missing + ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        if (c.config) {
            std::ofstream(data() + "/TARN.CFG", std::ios::binary) << c.config;
        }
        const TarnOutcome o = tarn_run(data(), c.settings);
        EXPECT_EQ(o.code, c.code) << c.label << "\n" << o.output;
        // Besides the lines of every headless run, one line: the refusal's.
        std::vector<std::string> lines;
        std::stringstream said(o.output);
        for (std::string l; std::getline(said, l);)
            if (l != "tarn: no display, running headless" && l.rfind("tarn: wrote ", 0) != 0) lines.push_back(l + "\n");
        ASSERT_EQ(lines.size(), 1u) << c.label << "\n" << o.output;
        EXPECT_EQ(lines[0].rfind(c.said, 0), 0u) << c.label << "\n" << o.output;
        std::ofstream(data() + "/TARN.CFG", std::ios::binary) << "0\n1\n";
    }
}

// Every line the program puts out begins with its name, on the way to a damaged area file too:
// area 0's file cut inside its last chunk, continued into, with a key line that says more.
TEST_F(Refusals, EveryLineItSaysBeginsWithItsName) {
    const std::string area = data() + "/DAT/AREA000.DAT";
    std::filesystem::resize_file(area, std::filesystem::file_size(area) - 1);
    write_sample_save_at(data(), 0, SAMPLE_EXIT_X - 1, SAMPLE_EXIT_Z);
    std::ofstream(data() + "/TARN.CFG", std::ios::binary) << "0\n1\n200 0;\n0 16\n";
    dir.write("pad.txt", k_sample_continue);
    const std::string shots = tarn_fresh_shots("damaged_area_file");
    const TarnOutcome o = tarn_run(data(), "TARN_PASSES=800 TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_SCREENSHOTS=790 "
                                           "TARN_SCREENSHOT_DIR='" + shots + "'");
    ASSERT_EQ(o.code, 0) << o.output;
    EXPECT_NE(o.output.find("tarn: data file 3 (AREA000.DAT) refused: a chunk payload passes the end of the file\n"),
              std::string::npos)
        << o.output;
    EXPECT_NE(o.output.find("tarn: stopped on the file screen: FILE DAMAGED DAT\\AREA000.DAT\n"), std::string::npos)
        << o.output;
    std::stringstream said(o.output);
    for (std::string l; std::getline(said, l);) EXPECT_EQ(l.rfind("tarn: ", 0), 0u) << l << "\n" << o.output;
}

// What a damaged TARN.CFG says is taken is what the game runs with: the device the state dump
// names, and keys that reach the start menu; a file of another kind is named in a few lines of
// plain text.
TEST_F(Refusals, ADamagedTarnCfgRunsOnWhatItSaysIsTaken) {
    std::ofstream(data() + "/TARN.CFG", std::ios::binary) << "0\nfast\n0 0\n";
    dir.write("pad.txt", k_enter_on_the_title);
    const TarnOutcome o = tarn_run(data(), "TARN_PASSES=700 TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_STATE_DUMP='" +
                                           dump() + "'");
    ASSERT_EQ(o.code, 0) << o.output;
    auto state = tarn_read_state_dump(dump());
    EXPECT_EQ(state["g_device_index"].substr(0, 2), "1 ") << state["g_device_index"];
    EXPECT_EQ(state["g_game_mode"], "1") << o.output;  // the start menu
    EXPECT_EQ(state["g_game_submode"], "1") << o.output;

    // A file of random bytes: a few lines of text that name what it held, a count of the rest,
    // and the game runs on what they say is taken.
    std::mt19937 random(1108);
    std::string bytes(600, 0);
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    std::ofstream(data() + "/TARN.CFG", std::ios::binary) << bytes;
    const TarnOutcome r = tarn_run(data(), "TARN_PASSES=700 TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_STATE_DUMP='" +
                                           dump() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    for (char c : r.output) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
    int named = 0, counted = 0;
    std::stringstream said(r.output);
    for (std::string l; std::getline(said, l);) {
        if (l.rfind("tarn: TARN.CFG line ", 0) == 0) ++named;
        if (l.rfind("tarn: TARN.CFG has ", 0) == 0 && l.find(" more damaged key line(s); their key entries keep the "
                                                                "default's bytes they do not give") != std::string::npos)
            ++counted;
    }
    EXPECT_EQ(named, 3) << r.output;
    EXPECT_EQ(counted, 1) << r.output;
    state = tarn_read_state_dump(dump());
    EXPECT_EQ(state["g_device_index"].substr(0, 2), "1 ") << state["g_device_index"];
    EXPECT_EQ(state["g_game_mode"], "1") << r.output;  // Enter, the default's start, still opens the start menu
    EXPECT_EQ(state["g_game_submode"], "1") << r.output;
}

// The sample tool runs on every run.sh: a TARN.CFG already there is the player's and stays, and
// the keys bound in it are the game's (P, scan code 25, as start; Enter bound to nothing).
TEST_F(Refusals, ThePlayersTarnCfgIsKeptAndItsKeysAreTheGames) {
    EXPECT_EQ(tarn_read_file(data() + "/TARN.CFG"), "0\n1\n");  // a fresh sample's
    const std::string mine = "0\n1\n25 0\n0 8\n0 0\n";
    std::ofstream(data() + "/TARN.CFG", std::ios::binary) << mine;
    ASSERT_TRUE(tarn_write_sample_data(data()));
    EXPECT_EQ(tarn_read_file(data() + "/TARN.CFG"), mine);

    struct Case {
        const char* pad;
        const char* mode;  // 1: the start menu opened; 0: still the title
    };
    for (const Case& c : {Case{"600 down 25\n602 up 25\n", "1"}, Case{k_enter_on_the_title, "0"}}) {
        dir.write("pad.txt", c.pad);
        const TarnOutcome o = tarn_run(data(), "TARN_PASSES=700 TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_STATE_DUMP='" +
                                               dump() + "'");
        ASSERT_EQ(o.code, 0) << o.output;
        EXPECT_EQ(o.output.find("TARN.CFG"), std::string::npos) << o.output;  // nothing damaged
        EXPECT_EQ(tarn_read_state_dump(dump())["g_game_mode"], c.mode) << c.pad;
    }
}

}  // namespace
