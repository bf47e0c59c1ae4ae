// The real tarn program, run headless.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/builders/gameloop_sample_files.h"
#include "support/builders/sample_party.h"
#include "support/builders/sample_save.h"
#include "support/builders/save_builder.h"
#include "support/builders/system_sheet.h"
#include "support/files/picture_match.h"
#include "support/files/png_read.h"
#include "support/files/temp_dir.h"
#include "support/kits/render_scene.h"
#include "core/flow/boot.h"
#include "core/party/character_record.h"
#include "menus/services/inn.h"
#include "support/builders/table_builder.h"
#include "tools/sample_areas.h"
#include "tools/sample_ending.h"
#include "app/sample_run.h"
#include "tarn_run.h"

namespace {

bool all_black(const std::string& png);

uint32_t darkest_channel(uint32_t px) { return std::min({px >> 16 & 255, px >> 8 & 255, px & 255}); }

// The payloads of one kind of chunk in a data file, with their parameters.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> dat_chunks(const std::string& path, uint8_t kind) {
    const std::vector<uint8_t> b = tarn_file_bytes(path);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
    auto u32 = [&b](size_t at) { return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24; };
    for (size_t at = 0; at + 16 <= b.size();) {
        const uint32_t size = u32(at + 8);
        if (at + 16 + size > b.size()) break;
        if (b[at] == kind) out.push_back({u32(at + 4), std::vector<uint8_t>(b.begin() + at + 16, b.begin() + at + 16 + size)});
        at += 16 + size;
    }
    return out;
}

// A picture of letter texels as it lands on the screen: the screen offsets of its letters
// (colour 1) and of the texels clear of them (colour 0 with no colour around it).
struct Shape {
    std::vector<std::pair<int, int>> ink, clear;
    int width = 0, height = 0;
};

// `texel(i, j)` for a w x h picture drawn `scale` screen pixels a texel, sampled at each
// texel's middle. With `inner`, only the letter texels amid letter texels count: the 3D device
// samples a glyph half a texel off, which softens the letters' rims.
template <typename Texel>
Shape shape_of(int w, int h, int scale, bool inner, Texel texel) {
    Shape s;
    s.width = w * scale, s.height = h * scale;
    auto all_around = [&](int i, int j, auto test) {
        for (int b = j - 1; b <= j + 1; b++)
            for (int a = i - 1; a <= i + 1; a++)
                if (!test(a >= 0 && b >= 0 && a < w && b < h ? texel(a, b) : 0)) return false;
        return true;
    };
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            const std::pair<int, int> at = {i * scale + scale / 2, j * scale + scale / 2};
            if (texel(i, j) == 1 && (!inner || all_around(i, j, [](int t) { return t == 1; }))) s.ink.push_back(at);
            if (all_around(i, j, [](int t) { return t == 0; })) s.clear.push_back(at);
        }
    return s;
}

// Glyph n of the sample's glyph set (the glyph chunk of its FIRST.DAT), drawn 24 x 24.
Shape sample_glyph(const std::string& data, char c) {
    const auto chunks = dat_chunks(data + "/DAT/FIRST.DAT", 3);
    if (chunks.empty()) return {};
    const std::vector<uint8_t> set = chunks[0].second;
    const size_t glyph = static_cast<size_t>(c - 38) * 288;
    return shape_of(24, 24, 1, true, [&](int i, int j) {
        const size_t at = glyph + static_cast<size_t>(j) * 12 + i / 2;
        return at < set.size() ? (i & 1 ? set[at] >> 4 : set[at] & 15) : 0;
    });
}

// A w x h cell of the sample's system sheet (the 4-bit page at (960, 0) that its FIRST.DAT
// loads), drawn at twice its size as a sprite is.
Shape sample_sheet_cell(const std::string& data, int u, int v, int w, int h) {
    std::vector<uint16_t> page(64 * 256, 0);  // words of the page, 64 a row
    for (const auto& [param, tiles] : dat_chunks(data + "/DAT/FIRST.DAT", 1)) {
        const int x32 = param >> 24, y32 = param >> 16 & 255, w32 = param >> 8 & 255;
        if (x32 * 32 != SYSTEM_SHEET_X32 * 32) continue;
        for (size_t word = 0; 2 * word + 1 < tiles.size(); word++) {
            const int t = static_cast<int>(word / 1024), x = (t % w32) * 32 + static_cast<int>(word % 32),
                      y = (y32 + t / w32) * 32 + static_cast<int>(word % 1024 / 32);
            if (x < 64 && y < 256) page[y * 64 + x] = static_cast<uint16_t>(tiles[2 * word] | tiles[2 * word + 1] << 8);
        }
    }
    return shape_of(w, h, 2, false, [&](int i, int j) { return page[(v + j) * 64 + (u + i) / 4] >> (4 * ((u + i) % 4)) & 15; });
}

// Whether the shape stands somewhere with its top-left in [x0, x1) x [y0, y1): every letter
// pixel at least `ink` in each channel, every clear one darker than `clear` in one.
bool shows_shape(const std::vector<uint32_t>& px, const Shape& s, int x0, int y0, int x1, int y1, uint32_t ink,
                 uint32_t clear) {
    if (s.ink.empty() || px.size() < 640u * 480u) return false;
    for (int y = y0; y < y1 && y + s.height <= 480; y++)
        for (int x = x0; x < x1 && x + s.width <= 640; x++) {
            auto at = [&](const std::pair<int, int>& p) { return px[(y + p.second) * 640 + x + p.first]; };
            bool all = true;
            for (size_t k = 0; all && k < s.ink.size(); k++) all = darkest_channel(at(s.ink[k])) >= ink;
            for (size_t k = 0; all && k < s.clear.size(); k++) all = darkest_channel(at(s.clear[k])) < clear;
            if (all) return true;
        }
    return false;
}

// A glyph of game text, drawn as it is (white letters on whatever lies behind).
bool shows_letter(const std::vector<uint32_t>& px, const Shape& s, int x0, int y0, int x1, int y1) {
    return shows_shape(px, s, x0, y0, x1, y1, 0xE0, 0xC0);
}

TEST(TarnProgram, EmptyFolderShowsTheInsertDiscBoxAndEndsWithItsStatus) {
    TempDir dir;
    const TarnOutcome o = tarn_run(dir.path(), "");
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.output.find("running headless"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("[错误] 请插入塔恩传说光盘！"), std::string::npos) << o.output;
}

TEST(TarnProgram, DataFolderWithoutTablesIsRefusedSayingWhatIsMissing) {
    TempDir dir;
    dir.write("KOSTAN.AVI", "");
    const TarnOutcome o = tarn_run(dir.path(), "");
    EXPECT_EQ(o.code, 5);
    EXPECT_NE(o.output.find("[ERROR] The program tables are missing: TABLES\\ITEM.TBL"), std::string::npos)
        << o.output;
}

TEST(TarnProgram, SampleDataRunsHeadlessAndWritesItsScreenshots) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    const TarnOutcome o = tarn_run(data, "TARN_PASSES=40 TARN_SCREENSHOTS=10,39 TARN_SCREENSHOT_DIR='" +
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
    ASSERT_TRUE(tarn_write_sample_data(data));
    const TarnOutcome o = tarn_run(data, "TARN_PASSES=600 TARN_SCREENSHOTS=599 TARN_SCREENSHOT_DIR='" +
                                         dir.path() + "'");
    EXPECT_EQ(o.code, 0) << o.output;
    std::vector<uint32_t> px;
    ASSERT_TRUE(read_png(dir.path() + "/shot_00599.png", &px));
    // Black above the picture, the sample's lettering across the middle.
    EXPECT_EQ(px[5 * 640 + 5], 0u);
    EXPECT_GT(tarn_count_colour(px, sample_title_letter_colour(), 80, 320), 20000);
}

// The scan codes README gives for its keys ("...: Enter 0x1C, V 0x2F, ..., keypad 3 0x51."): a
// code is a word "0xHH," or "0xHH."; its key is the word before it, with the one before that
// when that does not end a list item.
std::map<std::string, std::string> readme_scan_codes() {
    std::ifstream in(TARN_SOURCE_DIR "/README.md");
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    auto ends_item = [](const std::string& w) { return w.empty() || std::strchr(",.:;`", w.back()); };
    std::map<std::string, std::string> codes;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.size() != 5 || w.rfind("0x", 0) != 0 || !std::isxdigit(w[2]) || !std::isxdigit(w[3]) ||
            (w[4] != ',' && w[4] != '.'))
            continue;
        std::string name = words[i - 1];
        if (i >= 2 && !ends_item(words[i - 2])) name = words[i - 2] + " " + name;
        codes[name] = w.substr(0, 4);
    }
    return codes;
}

// A pad script written with README's key names ("60 down {Enter}") in scan codes; a name README
// does not give stays as it is and fails the script.
std::string readme_keys(std::string script) {
    static const std::map<std::string, std::string> codes = readme_scan_codes();
    for (size_t open; (open = script.find('{')) != std::string::npos;) {
        const size_t close = script.find('}', open);
        const std::string name = script.substr(open + 1, close - open - 1);
        const auto it = codes.find(name);
        script.replace(open, close - open + 1, it == codes.end() ? "unknown-key-" + name : it->second);
    }
    return script;
}

// The sample's slice played from the title by one pad script, written only from README's key
// map (Enter start, V confirm, the arrows and the keypad the directions, A the shoulder button
// of the automatic command). One pass is one game frame; a half-cell step of the walk takes 4.
// The slice continues a save the test writes (story module 18, which tells nothing, in area 0):
// a new game begins the story elsewhere.
#define SLICE_CONTINUE                                                                                  \
    "60 down {Enter}\n62 up {Enter}\n"    /* start: the lettering at once */                            \
    "300 down {Enter}\n302 up {Enter}\n"  /* start: the start menu, continue chosen as a save exists */ \
    "420 down {Enter}\n422 up {Enter}\n"  /* start on continue: the slot list */                        \
    "480 down {V}\n482 up {V}\n"          /* confirm on slot 0: load it? */                             \
    "500 down {V}\n502 up {V}\n"          /* confirm: yes; area 0, the leader at the walkway's start (2, 2) */
const char* const k_slice_pad_script =
    SLICE_CONTINUE
    "650 down {keypad 3}\n731 up {keypad 3}\n"  // keypad 3: ten cells along +x to the walkway's end (12, 2)
    "745 down {keypad 9}\n746 up {keypad 9}\n"  // a tap of keypad 9 turns the leader to the actor at (12, 1)
    "755 down {V}\n757 up {V}\n"  // confirm: the actor's message
    "830 down {V}\n832 up {V}\n"  // confirm closes it
    "870 down {keypad 1}\n871 up {keypad 1}\n"  // a tap of keypad 1 turns the leader to the chest at (12, 3)
    "880 down {V}\n882 up {V}\n"  // confirm: the chest opens, its item's message
    "930 down {V}\n932 up {V}\n"  // confirm closes it
    "980 down {keypad 3}\n990 up {keypad 3}\n";  // keypad 3: onto the exit cell (13, 2), into area 1

// Pixels that differ between two screenshots inside rows y0 .. y1.
int changed_pixels(const std::string& a, const std::string& b, int y0, int y1) {
    std::vector<uint32_t> pa, pb;
    if (!read_png(a, &pa) || !read_png(b, &pb) || pa.size() != pb.size()) return -1;
    int n = 0;
    for (int i = y0 * 640; i < y1 * 640 && i < static_cast<int>(pa.size()); i++) n += pa[i] != pb[i];
    return n;
}

// Pixels that differ between two screenshots inside the box x0 .. x1, y0 .. y1.
int changed_pixels_in(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> pa, pb;
    if (!read_png(a, &pa) || !read_png(b, &pb) || pa.size() != pb.size()) return -1;
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) n += pa[y * 640 + x] != pb[y * 640 + x];
    return n;
}

void write_slice_save(const std::string& folder) { SaveBuilder::write_bytes(folder + "/VIVUZA00.DAT", sample_slice_save().file()); }

class TarnSlice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tarn_write_sample_data(data()));
        write_slice_save(data());
        dir.write("pad.txt", readme_keys(k_slice_pad_script));
    }
    std::string data() const { return dir.path() + "/data"; }
    // The slice's run up to `passes`; the state at its end.
    std::map<std::string, std::string> play(uint32_t passes, const std::string& more = "") {
        const std::string dump = dir.path() + "/state.txt";
        std::filesystem::remove(dump);
        outcome = tarn_run(data(), "TARN_PASSES=" + std::to_string(passes) + " TARN_PAD_SCRIPT='" + dir.path() +
                                       "/pad.txt' TARN_STATE_DUMP='" + dump + "' " + more);
        return tarn_read_state_dump(dump);
    }
    // A run standing in the save folder, finding the data as a disc root (TARN_DISC_ROOTS: a
    // folder holding the program's file), with the pad script `pad` of the test's folder.
    std::map<std::string, std::string> play_saved(uint32_t passes, const std::string& pad, const std::string& more = "") {
        std::filesystem::create_directories(saves());
        std::ofstream(data() + "/TARN.EXE").put('\0');
        const std::string dump = dir.path() + "/state.txt";
        std::filesystem::remove(dump);
        outcome = tarn_run(saves(), "TARN_DISC_ROOTS='" + data() + "' TARN_PASSES=" + std::to_string(passes) +
                                        " TARN_PAD_SCRIPT='" + dir.path() + "/" + pad + "' TARN_STATE_DUMP='" + dump + "' " +
                                        more);
        return tarn_read_state_dump(dump);
    }
    std::string saves() const { return dir.path() + "/saves"; }
    TempDir dir;
    TarnOutcome outcome;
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

    const std::string shots = tarn_fresh_shots("slice");
    state = play(1100, "TARN_SCREENSHOTS=250,380,600,645,740,800,900,1099 TARN_SCREENSHOT_DIR='" + shots + "'");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(state["g_area_number"], "1");
    EXPECT_EQ(state["g_game_mode"], "2");  // the field, walkable again
    EXPECT_EQ(state["leader_position"], cell(SAMPLE_ARRIVAL_X, SAMPLE_ARRIVAL_Z));
    EXPECT_EQ(state["g_chest_flags"], std::to_string(SAMPLE_CHEST_FLAG));
    EXPECT_EQ(state["g_inventory"], std::to_string(SAMPLE_CHEST_CATEGORY) + ":" + std::to_string(SAMPLE_CHEST_ITEM) + ":1");

    auto shot = [&](int pass) { return tarn_shot_path(shots, pass); };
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
// foe (the slice's walk in area 0 has counted its steps); confirm on attack, then cancel in its
// target choice, back to the command menu; the automatic
// command (A, the shoulder button, then confirm with it held) in round 1; confirm tapped every
// 45 passes through the reward screens; then a cell along +x, the field walkable.
std::string battle_pad_script() {
    std::string s = k_slice_pad_script;
    s += "1110 down {down arrow}\n1150 up {down arrow}\n";
    s += "1225 down {V}\n1227 up {V}\n1229 down {X}\n1231 up {X}\n";
    s += "1240 down {A}\n1242 down {V}\n1244 up {V}\n1244 up {A}\n";
    for (int pass = 1320; pass <= 1680; pass += 45)
        s += std::to_string(pass) + " down {V}\n" + std::to_string(pass + 2) + " up {V}\n";
    s += "1720 down {keypad 3}\n1728 up {keypad 3}\n";
    return s;
}

TEST_F(TarnSlice, AnEncounterInArea1IsFoughtAutomaticallyToVictoryAndTheFieldResumes) {
    dir.write("pad.txt", readme_keys(battle_pad_script()));
    // The battle is on, at the first member's command menu.
    auto state = play(1220);
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(state["g_area_number"], "1");
    EXPECT_EQ(state["g_game_mode"], "5");
    EXPECT_EQ(state["g_battle_phase"].substr(0, 4), "1 2 ") << state["g_battle_phase"];
    const long money = std::stol(state["g_money"]), experience = std::stol(state["member0_experience"]);
    EXPECT_EQ(money, 0);

    // Confirm on attack, cancel in its target choice: the command cross (window 2) and the name
    // box (window 3) are shown again, the box in the same place of the picture as before.
    const std::string shots = dir.path() + "/shots";
    std::filesystem::create_directories(shots);
    state = play(1235, "TARN_SCREENSHOTS=1223,1234 TARN_SCREENSHOT_DIR='" + shots + "'");
    EXPECT_EQ(state["g_battle_phase"].substr(0, 4), "1 2 ") << state["g_battle_phase"];
    const std::string windows = " " + state["g_menu_windows"] + " ";
    EXPECT_NE(windows.find(" 2:3:1:1 "), std::string::npos) << windows;
    EXPECT_NE(windows.find(" 3:3:2:1 "), std::string::npos) << windows;
    EXPECT_EQ(changed_pixels_in(shots + "/shot_01223.png", shots + "/shot_01234.png", 212, 240, 300, 286), 0);

    // Won, rewarded, back on the field and walking on.
    state = play(1820);
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(outcome.output.find("refused"), std::string::npos) << outcome.output;
    EXPECT_EQ(state["g_area_number"], "1");
    EXPECT_EQ(state["g_game_mode"], "2");
    EXPECT_EQ(state["g_battle_phase"], "0 0 0 0");
    EXPECT_EQ(std::stol(state["g_money"]), money + SAMPLE_FOE_MONEY);
    EXPECT_GT(std::stol(state["member0_experience"]), experience);
    EXPECT_EQ(state["leader_position"], "4.5 3.5");  // a cell on from where the foe was met
    EXPECT_EQ(state["g_inventory"], std::to_string(SAMPLE_CHEST_CATEGORY) + ":" + std::to_string(SAMPLE_CHEST_ITEM) + ":1");
}

// The OpenGL device draws the title, the field and a battle of the sample as the CPU device
// does, within the tolerance of support/files/picture_match.h. Headless runs offer it with
// TARN_OPENGL=1, and then it is the device a run starts on, as it is where a window shows the
// picture.
TEST_F(TarnSlice, TheOpenGlDeviceDrawsTheTitleTheFieldAndABattleAsTheCpuDeviceDoes) {
    SKIP_WITHOUT_OPENGL();
    dir.write("pad.txt", readme_keys(battle_pad_script()));
    const std::string shots[2] = {dir.path() + "/opengl", dir.path() + "/cpu"};
    // In a window on the device it starts on, then in a window on the CPU device.
    const char* const settings[2] = {"0\n", "0\n2\n"};
    const char* const devices[2] = {"1 OpenGL 3D Device", "2 CPU 3D Device"};
    for (int i = 0; i < 2; ++i) {
        std::filesystem::create_directories(shots[i]);
        std::ofstream(data() + "/TARN.CFG") << settings[i];
        auto state = play(1200, "TARN_OPENGL=1 TARN_SCREENSHOTS=250,740,1199 TARN_SCREENSHOT_DIR='" + shots[i] + "'");
        EXPECT_EQ(outcome.code, 0) << outcome.output;
        EXPECT_EQ(state["g_device_index"], devices[i]);
        EXPECT_EQ(state["g_game_mode"], "5");  // the battle
    }
    for (const char* shot : {"/shot_00250.png", "/shot_00740.png", "/shot_01199.png"}) {
        SCOPED_TRACE(shot);
        std::vector<uint32_t> opengl, cpu;
        ASSERT_TRUE(read_png(shots[0] + shot, &opengl));
        ASSERT_TRUE(read_png(shots[1] + shot, &cpu));
        EXPECT_FALSE(all_black(shots[0] + shot));
        const PictureMatch m = match_pictures(opengl, cpu, 640);
        EXPECT_TRUE(m.matches) << describe(m);
    }
}

// A title picture: the lettering screen's or the picture strip's letters across the middle.
bool shows_title_picture(const std::string& png) {
    std::vector<uint32_t> px;
    if (!read_png(png, &px)) return false;
    return tarn_count_colour(px, sample_title_letter_colour(), 80, 320) > 20000 ||
           tarn_count_colour(px, sample_title_strip_colour(), 80, 320) > 20000;
}

bool all_black(const std::string& png) {
    std::vector<uint32_t> px;
    if (!read_png(png, &px)) return false;
    for (uint32_t p : px)
        if (p != 0) return false;
    return true;
}

// A service person without a service (kind 9): the talk ends, the service mode ends at once and
// the leader walks on, rather than the service opening again every frame.
const char* const k_greeter_pad_script =
    SLICE_CONTINUE
    "650 down {keypad 3}\n682 up {keypad 3}\n"  // keypad 3: four cells along the walkway to (6, 2)
    "700 down {keypad 9}\n701 up {keypad 9}\n"  // a tap of keypad 9 turns the leader to the greeter at (6, 1)
    "710 down {V}\n712 up {V}\n"  // confirm: its message
    "780 down {V}\n782 up {V}\n"  // confirm closes it: the talk and its service end
    "850 down {keypad 3}\n880 up {keypad 3}\n";  // keypad 3: on along the walkway

TEST_F(TarnSlice, TalkingToAServicePersonWithoutAServiceEndsAndTheLeaderWalksOn) {
    dir.write("pad.txt", readme_keys(k_greeter_pad_script));
    auto state = play(760);
    EXPECT_EQ(state["g_game_mode"], "4");  // the message
    EXPECT_EQ(state["leader_position"], cell(SAMPLE_GREETER_X, SAMPLE_GREETER_Z + 1));
    state = play(830);
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(state["g_game_mode"], "2");
    state = play(940);
    EXPECT_EQ(state["g_game_mode"], "2");
    EXPECT_NE(state["leader_position"], cell(SAMPLE_GREETER_X, SAMPLE_GREETER_Z + 1));  // it walked on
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

// The attract demo starts about 1310 passes in: its story module sends the party through areas
// 4, 31 and 2 on the sample's timers and ends the game thread, and the title comes back.
TEST(TarnProgram, IdleTheAttractDemoPlaysAreas4And31And2AndReturnsToTheTitle) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    struct Station {
        uint32_t passes;
        const char* area;
    } stations[] = {{1600, "4"}, {2200, "31"}, {3000, "2"}};
    // The stations lie thousands of passes apart: a run to each, all at once.
    std::vector<TarnRun> runs;
    for (const Station& s : stations)
        runs.push_back({data, "TARN_PASSES=" + std::to_string(s.passes) + " TARN_STATE_DUMP='" + dir.path() + "/dump_" +
                                  std::to_string(s.passes) + ".txt'"});
    runs.push_back({data, "TARN_PASSES=4700 TARN_SCREENSHOTS=1800,4699 TARN_SCREENSHOT_DIR='" + dir.path() + "'"});
    const std::vector<TarnOutcome> o = tarn_run_together(runs);
    for (const Station& s : stations) {
        SCOPED_TRACE(s.passes);
        const auto state = tarn_read_state_dump(dir.path() + "/dump_" + std::to_string(s.passes) + ".txt");
        EXPECT_EQ(state.at("g_event_module"), "16");
        EXPECT_EQ(state.at("g_area_number"), s.area);
    }
    const TarnOutcome& last = o.back();
    EXPECT_EQ(last.code, 0) << last.output;
    EXPECT_GT(green_pixels(dir.path() + "/shot_01800.png"), 20000);  // area 4's ground
    EXPECT_TRUE(shows_title_picture(dir.path() + "/shot_04699.png"));
    // The demo itself and its camera pans are built.
    EXPECT_EQ(last.output.find("not built yet: fx_run_camera_pan"), std::string::npos) << last.output;
    EXPECT_EQ(last.output.find("evt_module16"), std::string::npos) << last.output;
}

// A new game: the prologue sends character 10 (model set 11) to area 24, where the first scene
// plays on the area's cues and asks for the first battle.
TEST(TarnProgram, ANewGameBeginsThePrologueInArea24WithItsLeaderDrawn) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    dir.write("pad.txt", k_sample_new_game);
    const std::string dump = dir.path() + "/state.txt";
    const TarnOutcome o = tarn_run(data, "TARN_PASSES=1300 TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_STATE_DUMP='" + dump +
                                         "' TARN_SCREENSHOTS=600 TARN_SCREENSHOT_DIR='" + dir.path() + "'");
    EXPECT_EQ(o.code, 0) << o.output;
    auto state = tarn_read_state_dump(dump);
    EXPECT_EQ(state["g_area_number"], "24");
    EXPECT_EQ(state["g_event_module"], "0");
    EXPECT_EQ(std::stoi(state["g_party_file"]) & 0x7F, 11);
    EXPECT_EQ(state["g_game_mode"], "5");  // the first battle
    // The leader in the middle of the field: character 10 in the tunic of its own palette.
    std::vector<uint32_t> px;
    ASSERT_TRUE(read_png(dir.path() + "/shot_00600.png", &px));
    EXPECT_GT(tarn_count_colour(px, sample_tunic_colour(10), 0, 480), 30);
}

// A damaged area file stops the game on a screen that names it (the first area a new game loads
// is the prologue's area 24), rather than a black field walked on blind; the program runs on
// and ends with its passes.
TEST(TarnProgram, ADamagedAreaFileIsNamedOnScreen) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    // One chunk whose payload passes the end of the file.
    const uint8_t damaged[18] = {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 'x', 'x'};
    std::ofstream(data + "/DAT/AREA024.DAT", std::ios::binary).write(reinterpret_cast<const char*>(damaged), sizeof damaged);
    dir.write("pad.txt", k_sample_new_game);
    const std::string dump = dir.path() + "/state.txt";
    const TarnOutcome o = tarn_run(data, "TARN_PASSES=900 TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_STATE_DUMP='" +
                                         dump + "' TARN_SCREENSHOTS=890 TARN_SCREENSHOT_DIR='" + dir.path() + "'");
    EXPECT_EQ(o.code, 0) << o.output;
    EXPECT_NE(o.output.find("AREA024.DAT) refused"), std::string::npos) << o.output;
    EXPECT_EQ(tarn_read_state_dump(dump)["g_game_mode"], "1");  // held at the load
    // Two lines of the small ASCII font at (160, 100) and (160, 116), doubled on the 640 x 480
    // picture, and nothing else.
    const std::vector<uint32_t> px = tarn_shot_pixels(dir.path(), 890);
    ASSERT_EQ(px.size(), 640u * 480u);
    int inside = 0, outside = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint32_t p = px[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
            const bool lit = ((p >> 16) & 0xFF) > 128 && ((p >> 8) & 0xFF) > 128 && (p & 0xFF) > 128;
            const bool in_lines = x >= 320 && x < 320 + 2 * 8 * 16 && y >= 200 && y < 232 + 16;
            (in_lines ? inside : outside) += lit;
        }
    }
    EXPECT_GT(inside, 400);
    EXPECT_EQ(outside, 0);
    // The second line is the file's name, "DAT\\AREA024.DAT": 16 characters to the 12 of
    // "FILE DAMAGED" above it.
    auto right_end = [&](int y0) {
        int end = 0;
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = 320; x < 640; ++x)
                if (((px[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] >> 8) & 0xFF) > 128 && x > end) end = x;
        return end - 320;
    };
    const int headline = right_end(200), name = right_end(232);
    EXPECT_GT(headline, 100);
    EXPECT_GT(name, headline + 3 * 14);  // at least three characters longer
}

// A new game played through the prologue's first battle: its two foes stand drawn on area 24,
// the automatic command (A held, confirm) fights every round until both fall, the scene ends and
// the player walks on. The battle's picture stays in the build folder for review.
TEST(TarnProgram, ANewGameFightsTheProloguesFirstBattleToItsEndAndWalksOn) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    std::string pad = k_sample_new_game;
    for (int pass = 1300; pass <= 1700; pass += 40)
        pad += std::to_string(pass) + " down {A}\n" + std::to_string(pass + 2) + " down {V}\n" + std::to_string(pass + 4) +
               " up {V}\n" + std::to_string(pass + 4) + " up {A}\n";
    pad += "2000 down {down arrow}\n2010 up {down arrow}\n";
    dir.write("pad.txt", readme_keys(pad));
    const std::string shots = TARN_BINARY_DIR "/screenshots/prologue", dump = dir.path() + "/state.txt";
    std::filesystem::create_directories(shots);
    auto play = [&](int passes, const std::string& more = "") {
        std::filesystem::remove(dump);
        const TarnOutcome o = tarn_run(data, "TARN_PASSES=" + std::to_string(passes) + " TARN_PAD_SCRIPT='" + dir.path() +
                                             "/pad.txt' TARN_STATE_DUMP='" + dump + "' " + more);
        EXPECT_EQ(o.code, 0) << o.output;
        EXPECT_EQ(o.output.find("refused"), std::string::npos) << o.output;
        return tarn_read_state_dump(dump);
    };

    // In the battle: both foes drawn beside the leader.
    auto state = play(1400, "TARN_SCREENSHOTS=1399 TARN_SCREENSHOT_DIR='" + shots + "'");
    EXPECT_EQ(state["g_area_number"], "24");
    EXPECT_EQ(state["g_game_mode"], "5");
    EXPECT_EQ(state["g_event_scene"], "2 0 5 16");  // scene 5 parked while the battle runs
    std::vector<uint32_t> px;
    ASSERT_TRUE(read_png(shots + "/shot_01399.png", &px));
    EXPECT_GT(tarn_count_colour(px, SAMPLE_FOE_BODY_COLOUR, 0, 400), 2 * 300);

    // Over: the field again, the scene ended, the leader a step on from where it fought.
    state = play(2100);
    EXPECT_EQ(state["g_area_number"], "24");
    EXPECT_EQ(state["g_game_mode"], "2");
    EXPECT_EQ(state["g_battle_phase"], "0 0 0 0");
    EXPECT_EQ(state["g_event_scene"], "2 0 0 0");
    EXPECT_EQ(state["leader_position"], "100 18");
}

// The sample's own save, as the README has a new user continue it (slot 1: down once in the
// slot list), leads into area 0's field; there the camp menu's member card stands its level, HP
// and AP rows apart: in the columns of the numbers' last digit, three bands of ink with at least
// one clear row of the game's picture (two of the screenshot) between them. The picture is kept
// for review.
TEST(TarnProgram, TheSampleSaveContinuesIntoArea0WhereTheCampCardsRowsStandApart) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    dir.write("pad.txt", readme_keys("60 down {Enter}\n62 up {Enter}\n300 down {Enter}\n302 up {Enter}\n"
                                     "420 down {Enter}\n422 up {Enter}\n"    // continue: the slot list
                                     "460 down {down arrow}\n462 up {down arrow}\n"  // slot 1
                                     "480 down {V}\n482 up {V}\n500 down {V}\n502 up {V}\n"  // load it: yes
                                     "620 down {Z}\n622 up {Z}\n"));  // the camp menu
    const std::string shots = TARN_BINARY_DIR "/screenshots/camp", dump = dir.path() + "/state.txt";
    std::filesystem::create_directories(shots);
    const TarnOutcome o = tarn_run(data, "TARN_PASSES=800 TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_STATE_DUMP='" + dump +
                                         "' TARN_SCREENSHOTS=799 TARN_SCREENSHOT_DIR='" + shots + "'");
    EXPECT_EQ(o.code, 0) << o.output;
    auto state = tarn_read_state_dump(dump);
    EXPECT_EQ(state["g_area_number"], "0");
    EXPECT_EQ(state["g_game_mode"], "3");  // the camp menu
    // The first member's card at (98, 62): its numbers at x + 22, rows y + 23, + 31, + 39; the
    // last digit of each in the 8 columns from x + 38.
    std::vector<uint32_t> px;
    ASSERT_TRUE(read_png(shots + "/shot_00799.png", &px));
    std::vector<std::pair<int, int>> bands;  // first and last screenshot row with ink
    int blank = 99;
    for (int y = 2 * (62 + 20); y < 2 * (62 + 50); y++) {
        bool ink = false;
        for (int x = 2 * (98 + 38); x < 2 * (98 + 46); x++) ink |= darkest_channel(px[y * 640 + x]) > 200;
        if (!ink) {
            blank++;
            continue;
        }
        if (blank > 0 && (bands.empty() || blank >= 2)) bands.push_back({y, y});
        bands.back().second = y;
        blank = 0;
    }
    ASSERT_EQ(bands.size(), 3u);
    for (size_t i = 1; i < bands.size(); i++) EXPECT_GE(bands[i].first - bands[i - 1].second - 1, 2) << i;
}

TEST(TarnProgram, StartDuringTheAttractDemoLeadsBackToTheTitle) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    dir.write("pad.txt", "1450 down 28\n1452 up 28\n");  // Enter: the start button
    const TarnOutcome o = tarn_run(data, "TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_PASSES=1700 "
                                     "TARN_SCREENSHOTS=1699 TARN_SCREENSHOT_DIR='" + dir.path() + "'");
    EXPECT_EQ(o.code, 0) << o.output;
    EXPECT_TRUE(shows_title_picture(dir.path() + "/shot_01699.png"));
}

TEST(TarnProgram, DamagedPadScriptIsRefused) {
    TempDir dir;
    dir.write("KOSTAN.AVI", "");
    dir.write("pad.txt", "0 down 44\nbanana\n");
    const TarnOutcome o = tarn_run(dir.path(), "TARN_PAD_SCRIPT=pad.txt TARN_PASSES=5");
    EXPECT_EQ(o.code, 7);
    EXPECT_NE(o.output.find("pad.txt:2: not a pad script line"), std::string::npos) << o.output;
}

TEST(TarnProgram, EachFailureEndsWithItsOwnStatus) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    ASSERT_TRUE(std::filesystem::remove(data + "/TABLES/PAUSE.TBL"));
    TarnOutcome o = tarn_run(data, "TARN_PASSES=5");
    EXPECT_EQ(o.code, 5) << o.output;
    EXPECT_NE(o.output.find("PAUSE.TBL"), std::string::npos) << o.output;
    o = tarn_run(data, "TARN_BACKEND=nonesuch");
    EXPECT_EQ(o.code, 6) << o.output;
}

// The slice's game stays at the sample's inn and saves; a second run continues from the save. Saves
// are written to the current directory, so both runs stand in a save folder of their own and
// find the data as a disc root (TARN_DISC_ROOTS: a folder holding the program's file).
const char* const k_inn_pad_script =
    SLICE_CONTINUE
    "650 down {keypad 3}\n731 up {keypad 3}\n"  // keypad 3: to the walkway's end (12, 2)
    "745 down {keypad 1}\n746 up {keypad 1}\n"  // keypad 1 turns to the item chest at (12, 3)
    "755 down {V}\n757 up {V}\n"  // confirm: it opens, its item's message
    "805 down {V}\n807 up {V}\n"  // confirm closes it
    "830 down {keypad 7}\n895 up {keypad 7}\n"  // keypad 7: eight cells back to (4, 2)
    "910 down {keypad 1}\n911 up {keypad 1}\n"  // keypad 1 turns to the chest of money at (4, 3)
    "920 down {V}\n922 up {V}\n"  // confirm: the money's message
    "980 down {V}\n982 up {V}\n"  // confirm closes it
    "1010 down {keypad 9}\n1011 up {keypad 9}\n"  // keypad 9 turns to the innkeeper at (4, 1)
    "1020 down {V}\n1022 up {V}\n"  // confirm: its message
    "1080 down {V}\n1082 up {V}\n"  // confirm closes it: the inn opens, its greeting
    "1150 down {V}\n1152 up {V}\n"  // confirm ends the greeting: rest, save, leave
    "1190 down {V}\n1192 up {V}\n"  // confirm: rest, paid; the dark, the jingle, the question
    "1490 down {V}\n1492 up {V}\n"  // confirm: yes, save; the slot list
    "1530 down {V}\n1532 up {V}\n"  // confirm on slot 0: save here?
    "1544 down {left arrow}\n1546 up {left arrow}\n"  // left: yes
    "1550 down {V}\n1552 up {V}\n";  // confirm: saved, and the inn closes
const char* const k_continue_pad_script = SLICE_CONTINUE;

TEST_F(TarnSlice, ASaveAtTheInnIsContinuedByTheNextRun) {
    const std::string saves = dir.path() + "/saves";
    std::filesystem::create_directories(saves);
    write_slice_save(saves);
    std::filesystem::remove(data() + "/VIVUZA00.DAT");  // the fixture's copy: here saves go to the run's folder
    std::ofstream(data() + "/TARN.EXE").put('\0');
    dir.write("inn.txt", readme_keys(k_inn_pad_script));
    dir.write("continue.txt", readme_keys(k_continue_pad_script));
    const std::string dump = dir.path() + "/state.txt";
    auto run = [&](uint32_t passes, const char* pad, const std::string& more = "") {
        std::filesystem::remove(dump);
        outcome = tarn_run(saves, "TARN_DISC_ROOTS='" + data() + "' TARN_PASSES=" + std::to_string(passes) +
                                      " TARN_PAD_SCRIPT='" + dir.path() + "/" + pad + "' TARN_STATE_DUMP='" + dump + "' " + more);
        return tarn_read_state_dump(dump);
    };
    const std::string items = std::to_string(SAMPLE_CHEST_CATEGORY) + ":" + std::to_string(SAMPLE_CHEST_ITEM) + ":1";
    const std::string money = std::to_string(40u * SAMPLE_PURSE_UNITS - menu_inn_price(SAMPLE_INN_SHOP_NUMBER));
    // What earlier saves of slot 0 that were killed left behind, and a file of the player's own.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::vector<std::string> stale = {"/VIVUZA00.DAT.tarn-" + std::to_string(gone) + "-0.tmp",
                                            "/vivuza00.dat.tarn-" + std::to_string(gone) + "-7.tmp"};
    for (const std::string& name : stale) std::ofstream(saves + name) << "half";
    std::ofstream(saves + "/NOTES.tmp") << "mine";

    const std::string shots = dir.path() + "/shots";
    std::filesystem::create_directories(shots);
    auto state = run(1640, "inn.txt", "TARN_SCREENSHOTS=1000,1170,1540,1548 TARN_SCREENSHOT_DIR='" + shots + "'");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(state["g_game_mode"], "2");  // the inn closed, the field walkable again
    EXPECT_EQ(state["g_money"], money);
    EXPECT_TRUE(std::filesystem::exists(saves + "/VIVUZA00.DAT"));
    EXPECT_FALSE(std::filesystem::exists(data() + "/VIVUZA00.DAT"));
    for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(saves + name)) << name;
    EXPECT_TRUE(std::filesystem::exists(saves + "/NOTES.tmp"));
    for (const auto& e : std::filesystem::directory_iterator(saves))
        EXPECT_EQ(e.path().filename().string().find(".tarn-"), std::string::npos) << e.path();
    // The inn's banner and choice box over the field (rows 30 to 310 of the 640 x 480 picture),
    // then its save question: the cursor moves from no to yes on the banner (rows 30 to 80).
    EXPECT_GT(changed_pixels(shots + "/shot_01000.png", shots + "/shot_01170.png", 30, 310), 20000);
    EXPECT_GT(changed_pixels(shots + "/shot_01540.png", shots + "/shot_01548.png", 30, 80), 200);

    state = run(600, "continue.txt");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(state["g_area_number"], "0");
    EXPECT_EQ(state["g_game_mode"], "2");
    EXPECT_EQ(state["leader_position"], cell(SAMPLE_INNKEEPER_X, SAMPLE_INNKEEPER_Z + 1));
    EXPECT_EQ(state["g_money"], money);
    EXPECT_EQ(state["g_inventory"], items);
    EXPECT_EQ(state["g_chest_flags"], std::to_string(SAMPLE_CHEST_FLAG) + " " + std::to_string(SAMPLE_PURSE_FLAG));
}

// ---------------------------------------------------------------------------------------------
// What a new user may hand the program: each refused with its status and a message saying why,
// no run hangs, and nothing on disk changes.

// Every file under `root` with its size and contents (only a kind for what is not a regular
// file, which is never opened).
std::map<std::string, std::string> disk_snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = e.path().string().substr(root.size());
        if (e.is_directory()) {
            files[name] = "folder";
        } else if (e.is_regular_file() && e.file_size() > (16u << 20)) {
            // A padded movie: its size and time are enough.
            files[name] = std::to_string(e.file_size()) + " " +
                          std::to_string(e.last_write_time().time_since_epoch().count());
        } else if (e.is_regular_file()) {
            files[name] = tarn_read_file(e.path().string());
        } else {
            files[name] = "special";
        }
    }
    return files;
}

struct BadInput {
    const char* what;
    // Changes the sample data folder (and the folder of other files) before the run.
    void (*prepare)(const std::string& data, const std::string& other);
    const char* settings;  // "$OTHER" stands for the other folder
    int code;
    std::vector<const char*> said;  // pieces of the output
};

void no_change(const std::string&, const std::string&) {}
void fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; }
void replace_by_fifo(const std::string& path) {
    std::filesystem::remove(path);
    fifo(path);
}
void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The three start presses of a new game: the title, the start menu, new game (area 24's prologue).
const BadInput k_bad_inputs[] = {
    {"two missing tables",
     [](const std::string& data, const std::string&) {
         std::filesystem::remove(data + "/TABLES/WEAPON.TBL");
         std::filesystem::remove(data + "/TABLES/ZONEMUS.TBL");
     },
     "", 5, {"are missing: TABLES\\WEAPON.TBL TABLES\\ZONEMUS.TBL ("}},
    {"a damaged and a missing table",
     [](const std::string& data, const std::string&) {
         write_text(data + "/TABLES/LEVEL.TBL", "TTBL");
         std::filesystem::remove(data + "/TABLES/CAMPCHOI.TBL");
     },
     "", 5, {"are missing: TABLES\\CAMPCHOI.TBL (", "is damaged: TABLES\\LEVEL.TBL ("}},
    {"a named pipe as a table", [](const std::string& data, const std::string&) { replace_by_fifo(data + "/TABLES/ITEM.TBL"); },
     "", 5, {"ITEM.TBL is not a regular file; refused", "are missing: TABLES\\ITEM.TBL ("}},
    {"a named pipe as TARN.CFG", [](const std::string& data, const std::string&) { replace_by_fifo(data + "/TARN.CFG"); },
     "TARN_PASSES=5", 0, {"TARN.CFG is not a regular file; refused"}},
    {"a named pipe as DAT\\FIRST.DAT", [](const std::string& data, const std::string&) { replace_by_fifo(data + "/DAT/FIRST.DAT"); },
     "TARN_PASSES=5", 0, {"FIRST.DAT is not a regular file; refused"}},
    {"a named pipe as DAT\\AREA024.DAT",
     [](const std::string& data, const std::string& other) {
         replace_by_fifo(data + "/DAT/AREA024.DAT");
         write_text(other + "/pad.txt", k_sample_new_game);
     },
     "TARN_PASSES=480 TARN_PAD_SCRIPT=$OTHER/pad.txt", 0, {"AREA024.DAT is not a regular file; refused"}},
    {"the pad script as /dev/zero", no_change, "TARN_PAD_SCRIPT=/dev/zero", 7, {"pad script /dev/zero (it must be a regular file)"}},
    {"the pad script as a folder", no_change, "TARN_PAD_SCRIPT=$OTHER", 7, {"(it must be a regular file)"}},
    {"the pad script as a named pipe", [](const std::string&, const std::string& other) { fifo(other + "/pad.txt"); },
     "TARN_PAD_SCRIPT=$OTHER/pad.txt", 7, {"(it must be a regular file)"}},
    {"a pad script line with trailing words",
     [](const std::string&, const std::string& other) { write_text(other + "/pad.txt", "# start\n60 down 0x1C now\n"); },
     "TARN_PAD_SCRIPT=$OTHER/pad.txt", 7, {"pad.txt:2: not a pad script line"}},
    {"a pad script past its size",
     [](const std::string&, const std::string& other) { write_text(other + "/pad.txt", std::string(2 << 20, '#')); },
     "TARN_PAD_SCRIPT=$OTHER/pad.txt", 7, {"is larger than 1048576 bytes"}},
    {"passes that are no number", no_change, "TARN_PASSES=many", 8, {"TARN_PASSES is not a positive number of passes: \"many\""}},
    {"no passes", no_change, "TARN_PASSES=0", 8, {"TARN_PASSES is not a positive number"}},
    {"a movie padded to a gigabyte",
     [](const std::string& data, const std::string&) {
         std::filesystem::resize_file(data + "/KOSTAN.AVI", std::filesystem::file_size(data + "/KOSTAN.AVI") + (1ull << 30));
     },
     "TARN_PASSES=5", 0, {"movie KOSTAN.AVI: no more pictures or sound in 16 MiB; ended"}},
};

TEST(TarnProgram, BadInputsAreRefusedWithTheirStatusAndMessageAndChangeNothing) {
    for (const BadInput& c : k_bad_inputs) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string data = dir.path() + "/data", other = dir.path() + "/other";
        ASSERT_TRUE(tarn_write_sample_data(data));
        std::filesystem::create_directories(other);
        c.prepare(data, other);
        const auto before = disk_snapshot(dir.path());
        std::string settings = c.settings;
        if (const size_t at = settings.find("$OTHER"); at != std::string::npos) settings.replace(at, 6, other);
        const TarnOutcome o = tarn_run(data, settings);
        EXPECT_EQ(o.code, c.code) << o.output;
        for (const char* piece : c.said) EXPECT_NE(o.output.find(piece), std::string::npos) << piece << "\n" << o.output;
        EXPECT_EQ(disk_snapshot(dir.path()), before);
    }
}

TEST(TarnProgram, WithoutItsTablesFolderEveryTableIsNamed) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    std::vector<std::string> tables;
    for (const auto& e : std::filesystem::directory_iterator(data + "/TABLES")) tables.push_back(e.path().filename());
    ASSERT_GE(tables.size(), 30u);
    std::filesystem::rename(data + "/TABLES", dir.path() + "/elsewhere");
    const TarnOutcome o = tarn_run(data, "");
    EXPECT_EQ(o.code, 5);
    for (const std::string& t : tables) EXPECT_NE(o.output.find("TABLES\\" + t), std::string::npos) << t << "\n" << o.output;
}

// Saves a player could never write: a position off the saved area's map, money past its cap.
// The continue screen refuses them, and the save file stays as it was.
TEST(TarnProgram, SavesWithValuesTheGameNeverWritesAreRefusedWhole) {
    struct Case {
        const char* what;
        int32_t x, z;  // cells
        uint32_t money;
        bool loads;
    };
    const Case cases[] = {
        {"on the map, money at its cap", SAMPLE_INNKEEPER_X, SAMPLE_INNKEEPER_Z + 1, 9999999, true},
        {"past the map's far edge", 200, 2, 100, false},
        {"before the map's first cell", -1, 2, 100, false},
        {"money past its cap", SAMPLE_INNKEEPER_X, SAMPLE_INNKEEPER_Z + 1, 10000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string data = dir.path() + "/data", saves = dir.path() + "/saves";
        ASSERT_TRUE(tarn_write_sample_data(data));
        std::ofstream(data + "/TARN.EXE").put('\0');
        std::filesystem::create_directories(saves);
        dir.write("continue.txt", readme_keys(k_continue_pad_script));
        const std::vector<uint8_t> save = SaveBuilder()
                                              .u32(0x028, static_cast<uint32_t>(c.x) << 16)
                                              .u32(0x02C, static_cast<uint32_t>(c.z) << 16)
                                              .u32(0x678, c.money)
                                              .file();
        SaveBuilder::write_bytes(saves + "/VIVUZA00.DAT", save);
        const TarnOutcome o = tarn_run(saves, "TARN_DISC_ROOTS='" + data + "' TARN_PASSES=600 TARN_PAD_SCRIPT='" +
                                              dir.path() + "/continue.txt' TARN_STATE_DUMP='" + dir.path() + "/state.txt'");
        EXPECT_EQ(o.code, 0) << o.output;
        const auto state = tarn_read_state_dump(dir.path() + "/state.txt");
        if (c.loads) {
            EXPECT_EQ(state.at("g_game_mode"), "2") << o.output;
            EXPECT_EQ(state.at("g_money"), std::to_string(c.money));
        } else {
            EXPECT_NE(o.output.find("save VIVUZA00.DAT refused: it holds values the game never writes"), std::string::npos)
                << o.output;
            EXPECT_NE(state.at("g_game_mode"), "2");
        }
        EXPECT_EQ(tarn_file_bytes(saves + "/VIVUZA00.DAT"), save);
    }
}

// The SDL backend on a machine with no display says why it cannot open, also when the driver
// named for it fails; a driver named on purpose is taken even if it shows nothing.
TEST(TarnProgram, TheSdlBackendWithoutADisplaySaysWhy) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    TarnOutcome o = tarn_run(data, "TARN_BACKEND=sdl TARN_AUDIO=none TARN_PASSES=5 SDL_VIDEODRIVER=");
    EXPECT_EQ(o.code, 3) << o.output;
    EXPECT_NE(o.output.find("tarn: no display to show a window on"), std::string::npos) << o.output;
    o = tarn_run(data, "TARN_BACKEND=sdl TARN_AUDIO=none TARN_PASSES=5 SDL_VIDEODRIVER=nonesuch");
    EXPECT_EQ(o.code, 3) << o.output;
    EXPECT_NE(o.output.find("tarn: no window can be made: "), std::string::npos) << o.output;
    o = tarn_run(data, "TARN_BACKEND=sdl TARN_AUDIO=none TARN_PASSES=5 SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(o.code, 0) << o.output;
}

// A sound output that cannot be opened (here ALSA with a device it does not know, as with no
// sound card) is one line of our own, not ALSA's, said once though the movie and the game both
// try, and the game runs on.
TEST(TarnProgram, WithoutASoundDeviceTheGameSaysSoOnceAndRunsSilent) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    const TarnOutcome o = tarn_run(data, "TARN_AUDIO=sdl SDL_AUDIODRIVER=alsa AUDIODEV=nonesuch TARN_PASSES=30");
    EXPECT_EQ(o.code, 0) << o.output;
    EXPECT_EQ(o.output.find("ALSA lib"), std::string::npos) << o.output;
    const size_t line = o.output.find("tarn: no sound device (");
    ASSERT_NE(line, std::string::npos) << o.output;
    EXPECT_NE(o.output.find("): the game runs silent\n", line), std::string::npos) << o.output;
    EXPECT_EQ(o.output.find("no sound device", o.output.find('\n', line)), std::string::npos) << o.output;
}

// The party of the slice's saves: the inn's save made a party of characters 0, 1 and 2 (both
// groups) with their model set (field file loaded: set 0 with bit 7), as a game that has met
// them would save it. Game-state offsets: 0x682 the field group, 0x685 the battle group, 0x74C
// the party file.
void make_party_of_three(const std::string& save) {
    std::vector<uint8_t> image = tarn_file_bytes(save);
    image.resize(SaveBuilder::kImageSize);
    SaveBuilder().bytes(0, image).bytes(0x682, {0, 1, 2, 0, 1, 2}).u8(0x74C, 0x80).write(save);
}

// From the continued save at the inn: along the walkway to its end, a talk with the actor, the
// exit into area 1, two cells to its random battle, the automatic command, confirm tapped
// through the reward screens, a cell along +x.
std::string party_pad_script() {
    std::string s = k_continue_pad_script;
    s += "600 down {keypad 3}\n665 up {keypad 3}\n";  // keypad 3: eight cells along +x to (12, 2)
    s += "680 down {keypad 9}\n681 up {keypad 9}\n";  // keypad 9 turns to the actor
    s += "690 down {V}\n692 up {V}\n";  // confirm: its message
    s += "770 down {V}\n772 up {V}\n";  // confirm closes it
    s += "800 down {keypad 3}\n810 up {keypad 3}\n";  // onto the exit, into area 1
    s += "930 down {down arrow}\n970 up {down arrow}\n";  // down: the encounter
    s += "1040 down {A}\n1042 down {V}\n1044 up {V}\n1044 up {A}\n";  // the automatic command
    for (int pass = 1120; pass <= 1480; pass += 45)
        s += std::to_string(pass) + " down {V}\n" + std::to_string(pass + 2) + " up {V}\n";
    return readme_keys(s + "1520 down {keypad 3}\n1528 up {keypad 3}\n");
}

// A continued party of three is drawn in the field and in its battle, its talk shows the words
// of the font, its battle a damage number and the reward screens their counts. The screenshots
// stay in the build folder for review; the README's pictures are three of them.
TEST_F(TarnSlice, AContinuedPartyIsDrawnTalksAndFightsOnScreen) {
    dir.write("inn.txt", readme_keys(k_inn_pad_script));
    dir.write("party.txt", party_pad_script());
    std::filesystem::create_directories(saves());
    write_slice_save(saves());
    std::filesystem::remove(data() + "/VIVUZA00.DAT");  // saves go to the run's folder
    play_saved(1640, "inn.txt");
    ASSERT_TRUE(std::filesystem::exists(saves() + "/VIVUZA00.DAT")) << outcome.output;
    make_party_of_three(saves() + "/VIVUZA00.DAT");

    const std::string shots = tarn_fresh_shots("party");
    std::string passes = "560,640,765,1030,1080,1190,1270";
    for (int pass = 1044; pass <= 1140; pass += 4) passes += "," + std::to_string(pass);
    auto state = play_saved(1600, "party.txt", "TARN_SCREENSHOTS=" + passes + " TARN_SCREENSHOT_DIR='" + shots + "'");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(state["g_area_number"], "1");
    EXPECT_EQ(state["g_game_mode"], "2");
    EXPECT_EQ(state["g_battle_phase"], "0 0 0 0");
    EXPECT_EQ(std::stol(state["g_money"]), 40L * SAMPLE_PURSE_UNITS - menu_inn_price(SAMPLE_INN_SHOP_NUMBER) + SAMPLE_FOE_MONEY);

    auto shot = [&](int pass) { return tarn_shot_pixels(shots, pass); };
    // The field: the leader as soon as the game has faded in, the followers behind it on the
    // walkway, each in the tunic of its own palette.
    EXPECT_GT(tarn_count_colour(shot(560), sample_tunic_colour(0), 0, 480), 100);
    const std::vector<uint32_t> walk = shot(640);
    for (uint8_t id : {0, 1, 2}) EXPECT_GT(tarn_count_colour(walk, sample_tunic_colour(id), 0, 480), 100) << int{id};
    const std::vector<uint32_t> talk = shot(765);
    // The talk: the first letter of the actor's message, a letter of the font in the window.
    EXPECT_TRUE(shows_letter(talk, sample_glyph(data(), 'S'), 120, 340, 300, 400));
    // The battle: its members, then a number of the sheet's digits over a combatant after the
    // automatic command.
    const std::vector<uint32_t> battle = shot(1080);
    for (uint8_t id : {0, 1, 2}) EXPECT_GT(tarn_count_colour(battle, sample_tunic_colour(id), 0, 390), 50) << int{id};
    // (Below the enemy's name panel, whose small letters look like digits.)
    auto shows_number = [&](const std::vector<uint32_t>& px) {
        for (int d = 0; d < 10; d++)
            if (shows_shape(px, sample_sheet_cell(data(), 176 + 8 * d, 208, 8, 8), 0, 125, 624, 380, 0x80, 0x80)) return true;
        return false;
    };
    EXPECT_FALSE(shows_number(shot(1030)));  // the command menu: no number yet
    bool number = false;
    for (int pass = 1044; pass <= 1140 && !number; pass += 4) number = shows_number(shot(pass));
    EXPECT_TRUE(number);
    // The reward screens: the experience caption's words and the money count's.
    EXPECT_TRUE(shows_letter(shot(1190), sample_glyph(data(), 'E'), 40, 36, 400, 60));
    EXPECT_TRUE(shows_letter(shot(1270), sample_glyph(data(), 'c'), 40, 36, 400, 60));
}

// The ending from a save in area 199, story module 17 at its start: the camera flight over the
// area on the cue actor's answers, the credits roll, the iris opening on the area with the end
// emblem, the closing question answered with its second choice, and the title again. One pass
// is one frame: the flight takes about 2600 of them, the roll 22 a line of its 351, the emblem
// stands 1800. The screenshots stay in the build folder for review.
const char* const k_ending_pad_script =
    SLICE_CONTINUE  // the save: the ending begins in area 199
    "11500 down {V}\n11502 up {V}\n"  // confirm while the emblem stands: the wait still runs out
    "12900 down {down arrow}\n12902 up {down arrow}\n"  // down: the question's second choice
    "12910 down {V}\n12912 up {V}\n";  // confirm it: the title

TEST(TarnProgram, TheEndingPlaysFromASaveInArea199AndReturnsToTheTitle) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    SaveBuilder::write_bytes(data + "/VIVUZA00.DAT", sample_slice_save()
                                                         .u8(0x000, 17)
                                                         .u16(0x024, 199)
                                                         .u32(0x028, SAMPLE_ENDING_X << 16)
                                                         .u32(0x02C, SAMPLE_ENDING_Z << 16)
                                                         .file());
    dir.write("pad.txt", readme_keys(k_ending_pad_script));
    const std::string shots = tarn_fresh_shots("ending");
    // Stations along the way, each run to its pass; the last run is the whole way with its pictures.
    const uint32_t stations[] = {2700, 10400, 12890, 13400};
    std::vector<TarnRun> runs;
    for (uint32_t n : stations)
        runs.push_back({data, "TARN_PASSES=" + std::to_string(n) + " TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_STATE_DUMP='" +
                                  dir.path() + "/dump_" + std::to_string(n) + ".txt'"});
    runs.back().settings += " TARN_SCREENSHOTS=2850,10350,10800,11200,12889,13399 TARN_SCREENSHOT_DIR='" + shots + "'";
    // The whole way takes minutes in a sanitizer build.
    const std::vector<TarnOutcome> o = tarn_run_together(runs, 550);
    auto state = [&](uint32_t n) { return tarn_read_state_dump(dir.path() + "/dump_" + std::to_string(n) + ".txt"); };
    for (const TarnOutcome& run : o) EXPECT_EQ(run.code, 0) << run.output;
    // Module state 2 (the phases), then phase, step and sub-step: the flight is over (its steps
    // 7 and 12 waited on the cue actor), the roll stands at its marker, the question is open.
    EXPECT_EQ(state(2700)["g_event_scene"], "2 2 1 0");
    auto roll = state(10400);
    EXPECT_EQ(roll["g_event_scene"].substr(0, 4), "2 2 ") << roll["g_event_scene"];
    auto question = state(12890);
    EXPECT_EQ(question["g_area_number"], "199");
    EXPECT_EQ(question["g_game_mode"], "4");  // the message
    EXPECT_EQ(question["g_event_scene"].substr(0, 7), "2 3 11 ") << question["g_event_scene"];
    EXPECT_NE((" " + question["g_menu_windows"]).find(" 1:"), std::string::npos) << question["g_menu_windows"];
    // The second answer: the game entry, no party loaded, the title's picture.
    EXPECT_EQ(state(13400)["g_party_file"], "255");
    const TarnOutcome& whole = o.back();
    EXPECT_EQ(whole.output.find("not built yet"), std::string::npos) << whole.output;
    EXPECT_EQ(whole.output.find("refused"), std::string::npos) << whole.output;

    auto shot = [&](int pass) { return tarn_shot_pixels(shots, pass); };
    // The roll: the first lines in their palettes (1 gold, 0 white) between the bars, none on them.
    const std::vector<uint32_t> rolling = shot(2850);
    EXPECT_GT(tarn_count_colour(rolling, SAMPLE_CREDITS_INK[1], 60, 420), 150);
    EXPECT_GT(tarn_count_colour(rolling, SAMPLE_CREDITS_INK[0], 60, 420), 150);
    EXPECT_EQ(tarn_count_colour(rolling, SAMPLE_CREDITS_INK[0], 0, 60) + tarn_count_colour(rolling, SAMPLE_CREDITS_INK[0], 420, 480), 0);
    // About to stop: the closing line a pixel short of y 110 of the 240 (rows 222 to 254 here),
    // in palette 4 green, with the emblem glyph's plate beside it; the roll's last frame.
    const std::vector<uint32_t> stopping = shot(10350);
    EXPECT_GT(tarn_count_colour(stopping, SAMPLE_CREDITS_INK[4], 216, 260), 100);
    EXPECT_GT(tarn_count_colour(stopping, SAMPLE_EMBLEM_GLYPH_PLATE, 216, 260), 1000);
    EXPECT_EQ(tarn_count_colour(stopping, SAMPLE_CREDITS_INK[4], 0, 216) + tarn_count_colour(stopping, SAMPLE_CREDITS_INK[4], 260, 480), 0);
    // The iris: the ground open around the view target in the middle, darkened towards the rim.
    const std::vector<uint32_t> iris = shot(10800);
    auto green = [&](const std::vector<uint32_t>& px, int x0, int y0) {
        long sum = 0;
        for (int y = y0; y < y0 + 40; y++)
            for (int x = x0; x < x0 + 40; x++) sum += px[y * 640 + x] >> 8 & 255;
        return sum / 1600;
    };
    EXPECT_GT(green(iris, 300, 220), 40);
    EXPECT_GT(green(iris, 300, 220), green(iris, 0, 440) + 20);
    // The end emblem at (224, 190) of the 320 x 240, 64 x 32, added onto the green ground: its
    // frame and letters are the only red there.
    const std::vector<uint32_t> emblem = shot(11200);
    auto red = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += (emblem[y * 640 + x] >> 16 & 255) > 160;
        return n;
    };
    EXPECT_GT(red(448, 380, 576, 444), 1500);
    EXPECT_EQ(red(0, 0, 640, 376) + red(0, 376, 440, 480), 0);
    // The closing question: its cursor, the system page's triangle in the colours of text
    // attribute 2, beside the first answer (the still picture's copy once lay over that page).
    const std::vector<uint32_t> question_shot = shot(12889);
    int cursor = 0;
    for (int y = 260; y < 300; y++)
        for (int x = 330; x < 380; x++) cursor += tarn_near_colour(question_shot[y * 640 + x], system_text_colour(2));
    EXPECT_GT(cursor, 200);
    EXPECT_TRUE(shows_title_picture(shots + "/shot_13399.png"));
}

}  // namespace
