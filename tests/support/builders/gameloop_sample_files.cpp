#include "support/builders/gameloop_sample_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "support/builders/dat_writer.h"
#include "support/builders/system_sheet.h"
#include "support/builders/system_texts.h"

namespace {

constexpr int TILE = 32;
constexpr Ink LETTERS = {1, 2, 3};       // title pictures: letters, edge, shadow
constexpr Ink LOW_LETTERS = {4, 5, 6};   // the prompt and the bottom line, beside the demo label

// The picture strip: four 8-bit slices of 256 x 192 side by side from (320, 0), all drawn in one
// colour table: a dusk gradient (colours 16 to 79) with "tarn" over "synthetic sample data"
// four times along it, a slice apart, so that the scrolling strip keeps showing one whole.
TexelImage strip_picture(TextRenderer render) {
    TexelImage im(4 * 256, 192);
    for (int v = 0; v < im.height; v++)
        for (int u = 0; u < im.width; u++) {
            const int wave = std::abs((u / 4) % 64 - 32) / 4;  // a slow ripple along the strip
            im.put(u, v, static_cast<uint8_t>(16 + std::min(63, v * 52 / im.height + wave)));
        }
    for (int x = 30; x < im.width; x += 255) {
        im.letter_fitted(render, "tarn", x, 20, 190, 110, LETTERS);
        im.letter_fitted(render, "synthetic sample data", x, 140, 190, 30, LETTERS);
    }
    return im;
}

std::vector<uint16_t> strip_colours() {
    std::vector<uint16_t> c(CLUT_WIDTH, 0);
    c[1] = sample_title_strip_colour(), c[2] = rgb15(22, 18, 14), c[3] = rgb15(3, 2, 6);
    for (int k = 0; k < 64; k++) c[static_cast<size_t>(16 + k)] = rgb15(2 + k / 6, 3 + k / 12, 10 + k / 8);
    return c;
}

// The lettering pages from (576, 256), three 8-bit pages of 256 x 256: the large lettering
// (320 x 128 in two pieces: 224 wide at v 0, the rest at v 128), the emblem behind it (a
// plaque of 240 x 160 and a small diamond of 48 x 48 at v 160), and the third page's prompt
// (v 0), the bottom line (two halves of 144 at v 16 and v 32) and the demo label (128 x 80 at
// v 0, its word in rows 48 on, drawn in colours the others leave out).
TexelImage lettering_pages(TextRenderer render) {
    TexelImage im(3 * 256, 256);
    TexelImage large(320, 128);
    large.letter_fitted(render, "tarn", 40, 8, 228, 112, LETTERS);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 320; x++)
            if (x < 224) im.put(x, y, large.get(x, y));
            else im.put(x - 224, y + 128, large.get(x, y));
    const int emblem = 256;
    im.fill(emblem, 0, 240, 160, 1);
    im.fill(emblem + 3, 3, 234, 154, 0);
    im.fill(emblem + 8, 8, 224, 144, 2);
    im.fill(emblem + 9, 9, 222, 142, 0);
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 48; x++)
            if (std::abs(x - 24) + std::abs(y - 24) <= 22) im.put(emblem + x, 160 + y, std::abs(x - 24) + std::abs(y - 24) > 19 ? 1 : 2);
    const int third = 512;
    im.letter_fitted(render, "PRESS START (ENTER)", third, 0, 224, 16, LOW_LETTERS);
    TexelImage bottom(288, 16);
    bottom.letter_fitted(render, "synthetic sample data", 0, 0, 288, 16, LOW_LETTERS);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 288; x++) im.put(third + x % 144, 16 + 16 * (x / 144) + y, bottom.get(x, y));
    im.letter_fitted(render, "DEMO", third, 48, 128, 32, LETTERS);
    return im;
}

// Colour-table rows 484 to 494 of the title: the lettering (484), the emblem (485), the prompt
// and bottom line (486), the strip's slices (487 to 490), the lettering's overlay (491) and the
// demo label (494). Colour 0 stays transparent in every row.
Bytes title_colours() {
    std::vector<uint16_t> rows(11 * CLUT_WIDTH, 0);
    auto row = [&rows](int r) { return &rows[static_cast<size_t>((r - 484) * CLUT_WIDTH)]; };
    row(484)[1] = sample_title_letter_colour(), row(484)[2] = rgb15(22, 16, 6), row(484)[3] = rgb15(6, 3, 1);
    row(485)[1] = rgb15(12, 14, 24), row(485)[2] = rgb15(7, 9, 17);
    for (int k = 0; k < 3; k++) row(486)[1 + k] = row(486)[4 + k] = (k == 0 ? rgb15(31, 31, 31) : k == 1 ? rgb15(18, 18, 22) : rgb15(3, 3, 6));
    const std::vector<uint16_t> strip = strip_colours();
    for (int r = 487; r <= 490; r++) std::copy(strip.begin(), strip.end(), row(r));
    row(491)[1] = rgb15(8, 8, 8), row(491)[2] = rgb15(6, 6, 6), row(491)[3] = rgb15(4, 4, 4);
    row(494)[1] = rgb15(31, 31, 12), row(494)[2] = rgb15(20, 18, 6), row(494)[3] = rgb15(4, 3, 1);
    return colour_bytes(rows);
}

// The start menu's three choices on the 4-bit page at (896, 0), 32 rows each, as wide as the
// choice (96, 128, 64): a plate (4) with a light frame (1) and the choice's words.
std::vector<uint16_t> choice_tiles(TextRenderer render) {
    static const int widths[3] = {96, 128, 64};
    static const char* const words[3] = {"New game", "Continue", "Settings"};
    TexelImage im(128, 96);
    for (int k = 0; k < 3; k++) {
        const int w = widths[k], y = 32 * k;
        im.fill(0, y, w, 32, 1);
        im.fill(1, y + 1, w - 2, 30, 4);
        im.letter_fitted(render, words[k], 3, y + 3, w - 6, 26, {1, 2, 3}, 22);
    }
    return image_tiles(im, 4);
}

// The pages the menus' frames and backgrounds come from, the 4-bit pages at (832, 256) and
// (896, 256), rows 0 to 63, which the title's third page used: the four menu backgrounds as the
// sample's table names them (32 x 16 at v 16 x setting on the first page: plain, lines, dots, a
// grid), the rest clear, so that a frame piece drawn from them shows nothing of the title.
std::vector<uint16_t> menu_page_tiles() {
    TexelImage im(512, 64);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 32; x++) {
            im.put(x, y, 3);
            im.put(x, 16 + y, y % 4 < 2 ? 3 : 4);
            im.put(x, 32 + y, x % 8 == 0 && y % 8 == 0 ? 6 : 3);
            im.put(x, 48 + y, x % 8 == 0 || y % 8 == 0 ? 5 : 3);
        }
    return image_tiles(im, 4);
}

// Colours 1 to 4 of the choices' table (32, 483) and of their halo's (0, 491): letters, edge,
// shadow and plate, none of them dark.
Bytes choice_colours() {
    return colour_bytes({0, rgb15(31, 31, 31), rgb15(20, 20, 24), rgb15(9, 9, 13), rgb15(10, 12, 20)});
}

}  // namespace

uint16_t sample_title_letter_colour() { return rgb15(31, 26, 10); }
uint16_t sample_title_strip_colour() { return rgb15(31, 30, 24); }

bool gameloop_write_sample_files(const std::string& root, TextRenderer render) {
    const std::filesystem::path dat = std::filesystem::path(root) / "DAT";
    std::error_code ec;
    std::filesystem::create_directories(dat, ec);
    if (ec) return false;

    // The system data: the glyph set, the system texts, the system sheet and its colours; it
    // stays for the whole run (the title's files leave the sheet and rows 480 to 483 alone).
    DatWriter first;
    first.copy(DATA_SYSTEM_TEXT, sample_system_texts())
        .glyph_set(text_glyph_set(render))
        .tiles(SYSTEM_SHEET_X32, 0, 2, system_sheet_tiles(render));
    add_system_colours(first);
    // The title: the picture strip from (320, 0), the lettering pages from (576, 256).
    DatWriter demo;
    demo.copy(DATA_CLUT_BACKUP + 4 * CLUT_WIDTH * 2, title_colours())
        .tiles(320 / TILE, 0, 16, image_tiles(strip_picture(render), 8))
        .tiles(576 / TILE, 256 / TILE, 12, image_tiles(lettering_pages(render), 8));
    // The start menu's data: the same texts, the choices, the menus' pages (the start menu's
    // backdrop draws only the emblem and the large lettering of the title's pages) and the faces
    // the continue list's slots show.
    const std::vector<uint16_t> faces = face_tiles(render);
    DatWriter start;
    start.copy(DATA_SYSTEM_TEXT, sample_system_texts())
        .tiles(896 / TILE, 0, 1, choice_tiles(render))
        .tiles(832 / TILE, 256 / TILE, 4, menu_page_tiles())
        .tiles(MENU_ICON_X32, (256 + FACE_ROWS) / TILE, 2, faces)
        .copy(DATA_CLUT_BACKUP + (3 * CLUT_WIDTH + 32) * 2, choice_colours())
        .copy(DATA_CLUT_BACKUP + (11 * CLUT_WIDTH) * 2, choice_colours());
    // The camp menu's data, loaded each time it opens: the large icons of the menus' page (the
    // settings entry's among them) and the faces, which the title's pages cover while the title
    // runs, and the small icons, which stand where the battle's labels do.
    DatWriter status;
    status.tiles(MENU_ICON_X32, (256 + MENU_ICON_ROWS_12_TO_19) / TILE, 2, menu_icon_tiles(render, MENU_ICON_ROWS_12_TO_19))
        .tiles(MENU_ICON_X32, (256 + MENU_ICON_ROWS_FROM_20) / TILE, 2, menu_icon_tiles(render, MENU_ICON_ROWS_FROM_20))
        .tiles(MENU_ICON_X32, (256 + FACE_ROWS) / TILE, 2, faces)
        .tiles(SYSTEM_SHEET_X32, SHEET_BAND_ROWS / TILE, 2, sheet_band_tiles(render, true));
    // The service screens' data (the shop, the inn and the rest): the faces their member panels
    // and the inn's save slots show.
    DatWriter shop;
    shop.tiles(MENU_ICON_X32, (256 + FACE_ROWS) / TILE, 2, faces);
    return first.write((dat / "FIRST.DAT").string()) && demo.write((dat / "DEMO.DAT").string()) &&
           start.write((dat / "START.DAT").string()) && status.write((dat / "STATUS.DAT").string()) &&
           shop.write((dat / "SHOP.DAT").string());
}
