// What README's Keys section tells a newcomer holds when the real program is played so: the
// keypad's and the arrows' directions on the sample's field, the Settings screen's button list,
// and the TARN.CFG it gives as an example.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/readme_example.h"
#include "app/sample_run.h"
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

class ReadmeKeys : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tarn_write_sample_data(data())); }
    std::string data() const { return dir.path() + "/data"; }
    // The state dumps of runs of `passes` with each pad script, run together.
    std::vector<std::map<std::string, std::string>> play(uint32_t passes, const std::vector<std::string>& pads) {
        std::vector<TarnRun> runs;
        for (size_t i = 0; i < pads.size(); ++i) {
            const std::string n = std::to_string(i);
            dir.write("pad" + n + ".txt", pads[i]);
            runs.push_back({data(), "TARN_PASSES=" + std::to_string(passes) + " TARN_PAD_SCRIPT='" + dir.path() + "/pad" +
                                        n + ".txt' TARN_STATE_DUMP='" + dir.path() + "/state" + n + ".txt'"});
        }
        std::vector<std::map<std::string, std::string>> states;
        const std::vector<TarnOutcome> outcomes = tarn_run_together(runs);
        for (size_t i = 0; i < outcomes.size(); ++i) {
            EXPECT_EQ(outcomes[i].code, 0) << outcomes[i].output;
            states.push_back(tarn_read_state_dump(dir.path() + "/state" + std::to_string(i) + ".txt"));
        }
        return states;
    }
    TempDir dir;
};

int sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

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
