// The real tarn program, run headless.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/files/png_read.h"
#include "support/files/temp_dir.h"

namespace {

struct Outcome {
    int code;
    std::string output;
};

// Runs tarn in `dir` with the given settings; standard output and error together.
Outcome run_tarn(const std::string& dir, const std::string& settings) {
    const std::string command = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u TARN_DISC_ROOTS -u TARN_TABLES " +
                                "TARN_BACKEND=headless " + settings + " '" TARN_BINARY_DIR "/app/tarn' 2>&1";
    Outcome o{-1, {}};
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return o;
    char buf[256];
    while (std::fgets(buf, sizeof(buf), p)) o.output += buf;
    const int status = pclose(p);
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

TEST(TarnProgram, EmptyFolderShowsTheInsertDiscBoxAndEndsWithItsStatus) {
    TempDir dir;
    const Outcome o = run_tarn(dir.path(), "");
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.output.find("running headless"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("[错误] 请插入塔恩传说光盘！"), std::string::npos) << o.output;
}

TEST(TarnProgram, DataFolderWithoutTablesIsRefusedSayingWhatIsMissing) {
    TempDir dir;
    dir.write("KOSTAN.AVI", "");
    const Outcome o = run_tarn(dir.path(), "");
    EXPECT_EQ(o.code, 5);
    EXPECT_NE(o.output.find("[ERROR] The program tables are missing: TABLES\\ITEM.TBL"), std::string::npos)
        << o.output;
}

TEST(TarnProgram, SampleDataRunsHeadlessAndWritesItsScreenshots) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    const std::string tool = TARN_BINARY_DIR "/tools/make_sample_data '" + data + "' >/dev/null";
    ASSERT_EQ(std::system(tool.c_str()), 0);
    const Outcome o = run_tarn(data, "TARN_PASSES=40 TARN_SCREENSHOTS=10,39 TARN_SCREENSHOT_DIR='" +
                                         dir.path() + "'");
    EXPECT_EQ(o.code, 0) << o.output;  // a normal quit
    for (const char* shot : {"/shot_00010.png", "/shot_00039.png"}) {
        const std::string path = dir.path() + shot;
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_NE(o.output.find("wrote " + path), std::string::npos) << o.output;
    }
}

TEST(TarnProgram, SampleDataShowsTheTitlePictureAfter600Passes) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    const std::string tool = TARN_BINARY_DIR "/tools/make_sample_data '" + data + "' >/dev/null";
    ASSERT_EQ(std::system(tool.c_str()), 0);
    const Outcome o = run_tarn(data, "TARN_PASSES=600 TARN_SCREENSHOTS=599 TARN_SCREENSHOT_DIR='" +
                                         dir.path() + "'");
    EXPECT_EQ(o.code, 0) << o.output;
    std::vector<uint32_t> px;
    ASSERT_TRUE(read_png(dir.path() + "/shot_00599.png", &px));
    // Black above the picture, the sample's chequered title picture in the middle.
    EXPECT_EQ(px[5 * 640 + 5], 0u);
    std::set<uint32_t> middle;
    for (int x = 100; x < 540; x += 4) middle.insert(px[200 * 640 + x]);
    EXPECT_EQ(middle.count(0u), 0u);
    EXPECT_GE(middle.size(), 3u);
}

// Start twice on the title (the first skips the picture strip), start on the start menu's new
// game: the game loop takes over at module 0's entry and asks for area 0. The area loader and
// the field are stand-ins yet, so the run goes as far as the field mode and ends at its pass
// limit, a normal quit. The screenshots of the steps stay in the build folder for review.
TEST(TarnProgram, SampleDataStartsANewGameFromTheTitle) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    const std::string tool = TARN_BINARY_DIR "/tools/make_sample_data '" + data + "' >/dev/null";
    ASSERT_EQ(std::system(tool.c_str()), 0);
    dir.write("pad.txt",
              "60 down 0x1C\n62 up 0x1C\n"     // start: the lettering at once
              "300 down 0x1C\n302 up 0x1C\n"   // start: the start menu
              "420 down 0x1C\n422 up 0x1C\n");  // start on new game
    const std::string shots = TARN_BINARY_DIR "/screenshots/new_game";
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots);
    const Outcome o = run_tarn(data, "TARN_PASSES=600 TARN_PAD_SCRIPT='" + dir.path() +
                                         "/pad.txt' TARN_SCREENSHOTS=250,380,440,599 TARN_SCREENSHOT_DIR='" +
                                         shots + "'");
    EXPECT_EQ(o.code, 0) << o.output;
    for (const char* shot : {"/shot_00250.png", "/shot_00380.png", "/shot_00440.png", "/shot_00599.png"})
        EXPECT_TRUE(std::filesystem::exists(shots + shot)) << shot;
    // The new game made story module 0 current, and the game loop entered the game, asked for the
    // area and ran the field mode: seen by the stand-ins on the way, which say so once (these
    // markers give way to the area's own checks once the loader and the field are built).
    for (const char* step : {"evt_module00_run", "evt_run_global_events"})
        EXPECT_NE(o.output.find(std::string("not built yet: ") + step), std::string::npos) << step << "\n" << o.output;
    // The start menu: the new-game choice lit in the middle of the dimmed title picture.
    std::vector<uint32_t> px;
    ASSERT_TRUE(read_png(shots + "/shot_00380.png", &px));
    const uint32_t choice = px[224 * 640 + 320], backdrop = px[100 * 640 + 100];
    for (int shift : {0, 8, 16}) {
        EXPECT_GE((choice >> shift) & 255, 0x40u) << std::hex << choice;
        EXPECT_LT((backdrop >> shift) & 255, 0x40u) << std::hex << backdrop;
    }
}

// Whether the middle row of a screenshot shows the sample's chequered title picture.
bool shows_title_picture(const std::string& png) {
    std::vector<uint32_t> px;
    if (!read_png(png, &px)) return false;
    std::set<uint32_t> middle;
    for (int x = 100; x < 540; x += 4) middle.insert(px[200 * 640 + x]);
    return middle.count(0u) == 0 && middle.size() >= 3;
}

bool all_black(const std::string& png) {
    std::vector<uint32_t> px;
    if (!read_png(png, &px)) return false;
    for (uint32_t p : px)
        if (p != 0) return false;
    return true;
}

int occurrences(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
    return n;
}

// The attract demo starts about 1330 passes in; its story module is not built, so it stays
// black and ends by itself after 600 frames.
TEST(TarnProgram, IdleTheAttractDemoReturnsToTheTitle) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    const std::string tool = TARN_BINARY_DIR "/tools/make_sample_data '" + data + "' >/dev/null";
    ASSERT_EQ(std::system(tool.c_str()), 0);
    const Outcome o = run_tarn(data, "TARN_PASSES=2050 TARN_SCREENSHOTS=1500,2049 TARN_SCREENSHOT_DIR='" +
                                         dir.path() + "'");
    EXPECT_EQ(o.code, 0) << o.output;
    EXPECT_TRUE(all_black(dir.path() + "/shot_01500.png"));
    EXPECT_TRUE(shows_title_picture(dir.path() + "/shot_02049.png"));
    // Each stand-in reached says so once.
    EXPECT_EQ(occurrences(o.output, "not built yet: evt_module16_run\n"), 1) << o.output;
    EXPECT_EQ(occurrences(o.output, "not built yet: evt_run_global_events\n"), 1) << o.output;
}

TEST(TarnProgram, StartDuringTheAttractDemoLeadsBackToTheTitle) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    const std::string tool = TARN_BINARY_DIR "/tools/make_sample_data '" + data + "' >/dev/null";
    ASSERT_EQ(std::system(tool.c_str()), 0);
    dir.write("pad.txt", "1450 down 28\n1452 up 28\n");  // Enter: the start button
    const Outcome o = run_tarn(data, "TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_PASSES=1700 "
                                     "TARN_SCREENSHOTS=1699 TARN_SCREENSHOT_DIR='" + dir.path() + "'");
    EXPECT_EQ(o.code, 0) << o.output;
    EXPECT_TRUE(shows_title_picture(dir.path() + "/shot_01699.png"));
}

TEST(TarnProgram, DamagedPadScriptIsRefused) {
    TempDir dir;
    dir.write("KOSTAN.AVI", "");
    dir.write("pad.txt", "0 down 44\nbanana\n");
    const Outcome o = run_tarn(dir.path(), "TARN_PAD_SCRIPT=pad.txt TARN_PASSES=5");
    EXPECT_EQ(o.code, 7);
    EXPECT_NE(o.output.find("pad.txt:2: not a pad script line"), std::string::npos) << o.output;
}

TEST(TarnProgram, EachFailureEndsWithItsOwnStatus) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    const std::string tool = TARN_BINARY_DIR "/tools/make_sample_data '" + data + "' >/dev/null";
    ASSERT_EQ(std::system(tool.c_str()), 0);
    ASSERT_TRUE(std::filesystem::remove(data + "/TABLES/PAUSE.TBL"));
    Outcome o = run_tarn(data, "TARN_PASSES=5");
    EXPECT_EQ(o.code, 5) << o.output;
    EXPECT_NE(o.output.find("PAUSE.TBL"), std::string::npos) << o.output;
    o = run_tarn(data, "TARN_BACKEND=nonesuch");
    EXPECT_EQ(o.code, 6) << o.output;
}

}  // namespace
