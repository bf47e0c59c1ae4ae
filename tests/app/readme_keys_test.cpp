// What README's Keys section tells a newcomer holds when the real program is played so: the
// keypad's and the arrows' directions on the sample's field, the view S turns, the command ring
// A turns in a battle, the keys that end a pause and where F9 again leads, the Settings screen's
// button list, and the TARN.CFG it gives as an example.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/readme_example.h"
#include "app/sample_run.h"
#include "support/builders/gameloop_sample_files.h"
#include "support/files/temp_dir.h"
#include "tools/sample_areas.h"

namespace {

// Presses of the named keys (2 passes each), `step` passes apart from `from` on.
std::string presses(int from, int step, const std::vector<const char*>& keys) {
    std::string pad;
    for (const char* k : keys) {
        pad += std::to_string(from) + " down " + k + "\n" + std::to_string(from + 2) + " up " + k + "\n";
        from += step;
    }
    return pad;
}

constexpr const char* k_enter = "0x1C";
constexpr const char* k_v = "0x2F";
constexpr const char* k_x = "0x2D";
constexpr const char* k_z = "0x2C";
constexpr const char* k_c = "0x2E";
constexpr const char* k_up = "0xC8";
constexpr const char* k_down = "0xD0";
constexpr const char* k_left = "0xCB";
constexpr const char* k_right = "0xCD";
constexpr const char* k_a = "0x1E";
constexpr const char* k_s = "0x1F";
constexpr const char* k_pad_3 = "0x51";

// `key` held from pass `from` to pass `to`.
std::string hold(const char* key, int from, int to) {
    return std::to_string(from) + " down " + key + "\n" + std::to_string(to) + " up " + key + "\n";
}

class ReadmeKeys : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tarn_write_sample_data(data())); }
    std::string data() const { return dir.path() + "/data"; }
    // The state dumps of runs of `passes` with each pad script, run together. With `shots_at`
    // (passes), run i's pictures of them go into shots(name, i).
    std::vector<std::map<std::string, std::string>> play(uint32_t passes, const std::vector<std::string>& pads,
                                                         const std::string& name = "", const std::string& shots_at = "") {
        std::vector<TarnRun> runs;
        for (size_t i = 0; i < pads.size(); ++i) {
            const std::string n = std::to_string(i);
            dir.write("pad" + n + ".txt", pads[i]);
            std::string pictures;
            if (!shots_at.empty())
                pictures = " TARN_SCREENSHOTS=" + shots_at + " TARN_SCREENSHOT_DIR='" + tarn_fresh_shots(shots_name(name, i)) + "'";
            runs.push_back({data(), "TARN_PASSES=" + std::to_string(passes) + " TARN_PAD_SCRIPT='" + dir.path() + "/pad" +
                                        n + ".txt' TARN_STATE_DUMP='" + dir.path() + "/state" + n + ".txt'" + pictures});
        }
        std::vector<std::map<std::string, std::string>> states;
        const std::vector<TarnOutcome> outcomes = tarn_run_together(runs);
        for (size_t i = 0; i < outcomes.size(); ++i) {
            EXPECT_EQ(outcomes[i].code, 0) << outcomes[i].output;
            states.push_back(tarn_read_state_dump(dir.path() + "/state" + std::to_string(i) + ".txt"));
        }
        return states;
    }
    static std::string shots_name(const std::string& name, size_t i) { return "readme_keys_" + name + "_" + std::to_string(i); }
    // Run i's picture of `pass` (empty when the run wrote none).
    static std::vector<uint32_t> shot(const std::string& name, size_t i, int pass) {
        const std::string folder = TARN_BINARY_DIR "/screenshots/" + shots_name(name, i);
        return std::filesystem::exists(tarn_shot_path(folder, pass)) ? tarn_shot_pixels(folder, pass) : std::vector<uint32_t>{};
    }
    TempDir dir;
};

int sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The pixels that differ between two 640 x 480 pictures inside the game's rectangle (x0, y0) to
// (x1, y1), in its 320 x 240 (a game pixel is 2 x 2); -1 when either picture is missing.
int changed_pixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0 = 0, int y0 = 0, int x1 = 320,
                   int y1 = 240) {
    if (a.size() != 640u * 480 || b.size() != a.size()) return -1;
    int n = 0;
    for (int y = 2 * y0; y < 2 * y1; ++y)
        for (int x = 2 * x0; x < 2 * x1; ++x) n += a[y * 640 + x] != b[y * 640 + x];
    return n;
}

// From the walkway's start, each direction held for 12 passes: the keypad's 9, 1, 7 and 3 walk
// along one of the map's axes (3 along the walkway, +x), the arrows along both at once.
TEST_F(ReadmeKeys, TheKeypadsCornersWalkAlongTheMapsAxesAndTheArrowsAcrossTheCells) {
    write_sample_save_at(data(), 0, SAMPLE_WALK_FROM_X, SAMPLE_WALK_FROM_Z);
    struct Case {
        const char* key;
        int dx, dz;
    };
    const Case cases[] = {
        {"0x49", 0, -1}, {"0x4F", 0, 1}, {"0x47", -1, 0}, {"0x51", 1, 0},  // keypad 9, 1, 7, 3
        {"0xC8", -1, -1}, {"0xD0", 1, 1}, {"0xCB", -1, 1}, {"0xCD", 1, -1},  // up, down, left, right
    };
    std::vector<std::string> pads;
    for (const Case& c : cases) pads.push_back(std::string(k_sample_continue) + "650 down " + c.key + "\n662 up " + c.key + "\n");
    const auto states = play(720, pads);
    for (size_t i = 0; i < states.size(); ++i) {
        auto state = states[i];
        ASSERT_EQ(state["g_game_mode"], "2") << cases[i].key;
        std::istringstream at(state["leader_position"]);
        double x = 0, z = 0;
        at >> x >> z;
        EXPECT_EQ(sign(x - SAMPLE_WALK_FROM_X), cases[i].dx) << cases[i].key << ": " << state["leader_position"];
        EXPECT_EQ(sign(z - SAMPLE_WALK_FROM_Z), cases[i].dz) << cases[i].key << ": " << state["leader_position"];
    }
}

// On the field S held with the up, left or right arrow turns the view, down tilts a raised view
// back (up held 12 frames raises it to the top, down held 16 brings it back to rest), and once S
// is released the view turns back to where it was; S alone, or with down, changes nothing, and
// the arrows walk nowhere while S is held. Pictures at rest (pass 640), held (680) and after (740).
TEST_F(ReadmeKeys, SHeldWithAnArrowTurnsTheViewAndItTurnsBackOnRelease) {
    write_sample_save_at(data(), 0, SAMPLE_WALK_FROM_X, SAMPLE_WALK_FROM_Z);
    struct Case {
        const char* label;
        std::string arrows;  // while S is held from pass 650 to 690
        bool turned;         // at pass 680
    };
    const Case cases[] = {
        {"S alone", "", false},
        {"S and up", hold(k_up, 652, 680), true},
        {"S and left", hold(k_left, 652, 680), true},
        {"S and right", hold(k_right, 652, 680), true},
        {"S and down", hold(k_down, 652, 680), false},
        {"S, up, then down", hold(k_up, 652, 664) + hold(k_down, 664, 680), false},
    };
    std::vector<std::string> pads;
    for (const Case& c : cases) pads.push_back(std::string(k_sample_continue) + hold(k_s, 650, 690) + c.arrows);
    const auto states = play(750, pads, "look", "640,680,740");
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        auto state = states[i];
        EXPECT_EQ(state["g_game_mode"], "2");
        EXPECT_EQ(state["leader_position"], std::to_string(SAMPLE_WALK_FROM_X) + " " + std::to_string(SAMPLE_WALK_FROM_Z));
        const std::vector<uint32_t> rest = shot("look", i, 640);
        const int held = changed_pixels(rest, shot("look", i, 680));
        if (cases[i].turned) EXPECT_GT(held, 40000);
        else EXPECT_EQ(held, 0);
        EXPECT_EQ(changed_pixels(rest, shot("look", i, 740)), 0);
    }
}

// At the first member's command menu of the sample's area-1 battle (from about pass 850): while
// A is held the ring shows the automatic command, its icon and its name's box (at (88, 70), Auto
// on the sample) where Attack's box stood (at (108, 122)); released, the ring shows Attack again.
// A second press that starts within 7 frames of the first takes the automatic command (the
// battle leaves the command menu), one 8 frames on does not.
TEST_F(ReadmeKeys, AHeldShowsTheAutomaticCommandOnTheRingAndAttackOnRelease) {
    write_sample_save_at(data(), 1, SAMPLE_ARRIVAL_X, SAMPLE_ARRIVAL_Z);
    const std::string battle = std::string(k_sample_continue) + hold(k_pad_3, 620, 720);
    struct Case {
        const char* label;
        std::string pad;
        bool automatic;
    };
    const Case cases[] = {
        {"A held", battle + hold(k_a, 860, 900), false},
        {"A twice, 7 frames apart", battle + hold(k_a, 860, 862) + hold(k_a, 867, 869), true},
        {"A twice, 8 frames apart", battle + hold(k_a, 860, 862) + hold(k_a, 868, 870), false},
    };
    std::vector<std::string> pads;
    for (const Case& c : cases) pads.push_back(c.pad);
    const auto states = play(940, pads, "ring", "850,890,930");
    for (size_t i = 0; i < states.size(); ++i) {
        auto state = states[i];
        EXPECT_EQ(state["g_game_mode"], "5") << cases[i].label;
        EXPECT_EQ(state["g_battle_phase"].rfind("1 2 ", 0) != 0, cases[i].automatic) << cases[i].label << ": " << state["g_battle_phase"];
    }
    const std::vector<uint32_t> rest = shot("ring", 0, 850), held = shot("ring", 0, 890), released = shot("ring", 0, 930);
    const int auto_box[4] = {88, 70, 126, 84}, attack_box[4] = {108, 122, 146, 136};
    for (const int* box : {auto_box, attack_box}) {
        SCOPED_TRACE(box[0]);
        EXPECT_GT(changed_pixels(rest, held, box[0], box[1], box[2], box[3]), 400);
        EXPECT_EQ(changed_pixels(rest, released, box[0], box[1], box[2], box[3]), 0);
    }
}

// In the field F9 pauses (the prompt from pass 650): F10 ends no pause, nor do a pad script's
// scan codes (keypad 3 held from pass 665 walks nowhere); F7, F8, F11 and F12 end it, and the walk
// goes on. F9 again goes back to the opening's picture strip, which leads to the title: the game
// starts afresh in the next pass, so a fresh run's passes 150 and 600 are 811 and 1261 here. On
// the strip and on the title F9 twice quits: the run writes no picture after it.
TEST_F(ReadmeKeys, F10EndsNoPauseAndF9AgainGoesBackToTheOpeningsStripThenTheTitle) {
    write_sample_save_at(data(), 0, SAMPLE_WALK_FROM_X, SAMPLE_WALK_FROM_Z);
    const std::string paused = std::string(k_sample_continue) + "650 F9\n";
    const std::string walk = hold(k_pad_3, 665, 700);
    struct Case {
        const char* label;
        std::string pad;
        bool walks;  // after the key of pass 660 (the first five)
    };
    const Case cases[] = {
        {"F10", paused + "660 F10\n" + walk, false}, {"F7", paused + "660 F7\n" + walk, true},
        {"F8", paused + "660 F8\n" + walk, true},    {"F11", paused + "660 F11\n" + walk, true},
        {"F12", paused + "660 F12\n" + walk, true},  {"F9 again", paused + "660 F9\n", false},
        {"F9 twice on the strip", "100 F9\n110 F9\n", false}, {"F9 twice on the title", "500 F9\n510 F9\n", false},
    };
    std::vector<std::string> pads;
    for (const Case& c : cases) pads.push_back(c.pad);
    const auto states = play(1300, pads, "pause", "655,690,811,1261");
    for (size_t i = 0; i < 5; ++i) {
        auto state = states[i];
        std::istringstream at(state["leader_position"]);
        double x = 0;
        at >> x;
        EXPECT_EQ(x > SAMPLE_WALK_FROM_X, cases[i].walks) << cases[i].label << ": " << state["leader_position"];
    }
    // F10 leaves the prompt as it was.
    EXPECT_EQ(changed_pixels(shot("pause", 0, 655), shot("pause", 0, 690)), 0);
    const std::vector<uint32_t> strip = shot("pause", 5, 811), title = shot("pause", 5, 1261);
    EXPECT_GT(tarn_count_colour(strip, sample_title_strip_colour()), 20000);
    EXPECT_LT(tarn_count_colour(strip, sample_title_letter_colour()), 1000);
    EXPECT_GT(tarn_count_colour(title, sample_title_letter_colour()), 20000);
    for (size_t i = 6; i < 8; ++i) EXPECT_TRUE(shot("pause", i, 655).empty()) << cases[i].label;
}

// Setup in the camp menu (Z, left twice), up to Buttons, V: the list. There X, the cancel key,
// gives its button to the action under the cursor (the camp menu, fourth) instead of leaving;
// left, X, X and X then leave the list, the screen and the camp menu, and in the field X opens the
// camp menu and Z no longer does. Settings in the start menu changes the buttons too, but
// Continue takes the save's: there Z still opens the camp menu, and C (given to it) does not.
TEST_F(ReadmeKeys, TheButtonListTakesCancelAsAButtonAndContinueTakesTheSavesButtons) {
    write_sample_save_at(data(), 0, SAMPLE_WALK_FROM_X, SAMPLE_WALK_FROM_Z);
    const std::string setup = std::string(k_sample_continue) + presses(640, 20, {k_z, k_left, k_left, k_v, k_up, k_v}) +
                              presses(800, 20, {k_down, k_down, k_down, k_x, k_left, k_x, k_x, k_x});
    // Title, Settings (down from Continue), Buttons, the fourth action given C, Enter twice (the
    // top row, closed), then up to Continue, slot 0, yes.
    const std::string start_menu = presses(60, 240, {k_enter, k_enter}) + presses(440, 30, {k_down, k_v}) +
                                   presses(600, 20, {k_up, k_v, k_down, k_down, k_down, k_c, k_enter, k_enter}) +
                                   presses(900, 20, {k_up, k_enter}) + presses(1020, 20, {k_v, k_v});
    struct Case {
        const char* label;
        std::string pad;
        const char* mode;  // 3: the camp menu opened
    };
    const Case cases[] = {
        {"Setup, X in the field", setup + presses(1220, 0, {k_x}), "3"},
        {"Setup, Z in the field", setup + presses(1220, 0, {k_z}), "2"},
        {"Settings, Continue, Z", start_menu + presses(1220, 0, {k_z}), "3"},
        {"Settings, Continue, C", start_menu + presses(1220, 0, {k_c}), "2"},
    };
    std::vector<std::string> pads;
    for (const Case& c : cases) pads.push_back(c.pad);
    const auto states = play(1300, pads);
    for (size_t i = 0; i < states.size(); ++i) {
        auto state = states[i];
        EXPECT_EQ(state["g_area_number"], "0") << cases[i].label;
        EXPECT_EQ(state["g_game_mode"], cases[i].mode) << cases[i].label;
    }
}

// README's example TARN.CFG, as it stands there: F continues the sample's save (Enter, Enter,
// down, F, F), V no longer confirms in the slot list, Space still does.
TEST_F(ReadmeKeys, TheReadmesTarnCfgConfirmsWithF) {
    const std::string cfg = readme_tarn_cfg_example();
    ASSERT_EQ(std::count(cfg.begin(), cfg.end(), '\n'), 18) << cfg;
    dir.write("data/TARN.CFG", cfg);
    auto continue_with = [](const char* key) {
        return presses(60, 240, {k_enter, k_enter}) + presses(420, 40, {k_enter, k_down}) + presses(480, 40, {key, key});
    };
    const auto states = play(800, {continue_with("0x21"), continue_with(k_v), continue_with("0x39")});
    const char* const areas[] = {"0", "65535", "0"};
    for (size_t i = 0; i < states.size(); ++i) {
        auto state = states[i];
        EXPECT_EQ(state["g_area_number"], areas[i]) << i;
    }
}

}  // namespace
