// The sample's texts keep every character they are written with: the encoder gives each one a
// glyph or refuses it, every text the sample's writers encode reaches glyphs that the sample's
// set letters, and the items' descriptions say what the game does with them. Every text the
// sample's screens look up is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "app/sample_run.h"
#include "core/data/data_files.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "support/builders/gameloop_sample_files.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/sample_art.h"
#include "support/builders/sample_party.h"
#include "support/builders/sample_save.h"
#include "support/builders/system_texts.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"
#include "tools/sample_areas.h"
#include "tools/sample_battle.h"
#include "tools/sample_ending.h"

namespace {

TEST(SampleTexts, TheEncoderGivesEveryCharacterItsGlyphOrRefusesIt) {
    // The one-byte range, then the punctuation it leaves out as the first two-byte glyphs.
    EXPECT_EQ(glyph_text("A&~"), (std::vector<uint8_t>{'A', '&', '~', 0}));
    EXPECT_EQ(glyph_text("won!"), (std::vector<uint8_t>{'w', 'o', 'n', 0x80, GLYPH_PUNCTUATION_FIRST, 0}));
    for (int k = 0; k < 5; k++) {
        const std::vector<uint8_t> text = glyph_text(std::string(1, GLYPH_PUNCTUATION[k]));
        ASSERT_EQ(text.size(), 3u);
        const uint16_t glyph = sys_text_glyph(text.data());
        EXPECT_EQ(glyph, GLYPH_PUNCTUATION_FIRST + k);
        EXPECT_EQ(glyph_of_character(GLYPH_PUNCTUATION[k]), glyph);
    }
    EXPECT_EQ(glyph_text("a b\nc{c:2}d{/c}{n:3}{g:2560}{b:22}"),
              (std::vector<uint8_t>{'a', 32, 'b', 1, 'c', 5, 2, 'd', 6, 7, 3, 0x8A, 0x00, 22, 0}));
    // What has no glyph stops the program, with the text named.
    for (const char* bad : {"tab\there", "caf\xC3\xA9", "del\x7F", "open { brace", "{g:32768}", "{q:1}", "{c:}", "{b:256}"})
        EXPECT_DEATH(glyph_text(bad), "glyph_text: .*") << bad;
}

std::vector<uint8_t> chunk_payload(const std::vector<uint8_t>& b, uint8_t kind) {
    auto u32 = [&b](size_t at) {
        return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
    };
    for (size_t at = 0; at + 16 <= b.size();) {
        const uint32_t size = u32(at + 8);
        if (at + 16 + size > b.size()) break;
        if (b[at] == kind) return {b.begin() + at + 16, b.begin() + at + 16 + size};
        at += 16 + size;
    }
    return {};
}

// Inked texels of glyph n of a set (24 x 24, 4 bits a texel): its letters' body colour.
int glyph_ink(const std::vector<uint8_t>& set, int n) {
    constexpr size_t GLYPH_BYTES = 24 * 12;
    if (static_cast<size_t>(n + 1) * GLYPH_BYTES > set.size()) return -1;
    int ink = 0;
    for (size_t i = 0; i < GLYPH_BYTES; i++) {
        const uint8_t b = set[static_cast<size_t>(n) * GLYPH_BYTES + i];
        ink += (b & 15) == GLYPH_BODY;
        ink += (b >> 4) == GLYPH_BODY;
    }
    return ink;
}

// Every text the sample's writers encode (system texts of the field and the battle, area
// messages, table texts, names) reaches a glyph that the sample's set, as the tool letters it
// with the real font, draws.
TEST(SampleTexts, EveryCharacterOfTheSamplesTextsReachesALetteredGlyph) {
    TempDir tool;
    ASSERT_TRUE(tarn_write_sample_data(tool.path()));
    const std::vector<uint8_t> set = chunk_payload(tarn_file_bytes(tool.path() + "/DAT/FIRST.DAT"), 3);
    ASSERT_EQ(set.size(), static_cast<size_t>(sample_glyph_count()) * 24 * 12);

    TempDir dir;
    std::filesystem::create_directories(dir.path() + "/DAT");
    std::vector<EncodedCharacter> seen;
    glyph_text_watch(&seen);
    const bool written = tbl_write_sample_tables(dir.path()) && sample_write_areas(dir.path()) &&
                         sample_write_party(dir.path()) && gameloop_write_sample_files(dir.path(), block_text) &&
                         sample_write_battle_files(dir.path(), block_text) &&
                         sample_write_ending_files(dir.path(), block_text) && !sample_slice_save().file().empty();
    glyph_text_watch(nullptr);
    ASSERT_TRUE(written);
    ASSERT_GT(seen.size(), 1000u);
    std::string characters;
    bool exclamation = false;
    for (const EncodedCharacter& e : seen) {
        exclamation |= e.character == '!';
        const std::string what = e.character ? std::string("'") + e.character + "'" : "a glyph code";
        ASSERT_GT(glyph_ink(set, e.glyph), 0) << what << " reaches glyph " << e.glyph << ", which the set does not letter";
        if (e.character && characters.find(e.character) == std::string::npos) characters += e.character;
    }
    EXPECT_TRUE(exclamation) << "the victory captions end with '!'";
    // The system texts hold no byte that the printers never see: the encoder wrote them all.
    for (const std::vector<uint8_t>& block : {sample_system_texts(), sample_battle_texts()}) {
        auto u16 = [&block](size_t at) { return static_cast<size_t>(block[at] | block[at + 1] << 8); };
        for (size_t bank = 0; bank < 4; bank++) {
            const size_t start = u16(4 * bank) | u16(4 * bank + 2) << 16;
            for (size_t id = 0, ids = u16(start) / 2; id < ids; id++) {
                ids = std::min(ids, u16(start + 2 * id) / 2);
                const uint8_t* t = block.data() + start + u16(start + 2 * id);
                for (size_t i = 0; t[i]; i += t[i] >= 0x80 || t[i] == 5 || t[i] == 7 ? 2 : 1) {
                    const uint8_t b = t[i];
                    EXPECT_FALSE((b >= 2 && b <= 4) || (b >= 8 && b <= 31) || (b >= 33 && b <= 37))
                        << "system text " << (bank << 14 | id) << " has byte " << int{b};
                }
            }
        }
    }
}

// A category-0 item's description says what using it does, where that is a number of HP or AP
// given back to the one it is used on: the game's own item use shows it.
TEST(SampleTexts, TheItemsDescriptionsSayWhatTheirUseDoes) {
    TempDir dir;
    ASSERT_TRUE(tarn_write_sample_data(dir.path()));
    setenv("TARN_TABLES", dir.path().c_str(), 1);
    const char* refused = sys_load_item_tables();
    unsetenv("TARN_TABLES");
    ASSERT_EQ(refused, nullptr) << refused;
    int checked = 0;
    for (int id = 1; id < ITEM_COUNT; id++) {
        const std::string says = sample_item_description_text(sys_item_description_id(0, id));
        ASSERT_FALSE(says.empty()) << "item " << id;
        int amount = 0;
        enum { HP, AP, ALL_HP, NONE, OTHER } kind = OTHER;
        if (std::sscanf(says.c_str(), "Heals %d HP.", &amount) == 1 && says == "Heals " + std::to_string(amount) + " HP.") kind = HP;
        else if (std::sscanf(says.c_str(), "Restores %d AP.", &amount) == 1) kind = AP;
        else if (says == "Heals all HP.") kind = ALL_HP;
        else if (says == "Of no use.") kind = NONE;
        if (kind == OTHER) continue;
        CharacterRecord& r = g_character_records[0];
        r = tbl_sample_character(0);
        r.current.max_hp = r.base.max_hp = 500;
        r.current.max_ap = r.base.max_ap = 500;
        r.hp = 1;
        r.ap = 1;
        const uint8_t result = sys_use_item(0, static_cast<uint8_t>(id), false);
        SCOPED_TRACE("item " + std::to_string(id) + ": \"" + says + "\"");
        EXPECT_EQ(result, kind == NONE ? ITEM_NOT_USABLE : ITEM_USED);
        EXPECT_EQ(r.hp, kind == HP ? 1 + amount : kind == ALL_HP ? 500 : 1);
        EXPECT_EQ(r.ap, kind == AP ? 1 + amount : 1);
        checked++;
    }
    EXPECT_GT(checked, 60);
    // Past the game's table no routine: such an id is described as of no use.
    EXPECT_EQ(sys_item_use_routine(ITEM_COUNT), 0);
    EXPECT_EQ(sys_item_use_routine(255), 0);
    EXPECT_EQ(sample_item_description_text(sample_item_description(0, ITEM_COUNT)), "Of no use.");
}

// Keys pressed one after another from `pass`, `step` passes apart.
std::string presses(int pass, std::initializer_list<Key> keys, int step = 25) {
    std::string pad;
    for (Key k : keys) {
        pad += pad_press(pass, k);
        pass += step;
    }
    return pad;
}

// The camp menu opened (Z) on the sample's save at the walkway's start, `right` presses along its
// main list; `after` plays on from pass 720, the entry under the cursor.
SampleRun camp_run(const TempDir& dir, const std::string& name, int right, const std::string& after, int passes,
                   const std::string& shots_at) {
    std::string pad = std::string(k_sample_continue) + pad_press(620, KEY_Z);
    for (int i = 0; i < right; i++) pad += pad_press(690 + 6 * i, KEY_RIGHT);
    return sample_run(dir, name, pad + after, passes, shots_at, 0, SAMPLE_WALK_FROM_X, SAMPLE_WALK_FROM_Z);
}

// Every text a screen of the sample looks up is there: the real program, which names each empty
// or missing text it looks up on standard error, played through the screens and their commands
// that README's paths (readme_paths_test.cpp) and the flee and equipment box of
// sample_battle_texts_test.cpp leave out. The numbers checked are the ones the screens' code asks
// for; a screen no run reaches is not checked.
TEST(SampleTexts, EveryTextTheSamplesScreensLookUpIsThere) {
    TempDir dir;
    struct Path {
        SampleRun run;
        const char* mode;  // g_game_mode at the end: the run stayed where it was going
    };
    // Right through a list's four kinds, back one, and out.
    const std::initializer_list<Key> through_the_kinds = {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_LEFT, KEY_X};
    const Path paths[] = {
        // The ability list through its four kinds, then back; the item list through its
        // categories, then back; observe, confirmed, and the round it starts.
        {area_1_battle_run(dir, "texts_battle_lists",
                           pad_battle_command(860, KEY_UP) + presses(920, through_the_kinds, 20) +
                               pad_battle_command(1070, KEY_DOWN) + presses(1120, through_the_kinds, 20) +
                               pad_battle_command(1270, KEY_LEFT) + pad_press(1300, KEY_V),
                           1420, "940,1130,1290,1400"),
         "5"},
        // The camp's Items: use, arrange (the kind, the rule), throw away, key items.
        {camp_run(dir, "texts_camp_items", 0,
                  presses(720, {KEY_V, KEY_V, KEY_X, KEY_RIGHT, KEY_V, KEY_V, KEY_X, KEY_X, KEY_RIGHT, KEY_V, KEY_X,
                                KEY_RIGHT, KEY_V, KEY_X}),
                  1100, "760,860,985,1060"),
         "3"},
        // Arts: use (the member, the list), arrange (the list, the rule), share (the member, the
        // list), the genes.
        {camp_run(dir, "texts_camp_arts", 1,
                  presses(720, {KEY_V, KEY_V, KEY_V, KEY_X, KEY_X, KEY_RIGHT, KEY_V, KEY_V, KEY_X, KEY_X, KEY_RIGHT, KEY_V,
                                KEY_V, KEY_X, KEY_X, KEY_RIGHT, KEY_V}),
                  1200, "785,910,1035,1110,1190"),
         "3"},
        // Equip: each of its four commands and its member choice.
        {camp_run(dir, "texts_camp_equip", 2,
                  presses(720, {KEY_V, KEY_V, KEY_X, KEY_RIGHT, KEY_V, KEY_X, KEY_RIGHT, KEY_V, KEY_X, KEY_RIGHT,
                                KEY_V, KEY_X}),
                  1050, "760,860,960,1040"),
         "3"},
        // Order: its commands and what each opens.
        {camp_run(dir, "texts_camp_order", 3, presses(720, {KEY_V, KEY_V, KEY_X, KEY_RIGHT, KEY_V, KEY_X}), 900,
                  "760,860"),
         "3"},
        // Setup down every row of its list, auto-run turned on at its row, and over to the
        // defaults beside OK.
        {camp_run(dir, "texts_camp_setup", 5,
                  pad_press(720, KEY_V) + presses(800, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_RIGHT,
                                                        KEY_DOWN, KEY_DOWN, KEY_RIGHT}, 30),
                  1080, "960,1070"),
         "3"},
    };
    std::vector<SampleRun> runs;
    for (const Path& p : paths) runs.push_back(p.run);
    const std::vector<TarnOutcome> outcomes = play_sample_runs(runs);
    for (size_t i = 0; i < std::size(paths); i++) {
        SCOPED_TRACE(paths[i].run.shots);
        EXPECT_EQ(tarn_missing_text_lines(outcomes[i].output), "");
        EXPECT_EQ(tarn_read_state_dump(paths[i].run.state)["g_game_mode"], paths[i].mode);
    }
}

}  // namespace
