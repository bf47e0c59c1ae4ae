// The sample's lettering fits the boxes that draw it: its command names, its foe's name and
// its party's names measured by the game's own printers, and a battle on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/sample_run.h"
#include "battle/actors/enemy_records.h"
#include "battle/display/battle_display.h"
#include "core/data/data_files.h"
#include "core/data/table_file.h"
#include "core/flow/settings_screen.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "menus/battle_lists/battle_lists.h"
#include "platform/packets.h"
#include "support/builders/sample_art.h"
#include "support/builders/system_sheet.h"
#include "support/builders/system_texts.h"
#include "support/builders/table_builder.h"
#include "support/files/png_read.h"
#include "support/files/temp_dir.h"
#include "support/kits/packet_trace.h"
#include "tools/sample_areas.h"

namespace {

// A text as the printers take it: its bytes up to and with its zero.
std::vector<uint8_t> text_of(const uint8_t* s, size_t size) {
    std::vector<uint8_t> t(s, s + strnlen(reinterpret_cast<const char*>(s), size));
    t.push_back(0);
    return t;
}

// What a printer put down: its glyph count and the right edge of its last cell.
struct Drawn {
    int glyphs = 0;
    int right = 0;
};

Drawn draw(bool large, uint16_t x, uint8_t limit, const std::vector<uint8_t>& text) {
    g_cur_frame = &g_frame_buffers[0];
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    if (large)
        sys_draw_text(x, 100, 0, limit, text.data());
    else
        sys_draw_small_text(x, 100, 0, limit, text.data());
    plat_link_layers_into_ot();
    Drawn d;
    for (const std::string& line : trace_ordering_table(&g_cur_frame->ot)) {
        if (line.find("glyph_quad") == std::string::npos) continue;
        d.glyphs++;
        // The corners in order top-left, top-right, ...: the second one's x is the cell's right.
        size_t at = line.find(" (");
        at = line.find(" (", at + 1);
        int right = 0;
        if (at != std::string::npos && std::sscanf(line.c_str() + at, " (%d,", &right) == 1) d.right = std::max(d.right, right);
    }
    return d;
}

// The cells a printer put down, each as [left, right) in screen units.
std::vector<std::pair<int, int>> cells(bool large, uint16_t x, const std::vector<uint8_t>& text) {
    g_cur_frame = &g_frame_buffers[0];
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    if (large)
        sys_draw_text(x, 100, 0, 255, text.data());
    else
        sys_draw_small_text(x, 100, 0, 255, text.data());
    plat_link_layers_into_ot();
    std::vector<std::pair<int, int>> out;
    for (const std::string& line : trace_ordering_table(&g_cur_frame->ot)) {
        if (line.find("glyph_quad") == std::string::npos) continue;
        const size_t first = line.find(" ("), second = line.find(" (", first + 1);
        int left = 0, right = 0;
        if (second != std::string::npos && std::sscanf(line.c_str() + first, " (%d,", &left) == 1 &&
            std::sscanf(line.c_str() + second, " (%d,", &right) == 1)
            out.push_back({left, right});
    }
    return out;
}

// Glyphs of a text of glyphs and spaces (a space moves the pen and draws nothing).
int glyph_count(const std::vector<uint8_t>& text) {
    int n = 0;
    for (size_t i = 0; i < text.size() && text[i]; i += text[i] & 0x80 || text[i] == TEXT_NAME || text[i] == TEXT_SET_ATTRIBUTE ? 2 : 1)
        n += text[i] >= TEXT_FIRST_GLYPH;
    return n;
}

// The name strings a text inserts.
int names_in(const std::vector<uint8_t>& text) {
    int n = 0;
    for (size_t i = 0; i < text.size() && text[i]; i += text[i] & 0x80 || text[i] == TEXT_NAME || text[i] == TEXT_SET_ATTRIBUTE ? 2 : 1)
        n += text[i] == TEXT_NAME;
    return n;
}

// Each box: where its text starts, the printer and its step limit, and the first column the
// text must stay left of (its frame, or what is drawn beside it).
struct Box {
    const char* name;
    bool large;
    int text_x;
    uint8_t limit;
    int bound;
};
// The command caption (a 37-unit box, text 8 in), the foe's name panel (its frame at 73, text
// 4 in, with as much room at the right), the member's status (the AP label 52 units on from
// the name) and the level-up list (the next column at 85, the name at 25).
const Box k_caption = {"command caption", true, 8, 8, 37 - 2};
const Box k_foe_panel = {"foe panel", false, 4, 8, 73 - 2};
const Box k_status = {"member status", false, 0, 5, 52};
const Box k_levels = {"level-up list", true, 25, 5, 85};

TEST(SampleLettering, EveryNameFitsItsBoxWhole) {
    TempDir dir;
    ASSERT_TRUE(tarn_write_sample_data(dir.path()));
    struct Case {
        std::string label;
        std::vector<uint8_t> text;
        const Box* box;
    };
    std::vector<Case> cases;
    // The command names from the battle's table.
    const std::vector<uint8_t> commands = tarn_file_bytes(dir.path() + "/" + "TABLES/BTLCMDS.TBL");
    TableFile table;
    const TableShape shape = {COMMAND_NAME_TABLE_FILE, COMMAND_NAME_SIZE, COMMAND_NAME_COUNT, COMMAND_NAME_COUNT};
    ASSERT_EQ(sys_parse_table(shape, commands.data(), commands.size(), &table), TBL_OK);
    for (uint32_t i = 0; i < COMMAND_NAME_COUNT; i++) {
        uint8_t record[COMMAND_NAME_SIZE];
        ASSERT_TRUE(sys_table_record(table, i, record, sizeof record));
        cases.push_back({"command " + std::to_string(i), text_of(record, sizeof record), &k_caption});
    }
    // The foe of area 1's battles, from its area file.
    const std::vector<uint8_t> groups = tarn_dat_copy(tarn_file_bytes(dir.path() + "/DAT/AREA001.DAT"), DATA_ENEMY_GROUPS);
    ASSERT_GE(groups.size(), ENEMY_GROUP_ROWS * ENEMY_GROUP_ROW_SIZE + sizeof(EnemyData));
    EnemyData foe;
    std::memcpy(&foe, &groups[ENEMY_GROUP_ROWS * ENEMY_GROUP_ROW_SIZE], sizeof foe);
    cases.push_back({"foe", text_of(foe.name, sizeof foe.name), &k_foe_panel});
    // Every member the sample's party can have.
    for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) {
        const CharacterRecord r = tbl_sample_character(i);
        for (const Box* box : {&k_status, &k_levels})
            cases.push_back({"member " + std::to_string(i), text_of(r.name, sizeof r.name), box});
    }
    for (const Case& c : cases) {
        const Drawn d = draw(c.box->large, static_cast<uint16_t>(c.box->text_x), c.box->limit, c.text);
        EXPECT_EQ(d.glyphs, glyph_count(c.text)) << c.label << " in the " << c.box->name << ": not drawn whole";
        EXPECT_GT(d.glyphs, 0) << c.label;
        EXPECT_LE(d.right, c.box->bound) << c.label << " in the " << c.box->name << " reaches " << d.right;
    }
}

// A system text of a block, as the game finds it.
std::vector<uint8_t> system_text_of(const std::vector<uint8_t>& block, uint16_t id) {
    std::memcpy(g_data_image + DATA_SYSTEM_TEXT, block.data(), block.size());
    const uint8_t* t = sys_system_text(id);
    std::vector<uint8_t> text;
    // A two-byte code's second byte may be 0 (name string 0, say): it is no end.
    for (size_t i = 0; t[i]; i++) {
        text.push_back(t[i]);
        if (t[i] == TEXT_NAME || t[i] == TEXT_SET_ATTRIBUTE) text.push_back(t[++i]);
    }
    text.push_back(0);
    return text;
}

// Every item of every category the sample's tables define has a description, in the field's
// block and in the battle's under the same id, that fits the one-line banner: the camp's text
// line, a 280-unit frame whose text starts 7 units in; an empty row's is blank.
TEST(SampleLettering, EveryItemsDescriptionFitsTheBanner) {
    TempDir dir;
    ASSERT_TRUE(tarn_write_sample_data(dir.path()));
    const std::vector<uint8_t> blocks[2] = {sample_system_texts(), sample_battle_texts()};
    ASSERT_LE(blocks[0].size(), DATA_CLUT_BACKUP - DATA_SYSTEM_TEXT);
    ASSERT_LE(blocks[1].size(), DATA_CLUT_BACKUP - DATA_SYSTEM_TEXT);
    const int counts[5] = {ITEM_COUNT, WEAPON_COUNT, ARMOUR_COUNT, ACCESSORY_COUNT, KEY_ITEM_COUNT};
    constexpr int frame_x = 20, text_x = frame_x + 7, bound = frame_x + 280 - 4;
    setenv("TARN_TABLES", dir.path().c_str(), 1);
    const char* refused = sys_load_item_tables();
    unsetenv("TARN_TABLES");
    ASSERT_EQ(refused, nullptr) << refused;
    for (int c = 0; c < 5; c++) {
        // The empty row shows record 0's: a blank line in both blocks, never text 0 (a battle's
        // first victory caption).
        const uint16_t blank = sys_item_description_id(c, 0);
        ASSERT_NE(blank, 0) << "category " << c << "'s empty row";
        for (const std::vector<uint8_t>& block : blocks) {
            const std::vector<uint8_t> text = system_text_of(block, blank);
            ASSERT_FALSE(text.empty() || text[0] == 0) << "category " << c << "'s empty row";
            EXPECT_EQ(draw(true, text_x, 255, text).glyphs, 0) << "category " << c << "'s empty row";
        }
        for (int id = 1; id < counts[c]; id++) {
            const uint16_t text_id = sys_item_description_id(c, id);
            ASSERT_NE(text_id, 0) << "category " << c << " item " << id << " has no description";
            for (const std::vector<uint8_t>& block : blocks) {
                const std::vector<uint8_t> text = system_text_of(block, text_id);
                const Drawn d = draw(true, text_x, 255, text);
                EXPECT_GT(d.glyphs, 0) << "category " << c << " item " << id;
                EXPECT_EQ(d.glyphs, glyph_count(text)) << "category " << c << " item " << id;
                EXPECT_LE(d.right, bound) << "category " << c << " item " << id << ": text " << text_id;
            }
        }
    }
}

// The levels window after a battle: the name at 25, text 21 from 85, the next level ("%2d") at
// 133 and the experience still needed ("%6d") at 227, in a frame from 20 to 300. The text's
// glyphs stay clear of both numbers; at level 99 text 65 stands alone in the row.
TEST(SampleLettering, TheLevelRowsWordsStandClearOfItsNumbers) {
    const std::vector<uint8_t> block = sample_battle_texts();
    const std::vector<uint8_t> row = system_text_of(block, 21);
    const std::vector<std::pair<int, int>> drawn = cells(true, 85, row);
    EXPECT_EQ(static_cast<int>(drawn.size()), glyph_count(row));
    int before = 0, after = 0;
    for (const auto& [left, right] : drawn) {
        EXPECT_GE(left, 85);
        EXPECT_LE(right, 296);
        EXPECT_TRUE(right <= 133 || left >= 133 + 2 * 12) << "over the level at " << left << ".." << right;
        EXPECT_TRUE(right <= 227 || left >= 227 + 6 * 12) << "over the experience at " << left << ".." << right;
        (right <= 133 ? before : after)++;
    }
    EXPECT_GT(before, 0) << "nothing says what the level number is";
    EXPECT_GT(after, 0) << "nothing says what the experience is";
    // The words as the glyph set letters them: "To Lv" before the level, "needs EXP" after it.
    const std::string words = sample_cell_word_notation("To Lv") + "  " + sample_cell_word_notation("needs EXP");
    EXPECT_EQ(row, glyph_text(words));
    const std::vector<uint8_t> top = system_text_of(block, 65);
    const std::vector<std::pair<int, int>> highest = cells(true, 85, top);
    ASSERT_FALSE(highest.empty());
    EXPECT_LE(highest.back().second, 296);
}

// The flee's captions and the equipment box's help lines in the battle's wide frame (text from
// 24, its right side at 297), and the Arts screen's genes command in the camp's text line (text
// from 27 in a frame to 300): each whole on one line. The equipment box's two buttons, 45 units
// wide and 48 apart, letter their choices from 10 units in, clear of the button's right side, and
// not alike.
TEST(SampleLettering, TheFleeRoundEndAndRisingCaptionsTheEquipmentBoxAndTheGenesCommandFitTheirFrames) {
    struct Line {
        bool battle;
        uint16_t id;
        int text_x, bound;
    };
    std::vector<Line> lines = {{true, 15, 24, 295}, {true, 16, 24, 295}, {true, 47, 24, 295}, {true, 48, 24, 295},
                               {true, 49, 24, 295}, {true, 50, 24, 295}, {false, 38, 27, 296}};
    // The captions of a member back on its feet and of the round's end, with a name of five
    // letters (the longest the sample's records hold) in name string 0.
    for (uint16_t id = 25; id <= 45; id++)
        if (id != 36) lines.push_back({true, id, 24, 295});
    const std::vector<uint8_t> name = glyph_text("Kappa");
    std::memset(g_name_strings[0], 0, NAME_STRING_SIZE);
    std::memcpy(g_name_strings[0], name.data(), name.size());
    for (const Line& l : lines) {
        SCOPED_TRACE((l.battle ? "battle text " : "system text ") + std::to_string(l.id));
        const std::vector<uint8_t> text = system_text_of(l.battle ? sample_battle_texts() : sample_system_texts(), l.id);
        EXPECT_EQ(std::find(text.begin(), text.end(), TEXT_NEW_LINE), text.end()) << "not one line";
        const Drawn d = draw(true, static_cast<uint16_t>(l.text_x), 255, text);
        EXPECT_GT(d.glyphs, 0);
        EXPECT_EQ(d.glyphs, glyph_count(text) + names_in(text) * glyph_count(name)) << "not drawn whole";
        EXPECT_LE(d.right, l.bound);
    }
    g_name_strings[0][0] = 0;
    TempDir dir;
    ASSERT_TRUE(tarn_write_sample_data(dir.path()));
    setenv("TARN_TABLES", dir.path().c_str(), 1);
    const char* refused = menu_load_battle_list_table();
    unsetenv("TARN_TABLES");
    ASSERT_EQ(refused, nullptr) << refused;
    const std::vector<uint8_t> labels[2] = {text_of(g_battle_list_table.yes_label, BATTLE_LIST_TEXT_SIZE),
                                            text_of(g_battle_list_table.no_label, BATTLE_LIST_TEXT_SIZE)};
    EXPECT_NE(labels[0], labels[1]);
    for (int i = 0; i < 2; i++) {
        const int button = 100 + 48 * i;
        const Drawn d = draw(true, static_cast<uint16_t>(button + 10), BATTLE_LIST_TEXT_SIZE, labels[i]);
        EXPECT_GT(d.glyphs, 0) << "button " << i;
        EXPECT_EQ(d.glyphs, glyph_count(labels[i])) << "button " << i << ": not drawn whole";
        EXPECT_LE(d.right, button + 45 - 2) << "button " << i << "'s label runs over its side";
    }
}

// The settings screen's texts as the sample writes them into `dir`; `table` reads from `bytes`.
bool read_sample_settings_texts(const TempDir& dir, std::vector<uint8_t>* bytes, TableFile* table) {
    if (!tarn_write_sample_data(dir.path())) return false;
    *bytes = tarn_file_bytes(dir.path() + "/TABLES/SETTLBL.TBL");
    const TableShape shape = {SETTINGS_TEXT_TABLE_FILE, SETTINGS_TEXT_SIZE, SETTINGS_TEXT_COUNT, SETTINGS_TEXT_COUNT};
    return sys_parse_table(shape, bytes->data(), bytes->size(), table) == TBL_OK;
}

// The settings screen's option list at (28, 64): each row's values from x 124, 40 units apart;
// the current value under the cursor is drawn with the large printer, the others with the small.
// Enlarged, a value stays left of its neighbour, and the last inside the frame (20 to 300).
TEST(SampleLettering, EachSettingValueFitsBesideItsNeighboursWhenEnlarged) {
    TempDir dir;
    std::vector<uint8_t> bytes;
    TableFile table;
    ASSERT_TRUE(read_sample_settings_texts(dir, &bytes, &table));
    const int values_by_row[5] = {3, 4, 4, 2, 2};  // text speed, window colour, background, option, auto-run
    constexpr int list_x = 28, first = list_x + 96, step = 40, frame_right = 300;
    for (int row = 0; row < 5; row++) {
        const int n = values_by_row[row];
        for (int v = 0; v < n; v++) {
            uint8_t record[SETTINGS_TEXT_SIZE];
            ASSERT_TRUE(sys_table_record(table, static_cast<uint32_t>(SETTINGS_TEXT_VALUES + SETTINGS_VALUE_SLOTS * row + v),
                                         record, sizeof record));
            const std::vector<uint8_t> text = text_of(record, sizeof record);
            const int x = first + step * v, next = v + 1 < n ? x + step : frame_right - 4;
            for (bool large : {true, false}) {
                const std::vector<std::pair<int, int>> drawn = cells(large, static_cast<uint16_t>(x), text);
                ASSERT_FALSE(drawn.empty()) << "row " << row << " value " << v;
                EXPECT_EQ(static_cast<int>(drawn.size()), glyph_count(text)) << "row " << row << " value " << v;
                EXPECT_LE(drawn.back().second, next) << "row " << row << " value " << v << (large ? " enlarged" : "")
                                                     << " runs into what follows";
            }
        }
    }
}

// The settings screen's button list: each action's name at 168, the divider at 232, the symbol
// of the action's button at 248 and the key's letter (the 12 x 12 ASCII font) at 272, all with
// the large printer, in a box to 292. The name stays left of the divider, the divider left of
// the symbol, the symbol left of the letter; the six names and the six symbols differ.
TEST(SampleLettering, TheButtonListsTextsStandInTheirColumns) {
    TempDir dir;
    std::vector<uint8_t> bytes;
    TableFile table;
    ASSERT_TRUE(read_sample_settings_texts(dir, &bytes, &table));
    auto text = [&table](int i) {
        uint8_t record[SETTINGS_TEXT_SIZE];
        EXPECT_TRUE(sys_table_record(table, static_cast<uint32_t>(i), record, sizeof record));
        return text_of(record, sizeof record);
    };
    struct Column {
        const char* what;
        int first, count, x, bound, most_glyphs;
    };
    const Column columns[3] = {{"action", SETTINGS_TEXT_ACTIONS, 6, 168, 232, 5},
                               {"divider", SETTINGS_TEXT_DIVIDER, 1, 232, 248, 1},
                               {"button", SETTINGS_TEXT_BUTTONS, 6, 248, 272, 2}};
    for (const Column& c : columns) {
        std::vector<std::vector<uint8_t>> seen;
        for (int i = c.first; i < c.first + c.count; i++) {
            SCOPED_TRACE(std::string(c.what) + " text " + std::to_string(i));
            const std::vector<uint8_t> t = text(i);
            const std::vector<std::pair<int, int>> drawn = cells(true, static_cast<uint16_t>(c.x), t);
            ASSERT_FALSE(drawn.empty());
            EXPECT_EQ(static_cast<int>(drawn.size()), glyph_count(t)) << "not drawn whole";
            EXPECT_LE(static_cast<int>(drawn.size()), c.most_glyphs);
            EXPECT_LE(drawn.back().second, c.bound) << "runs into the next column";
            for (const std::vector<uint8_t>& other : seen) EXPECT_NE(t, other) << "two of them read alike";
            seen.push_back(t);
        }
    }
}

bool near_colour(uint32_t px, uint16_t c, int tolerance = 12) {
    const int want[3] = {(c & 31) * 255 / 31, ((c >> 5) & 31) * 255 / 31, ((c >> 10) & 31) * 255 / 31};
    for (int i = 0; i < 3; i++) {
        const int got = static_cast<int>((px >> (8 * i)) & 255);
        if (std::abs(got - want[i]) > tolerance) return false;
    }
    return true;
}

int letter_pixels(const std::vector<uint32_t>& px, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) n += near_colour(px[y * 640 + x], system_text_colour(0));
    return n;
}

// Area 1's battle at its first member's command menu: "Attack" inside its caption box (108,
// 122 to 145 in the game's 320 x 240), none of its letters past the box toward the leader.
TEST(SampleLettering, TheBattlesCaptionStaysInsideItsBoxOnScreen) {
    TempDir dir;
    const SampleRun run = area_1_battle_run(dir, "lettering", "", 860, "850");
    play_sample_runs({run});
    const std::string& shots = run.shots;
    std::map<std::string, std::string> state = tarn_read_state_dump(run.state);
    ASSERT_EQ(state["g_game_mode"], "5");
    ASSERT_EQ(state["g_battle_phase"].substr(0, 4), "1 2 ") << state["g_battle_phase"];
    std::vector<uint32_t> px;
    ASSERT_TRUE(read_png(shots + "/shot_00850.png", &px));
    const int top = 2 * 122, bottom = 2 * (122 + 18), left = 2 * 108, right = 2 * (108 + 37);
    EXPECT_GT(letter_pixels(px, left, top, right, bottom), 40);
    EXPECT_EQ(letter_pixels(px, right + 2, top, right + 14, bottom), 0);
    EXPECT_EQ(letter_pixels(px, left - 30, top, left, bottom), 0);
}

// The same battle fought with the automatic command: the victory caption ends with its '!' (the
// last of 18 glyphs from x 24, so in the cell at 228 to 240, with nothing after it), and the
// levels row shows its words between its numbers ("To Lv" from 85 before the level at 133,
// "needs EXP" from 157 before the experience at 227).
TEST(SampleLettering, TheVictoryCaptionKeepsItsExclamationMarkAndTheLevelsRowItsWords) {
    TempDir dir;
    std::string pad = "860 down 0x1E\n862 down 0x2F\n864 up 0x2F\n864 up 0x1E\n";  // A held, V: the automatic command
    for (int pass : {950, 995, 1040}) pad += std::to_string(pass) + " down 0x2F\n" + std::to_string(pass + 2) + " up 0x2F\n";
    const std::string shots = play_area_1_battle(dir, "lettering_victory", pad, 1060, "985,1050");
    std::vector<uint32_t> px;
    ASSERT_TRUE(read_png(shots + "/shot_00985.png", &px));
    EXPECT_GT(letter_pixels(px, 2 * 24, 2 * 20, 2 * 228, 2 * 34), 400) << "no caption";
    EXPECT_GT(letter_pixels(px, 2 * 228, 2 * 20, 2 * 240, 2 * 34), 6) << "the caption's '!' is not drawn";
    EXPECT_EQ(letter_pixels(px, 2 * 240, 2 * 20, 2 * 290, 2 * 34), 0);
    ASSERT_TRUE(read_png(shots + "/shot_01050.png", &px));
    const int top = 2 * 44, bottom = 2 * 58;
    EXPECT_GT(letter_pixels(px, 2 * 85, top, 2 * 133, bottom), 30) << "no words before the level";
    EXPECT_GT(letter_pixels(px, 2 * 157, top, 2 * 227, bottom), 30) << "no words before the experience";
}

// The same battle's item list, the bag empty: the help line of its empty rows is blank (record
// 0's description), not the battle's text 0, its first victory caption.
TEST(SampleLettering, TheBattlesItemListLeavesTheHelpLineOfAnEmptyRowBlank) {
    TempDir dir;
    // Down held, V: the item command.
    const std::string shots =
        play_area_1_battle(dir, "lettering_items", "900 down 0xD0\n910 down 0x2F\n912 up 0x2F\n914 up 0xD0\n", 980, "970");
    std::vector<uint32_t> px;
    ASSERT_TRUE(read_png(shots + "/shot_00970.png", &px));
    EXPECT_GT(letter_pixels(px, 2 * 130, 2 * 66, 2 * 190, 2 * 80), 40) << "the list's title: the list is not open";
    EXPECT_EQ(letter_pixels(px, 2 * 24, 2 * 20, 2 * 290, 2 * 34), 0) << "the help line of an empty row is not blank";
}

// A 0x00RRGGBB pixel of the body colour of text attribute 0 (white) or 2 (the highlight).
bool letter_ink(uint32_t px) {
    for (int attribute : {0, 2}) {
        const uint16_t c = system_text_colour(attribute);
        bool near = true;
        for (int i = 0; i < 3; i++)
            near = near && std::abs(static_cast<int>((px >> (16 - 8 * i)) & 255) - ((c >> (5 * i)) & 31) * 255 / 31) <= 24;
        if (near) return true;
    }
    return false;
}

// The button list on screen, from the start menu's Settings (its cursor on the first action):
// every row's name, divider, symbol and letter show, and nothing is drawn in the gaps between
// them (x 229 to 232, 244 to 248 and 260 to 272, in the game's units).
TEST(SampleLettering, TheButtonListsColumnsStandApartOnScreen) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    dir.write("pad.txt", "60 down 0x1C\n62 up 0x1C\n300 down 0x1C\n302 up 0x1C\n400 down 0xD0\n402 up 0xD0\n"
                         "420 down 0x1C\n422 up 0x1C\n520 down 0xC8\n522 up 0xC8\n540 down 0x2F\n542 up 0x2F\n");
    const std::string shots = tarn_fresh_shots("lettering_buttons");
    const TarnOutcome o = tarn_run(data, "TARN_PASSES=570 TARN_PAD_SCRIPT='" + dir.path() +
                                             "/pad.txt' TARN_SCREENSHOTS=560 TARN_SCREENSHOT_DIR='" + shots + "'");
    ASSERT_EQ(o.code, 0) << o.output;
    std::vector<uint32_t> px;
    ASSERT_TRUE(read_png(shots + "/shot_00560.png", &px));
    ASSERT_EQ(px.size(), 640u * 480u);
    auto ink = [&px](int x0, int x1, int y) {
        int n = 0;
        for (int j = 2 * y; j < 2 * (y + 13); j++)
            for (int i = 2 * x0; i < 2 * x1; i++) n += letter_ink(px[static_cast<size_t>(j) * 640 + i]);
        return n;
    };
    for (int row = 0; row < 6; row++) {
        SCOPED_TRACE("row " + std::to_string(row));
        const int y = 98 + 18 * row;
        EXPECT_GT(ink(168, 229, y), 60) << "no name";
        EXPECT_GT(ink(232, 244, y), 4) << "no divider";
        EXPECT_GT(ink(248, 260, y), 20) << "no symbol";
        EXPECT_GT(ink(272, 284, y), 20) << "no letter";
        EXPECT_EQ(ink(229, 232, y), 0) << "the name reaches the divider";
        EXPECT_EQ(ink(244, 248, y), 0) << "the divider reaches the symbol";
        EXPECT_EQ(ink(260, 272, y), 0) << "the symbol reaches the letter";
    }
}

}  // namespace
