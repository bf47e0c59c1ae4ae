// The settings screen's Buttons row through the real program: the six actions with their
// buttons stand on screen, from the start menu and from the camp menu alike, and beside each
// button the key that gives it in the key table in force.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/readme_example.h"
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

// How many pixels of the letter box at row `ra` of screenshot `a` and row `rb` of `b` differ in
// being lit by a letter's body; -1 when one cannot be read. The box behind is far darker, but
// the letters are blended onto it, so the same letter on another row may differ by a few edge
// pixels.
int letter_difference(const std::string& a, int ra, const std::string& b, int rb) {
    std::vector<uint32_t> pa, pb;
    if (!read_png(a, &pa) || !read_png(b, &pb) || pa.size() != 640 * 480 || pb.size() != pa.size()) return -1;
    auto lit = [](const std::vector<uint32_t>& px, int row, int x, int y) {
        return ((px[(2 * (98 + 18 * row) + y) * 640 + x] >> 16) & 0xFF) >= 200;
    };
    int n = 0;
    for (int y = 0; y < 2 * 13; y++)
        for (int x = 2 * 272; x < 2 * 292; x++) n += lit(pa, ra, x, y) != lit(pb, rb, x, y);
    return n;
}
constexpr int SAME_LETTER = 8;      // at most, in blended edge pixels
constexpr int ANOTHER_LETTER = 40;  // at least

// Title, start menu: down from Continue to Settings and Enter; the screen fades in.
constexpr const char* k_to_settings =
    "60 down 0x1C\n62 up 0x1C\n300 down 0x1C\n302 up 0x1C\n400 down 0xD0\n402 up 0xD0\n420 down 0x1C\n422 up 0x1C\n";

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

TEST(SettingsKeys, TheButtonsRowShowsItsActionsFromTheStartMenu) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    dir.write("pad.txt", k_to_settings + to_buttons_row(520));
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

// The same path into the list with the default keys and with README's TARN.CFG (V's entry given
// to F; right opens the list, as V does nothing there): at 560 the Talk row says F where the
// default table says V, and nothing else on screen differs. Then down and Space (it gives Talk's
// button in both tables) give Dash the Talk button: at 610 the rows have swapped buttons and
// their letters went with them, F (or V) to Dash and C to Talk.
TEST(SettingsKeys, TheLettersAreTheKeysOfTheTableInForceAndFollowARebinding) {
    TempDir dir;
    ASSERT_TRUE(tarn_write_sample_data(dir.path() + "/default"));
    std::filesystem::copy(dir.path() + "/default", dir.path() + "/readme", std::filesystem::copy_options::recursive);
    dir.write("readme/TARN.CFG", readme_tarn_cfg_example());
    dir.write("pad.txt", std::string(k_to_settings) +
                             "520 down 0xC8\n522 up 0xC8\n540 down 0xCD\n542 up 0xCD\n570 down 0xD0\n572 up 0xD0\n"
                             "590 down 0x39\n592 up 0x39\n");
    const std::string names[2] = {"default", "readme"};
    std::vector<TarnRun> runs;
    std::string shots[2];
    for (int i = 0; i < 2; i++) {
        shots[i] = tarn_fresh_shots("settings_keys_" + names[i] + "_table");
        runs.push_back({dir.path() + "/" + names[i], "TARN_PASSES=620 TARN_PAD_SCRIPT='" + dir.path() +
                                                         "/pad.txt' TARN_SCREENSHOTS=530,560,610 TARN_SCREENSHOT_DIR='" +
                                                         shots[i] + "'"});
    }
    const std::vector<TarnOutcome> outcomes = tarn_run_together(runs);
    for (const TarnOutcome& o : outcomes) ASSERT_EQ(o.code, 0) << o.output;
    const std::string listed[2] = {tarn_shot_path(shots[0], 560), tarn_shot_path(shots[1], 560)};
    const std::string swapped[2] = {tarn_shot_path(shots[0], 610), tarn_shot_path(shots[1], 610)};
    expect_the_action_list(shots[1], 530, 560);

    // Row i's letter box, beside its button's symbol; Talk is row 0, Dash row 1.
    auto letter = [](int row) { return std::vector<int>{272, 98 + 18 * row, 292, 111 + 18 * row}; };
    auto changed_at = [](const std::string& a, const std::string& b, const std::vector<int>& r) {
        return changed(a, b, r[0], r[1], r[2], r[3]);
    };
    struct Case {
        const char* what;
        const std::string* shots;
        int row;  // the one row whose letter the two tables show differently
    };
    const Case cases[] = {{"the list opened", listed, 0}, {"after Space on Dash", swapped, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GT(letter_difference(c.shots[0], c.row, c.shots[1], c.row), ANOTHER_LETTER) << "F, not V";
        EXPECT_EQ(changed_at(c.shots[0], c.shots[1], {0, 0, 320, 240}), changed_at(c.shots[0], c.shots[1], letter(c.row)))
            << "the rest as with the default table";
    }
    for (int t = 0; t < 2; t++) {
        SCOPED_TRACE(names[t]);
        const int moved = letter_difference(swapped[t], 1, listed[t], 0), back = letter_difference(swapped[t], 0, listed[t], 1);
        EXPECT_TRUE(moved >= 0 && moved <= SAME_LETTER) << moved << ": Talk's letter went with its button to Dash";
        EXPECT_TRUE(back >= 0 && back <= SAME_LETTER) << back << ": Dash's letter, C, went to Talk";
        EXPECT_GT(letter_difference(listed[t], 0, listed[t], 1), ANOTHER_LETTER) << "the two rows' letters differ";
        EXPECT_GT(changed_at(listed[t], swapped[t], {248, 98, 262, 111}), 50) << "Talk's symbol";
    }
}

}  // namespace
