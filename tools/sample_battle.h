// The sample's battle data files: the random battle's file (its texts and the big command icons),
// the field's common file, which brings the field's texts back when a battle is torn down, and
// the defeat file with the game-over screen's pictures.
#pragma once

#include <string>

#include "battle/display/battle_display.h"
#include "support/builders/sample_art.h"

// Writes DAT\BATTLE.DAT, DAT\BATTLE2.DAT and DAT\AFLDKWA.DAT under `root`; false on a write failure.
bool sample_write_battle_files(const std::string& root, TextRenderer render);

// Where the sample's defeat file leaves the game-over screen's pictures, which the sample's
// game-over table names: two 4-bit pages of the lower half that no other picture of a battle
// uses (its party's figures stand on page (320, 0), the area's on (448, 0), the system sheet on
// (960, 0), the frames on x 0 to 320), so that nothing the screen still draws is overwritten.
// The backdrop is 256 x 240 texels on the first page, shown as three bands of 80 rows from
// (32, 0); the title is 168 x 32 on the second, centred above where the party lies and left of
// where the reveal's soft edge comes to rest (x 244 to 276), so that it ends wholly revealed.
constexpr int GAME_OVER_BACKDROP_PAGE_X = 384, GAME_OVER_TITLE_PAGE_X = 448, GAME_OVER_PAGE_Y = 256;
constexpr int GAME_OVER_BACKDROP_W = 256, GAME_OVER_BACKDROP_BAND_H = 80;
constexpr int GAME_OVER_TITLE_W = 168, GAME_OVER_TITLE_H = 32;
// Their colour tables: tables 0 (backdrop) and 1 (title) of colour-table row 26, which the screen
// restores from the backup as it starts and turns grey with the party's row when it closes.
constexpr int GAME_OVER_CLUT_ROW = 26;

constexpr uint16_t sample_game_over_page(int x) { return static_cast<uint16_t>(x / 64 | GAME_OVER_PAGE_Y / 16); }
constexpr uint16_t sample_game_over_clut(int table) { return static_cast<uint16_t>((480 + GAME_OVER_CLUT_ROW) << 6 | table); }

constexpr GameOverSprite k_sample_game_over_sprites[GAME_OVER_SPRITE_COUNT] = {
    {32, 0, sample_game_over_page(GAME_OVER_BACKDROP_PAGE_X), sample_game_over_clut(0), 0, 0, GAME_OVER_BACKDROP_W,
     GAME_OVER_BACKDROP_BAND_H},
    {32, 80, sample_game_over_page(GAME_OVER_BACKDROP_PAGE_X), sample_game_over_clut(0), 0, 80, GAME_OVER_BACKDROP_W,
     GAME_OVER_BACKDROP_BAND_H},
    {32, 160, sample_game_over_page(GAME_OVER_BACKDROP_PAGE_X), sample_game_over_clut(0), 0, 160, GAME_OVER_BACKDROP_W,
     GAME_OVER_BACKDROP_BAND_H},
    {160 - GAME_OVER_TITLE_W / 2, 44, sample_game_over_page(GAME_OVER_TITLE_PAGE_X), sample_game_over_clut(1), 0, 0,
     GAME_OVER_TITLE_W, GAME_OVER_TITLE_H},
};

// Writes DAT\BATL_OVR.DAT under `root`: the backdrop, the title and their colours; false on a
// write failure.
bool sample_write_defeat_file(const std::string& root, TextRenderer render);
