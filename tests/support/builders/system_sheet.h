// The sample's system sheet: the 4-bit page at (960, 0) that text, menus and battles draw from,
// and the colour tables it is drawn in. Texels by page row:
//   0-23     the 8 x 8 ASCII font, characters 32 to 127 (cell (c - 32) % 32, (c - 32) / 32)
//   24-59    the 12 x 12 ASCII font, characters 42 to 104 (cell c % 21, c / 21); rows 60 on stay
//            free of it, as the title's small lettering is read from (96, 60)
//   80-95    the large icons 0 to 11, 16 x 16 at u = 20 x icon (the battle's command icons 0-6)
//   156-167  the menu cursor at u 204, 24 x 12
//   208-215  the battle's wide labels (u 104 + 24 n: the miss word, the filled-up word and a
//            blank mark) and 8 x 8 digits (u 176 + 8 d)
//   216-223  the battle's labels (u 16 n: HP, AP, LV, EX; in the camp menu its small icons,
//            sheet_band_tiles), gauges (u 128, 144, 152) and 6 x 5 digits (u 176 + 6 d; d = 10
//            the unknown mark)
//   240-255  the window pattern (u 0-15) and the 8 x 8 item icons (rows 248-255, u 8 x (icon + 7))
// Colour indices: 1 letters, 2 their shadow, 3 their edge; gauges 1-3 and 4-6; item icons 8-10.
#pragma once

#include <cstdint>
#include <vector>

#include "support/builders/dat_writer.h"
#include "support/builders/sample_art.h"

// The page as 2 x 8 tiles for DatWriter::tiles at (960 / 32, 0).
std::vector<uint16_t> system_sheet_tiles(TextRenderer render);
constexpr uint8_t SYSTEM_SHEET_X32 = 960 / 32;

// The colour tables of the sheet, the text, the message window's pattern and the battle's
// windows: rows 480 to 482 and 496 to 503 of the colour-table backup.
void add_system_colours(DatWriter& dat);
// Body colour of text attribute n's table (row 480, colour 1).
uint16_t system_text_colour(int attribute);
// The disc of the large icons drawn with colour table 8 or 9 (row 480, colour 1 of the table).
uint16_t large_icon_disc_colour(int table);

// The battle's big command icons: 24 x 24 at u = 32 x icon, v 224, on the 4-bit page at
// (256, 256), as 2 tiles for DatWriter::tiles at (256 / 32, 480 / 32).
std::vector<uint16_t> command_icon_tiles(TextRenderer render);

// The large icons that the menus' page holds (texture page word 30, the 4-bit page at (896,
// 256)): icons 12 to 19 at u = (20 x icon + 16) mod 256, v 100, and the one of every icon from 20
// at u 168, v 240, 16 x 16 each. Each band is one row of 2 tiles, of page rows `rows` to
// rows + 32, for DatWriter::tiles at (MENU_ICON_X32, (256 + rows) / 32).
constexpr int MENU_ICON_ROWS_12_TO_19 = 96;
constexpr int MENU_ICON_ROWS_FROM_20 = 224;
constexpr uint8_t MENU_ICON_X32 = 896 / 32;
std::vector<uint16_t> menu_icon_tiles(TextRenderer render, int rows);

// The face pictures on the same page (texture page word 30), in the rows its icons leave free:
// picture n 40 x 48 at u = 40 x (n % 6), v = FACE_ROWS + 48 x (n / 6), in the colour table
// (FACE_CLUT_X, 480 + FACE_CLUT_ROW): a face on a plate of the picture's own colour, over the
// initial of the sample's character of that id (the picture's number where none has it). As
// three rows of 2 tiles for DatWriter::tiles at (MENU_ICON_X32, (256 + FACE_ROWS) / 32).
constexpr int FACE_ROWS = 128;
constexpr int FACE_CLUT_X = 192, FACE_CLUT_ROW = 1;
std::vector<uint16_t> face_tiles(TextRenderer render);
// Colour 2 of the faces' table: their skin, the colour that shows a face drawn.
uint16_t face_skin_colour();

// Rows 192 to 223 of the sheet, as one row of 2 tiles for DatWriter::tiles at (SYSTEM_SHEET_X32,
// SHEET_BAND_ROWS / 32): as the sheet has them, or with the camp menu's small icons in place of
// the battle's labels. Small icon n (texture page word 47, u 16 n, v 216, the text's colour
// table) is the same texels as the battle's label n, so the camp's file and the battle's each
// bring their own; icon 0, the cards' level mark, says "Lv".
constexpr int SHEET_BAND_ROWS = 192;
std::vector<uint16_t> sheet_band_tiles(TextRenderer render, bool small_icons);
