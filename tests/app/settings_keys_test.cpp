// The settings screen's Buttons row through the real program: the six actions with their
// buttons stand on screen, from the start menu and from the camp menu alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/sample_run.h"
#include "support/files/png_read.h"
#include "support/files/temp_dir.h"
#include "tools/sample_areas.h"

namespace {

// Pixels of the game's 320 x 240 box x0 .. x1, y0 .. y1 that differ between two screenshots
// (640 x 480, two pixels a unit); -1 when one cannot be read.
int changed(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> pa, pb;
    if (!read_png(a, &pa) || !read_png(b, &pb) || pa.size() != 640 * 480 || pb.size() != pa.size()) return -1;
    int n = 0;
    for (int y = 2 * y0; y < 2 * y1; y++)
        for (int x = 2 * x0; x < 2 * x1; x++) n += pa[y * 640 + x] != pb[y * 640 + x];
    return n;
}

// Up to the Buttons row (state 2, cursor on row 7) at `at`, confirm into it at `at` + 20; the
// picture of `at` + 10 shows the screen without the list, that of `at` + 40 the Buttons row.
std::string to_buttons_row(int at) {
    return std::to_string(at) + " down 0xC8\n" + std::to_string(at + 2) + " up 0xC8\n" + std::to_string(at + 20) +
           " down 0x2F\n" + std::to_string(at + 22) + " up 0x2F\n";
}

void expect_the_action_list(const std::string& shots, int before, int after) {
    const std::string without = tarn_shot_path(shots, before), with = tarn_shot_path(shots, after);
    // The help line changed: the screen is in the Buttons row.
    EXPECT_GT(changed(without, with, 28, 19, 300, 33), 200) << "the help line";
    // Each row: the action's name at 168, its button's symbol at 248 and keyboard letter at 272.
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE("row " + std::to_string(i));
        const int y = 98 + 18 * i;
        EXPECT_GT(changed(without, with, 168, y, 230, y + 13), 150) << "the action's name";
        EXPECT_GT(changed(without, with, 248, y, 284, y + 13), 100) << "its button";
    }
}

// Title, start menu: down from Continue to Settings and Enter; the screen fades in.
TEST(SettingsKeys, TheButtonsRowShowsItsActionsFromTheStartMenu) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    dir.write("pad.txt", "60 down 0x1C\n62 up 0x1C\n300 down 0x1C\n302 up 0x1C\n400 down 0xD0\n402 up 0xD0\n"
                         "420 down 0x1C\n422 up 0x1C\n" +
                             to_buttons_row(520));
    const std::string shots = tarn_fresh_shots("settings_keys_start");
    const TarnOutcome o = tarn_run(data, "TARN_PASSES=570 TARN_PAD_SCRIPT='" + dir.path() +
                                             "/pad.txt' TARN_SCREENSHOTS=530,560 TARN_SCREENSHOT_DIR='" + shots + "'");
    ASSERT_EQ(o.code, 0) << o.output;
    expect_the_action_list(shots, 530, 560);
}

// The save's field, Z opens the camp menu, left twice from the first entry to Setup, confirm;
// the screen slides in.
TEST(SettingsKeys, TheButtonsRowShowsItsActionsFromTheCampMenu) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    write_sample_save_at(data, 0, SAMPLE_WALK_FROM_X, SAMPLE_WALK_FROM_Z);
    dir.write("pad.txt", std::string(k_sample_continue) +
                             "640 down 0x2C\n642 up 0x2C\n700 down 0xCB\n702 up 0xCB\n710 down 0xCB\n712 up 0xCB\n"
                             "730 down 0x2F\n732 up 0x2F\n" +
                             to_buttons_row(780));
    const std::string shots = tarn_fresh_shots("settings_keys_camp");
    const std::string dump = dir.path() + "/state.txt";
    const TarnOutcome o = tarn_run(data, "TARN_PASSES=830 TARN_PAD_SCRIPT='" + dir.path() +
                                             "/pad.txt' TARN_SCREENSHOTS=720,790,820 TARN_SCREENSHOT_DIR='" + shots +
                                             "' TARN_STATE_DUMP='" + dump + "'");
    ASSERT_EQ(o.code, 0) << o.output;
    EXPECT_EQ(tarn_read_state_dump(dump)["g_game_mode"], "3") << "still in the camp menu";
    expect_the_action_list(shots, 790, 820);
}

}  // namespace
