// The real tarn program, run headless.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/files/png_read.h"
#include "support/files/temp_dir.h"
#include "core/flow/boot.h"
#include "core/party/character_record.h"
#include "menus/inn.h"
#include "support/builders/save_builder.h"
#include "support/builders/table_builder.h"
#include "tools/sample_areas.h"

namespace {

bool all_black(const std::string& png);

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

// The sample's slice played from the title by one pad script (keys are the game's scan codes:
// Enter start, V confirm, the arrows and the keypad the directions). One pass is one game frame;
// a half-cell step of the walk takes 4. The slice continues a save the test writes (story
// module 18, which tells nothing, in area 0): a new game begins the story elsewhere.
#define SLICE_CONTINUE                                                                               \
    "60 down 0x1C\n62 up 0x1C\n"    /* start: the lettering at once */                              \
    "300 down 0x1C\n302 up 0x1C\n"  /* start: the start menu, continue chosen as a save exists */   \
    "420 down 0x1C\n422 up 0x1C\n"  /* start on continue: the slot list */                          \
    "480 down 0x2F\n482 up 0x2F\n"  /* confirm on slot 0: load it? */                              \
    "500 down 0x2F\n502 up 0x2F\n"  /* confirm: yes; area 0, the leader at (0, 0) */
const char* const k_slice_pad_script =
    SLICE_CONTINUE
    "620 down 0xD0\n636 up 0xD0\n"  // down: two cells along the diagonal to the walkway (2, 2)
    "650 down 0x51\n731 up 0x51\n"  // keypad 3: ten cells along +x to the walkway's end (12, 2)
    "745 down 0x49\n746 up 0x49\n"  // a tap of keypad 9 turns the leader to the actor at (12, 1)
    "755 down 0x2F\n757 up 0x2F\n"  // confirm: the actor's message
    "830 down 0x2F\n832 up 0x2F\n"  // confirm closes it
    "870 down 0x4F\n871 up 0x4F\n"  // a tap of keypad 1 turns the leader to the chest at (12, 3)
    "880 down 0x2F\n882 up 0x2F\n"  // confirm: the chest opens, its item's message
    "930 down 0x2F\n932 up 0x2F\n"  // confirm closes it
    "980 down 0x51\n990 up 0x51\n";  // keypad 3: onto the exit cell (13, 2), into area 1

// The "name value..." lines of a TARN_STATE_DUMP file.
std::map<std::string, std::string> read_state_dump(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        values[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return values;
}

// Pixels that differ between two screenshots inside rows y0 .. y1.
int changed_pixels(const std::string& a, const std::string& b, int y0, int y1) {
    std::vector<uint32_t> pa, pb;
    if (!read_png(a, &pa) || !read_png(b, &pb) || pa.size() != pb.size()) return -1;
    int n = 0;
    for (int i = y0 * 640; i < y1 * 640 && i < static_cast<int>(pa.size()); i++) n += pa[i] != pb[i];
    return n;
}

// The slice's save in `folder`: story module 18 in area 0 at cell (0, 0), character 0 alone with
// the sample's first model set and the sample's starting records, the default buttons, the
// global routines running.
void write_slice_save(const std::string& folder) {
    SaveBuilder save;
    save.u8(0x000, 18).u8(0x012, 1).u8(0x685, 0);  // character 0 also the battle group's first
    for (int i = 0; i < 9; i++) save.u16(0xCBC + 2 * i, k_default_button_map[i]);
    for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) {
        CharacterRecord r = tbl_sample_character(i);
        if (i == 0) r.roster |= ROSTER_PRESENT;
        std::vector<uint8_t> b(sizeof r);
        std::memcpy(b.data(), &r, sizeof r);
        save.bytes(0x090 + static_cast<int>(sizeof r) * i, b);
    }
    SaveBuilder::write_bytes(folder + "/VIVUZA00.DAT", save.file());
}

class TarnSlice : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string tool = TARN_BINARY_DIR "/tools/make_sample_data '" + data() + "' >/dev/null";
        ASSERT_EQ(std::system(tool.c_str()), 0);
        write_slice_save(data());
        dir.write("pad.txt", k_slice_pad_script);
    }
    std::string data() const { return dir.path() + "/data"; }
    // The slice's run up to `passes`; the state at its end.
    std::map<std::string, std::string> play(uint32_t passes, const std::string& more = "") {
        const std::string dump = dir.path() + "/state.txt";
        std::filesystem::remove(dump);
        outcome = run_tarn(data(), "TARN_PASSES=" + std::to_string(passes) + " TARN_PAD_SCRIPT='" + dir.path() +
                                       "/pad.txt' TARN_STATE_DUMP='" + dump + "' " + more);
        return read_state_dump(dump);
    }
    TempDir dir;
    Outcome outcome;
};

std::string cell(int x, int z) { return std::to_string(x) + " " + std::to_string(z); }

// Title, continue, the walk, the talk, the chest and the exit. The screenshots of the steps stay
// in the build folder for review.
TEST_F(TarnSlice, TheLeaderWalksTalksOpensTheChestAndLeavesIntoArea1) {
    // The walk: from the walkway's start, ten cells straight on.
    auto state = play(646);
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(state["g_area_number"], "0");
    EXPECT_EQ(state["leader_position"], cell(SAMPLE_WALK_FROM_X, SAMPLE_WALK_FROM_Z));
    state = play(741);
    EXPECT_EQ(state["leader_position"], cell(SAMPLE_WALK_FROM_X + SAMPLE_WALK_CELLS, SAMPLE_WALK_FROM_Z));
    EXPECT_EQ(state["g_chest_flags"], "");

    const std::string shots = TARN_BINARY_DIR "/screenshots/slice";
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots);
    state = play(1100, "TARN_SCREENSHOTS=250,380,600,645,740,800,900,1099 TARN_SCREENSHOT_DIR='" + shots + "'");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(state["g_area_number"], "1");
    EXPECT_EQ(state["g_game_mode"], "2");  // the field, walkable again
    EXPECT_EQ(state["leader_position"], cell(SAMPLE_ARRIVAL_X, SAMPLE_ARRIVAL_Z));
    EXPECT_EQ(state["g_chest_flags"], std::to_string(SAMPLE_CHEST_FLAG));
    EXPECT_EQ(state["g_inventory"], std::to_string(SAMPLE_CHEST_CATEGORY) + ":" + std::to_string(SAMPLE_CHEST_ITEM) + ":1");

    auto shot = [&](int pass) {
        char name[32];
        std::snprintf(name, sizeof name, "/shot_%05d.png", pass);
        return shots + name;
    };
    // The start menu: the new-game choice lit in the middle of the dimmed title picture.
    std::vector<uint32_t> px;
    ASSERT_TRUE(read_png(shot(380), &px));
    const uint32_t choice = px[224 * 640 + 320], backdrop = px[100 * 640 + 100];
    for (int shift : {0, 8, 16}) {
        EXPECT_GE((choice >> shift) & 255, 0x40u) << std::hex << choice;
        EXPECT_LT((backdrop >> shift) & 255, 0x40u) << std::hex << backdrop;
    }
    // The message window over the lower screen: the actor's message, then the chest's.
    EXPECT_GT(changed_pixels(shot(740), shot(800), 340, 450), 5000);
    EXPECT_GT(changed_pixels(shot(740), shot(900), 340, 450), 5000);
    // Area 1's ground, not area 0's walkway any more.
    EXPECT_GT(changed_pixels(shot(740), shot(1099), 0, 480), 20000);
    EXPECT_FALSE(all_black(shot(1099)));
}

// After the slice's exit, area 1's random battle: the first step along the diagonal meets the
// foe (the slice's walk in area 0 has counted the steps); the automatic command (A, the shoulder
// button, then confirm with it held) in round 1; confirm tapped every 45 passes through the
// reward screens; then a cell along +x, the field walkable.
std::string battle_pad_script() {
    std::string s = k_slice_pad_script;
    s += "1110 down 0xD0\n1150 up 0xD0\n";
    s += "1220 down 0x1E\n1222 down 0x2F\n1224 up 0x2F\n1224 up 0x1E\n";
    for (int pass = 1300; pass <= 1660; pass += 45)
        s += std::to_string(pass) + " down 0x2F\n" + std::to_string(pass + 2) + " up 0x2F\n";
    s += "1700 down 0x51\n1708 up 0x51\n";
    return s;
}

TEST_F(TarnSlice, AnEncounterInArea1IsFoughtAutomaticallyToVictoryAndTheFieldResumes) {
    dir.write("pad.txt", battle_pad_script());
    // The battle is on, at the first member's command menu.
    auto state = play(1220);
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(state["g_area_number"], "1");
    EXPECT_EQ(state["g_game_mode"], "5");
    EXPECT_EQ(state["g_battle_phase"].substr(0, 4), "1 2 ") << state["g_battle_phase"];
    const long money = std::stol(state["g_money"]), experience = std::stol(state["member0_experience"]);
    EXPECT_EQ(money, 0);

    // Won, rewarded, back on the field and walking on.
    state = play(1800);
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(outcome.output.find("refused"), std::string::npos) << outcome.output;
    EXPECT_EQ(state["g_area_number"], "1");
    EXPECT_EQ(state["g_game_mode"], "2");
    EXPECT_EQ(state["g_battle_phase"], "0 0 0 0");
    EXPECT_EQ(std::stol(state["g_money"]), money + SAMPLE_FOE_MONEY);
    EXPECT_GT(std::stol(state["member0_experience"]), experience);
    EXPECT_EQ(state["leader_position"], "4.5 3.5");
    EXPECT_EQ(state["g_inventory"], std::to_string(SAMPLE_CHEST_CATEGORY) + ":" + std::to_string(SAMPLE_CHEST_ITEM) + ":1");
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

// The sample's ground is green; the title picture has none.
int green_pixels(const std::string& png) {
    std::vector<uint32_t> px;
    if (!read_png(png, &px)) return -1;
    int n = 0;
    for (uint32_t p : px) {
        const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        n += g > r + 40 && g > b + 40;
    }
    return n;
}

int occurrences(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
    return n;
}

// Several runs at once, each with its own settings, the outcomes in order: the attract demo's
// stations lie thousands of passes apart.
std::vector<Outcome> run_tarn_together(const std::string& dir, const std::vector<std::string>& settings) {
    std::vector<std::FILE*> pipes;
    for (const std::string& s : settings) {
        const std::string command = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u TARN_DISC_ROOTS -u TARN_TABLES " +
                                    "TARN_BACKEND=headless " + s + " '" TARN_BINARY_DIR "/app/tarn' 2>&1";
        pipes.push_back(popen(command.c_str(), "r"));
    }
    std::vector<Outcome> outcomes;
    for (std::FILE* p : pipes) {
        Outcome o{-1, {}};
        if (p) {
            char buf[256];
            while (std::fgets(buf, sizeof(buf), p)) o.output += buf;
            const int status = pclose(p);
            o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        outcomes.push_back(o);
    }
    return outcomes;
}

// The attract demo starts about 1310 passes in: its story module sends the party through areas
// 4, 31 and 2 on the sample's timers and ends the game thread, and the title comes back.
TEST(TarnProgram, IdleTheAttractDemoPlaysAreas4And31And2AndReturnsToTheTitle) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    const std::string tool = TARN_BINARY_DIR "/tools/make_sample_data '" + data + "' >/dev/null";
    ASSERT_EQ(std::system(tool.c_str()), 0);
    struct Station {
        uint32_t passes;
        const char* area;
    } stations[] = {{1600, "4"}, {2200, "31"}, {3000, "2"}};
    std::vector<std::string> settings;
    for (const Station& s : stations)
        settings.push_back("TARN_PASSES=" + std::to_string(s.passes) + " TARN_STATE_DUMP='" + dir.path() + "/dump_" +
                           std::to_string(s.passes) + ".txt'");
    settings.push_back("TARN_PASSES=4700 TARN_SCREENSHOTS=1800,4699 TARN_SCREENSHOT_DIR='" + dir.path() + "'");
    const std::vector<Outcome> o = run_tarn_together(data, settings);
    for (const Station& s : stations) {
        SCOPED_TRACE(s.passes);
        const auto state = read_state_dump(dir.path() + "/dump_" + std::to_string(s.passes) + ".txt");
        EXPECT_EQ(state.at("g_event_module"), "16");
        EXPECT_EQ(state.at("g_area_number"), s.area);
    }
    const Outcome& last = o.back();
    EXPECT_EQ(last.code, 0) << last.output;
    EXPECT_GT(green_pixels(dir.path() + "/shot_01800.png"), 20000);  // area 4's ground
    EXPECT_TRUE(shows_title_picture(dir.path() + "/shot_04699.png"));
    // Each stand-in reached says so once; the demo itself is built.
    EXPECT_EQ(occurrences(last.output, "not built yet: fx_run_camera_pan\n"), 1) << last.output;
    EXPECT_EQ(last.output.find("evt_module16"), std::string::npos) << last.output;
}

// A new game: the prologue sends character 10 (model set 11) to area 24, where the first scene
// plays on the area's cues and asks for the first battle.
TEST(TarnProgram, ANewGameBeginsThePrologueInArea24WithItsLeaderDrawn) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    const std::string tool = TARN_BINARY_DIR "/tools/make_sample_data '" + data + "' >/dev/null";
    ASSERT_EQ(std::system(tool.c_str()), 0);
    dir.write("pad.txt",
              "60 down 0x1C\n62 up 0x1C\n"     // start: the lettering at once
              "300 down 0x1C\n302 up 0x1C\n"   // start: the start menu
              "420 down 0x1C\n422 up 0x1C\n");  // start on new game
    const std::string dump = dir.path() + "/state.txt";
    const Outcome o = run_tarn(data, "TARN_PASSES=1300 TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_STATE_DUMP='" + dump +
                                         "' TARN_SCREENSHOTS=600 TARN_SCREENSHOT_DIR='" + dir.path() + "'");
    EXPECT_EQ(o.code, 0) << o.output;
    auto state = read_state_dump(dump);
    EXPECT_EQ(state["g_area_number"], "24");
    EXPECT_EQ(state["g_event_module"], "0");
    EXPECT_EQ(std::stoi(state["g_party_file"]) & 0x7F, 11);
    EXPECT_EQ(state["g_game_mode"], "5");  // the first battle
    // The leader in the middle of the field: its blue tunic.
    std::vector<uint32_t> px;
    ASSERT_TRUE(read_png(dir.path() + "/shot_00600.png", &px));
    int tunic = 0;
    for (int y = 120; y < 360; y++)
        for (int x = 200; x < 440; x++) {
            const uint32_t p = px[y * 640 + x];
            const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            tunic += b > 180 && r < 120 && g < 140;
        }
    EXPECT_GT(tunic, 30);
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

// The slice's game stays at the sample's inn and saves; a second run continues from the save. Saves
// are written to the current directory, so both runs stand in a save folder of their own and
// find the data as a disc root (TARN_DISC_ROOTS: a folder holding the program's file).
const char* const k_inn_pad_script =
    SLICE_CONTINUE
    "620 down 0xD0\n636 up 0xD0\n"  // down: to the walkway's start (2, 2)
    "650 down 0x51\n731 up 0x51\n"  // keypad 3: to the walkway's end (12, 2)
    "745 down 0x4F\n746 up 0x4F\n"  // keypad 1 turns to the item chest at (12, 3)
    "755 down 0x2F\n757 up 0x2F\n"  // confirm: it opens, its item's message
    "805 down 0x2F\n807 up 0x2F\n"  // confirm closes it
    "830 down 0x47\n895 up 0x47\n"  // keypad 7: eight cells back to (4, 2)
    "910 down 0x4F\n911 up 0x4F\n"  // keypad 1 turns to the chest of money at (4, 3)
    "920 down 0x2F\n922 up 0x2F\n"  // confirm: the money's message
    "980 down 0x2F\n982 up 0x2F\n"  // confirm closes it
    "1010 down 0x49\n1011 up 0x49\n"  // keypad 9 turns to the innkeeper at (4, 1)
    "1020 down 0x2F\n1022 up 0x2F\n"  // confirm: its message
    "1080 down 0x2F\n1082 up 0x2F\n"  // confirm closes it: the inn opens, its greeting
    "1150 down 0x2F\n1152 up 0x2F\n"  // confirm ends the greeting: rest, save, leave
    "1190 down 0x2F\n1192 up 0x2F\n"  // confirm: rest, paid; the dark, the jingle, the question
    "1490 down 0x2F\n1492 up 0x2F\n"  // confirm: yes, save; the slot list
    "1530 down 0x2F\n1532 up 0x2F\n"  // confirm on slot 0: save here?
    "1544 down 0xCB\n1546 up 0xCB\n"  // left: yes
    "1550 down 0x2F\n1552 up 0x2F\n";  // confirm: saved, and the inn closes
const char* const k_continue_pad_script = SLICE_CONTINUE;

TEST_F(TarnSlice, ASaveAtTheInnIsContinuedByTheNextRun) {
    const std::string saves = dir.path() + "/saves";
    std::filesystem::create_directories(saves);
    write_slice_save(saves);
    std::filesystem::remove(data() + "/VIVUZA00.DAT");  // the fixture's copy: here saves go to the run's folder
    std::ofstream(data() + "/TARN.EXE").put('\0');
    dir.write("inn.txt", k_inn_pad_script);
    dir.write("continue.txt", k_continue_pad_script);
    const std::string dump = dir.path() + "/state.txt";
    auto run = [&](uint32_t passes, const char* pad) {
        std::filesystem::remove(dump);
        outcome = run_tarn(saves, "TARN_DISC_ROOTS='" + data() + "' TARN_PASSES=" + std::to_string(passes) +
                                      " TARN_PAD_SCRIPT='" + dir.path() + "/" + pad + "' TARN_STATE_DUMP='" + dump + "'");
        return read_state_dump(dump);
    };
    const std::string items = std::to_string(SAMPLE_CHEST_CATEGORY) + ":" + std::to_string(SAMPLE_CHEST_ITEM) + ":1";
    const std::string money = std::to_string(40u * SAMPLE_PURSE_UNITS - menu_inn_price(SAMPLE_INN_SHOP_NUMBER));

    auto state = run(1640, "inn.txt");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(state["g_game_mode"], "2");  // the inn closed, the field walkable again
    EXPECT_EQ(state["g_money"], money);
    EXPECT_TRUE(std::filesystem::exists(saves + "/VIVUZA00.DAT"));
    EXPECT_FALSE(std::filesystem::exists(data() + "/VIVUZA00.DAT"));

    state = run(600, "continue.txt");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(state["g_area_number"], "0");
    EXPECT_EQ(state["g_game_mode"], "2");
    EXPECT_EQ(state["leader_position"], cell(SAMPLE_INNKEEPER_X, SAMPLE_INNKEEPER_Z + 1));
    EXPECT_EQ(state["g_money"], money);
    EXPECT_EQ(state["g_inventory"], items);
    EXPECT_EQ(state["g_chest_flags"], std::to_string(SAMPLE_CHEST_FLAG) + " " + std::to_string(SAMPLE_PURSE_FLAG));
}

}  // namespace
