// The paths README walks a newcomer through, played on the sample by the real program, headless:
// every text they draw is there, and the leader stays on drawn ground.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/sample_run.h"
#include "battle/actors/enemy_records.h"
#include "support/builders/sample_save.h"
#include "support/builders/save_builder.h"
#include "support/files/temp_dir.h"
#include "tools/sample_areas.h"

namespace {

// A pad script by pass: one pass is one frame; a cell of walking takes 8.
struct PadScript {
    std::ostringstream text;
    void down(int pass, Key k) { text << pass << " down 0x" << std::hex << k << std::dec << "\n"; }
    void up(int pass, Key k) { text << pass << " up 0x" << std::hex << k << std::dec << "\n"; }
    void hold(int pass, Key k, int passes) {
        down(pass, k);
        up(pass + passes, k);
    }
    void press(int pass, Key k) { hold(pass, k, 2); }
    void tap(int pass, Key k) { hold(pass, k, 1); }  // turns the leader without a step
};

// The sample's written files patched in a run's copy, as a data author might leave them.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// Byte `at` of record `entry` of the table file TABLES\`file` (docs/table_files.md) made 0: the
// record's text there is empty.
void empty_table_text(const std::string& folder, const std::string& file, int entry, int at = 0) {
    const std::string path = folder + "/TABLES/" + file;
    std::vector<uint8_t> b = tarn_file_bytes(path);
    ASSERT_GE(b.size(), 16u) << path;
    const size_t byte = u32_at(b, 12) + size_t{u32_at(b, 4)} * entry + at;
    ASSERT_LT(byte, b.size()) << path;
    b[byte] = 0;
    SaveBuilder::write_bytes(path, b);
}

// Enemy definition `enemy` given an empty name in every data file of the folder that copies the
// enemy tables into the data image (the area's file and the area's battle file); answers how
// many files did.
int empty_enemy_name(const std::string& folder, int enemy) {
    const size_t name = ENEMY_GROUP_ROWS * ENEMY_GROUP_ROW_SIZE + sizeof(EnemyData) * enemy;
    int patched = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/DAT")) {
        std::vector<uint8_t> b = tarn_file_bytes(entry.path().string());
        bool changed = false;
        // Chunks: kind, three bytes, the data image offset, the size, four bytes, the payload.
        for (size_t at = 0; at + 16 <= b.size();) {
            const uint32_t size = u32_at(b, at + 8);
            if (at + 16 + size > b.size()) break;
            if (b[at] == 0 && u32_at(b, at + 4) == DATA_ENEMY_GROUPS && name < size) {
                b[at + 16 + name] = 0;
                changed = true;
            }
            at += 16 + size;
        }
        if (changed) {
            SaveBuilder::write_bytes(entry.path().string(), b);
            patched++;
        }
    }
    return patched;
}

// The save game's offsets (the game state's): character record 0, whose name leads it, and the
// inventory's first item id and count.
constexpr int SAVE_RECORD_0 = 0x090;
constexpr int SAVE_ITEM_ID_0 = 0x774, SAVE_ITEM_COUNT_0 = 0x774 + 4 * 128;

// The sample's save that the paths continue (slot 1) changed by `change`, its checksum made again.
void patch_sample_save(const std::string& folder, const std::function<void(SaveBuilder&)>& change) {
    const std::string path = folder + "/" + SAMPLE_SAVE_FILE;
    SaveBuilder save(tarn_file_bytes(path));
    change(save);
    SaveBuilder::write_bytes(path, save.file());
}

struct Cell {
    double x = -1, z = -1;
};

Cell leader_cell(const std::map<std::string, std::string>& state) {
    Cell c;
    const auto it = state.find("leader_position");
    if (it != state.end()) std::istringstream(it->second) >> c.x >> c.z;
    return c;
}

// The slice's maps (tools/sample_areas.h): area 0 is 16 x 10 and area 1 20 x 20, ground drawn
// on every cell but the outer ring.
bool on_drawn_ground(const std::string& area, Cell c) {
    const int width = area == "0" ? 16 : area == "1" ? 20 : 0, depth = area == "0" ? 10 : 20;
    const double x = std::floor(c.x), z = std::floor(c.z);
    return width > 0 && x >= 1 && z >= 1 && x <= width - 2 && z <= depth - 2;
}

std::string cell_text(Cell c) {
    std::ostringstream s;
    s << c.x << " " << c.z;
    return s.str();
}

// The continue as README tells it: Enter twice on the title, Enter on continue, down to slot 1,
// V and V (yes). The field is walkable from pass 600 on.
void continue_from_slot_1(PadScript& s) {
    s.press(60, KEY_ENTER);   // the lettering at once
    s.press(300, KEY_ENTER);  // the start menu, its cursor on continue
    s.press(420, KEY_ENTER);  // the slot list
    s.press(460, KEY_DOWN);   // slot 1
    s.press(480, KEY_V);      // load it?
    s.press(500, KEY_V);      // yes: area 0
}

// The README's walk of area 0 and area 1 from the walkway's start (2, 2), by pass. `approach`
// walks there first from where the save's leader stands. Every step leaves a wide margin after
// the screen it waits for has come up.
constexpr int PASS_AT_WALKWAY = 646;
constexpr int PASS_INN_LEFT = 1700;    // the rest and the save done, the field again
constexpr int PASS_CAMP_LEFT = 2350;   // every camp entry opened and left
constexpr int PASS_AT_EXIT = 2670;     // talked to the actor and opened the chest, before the exit
constexpr int PASS_IN_AREA_1 = 2800;   // arrived in area 1
constexpr int PASS_AFTER_BATTLE = 3520;  // the battle won and rewarded, a cell walked on
// The camp menu's entries: entry e opened at pass camp_entry_pass(e) and left 45 passes on.
constexpr int CAMP_ENTRIES = 6;
constexpr int camp_entry_pass(int entry) { return 1780 + 90 * entry; }
constexpr int PASS_IN_CAMP_ENTRY = 35;  // passes after the opening, the entry's screen up
constexpr int PASS_IN_BATTLE = 2935;    // the command input up, before the automatic command

std::string continue_pad_script(int approach_passes) {
    PadScript s;
    continue_from_slot_1(s);
    if (approach_passes > 0) s.hold(620, KEY_DOWN, approach_passes);  // along the diagonal to (2, 2)
    // The chest of money at (4, 3) and the innkeeper at (4, 1), beside the walkway's second cell.
    s.hold(650, KEY_PAD_3, 16);  // two cells along +x to (4, 2)
    s.tap(680, KEY_PAD_1);       // face the chest
    s.press(690, KEY_V);         // it opens: its money's message
    s.press(760, KEY_V);         // closed
    s.tap(800, KEY_PAD_9);       // face the innkeeper
    s.press(810, KEY_V);         // its talk
    s.press(880, KEY_V);         // closed: the inn, its greeting
    s.press(940, KEY_V);         // the greeting read: the price, rest, save or leave
    s.press(1000, KEY_V);        // rest (30 of the chest's 200): the night, then "would you like to save?"
    s.press(1480, KEY_V);        // its first answer, yes: the slot list
    s.press(1540, KEY_V);        // slot 0: save here? (the cursor on no)
    s.press(1560, KEY_LEFT);     // yes
    s.press(1570, KEY_V);        // saved; the inn closes by itself
    // The camp menu: each of entries 0 to 5 opened and left, entry 6 highlighted, the menu left.
    s.press(1720, KEY_Z);
    for (int entry = 0; entry < CAMP_ENTRIES; entry++) {
        const int at = camp_entry_pass(entry);
        s.press(at, KEY_V);
        s.press(at + 45, KEY_X);
        s.press(at + 80, KEY_RIGHT);
    }
    s.press(2320, KEY_X);
    // The walkway's end (12, 2): the actor at (12, 1), the chest at (12, 3), the exit at (13, 2).
    s.hold(2360, KEY_PAD_3, 64);  // eight cells along +x
    s.tap(2440, KEY_PAD_9);
    s.press(2450, KEY_V);  // the actor's message
    s.press(2530, KEY_V);  // closed
    s.tap(2570, KEY_PAD_1);
    s.press(2580, KEY_V);  // the chest opens: its item's message
    s.press(2630, KEY_V);  // closed
    s.hold(2680, KEY_PAD_3, 10);  // onto the exit: area 1, arriving at (3, 3)
    // Area 1: the first steps meet the foe (area 0's walk has counted enough).
    s.hold(2810, KEY_DOWN, 40);
    s.down(2940, KEY_A);  // the automatic command: A held, V
    s.press(2942, KEY_V);
    s.up(2944, KEY_A);
    for (int pass = 3020; pass <= 3380; pass += 45) s.press(pass, KEY_V);  // the victory and its rewards
    s.hold(3420, KEY_PAD_3, 8);  // a cell on: the field walkable again
    return s.text.str();
}

// A new game as README tells it (Enter twice, up, Enter): the prologue's scene to its first
// battle, fought with the automatic command, and a step on after it.
constexpr int PASS_NEW_GAME_DONE = 2100;

std::string new_game_pad_script() {
    PadScript s;
    s.press(60, KEY_ENTER);
    s.press(300, KEY_ENTER);
    s.press(400, KEY_UP);
    s.press(420, KEY_ENTER);
    for (int pass = 1300; pass <= 1700; pass += 40) {
        s.down(pass, KEY_A);
        s.press(pass + 2, KEY_V);
        s.up(pass + 4, KEY_A);
    }
    s.hold(2000, KEY_DOWN, 10);
    return s.text.str();
}

class ReadmePaths : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tarn_write_sample_data(sample())); }
    std::string sample() const { return dir.path() + "/sample"; }
    // A run of its own copy of the sample (the inn's save must not reach the others) up to
    // `passes` with `pad`; its state dump goes to `name`.txt, its pictures of `shots` into its
    // folder.
    TarnRun run(const std::string& name, int passes, const std::string& pad, const std::vector<int>& shots = {}) {
        const std::string folder = dir.path() + "/" + name;
        std::filesystem::copy(sample(), folder, std::filesystem::copy_options::recursive);
        dir.write(name + ".pad", pad);
        std::string settings = "TARN_PASSES=" + std::to_string(passes) + " TARN_PAD_SCRIPT='" + dir.path() + "/" + name +
                               ".pad' TARN_STATE_DUMP='" + dump(name) + "'";
        if (!shots.empty()) {
            std::string list;
            for (int pass : shots) list += (list.empty() ? "" : ",") + std::to_string(pass);
            settings += " TARN_SCREENSHOTS=" + list + " TARN_SCREENSHOT_DIR='" + folder + "'";
        }
        return {folder, settings};
    }
    std::string folder(const std::string& name) const { return dir.path() + "/" + name; }
    std::string dump(const std::string& name) const { return dir.path() + "/" + name + ".txt"; }
    void play_the_paths();
    TempDir dir;
};

// The continue: the chests, the talk, the inn's rest and save, the camp menu's every entry, the
// exit into area 1, the random battle, its victory and rewards; and the new game's prologue.
TEST_F(ReadmePaths, TheContinueAndTheNewGameDrawEveryTextAndKeepTheLeaderOnTheGround) { play_the_paths(); }

// Each kind of name the paths draw straight from a record or a table, emptied in a copy of the
// sample, is named by the part of the paths that draws it: the check above would catch it.
TEST_F(ReadmePaths, ANameTheyDrawEmptyIsNamedOnStandardError) {
    struct Case {
        const char* name;
        int passes;
        std::function<void(const std::string& folder)> empty;
        std::string line;
    };
    const Case cases[] = {
        {"command", PASS_IN_BATTLE, [](const std::string& f) { empty_table_text(f, "BTLCMDS.TBL", 0); },
         "tarn: table BTLCMDS.TBL entry 0 is empty"},
        {"foe", PASS_IN_BATTLE, [](const std::string& f) { EXPECT_GT(empty_enemy_name(f, 0), 0); },
         "tarn: area 1 enemy 0's name is empty"},
        {"member", camp_entry_pass(0) - 2,
         [](const std::string& f) { patch_sample_save(f, [](SaveBuilder& s) { s.u8(SAVE_RECORD_0, 0); }); },
         "tarn: character name 0 is empty"},
        {"item", camp_entry_pass(0) + PASS_IN_CAMP_ENTRY,
         [](const std::string& f) {
             empty_table_text(f, "ITEM.TBL", SAMPLE_CHEST_ITEM);
             patch_sample_save(f, [](SaveBuilder& s) { s.u8(SAVE_ITEM_ID_0, SAMPLE_CHEST_ITEM).u8(SAVE_ITEM_COUNT_0, 1); });
         },
         "tarn: item 0:" + std::to_string(SAMPLE_CHEST_ITEM) + "'s name is empty"},
    };
    const std::string pad = continue_pad_script(0);  // the sample's leader stands at the walkway's start
    std::vector<TarnRun> runs;
    for (const Case& c : cases) {
        runs.push_back(run(c.name, c.passes, pad));
        c.empty(folder(c.name));
    }
    const std::vector<TarnOutcome> outcomes = tarn_run_together(runs);
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(outcomes[i].code, 0) << outcomes[i].output;
        EXPECT_NE(tarn_missing_text_lines(outcomes[i].output).find(cases[i].line + "\n"), std::string::npos)
            << outcomes[i].output;
    }
}

void ReadmePaths::play_the_paths() {
    // Where the save's leader stands decides the way to the walkway's start.
    PadScript load;
    continue_from_slot_1(load);
    const std::vector<TarnOutcome> probe = tarn_run_together({run("load", 600, load.text.str())});
    EXPECT_EQ(probe[0].code, 0) << probe[0].output;
    auto state = tarn_read_state_dump(dump("load"));
    ASSERT_EQ(state["g_area_number"], "0") << probe[0].output;
    const Cell start = leader_cell(state);
    EXPECT_TRUE(on_drawn_ground("0", start)) << "the save's leader stands at " << cell_text(start);
    int approach = 0;
    if (start.x == 0 && start.z == 0) approach = 16;  // two cells along the diagonal
    else
        ASSERT_TRUE(start.x == SAMPLE_WALK_FROM_X && start.z == SAMPLE_WALK_FROM_Z)
            << "the paths start at the walkway's start, not at " << cell_text(start);

    struct Leg {
        const char* name;
        int passes;
        const char* area;
        Cell cell;  // where the leader ends it; x below 0: anywhere on the ground
    };
    const Leg legs[] = {
        {"walkway", PASS_AT_WALKWAY, "0", {SAMPLE_WALK_FROM_X, SAMPLE_WALK_FROM_Z}},
        {"inn", PASS_INN_LEFT, "0", {SAMPLE_INNKEEPER_X, SAMPLE_WALK_FROM_Z}},
        {"camp", PASS_CAMP_LEFT, "0", {SAMPLE_INNKEEPER_X, SAMPLE_WALK_FROM_Z}},
        {"exit", PASS_AT_EXIT, "0", {SAMPLE_CHEST_X, SAMPLE_WALK_FROM_Z}},
        {"area1", PASS_IN_AREA_1, "1", {SAMPLE_ARRIVAL_X, SAMPLE_ARRIVAL_Z}},
        {"battle", PASS_AFTER_BATTLE, "1", {-1, -1}},
    };
    const std::string pad = continue_pad_script(approach);
    // The camp leg's pictures: the main list before each entry and the entry's screen after it.
    std::vector<int> camp_shots;
    for (int entry = 0; entry < CAMP_ENTRIES; entry++) {
        camp_shots.push_back(camp_entry_pass(entry) - 2);
        camp_shots.push_back(camp_entry_pass(entry) + PASS_IN_CAMP_ENTRY);
    }
    std::vector<TarnRun> runs;
    std::vector<std::string> names;
    for (const Leg& leg : legs) {
        runs.push_back(run(leg.name, leg.passes, pad, leg.name == std::string("camp") ? camp_shots : std::vector<int>{}));
        names.push_back(leg.name);
    }
    runs.push_back(run("new_game", PASS_NEW_GAME_DONE, new_game_pad_script()));
    names.push_back("new_game");
    // And a run that stops inside each camp entry, for the windows it has open.
    for (int entry = 0; entry < CAMP_ENTRIES; entry++) {
        names.push_back("camp_entry_" + std::to_string(entry));
        runs.push_back(run(names.back(), camp_entry_pass(entry) + PASS_IN_CAMP_ENTRY, pad));
    }
    const std::vector<TarnOutcome> outcomes = tarn_run_together(runs);

    std::map<std::string, std::map<std::string, std::string>> states;
    for (size_t i = 0; i < outcomes.size(); i++) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(outcomes[i].code, 0) << outcomes[i].output;
        EXPECT_EQ(tarn_missing_text_lines(outcomes[i].output), "");
        states[names[i]] = tarn_read_state_dump(dump(names[i]));
    }
    // Each camp entry opened: the camp mode still, the entry's own panel among the open windows
    // (slot:type:state; the settings screen draws without windows of its own), and a picture
    // that is no longer the main list's.
    const char* const entry_windows[CAMP_ENTRIES] = {
        " 13:6:12:",  // the inventory list
        " 16:6:17:",  // the ability list
        " 13:6:16:",  // the equipment comparison
        " 18:6:13:",  // the formation screen's command row
        " 12:6:5:",   // the first member's stats panel
        nullptr,
    };
    for (int entry = 0; entry < CAMP_ENTRIES; entry++) {
        SCOPED_TRACE("camp entry " + std::to_string(entry));
        auto& s = states["camp_entry_" + std::to_string(entry)];
        EXPECT_EQ(s["g_game_mode"], "3");
        if (entry_windows[entry]) {
            EXPECT_NE((" " + s["g_menu_windows"] + " ").find(entry_windows[entry]), std::string::npos) << s["g_menu_windows"];
        }
        const std::vector<uint32_t> list = tarn_shot_pixels(folder("camp"), camp_entry_pass(entry) - 2);
        const std::vector<uint32_t> screen = tarn_shot_pixels(folder("camp"), camp_entry_pass(entry) + PASS_IN_CAMP_ENTRY);
        ASSERT_EQ(list.size(), screen.size());
        size_t changed = 0;
        for (size_t i = 0; i < list.size(); i++) changed += list[i] != screen[i];
        EXPECT_GT(changed, list.size() / 10) << changed << " of " << list.size() << " pixels changed";
    }
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.name);
        auto& s = states[leg.name];
        EXPECT_EQ(s["g_area_number"], leg.area);
        EXPECT_EQ(s["g_game_mode"], "2");  // the field, walkable
        const Cell at = leader_cell(s);
        EXPECT_TRUE(on_drawn_ground(leg.area, at)) << cell_text(at);
        if (leg.cell.x >= 0) {
            EXPECT_EQ(cell_text(at), cell_text(leg.cell));
        }
    }
    // What the legs did: the night paid from the chest's money and the game saved; both chests
    // open and the item carried; the foe's money and experience won.
    const long purse = 40L * SAMPLE_PURSE_UNITS, start_money = std::stol("0" + states["walkway"]["g_money"]);
    EXPECT_EQ(std::stol("0" + states["inn"]["g_money"]), start_money + purse - 10L * SAMPLE_INN_SHOP_NUMBER);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/inn/VIVUZA00.DAT"));
    EXPECT_EQ(states["exit"]["g_chest_flags"], std::to_string(SAMPLE_CHEST_FLAG) + " " + std::to_string(SAMPLE_PURSE_FLAG));
    EXPECT_EQ(states["exit"]["g_inventory"],
              std::to_string(SAMPLE_CHEST_CATEGORY) + ":" + std::to_string(SAMPLE_CHEST_ITEM) + ":1");
    EXPECT_EQ(states["battle"]["g_battle_phase"], "0 0 0 0");
    EXPECT_EQ(std::stol("0" + states["battle"]["g_money"]), std::stol("0" + states["area1"]["g_money"]) + SAMPLE_FOE_MONEY);
    EXPECT_GT(std::stol("0" + states["battle"]["member0_experience"]), std::stol("0" + states["area1"]["member0_experience"]));
    // The new game: the prologue's battle over, the field again in area 24.
    EXPECT_EQ(states["new_game"]["g_area_number"], "24");
    EXPECT_EQ(states["new_game"]["g_game_mode"], "2");
    EXPECT_EQ(states["new_game"]["g_battle_phase"], "0 0 0 0");
}

}  // namespace
