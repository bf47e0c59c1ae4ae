// The sample's battle pictures through the real program: the word a damage number shows in its
// place (the filled-up word of a full heal, the miss word of a blow that misses) and, after a
// lost battle, the game-over screen drawn from the sample's defeat file, which leaves alone the
// video memory that the screen still draws from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/sample_run.h"
#include "battle/display/battle_display.h"
#include "core/data/data_files.h"
#include "core/data/table_file.h"
#include "core/flow/boot.h"
#include "core/media/palettes.h"
#include "platform/files.h"
#include "platform/gfx/vram.h"
#include "support/builders/sample_party.h"

namespace {

// Offsets in the save's game state: character record 0 (Alpha) and its HP, its two stat blocks
// (current and base) with a stat's place in them, and inventory entry 0 of the items.
constexpr int RECORD_0 = 0x090, RECORD_HP = 24, RECORD_STAT_BLOCKS[2] = {32, 64};
constexpr int STAT_ATTACK = 4, STAT_DEFENCE = 6, STAT_EVADE = 27;
constexpr int ITEM_0_ID = 0x774, ITEM_0_COUNT = 0x774 + 512;
constexpr uint8_t ITEM_FULL_HEAL = 5;  // the Elixir: HP filled up to the maximum
constexpr int FILE_BATTLE = 210, FILE_DEFEAT = 206;

SaveBuilder& set_stat(SaveBuilder& save, int stat, uint16_t value, bool byte) {
    for (int block : RECORD_STAT_BLOCKS) {
        if (byte) save.u8(RECORD_0 + block + stat, static_cast<uint8_t>(value));
        else save.u16(RECORD_0 + block + stat, value);
    }
    return save;
}

// The data files of `data` read into the test's own video memory and data image.
void use_data(const std::string& data) { g_drive_prefix = data + "/"; }

// ---- The battle's words

// Texel (u, v) of the 4-bit system sheet at (960, 0).
int sheet_texel(int u, int v) { return g_vram.pixels[v * VRAM_WIDTH + 960 + u / 4] >> (4 * (u % 4)) & 15; }

constexpr int WORD_W = 24, WORD_H = 8, WORD_COUNT = 3;

// Lighter than any ground and any shadow: the lettering's body or its edge.
bool light(uint32_t px) { return std::min({px >> 16 & 255, px >> 8 & 255, px & 255}) > 120; }

// How well battle word n (24 x 8 texels at u 104 + 24 n, v 208 of the sheet, drawn at twice the
// size) matches the picture at its best place with its top-left inside the box (x0, y0)-(x1,
// y1) of the game's screen: the share of the word's lettering pixels (texels 1 and 3, the body
// and its edge) and of the picture's light pixels in its place that have one of the other kind
// within a pixel, which the screen's filtering may move an edge by.
double word_match(const std::vector<uint32_t>& px, int n, int x0, int y0, int x1, int y1) {
    constexpr int W = 2 * WORD_W, H = 2 * WORD_H;
    bool ink[H][W];
    for (int j = 0; j < H; j++)
        for (int i = 0; i < W; i++) {
            const int texel = sheet_texel(104 + WORD_W * n + i / 2, 208 + j / 2);
            ink[j][i] = texel == 1 || texel == 3;
        }
    auto near = [](const bool (&grid)[H][W], int i, int j) {
        for (int dj = -1; dj <= 1; dj++)
            for (int di = -1; di <= 1; di++)
                if (i + di >= 0 && i + di < W && j + dj >= 0 && j + dj < H && grid[j + dj][i + di]) return true;
        return false;
    };
    double best = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            bool shown[H][W];
            for (int j = 0; j < H; j++)
                for (int i = 0; i < W; i++) shown[j][i] = light(px[static_cast<size_t>(2 * y + j) * 640 + 2 * x + i]);
            int matched = 0, all = 0;
            for (int j = 0; j < H; j++)
                for (int i = 0; i < W; i++) {
                    if (ink[j][i]) all++, matched += near(shown, i, j);
                    if (shown[j][i]) all++, matched += near(ink, i, j);
                }
            if (all) best = std::max(best, static_cast<double>(matched) / all);
        }
    return best;
}

// Alpha at 60 of its 100 HP with an Elixir, and out of reach of any blow (evasion 100): the first
// round's Elixir fills its HP up and the foe's attack misses. Over Alpha (at about (235, 60))
// the filled-up word shows, then the miss word, each the sheet's word and no other (the
// pictures: screenshots/battle_words/).
TEST(SampleBattlePictures, AFullHealShowsTheFilledUpWordAndAMissTheMissWord) {
    TempDir dir;
    SaveBuilder save = sample_slice_save();
    save.u16(RECORD_0 + RECORD_HP, 60).u8(ITEM_0_ID, ITEM_FULL_HEAL).u8(ITEM_0_COUNT, 1);
    set_stat(save, STAT_EVADE, 100, true);
    // Down held and V: the item command; V on the list's first row, the Elixir, and V on Alpha.
    const std::string pad = "860 down " + std::to_string(KEY_DOWN) + "\n" + pad_press(870, KEY_V) + "874 up " +
                            std::to_string(KEY_DOWN) + "\n" + pad_press(900, KEY_V) + pad_press(930, KEY_V);
    const SampleRun run = area_1_battle_run(dir, "battle_words", pad, 1190, "1092,1178", save);
    play_sample_runs({run});
    const std::string& shots = run.shots;
    std::map<std::string, std::string> state = tarn_read_state_dump(run.state);
    EXPECT_EQ(state["g_game_mode"], "5");
    EXPECT_EQ(state["g_inventory"], "") << "the Elixir was not used";

    // The words as the battle's files letter them.
    use_data(run.run.folder);
    ASSERT_EQ(sys_load_dat_file(DAT_FILE_FIRST), DAT_LOAD_OK);
    ASSERT_EQ(sys_load_dat_file(FILE_BATTLE), DAT_LOAD_OK);
    g_drive_prefix.clear();
    struct Case {
        int pass;
        int word;
        const char* what;
    };
    for (const Case& c : {Case{1092, 1, "the full heal"}, Case{1178, 0, "the miss"}}) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> px = tarn_shot_pixels(shots, c.pass);
        ASSERT_EQ(px.size(), 640u * 480u);
        double scores[WORD_COUNT];
        for (int n = 0; n < WORD_COUNT; n++) scores[n] = word_match(px, n, 210, 55, 270, 100);
        EXPECT_GT(scores[c.word], 0.97) << "word " << c.word << " is not drawn over Alpha";
        for (int n = 0; n < WORD_COUNT; n++) {
            if (n == c.word) continue;
            EXPECT_LT(scores[n], scores[c.word] - 0.05) << "word " << n << " reads like word " << c.word;
        }
    }
}

// ---- The game-over screen

// A sprite's texels in video memory: x, y, width and height in video-memory pixels.
struct VramRect {
    int x, y, w, h;
};
VramRect texels_of(const GameOverSprite& s) {
    const int per_pixel = 4 >> ((s.texture_page >> 7) & 3);  // 4-bit, 8-bit, 15-bit
    const int x = (s.texture_page & 15) * 64, y = s.texture_page & 16 ? 256 : 0;
    const int left = x + s.u / per_pixel, right = x + (s.u + s.w + per_pixel - 1) / per_pixel;
    return {left, y + s.v, right - left, s.h};
}

std::vector<GameOverSprite> game_over_table(const std::string& data) {
    const std::vector<uint8_t> bytes = tarn_file_bytes(data + "/TABLES/GAMEOVER.TBL");
    const TableShape shape = {GAME_OVER_TABLE_FILE, sizeof(GameOverSprite), GAME_OVER_SPRITE_COUNT, GAME_OVER_SPRITE_COUNT};
    TableFile table;
    EXPECT_EQ(sys_parse_table(shape, bytes.data(), bytes.size(), &table), TBL_OK);
    std::vector<GameOverSprite> sprites(GAME_OVER_SPRITE_COUNT);
    for (uint32_t i = 0; i < GAME_OVER_SPRITE_COUNT; i++) EXPECT_TRUE(sys_table_record(table, i, &sprites[i], sizeof(GameOverSprite)));
    return sprites;
}

// Loaded over what a battle holds (the system data, every area file of the sample, the battle
// files), the defeat file writes video memory only where none of those files wrote, nor the two
// frames (0, 0 to 320, 480), the party's figures (the page at (320, 0)) or the colour tables
// (256 x 32 from (0, 480)) lie; and every texel a game-over sprite reads is the file's own. In
// the data image it changes only the colour-table backup's lines that the sprites' colour
// tables name.
TEST(SampleBattlePictures, TheDefeatFilesPicturesLieWhereNothingElseOfABattleDoes) {
    TempDir dir;
    ASSERT_TRUE(tarn_write_sample_data(dir.path()));
    const std::vector<GameOverSprite> sprites = game_over_table(dir.path());
    use_data(dir.path());
    std::vector<bool> used(VRAM_WIDTH * VRAM_HEIGHT, false);
    for (const VramRect& r : {VramRect{0, 0, 320, 480}, VramRect{320, 0, 64, 256}, VramRect{0, 480, CLUT_WIDTH, CLUT_ROWS}})
        for (int y = r.y; y < r.y + r.h; y++)
            for (int x = r.x; x < r.x + r.w; x++) used[static_cast<size_t>(y) * VRAM_WIDTH + x] = true;
    std::vector<int> files = {DAT_FILE_FIRST, FILE_BATTLE, FILE_BATTLE + 1, FILE_BATTLE + 2};
    for (int area = 0; area < 200; area++)
        if (std::filesystem::exists(dir.path() + "/DAT/" + sys_dat_file_name(DAT_FIRST_AREA_FILE + area)))
            files.push_back(DAT_FIRST_AREA_FILE + area);
    constexpr uint16_t UNWRITTEN = 0xA5A5;
    for (int file : files) {
        std::fill(std::begin(g_vram.pixels), std::end(g_vram.pixels), UNWRITTEN);
        ASSERT_EQ(sys_load_dat_file(file), DAT_LOAD_OK) << sys_dat_file_name(file);
        for (size_t i = 0; i < used.size(); i++) used[i] = used[i] || g_vram.pixels[i] != UNWRITTEN;
    }

    std::fill(std::begin(g_vram.pixels), std::end(g_vram.pixels), UNWRITTEN);
    const std::vector<uint8_t> image(g_data_image, g_data_image + DATA_IMAGE_SIZE);
    ASSERT_EQ(sys_load_dat_file(FILE_DEFEAT), DAT_LOAD_OK);
    g_drive_prefix.clear();
    int written = 0, over_used = 0;
    for (size_t i = 0; i < used.size(); i++) {
        if (g_vram.pixels[i] == UNWRITTEN) continue;
        written++;
        over_used += used[i];
    }
    EXPECT_GT(written, 0) << "the defeat file brings no pictures";
    EXPECT_EQ(over_used, 0) << "pixels written over what the battle shows";
    for (const GameOverSprite& s : sprites) {
        const VramRect r = texels_of(s);
        int foreign = 0;
        for (int y = r.y; y < r.y + r.h; y++)
            for (int x = r.x; x < r.x + r.w; x++) foreign += g_vram.pixels[y * VRAM_WIDTH + x] == UNWRITTEN;
        EXPECT_EQ(foreign, 0) << "the sprite at (" << s.x << ", " << s.y << ") reads from (" << r.x << ", " << r.y
                              << "), not all of it the defeat file's";
    }
    for (uint32_t at = 0; at < DATA_IMAGE_SIZE; at++) {
        if (g_data_image[at] == image[at]) continue;
        const bool named = at >= DATA_CLUT_BACKUP && std::any_of(sprites.begin(), sprites.end(), [at](const GameOverSprite& s) {
            return (at - DATA_CLUT_BACKUP) / (CLUT_WIDTH * 2) == static_cast<uint32_t>((s.clut >> 6) - 480);
        });
        ASSERT_TRUE(named) << "the data image changed at " << at;
    }
}

int channel_distance(uint32_t px, uint16_t c) {
    const int want[3] = {(c & 31) * 255 / 31, (c >> 5 & 31) * 255 / 31, (c >> 10 & 31) * 255 / 31};
    const int got[3] = {static_cast<int>(px >> 16 & 255), static_cast<int>(px >> 8 & 255), static_cast<int>(px & 255)};
    int d = 0;
    for (int i = 0; i < 3; i++) d = std::max(d, std::abs(got[i] - want[i]));
    return d;
}

// Pixels of the game's screen box (x, y, w, h) for which `keep` holds.
template <typename Keep>
int count_in(const std::vector<uint32_t>& px, int x, int y, int w, int h, Keep keep) {
    int n = 0;
    for (int j = std::max(0, 2 * y); j < std::min(480, 2 * (y + h)); j++)
        for (int i = std::max(0, 2 * x); i < std::min(640, 2 * (x + w)); i++) n += keep(px[static_cast<size_t>(j) * 640 + i]);
    return n;
}

// Alpha alone with 1 HP, no attack and no defence: its blow cannot fell the foe, the foe's first
// blow fells it, and the battle is lost. After "The party has fallen." the game-over screen
// stands, its title revealed: on black, the fallen leader at its place (160, 132) over the
// backdrop's three bands, which show the colours of their table, and the title in its colours
// (the picture: screenshots/battle_game_over/).
TEST(SampleBattlePictures, ALostBattleShowsTheGameOverPictures) {
    TempDir dir;
    SaveBuilder save = sample_slice_save();
    save.u16(RECORD_0 + RECORD_HP, 1);
    set_stat(save, STAT_ATTACK, 0, false);
    set_stat(save, STAT_DEFENCE, 0, false);
    // V: the attack, V: on the foe.
    const SampleRun run = area_1_battle_run(dir, "battle_game_over", pad_press(860, KEY_V) + pad_press(890, KEY_V), 1340, "1330", save);
    play_sample_runs({run});
    const std::string& shots = run.shots;
    std::map<std::string, std::string> state = tarn_read_state_dump(run.state);
    ASSERT_EQ(state["g_battle_phase"], "5 2 2 3") << "not at the game-over screen's title";
    const std::string& data = run.run.folder;
    const std::vector<GameOverSprite> sprites = game_over_table(data);
    const std::vector<uint8_t> defeat = tarn_file_bytes(data + "/DAT/" + sys_dat_file_name(FILE_DEFEAT));
    // The colours of a sprite's table, from the defeat file's copy of its colour-table line.
    auto table_of = [&defeat](const GameOverSprite& s) {
        const int row = (s.clut >> 6) - 480, first = 16 * (s.clut & 63);
        const std::vector<uint8_t> line = tarn_dat_copy(defeat, DATA_CLUT_BACKUP + static_cast<uint32_t>(row * CLUT_WIDTH * 2));
        std::vector<uint16_t> colours;
        for (int c = 1; c < 16; c++) {
            const size_t at = static_cast<size_t>(first + c) * 2;
            if (at + 1 < line.size() && (line[at] | line[at + 1])) colours.push_back(static_cast<uint16_t>(line[at] | line[at + 1] << 8));
        }
        return colours;
    };
    // Pixels of the sprite's place on screen in one of its table's colours.
    auto shown = [&](const std::vector<uint32_t>& px, const GameOverSprite& s) {
        const std::vector<uint16_t> colours = table_of(s);
        return count_in(px, s.x, s.y, s.w, s.h, [&colours](uint32_t p) {
            return std::any_of(colours.begin(), colours.end(), [p](uint16_t c) { return channel_distance(p, c) <= 16; });
        });
    };
    const std::vector<uint32_t> px = tarn_shot_pixels(shots, 1330);
    ASSERT_EQ(px.size(), 640u * 480u);
    for (int i = 0; i < GAME_OVER_PICTURE_SPRITES; i++) EXPECT_GT(shown(px, sprites[i]), 200) << "picture sprite " << i;
    EXPECT_GT(shown(px, sprites[GAME_OVER_TITLE_SPRITE]), 400) << "the title";
    EXPECT_GT(count_in(px, 140, 116, 40, 20, [](uint32_t p) { return channel_distance(p, sample_tunic_colour(0)) <= 16; }), 30)
        << "no fallen leader";
    // Beside the pictures, black.
    auto lit = [](uint32_t p) { return (p & 0xFFFFFF) != 0; };
    EXPECT_EQ(count_in(px, 0, 0, 24, 240, lit) + count_in(px, 296, 0, 24, 240, lit), 0);
}

}  // namespace
