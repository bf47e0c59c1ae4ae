// The real tarn program, run headless.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/temp_dir.h"

namespace {

struct Outcome {
    int code;
    std::string output;
};

// Runs tarn in `dir` with the given settings; standard output and error together.
Outcome run_tarn(const std::string& dir, const std::string& settings) {
    const std::string command = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u TARN_DISC_ROOTS " +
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
