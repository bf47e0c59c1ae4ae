#include "tools/sample_battle.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "support/builders/dat_writer.h"
#include "support/builders/system_sheet.h"
#include "support/builders/system_texts.h"

namespace {

// Numbers of the files, as the battle mode and the battle end load them.
constexpr int FILE_FIELD_COMMON = 2;
constexpr int FILE_BATTLE = 210;
constexpr int FILE_BATTLE_LATE = 211;
constexpr int FILE_FIRST_SCRIPTED_BATTLE = 212;  // formation 1's battle set: the prologue's first battle
constexpr int FILE_DEFEAT = 206;
constexpr int TILE = 32;

bool write(const std::string& root, int file, const DatWriter& dat) {
    return dat.write((std::filesystem::path(root) / "DAT" / sys_dat_file_name(file)).string());
}

}  // namespace

bool sample_write_battle_files(const std::string& root, TextRenderer render) {
    DatWriter battle;
    // The battle's texts, its command icons and its labels on the system sheet, where the camp
    // menu's file puts its small icons.
    battle.copy(DATA_SYSTEM_TEXT, sample_battle_texts())
        .tiles(256 / 32, 480 / 32, 2, command_icon_tiles(render))
        .tiles(SYSTEM_SHEET_X32, SHEET_BAND_ROWS / 32, 2, sheet_band_tiles(render, false));
    DatWriter common;
    common.copy(DATA_SYSTEM_TEXT, sample_system_texts());
    return write(root, FILE_BATTLE, battle) && write(root, FILE_BATTLE_LATE, battle) &&
           write(root, FILE_FIRST_SCRIPTED_BATTLE, battle) &&
           write(root, FILE_FIELD_COMMON, common);
}

namespace {

// The backdrop's colours (table 0): a ramp from the dark to the glow's heart, and two for stars.
constexpr int GLOW_LEVELS = 8, DIM_STAR = GLOW_LEVELS + 1, BRIGHT_STAR = GLOW_LEVELS + 2;
// The title's (table 1), as its lettering is inked.
constexpr Ink TITLE_INK = {1, 3, 2};

// A night over dark ground: a dim violet glow on the ground where the party lies (around (128,
// 136), a little below the middle, so it reaches into all three bands), ordered-dithered between
// its levels, fading out into the black well inside the picture's edges, and a few stars above.
TexelImage game_over_backdrop() {
    TexelImage im(GAME_OVER_BACKDROP_W, 256);
    static const uint8_t k_bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int v = 0; v < 3 * GAME_OVER_BACKDROP_BAND_H; v++)
        for (int u = 0; u < GAME_OVER_BACKDROP_W; u++) {
            const double dx = (u - 128) / 116.0, dy = (v - 136) / 60.0;
            const double lit = 1.0 - (dx * dx + dy * dy);
            if (lit <= 0) continue;
            const int level = static_cast<int>(lit * GLOW_LEVELS * 16 + k_bayer[v & 3][u & 3]) / 16;
            if (level > 0) im.put(u, v, static_cast<uint8_t>(std::min(level, GLOW_LEVELS)));
        }
    // Stars of 2 x 2 texels (one texel alone the screen's filtering all but blurs away), every
    // fourth a bright one with dim rays, scattered by a fixed sequence.
    uint32_t seed = 12345;
    for (int n = 0; n < 40; n++) {
        seed = seed * 1103515245u + 12345u;
        const int u = 6 + static_cast<int>(seed >> 8) % (GAME_OVER_BACKDROP_W - 12);
        const int v = 4 + static_cast<int>(seed >> 20) % 64;
        const bool bright = n % 4 == 0;
        im.fill(u, v, 2, 2, bright ? BRIGHT_STAR : DIM_STAR);
        if (!bright) continue;
        im.fill(u - 1, v, 4, 2, DIM_STAR);
        im.fill(u, v - 1, 2, 4, DIM_STAR);
        im.fill(u, v, 2, 2, BRIGHT_STAR);
    }
    return im;
}

std::vector<uint16_t> game_over_colours() {
    std::vector<uint16_t> c(32, 0);
    for (int k = 1; k <= GLOW_LEVELS; k++) c[static_cast<size_t>(k)] = rgb15(1 + k, 1 + k * 3 / 4, 3 + k * 3 / 2);
    c[DIM_STAR] = rgb15(14, 14, 19), c[BRIGHT_STAR] = rgb15(27, 27, 31);
    c[16 + TITLE_INK.body] = rgb15(30, 8, 6), c[16 + TITLE_INK.edge] = rgb15(19, 4, 4), c[16 + TITLE_INK.shadow] = rgb15(5, 1, 1);
    return c;
}

}  // namespace

bool sample_write_defeat_file(const std::string& root, TextRenderer render) {
    TexelImage title(256, TILE);
    title.letter_fitted(render, "GAME OVER", 0, 0, GAME_OVER_TITLE_W, GAME_OVER_TITLE_H, TITLE_INK);
    DatWriter defeat;
    defeat.tiles(GAME_OVER_BACKDROP_PAGE_X / TILE, GAME_OVER_PAGE_Y / TILE, 2, image_tiles(game_over_backdrop(), 4))
        .tiles(GAME_OVER_TITLE_PAGE_X / TILE, GAME_OVER_PAGE_Y / TILE, 2, image_tiles(title, 4))
        .copy(DATA_CLUT_BACKUP + GAME_OVER_CLUT_ROW * CLUT_WIDTH * 2, colour_bytes(game_over_colours()));
    return write(root, FILE_DEFEAT, defeat);
}
