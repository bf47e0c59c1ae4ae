// The sample's lettering fits the boxes that draw it: its command names, its foe's name and
// its party's names measured by the game's own printers, and a battle on screen.
#include <gtest/gtest.h>

#include <cstdio>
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
#include "core/ui/text.h"
#include "platform/packets.h"
#include "support/builders/system_sheet.h"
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

// Glyphs of a text of glyphs and spaces (a space moves the pen and draws nothing).
int glyph_count(const std::vector<uint8_t>& text) {
    int n = 0;
    for (size_t i = 0; i < text.size() && text[i]; i += text[i] & 0x80 ? 2 : 1) n += text[i] >= TEXT_FIRST_GLYPH;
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
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    write_sample_save_at(data, 1, SAMPLE_ARRIVAL_X, SAMPLE_ARRIVAL_Z);
    dir.write("pad.txt", std::string(k_sample_continue) + "620 down 0x51\n720 up 0x51\n");
    const std::string shots = TARN_BINARY_DIR "/screenshots/lettering";
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots);
    const std::string dump = dir.path() + "/state.txt";
    const TarnOutcome o = tarn_run(data, "TARN_PASSES=860 TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_SCREENSHOTS=850 TARN_SCREENSHOT_DIR='" +
                                         shots + "' TARN_STATE_DUMP='" + dump + "'");
    ASSERT_EQ(o.code, 0) << o.output;
    std::map<std::string, std::string> state = tarn_read_state_dump(dump);
    ASSERT_EQ(state["g_game_mode"], "5");
    ASSERT_EQ(state["g_battle_phase"].substr(0, 4), "1 2 ") << state["g_battle_phase"];
    std::vector<uint32_t> px;
    ASSERT_TRUE(read_png(shots + "/shot_00850.png", &px));
    const int top = 2 * 122, bottom = 2 * (122 + 18), left = 2 * 108, right = 2 * (108 + 37);
    EXPECT_GT(letter_pixels(px, left, top, right, bottom), 40);
    EXPECT_EQ(letter_pixels(px, right + 2, top, right + 14, bottom), 0);
    EXPECT_EQ(letter_pixels(px, left - 30, top, left, bottom), 0);
}

}  // namespace
