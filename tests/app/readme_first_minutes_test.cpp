// What README tells a newcomer of the first minutes on the sample holds when the real program
// is played so.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/files/temp_dir.h"
#include "tarn_run.h"

namespace {

class ReadmeFirstMinutes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tarn_write_sample_data(data())); }
    std::string data() const { return dir.path() + "/data"; }
    // The state at the end of `passes` with the pad script `pad`.
    std::map<std::string, std::string> play(uint32_t passes, const std::string& pad) {
        dir.write("pad.txt", pad);
        const std::string dump = dir.path() + "/state.txt";
        outcome = tarn_run(data(), "TARN_PASSES=" + std::to_string(passes) + " TARN_PAD_SCRIPT='" + dir.path() +
                                       "/pad.txt' TARN_STATE_DUMP='" + dump + "'");
        return tarn_read_state_dump(dump);
    }
    TempDir dir;
    TarnOutcome outcome;
};

// A key press of scan code `code` at `pass`.
std::string press(int pass, const char* code) {
    return std::to_string(pass) + " down " + code + "\n" + std::to_string(pass + 2) + " up " + code + "\n";
}
constexpr const char* k_enter = "0x1C";
constexpr const char* k_up = "0xC8";
constexpr const char* k_down = "0xD0";
constexpr const char* k_v = "0x2F";

// Enter skips the picture strip; the title takes Enter once its lettering is up (about two
// seconds later); the start menu and the slot list take keys once they have faded in. A key
// before that is lost. The title's lettering is up by pass 500 unskipped.
TEST_F(ReadmeFirstMinutes, EachScreenTakesKeysOnceItHasFadedIn) {
    struct Case {
        const char* label;
        std::string pad;
        uint32_t passes;
        const char* mode;     // null: any (a game under way)
        const char* submode;  // 1: the start menu's choices, 3: the slot list; null: any
        const char* area;
    };
    const Case cases[] = {
        {"Enter twice quickly in the strip: the title still", press(60, k_enter) + press(90, k_enter), 400, "0", "0",
         "65535"},
        {"Enter in the strip, Enter on the title: the start menu", press(60, k_enter) + press(150, k_enter), 400, "1", "1",
         "65535"},
        {"Enter on the title, Enter on the menu: Continue", press(500, k_enter) + press(600, k_enter), 800, "1", "3",
         "65535"},
        {"Enter on the menu before it has faded in: lost", press(500, k_enter) + press(520, k_enter), 800, "1", "1",
         "65535"},
        {"New game: Enter on the title, wait, up, Enter",
         press(500, k_enter) + press(600, k_up) + press(620, k_enter), 1400, nullptr, nullptr, "24"},
        {"Continue: Enter, wait, Enter, wait, down, V, V",
         press(500, k_enter) + press(600, k_enter) + press(700, k_down) + press(720, k_v) + press(760, k_v), 1000, "2",
         "0", "0"},
    };
    for (const Case& c : cases) {
        auto state = play(c.passes, c.pad);
        ASSERT_EQ(outcome.code, 0) << c.label << "\n" << outcome.output;
        if (c.mode) {
            EXPECT_EQ(state["g_game_mode"], c.mode) << c.label;
        }
        if (c.submode) {
            EXPECT_EQ(state["g_game_submode"], c.submode) << c.label;
        }
        EXPECT_EQ(state["g_area_number"], c.area) << c.label;
    }
}

// Every line the state dump writes is named in README, so a newcomer reading it knows them all.
TEST_F(ReadmeFirstMinutes, TheReadmeNamesEveryLineOfTheStateDump) {
    const std::string dump = dir.path() + "/state.txt";
    const TarnOutcome o = tarn_run(data(), "TARN_PASSES=5 TARN_STATE_DUMP='" + dump + "'");
    ASSERT_EQ(o.code, 0) << o.output;
    const auto state = tarn_read_state_dump(dump);
    ASSERT_GT(state.size(), 10u);
    const std::string readme = tarn_read_file(TARN_SOURCE_DIR "/README.md");
    for (const auto& [name, values] : state) {
        EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << name;
    }
}

}  // namespace
