// A missing area file, through the real tarn program on the sample: at a new game and an exit the
// game stops on the fatal file screen naming the file, and a continue of a save in that area is
// refused by the continue list; never another area's map or a black field walked on blind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/sample_run.h"
#include "support/files/png_read.h"
#include "support/files/temp_dir.h"
#include "tools/sample_areas.h"

namespace {

// Pad scripts in scan codes: Enter 0x1C start, V 0x2F confirm, 0xC8 up, 0xD0 down, 0x51 keypad 3.
// Start twice (the lettering at once, then the start menu with its cursor on continue).
#define TITLE_TO_START_MENU "60 down 0x1C\n62 up 0x1C\n300 down 0x1C\n302 up 0x1C\n"
const char* const k_new_game = TITLE_TO_START_MENU "400 down 0xC8\n402 up 0xC8\n420 down 0x1C\n422 up 0x1C\n";
// The sample's own save, the README's: slot 1, down once in the list.
const char* const k_continue_sample_save = TITLE_TO_START_MENU
    "420 down 0x1C\n422 up 0x1C\n460 down 0xD0\n462 up 0xD0\n480 down 0x2F\n482 up 0x2F\n500 down 0x2F\n502 up 0x2F\n";
// From the walkway's end, one step along +x onto area 0's exit into area 1.
const std::string k_exit_to_area_1 = std::string(k_sample_continue) + "640 down 0x51\n650 up 0x51\n";

constexpr int k_screen_w = 640, k_screen_h = 480;
constexpr int k_line_x = 2 * 160, k_line_y[2] = {2 * 100, 2 * 116};
constexpr int k_cell = 2 * 8;  // the small font's 8 x 8 cells, doubled on the picture
constexpr int k_cells_a_line = (k_screen_w - k_line_x) / k_cell;

bool lit(uint32_t p) { return ((p >> 16) & 0xFF) > 128 && ((p >> 8) & 0xFF) > 128 && (p & 0xFF) > 128; }

std::vector<uint32_t> cell_pixels(const std::vector<uint32_t>& px, int line, int k) {
    std::vector<uint32_t> c;
    for (int y = k_line_y[line]; y < k_line_y[line] + k_cell; ++y)
        for (int x = k_line_x + k * k_cell; x < k_line_x + (k + 1) * k_cell; ++x) c.push_back(px[static_cast<size_t>(y) * k_screen_w + x]);
    return c;
}

// Whether the picture is the fatal file screen reading `headline` over `detail`, and nothing
// else: ink exactly in the cells of the two lines' letters, one picture for each letter (the
// picture's own letters stand for the font), a different one for different letters. Empty when
// it is; otherwise what differs.
std::string file_screen_mismatch(const std::vector<uint32_t>& px, const std::string& headline, const std::string& detail) {
    if (px.size() != static_cast<size_t>(k_screen_w) * k_screen_h) return "no picture";
    for (int y = 0; y < k_screen_h; ++y) {
        const bool in_line = (y >= k_line_y[0] && y < k_line_y[0] + k_cell) || (y >= k_line_y[1] && y < k_line_y[1] + k_cell);
        for (int x = 0; x < (in_line ? k_line_x : k_screen_w); ++x)
            if (lit(px[static_cast<size_t>(y) * k_screen_w + x]))
                return "ink outside the lines at " + std::to_string(x) + ", " + std::to_string(y);
    }
    const std::string lines[2] = {headline, detail};
    struct Letter {
        char c;
        std::vector<uint32_t> picture;
        std::string where;
    };
    std::vector<Letter> letters;
    for (int line = 0; line < 2; ++line) {
        for (int k = 0; k < k_cells_a_line; ++k) {
            const char c = k < static_cast<int>(lines[line].size()) ? lines[line][k] : ' ';
            const std::vector<uint32_t> picture = cell_pixels(px, line, k);
            const std::string where = "line " + std::to_string(line) + " cell " + std::to_string(k) + " ('" + c + "')";
            bool ink = false;
            for (uint32_t p : picture) ink |= lit(p);
            if (ink != (c != ' ')) return where + (ink ? ": ink where none belongs" : ": no letter drawn");
            if (c == ' ') continue;
            for (const Letter& l : letters)
                if ((l.c == c) != (l.picture == picture))
                    return where + (l.c == c ? " is not the same letter as " : " is the same letter as ") + l.where;
            letters.push_back({c, picture, where});
        }
    }
    return "";
}

struct Played {
    TarnOutcome outcome;
    std::map<std::string, std::string> state;
    std::vector<uint32_t> last_picture;
};

// The sample without `missing`, played by `pad` for `passes`; the picture of the last pass but
// ten.
Played play_without(const TempDir& dir, const char* missing, const char* pad, int passes, bool save_before_exit = false) {
    const std::string data = dir.path() + "/data";
    Played r;
    EXPECT_TRUE(tarn_write_sample_data(data));
    // The walkway's end, the exit one cell on.
    if (save_before_exit) write_sample_save_at(data, 0, SAMPLE_EXIT_X - 1, SAMPLE_EXIT_Z);
    EXPECT_TRUE(std::filesystem::remove(data + "/DAT/" + missing)) << missing;
    std::ofstream(dir.path() + "/pad.txt") << pad;
    const std::string dump = dir.path() + "/state.txt";
    const int last = passes - 10;
    r.outcome = tarn_run(data, "TARN_PASSES=" + std::to_string(passes) + " TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_STATE_DUMP='" +
                                   dump + "' TARN_SCREENSHOTS=" + std::to_string(last) + " TARN_SCREENSHOT_DIR='" + dir.path() + "'");
    r.state = tarn_read_state_dump(dump);
    r.last_picture = tarn_shot_pixels(dir.path(), last);
    return r;
}

}  // namespace

// A new game's first area (the prologue's area 24) and area 0's exit into area 1: the load holds
// on the screen naming the file, with one line on standard error; the program runs on to the end
// of its passes.
TEST(MissingAreaFile, ANewGameAndAnExitStopOnTheScreenNamingTheFile) {
    struct Case {
        const char* what;
        const char* missing;
        const char* pad;
        bool save_before_exit;
        const char* area;
    };
    const Case cases[] = {
        {"a new game", "AREA024.DAT", k_new_game, false, "24"},
        {"an exit", "AREA001.DAT", k_exit_to_area_1.c_str(), true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const Played r = play_without(dir, c.missing, c.pad, 900, c.save_before_exit);
        EXPECT_EQ(r.outcome.code, 0) << r.outcome.output;
        const std::string name = std::string("DAT\\") + c.missing;
        EXPECT_NE(r.outcome.output.find("FILE NOT FOUND " + name + "\n"), std::string::npos) << r.outcome.output;
        EXPECT_EQ(r.state.at("g_game_mode"), "1");  // held at the load
        EXPECT_EQ(r.state.at("g_area_number"), c.area);
        EXPECT_EQ(file_screen_mismatch(r.last_picture, "FILE NOT FOUND", name), "");
    }
}

// The README's continue with area 0's file gone: the continue list marks the save damaged and
// names the file, once as it lists the slot and once more when the slot is chosen; the game
// never loads an area and stays in the start menu (never the file screen, never walking).
TEST(MissingAreaFile, AContinueOfASaveWithoutItsAreaFileIsRefusedByTheList) {
    TempDir dir;
    const Played r = play_without(dir, "AREA000.DAT", k_continue_sample_save, 800);
    EXPECT_EQ(r.outcome.code, 0) << r.outcome.output;
    const std::string refused = std::string("tarn: save ") + SAMPLE_SAVE_FILE + " refused: its area file DAT\\AREA000.DAT is missing\n";
    size_t said = 0;
    for (size_t at = r.outcome.output.find(refused); at != std::string::npos; at = r.outcome.output.find(refused, at + 1)) said++;
    EXPECT_EQ(said, 2u) << r.outcome.output;
    EXPECT_EQ(r.outcome.output.find("FILE NOT FOUND"), std::string::npos) << r.outcome.output;
    EXPECT_EQ(r.state.at("g_area_number"), "65535");  // no area loaded
    EXPECT_NE(r.state.at("g_game_mode"), "2");
    EXPECT_NE(file_screen_mismatch(r.last_picture, "FILE NOT FOUND", "DAT\\AREA000.DAT"), "");
}
