#include "support/builders/system_sheet.h"

#include <array>
#include <cstdlib>
#include <string>

#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "core/party/character_record.h"
#include "support/builders/table_builder.h"

namespace {

constexpr int PAGE = 256;  // texels a side of a texture page
constexpr Ink TEXT_INK = {1, 3, 2};
constexpr Ink SMALL_INK = {1, 3, 0};

// The symbols of the large icons: the battle's commands (attack, ability, item, observe, guard,
// automatic, flee), five more on the system sheet, icons 12 to 19 on the menu page (19 the
// settings) and the one every icon from 20 shows.
constexpr int ICON_SYMBOLS = 21;
const char* const k_icon_symbols[ICON_SYMBOLS] = {"!", "*", "+", "?", "#", "A", ">", "D", "E", "S", "M",
                                                  "O", "B", "C", "F", "G", "H", "K", "L", "=", "X"};

// Characters `first` to `last`, each in a cell of `cell` pixels: character c in cell
// n = c - origin at (cell x (n % per_row), cell x (n / per_row)), on the cell's row `baseline`,
// as large as a capital letter still fits above it.
void cell_font(TexelImage& im, TextRenderer render, int first, int last, int origin, int cell, int baseline, int per_row,
               Ink ink) {
    int em = 2 * cell;
    while (em > 4) {
        const std::array<int, 4> box = text_ink_box(render("H", em));
        if (box[3] - box[1] <= baseline + 1) break;
        em--;
    }
    for (int c = first; c <= last; c++) {
        const TextPicture t = render(std::string(1, static_cast<char>(c)), em);
        const int n = c - origin, x = cell * (n % per_row), y = cell * (n / per_row);
        TexelImage glyph(cell, cell);
        glyph.letter(t, (cell - t.width - (ink.shadow ? 1 : 0)) / 2, baseline + 1 - t.baseline, ink);
        for (int j = 0; j < cell; j++)
            for (int i = 0; i < cell; i++)
                if (glyph.get(i, j)) im.put(x + i, y + j, glyph.get(i, j));
    }
}

// A command or menu icon of `size` texels at (x, y): a disc (1) with a dark rim (3) and the
// icon's symbol (2).
void icon(TexelImage& im, TextRenderer render, int n, int x, int y, int size) {
    const int r = size / 2 - 1, c = size / 2;
    im.disc(x + c, y + c, r, 3);
    im.disc(x + c, y + c, r - 1, 1);
    const int inset = size / 5;
    im.letter_fitted(render, k_icon_symbols[n % ICON_SYMBOLS], x + inset, y + inset, size - 2 * inset, size - 2 * inset, {2, 2, 0});
}

// 3 x 5 digits (and the unknown mark), one bit per texel, the top row in the high bits.
const uint16_t k_small_digits[11] = {
    0x7B6F, 0x2C97, 0x73E7, 0x72CF, 0x5BC9, 0x79CF, 0x79EF, 0x7292, 0x7BEF, 0x7BCF, 0x7282,
};

void small_digit(TexelImage& im, int d, int x, int y) {
    for (int j = 0; j < 5; j++)
        for (int i = 0; i < 3; i++)
            if (k_small_digits[d] >> (14 - 3 * j - i) & 1) im.put(x + i, y + j, 1);
}

// The item icons that stand for an item's kind (the icon table: items 6, weapons 8, armour 10, 9
// and 11 by slot, accessories 12, lures 20, rods 21), drawn as what they are: 'o' the body (8),
// '+' its highlight (9), '#' a dark edge (10), which the windows' blue all but hides.
struct DrawnIcon {
    int icon;
    const char* rows[8];
};
const DrawnIcon k_drawn_icons[] = {
    {6, {"..#++#..", "...##...", "..#oo#..", ".#oooo#.", "#o+oooo#", "#oooooo#", "#oooooo#", ".######."}},   // a flask
    {8, {"......++", ".....++#", "....++#.", ".o.++#..", "..oo#...", "..oo....", ".o..o...", "o......."}},   // a sword
    {10, {".##..##.", "#o####o#", "#oooooo#", ".#o++o#.", ".#oooo#.", ".#oooo#.", ".#oooo#.", ".######."}},  // mail
    {9, {"..####..", ".#o+oo#.", "#o+oooo#", "#oooooo#", "#o####o#", "#o#..#o#", "##....##", "........"}},   // a helm
    {11, {".####...", ".#oo#...", ".#oo#...", ".#oo#...", ".#oo##..", ".#oooo#.", ".#ooo+o#", ".#######"}},  // a boot
    {12, {"...++...", "..+oo+..", "..oooo..", ".oo..oo.", "oo....oo", "oo....oo", ".oo..oo#", "..oooo#."}},  // a ring
    {20, {"........", "..##...#", ".#oo#.##", "#o+oo#o#", "#oooo#o#", ".#oo#.##", "..##...#", "........"}},  // a lure
    {21, {".......o", "......o+", ".....o.+", "....o..+", "...o...+", "..o....o", ".oo....o", "oo......"}},  // a rod
};

// An item icon of 8 x 8: the drawn ones above, the others (abilities' elements and the like) a
// shape by icon number, filled (8), outlined (10), with a highlight (9).
void item_icon(TexelImage& im, int n, int x, int y) {
    for (const DrawnIcon& d : k_drawn_icons) {
        if (d.icon != n) continue;
        for (int j = 0; j < 8; j++)
            for (int i = 0; i < 8; i++) {
                const char c = d.rows[j][i];
                if (c != '.') im.put(x + i, y + j, c == '#' ? 10 : c == 'o' ? 8 : 9);
            }
        return;
    }
    for (int j = 0; j < 8; j++)
        for (int i = 0; i < 8; i++) {
            const int dx = std::abs(2 * i - 7), dy = std::abs(2 * j - 7);  // from the centre, in half texels
            bool in = false;
            switch (n % 5) {
            case 0: in = dx * dx + dy * dy <= 40; break;  // a round flask
            case 1: in = dx <= 5 && dy <= 5; break;       // a box
            case 2: in = dx + dy <= 7; break;              // a gem
            case 3: in = dx <= 1 || dy <= 1; break;       // a cross
            default: in = 2 * j >= 7 - (7 - dx) && j >= 1; break;  // a blade
            }
            if (in) im.put(x + i, y + j, 8);
        }
    for (int j = 0; j < 8; j++)
        for (int i = 0; i < 8; i++)
            if (im.get(x + i, y + j) == 8 &&
                (im.get(x + i - 1, y + j) != 8 || im.get(x + i + 1, y + j) != 8 || im.get(x + i, y + j - 1) != 8 ||
                 im.get(x + i, y + j + 1) != 8 || i == 0 || i == 7 || j == 0 || j == 7))
                im.put(x + i, y + j, 10);
    im.put(x + 3, y + 3, 9);
}

struct TextColours {
    uint16_t body, shadow, edge;
};
// Row 480, by text attribute: white, light green, yellow, light blue, red, pink, green, grey.
const TextColours k_text_colours[8] = {
    {rgb15(31, 31, 31), rgb15(2, 2, 4), rgb15(20, 20, 22)}, {rgb15(18, 31, 18), rgb15(2, 6, 2), rgb15(10, 20, 10)},
    {rgb15(31, 28, 8), rgb15(6, 4, 0), rgb15(22, 18, 4)},   {rgb15(18, 24, 31), rgb15(2, 3, 8), rgb15(10, 14, 22)},
    {rgb15(31, 12, 8), rgb15(8, 1, 1), rgb15(22, 6, 4)},    {rgb15(31, 18, 26), rgb15(8, 2, 6), rgb15(22, 10, 18)},
    {rgb15(10, 31, 12), rgb15(1, 6, 1), rgb15(6, 20, 8)},   {rgb15(16, 16, 17), rgb15(2, 2, 3), rgb15(10, 10, 11)},
};

std::vector<uint16_t> row480() {
    std::vector<uint16_t> row(CLUT_WIDTH, 0);
    auto table = [&row](int t) { return &row[static_cast<size_t>(16 * t)]; };
    for (int t = 0; t < 16; t++) {
        const TextColours& c = k_text_colours[t < 8 ? t : 0];
        table(t)[1] = c.body, table(t)[2] = c.shadow, table(t)[3] = c.edge;
    }
    // The icons' discs, symbols and rims.
    table(8)[1] = large_icon_disc_colour(8), table(8)[2] = rgb15(31, 31, 31), table(8)[3] = rgb15(1, 2, 8);
    table(9)[1] = large_icon_disc_colour(9), table(9)[2] = rgb15(31, 31, 31), table(9)[3] = rgb15(8, 1, 1);
    // Gauges: an enemy's and what drains away (table 11), the party's (table 14).
    const uint16_t enemy[6] = {rgb15(31, 16, 12), rgb15(26, 6, 4), rgb15(14, 2, 2),
                               rgb15(31, 31, 18), rgb15(31, 24, 6), rgb15(20, 12, 2)};
    const uint16_t party[3] = {rgb15(20, 31, 14), rgb15(6, 24, 6), rgb15(2, 12, 2)};
    for (int i = 0; i < 6; i++) table(11)[1 + i] = enemy[i];
    for (int i = 0; i < 3; i++) table(14)[1 + i] = party[i];
    // Item icons.
    table(12)[8] = rgb15(10, 22, 31), table(12)[9] = rgb15(31, 31, 31), table(12)[10] = rgb15(2, 6, 14);
    table(14)[8] = rgb15(31, 20, 6), table(14)[9] = rgb15(31, 31, 22), table(14)[10] = rgb15(12, 6, 1);
    return row;
}

// The window colours 0 to 3: blue, green, red, grey.
const uint16_t k_window_colours[4][2] = {
    {rgb15(4, 6, 16), rgb15(3, 4, 12)},
    {rgb15(4, 12, 6), rgb15(3, 9, 4)},
    {rgb15(14, 4, 4), rgb15(10, 3, 3)},
    {rgb15(9, 9, 10), rgb15(7, 7, 8)},
};

constexpr int FACE_PICTURES = 12, FACE_W = 40, FACE_H = 48;
// The plates of the face pictures, by picture: a colour each, none of them light.
const uint16_t k_face_plates[FACE_PICTURES] = {
    rgb15(4, 10, 22), rgb15(20, 6, 6),  rgb15(4, 16, 8),  rgb15(16, 8, 20), rgb15(20, 14, 2), rgb15(2, 16, 18),
    rgb15(14, 14, 14), rgb15(22, 8, 14), rgb15(8, 8, 8),  rgb15(10, 14, 4), rgb15(6, 6, 20), rgb15(20, 10, 8),
};

// Row 481: the window pattern's tables (opaque and see-through of each window colour, with the
// border line's colour at 32 c + 20) and the frame pieces' grey ramp (table 11); row 482
// grey-blue ramps for the menu backgrounds.
std::vector<uint16_t> rows481_482() {
    std::vector<uint16_t> rows(2 * CLUT_WIDTH, 0);
    for (int c = 0; c < 4; c++) {
        for (int semi = 0; semi < 2; semi++) {
            rows[static_cast<size_t>(32 * c + 16 * semi + 1)] = k_window_colours[c][0];
            rows[static_cast<size_t>(32 * c + 16 * semi + 2)] = k_window_colours[c][1];
        }
        rows[static_cast<size_t>(32 * c + 20)] = rgb15(24, 24, 24);
    }
    for (int i = 1; i < 16; i++) {
        rows[static_cast<size_t>(176 + i)] = rgb15(2 * i, 2 * i, 2 * i + 1);
        for (int t = 0; t < 16; t++) rows[static_cast<size_t>(CLUT_WIDTH + 16 * t + i)] = rgb15(i, i + 1, 2 * i);
    }
    // The faces' table: outline, skin, hair, then the twelve pictures' plates.
    uint16_t* face = &rows[static_cast<size_t>(CLUT_WIDTH * (FACE_CLUT_ROW - 1) + FACE_CLUT_X)];
    face[1] = rgb15(2, 2, 3), face[2] = face_skin_colour(), face[3] = rgb15(9, 5, 2);
    for (int n = 0; n < FACE_PICTURES; n++) face[4 + n] = k_face_plates[n];
    return rows;
}

}  // namespace

namespace {

TexelImage system_sheet_page(TextRenderer render) {
    TexelImage page(PAGE, PAGE);
    // The 8 x 8 letters keep the cell's last row clear: the rows of a card stand 8 apart.
    cell_font(page, render, 32, 127, 32, 8, 5, 32, SMALL_INK);
    cell_font(page, render, 42, 104, 0, 12, 9, 21, TEXT_INK);
    for (int n = 0; n < 12; n++) icon(page, render, n, 20 * n, 80, 16);
    // The menu cursor: a triangle pointing right.
    for (int c = 0; c <= 12; c++)
        for (int j = 0; j < 12; j++)
            if (std::abs(2 * j - 11) <= 12 - c) {
                page.put(206 + c + 1, 156 + j + 1, 2);
                page.put(206 + c, 156 + j, 1);
            }
    // The words a damage number shows in its place: 0 a miss, 1 HP or AP filled up to the
    // maximum, 2 (display mode 1, which no spawner asks for) a mark that says nothing.
    const char* const wide_labels[3] = {"MISS", "FULL", "----"};
    for (int n = 0; n < 3; n++) page.letter_fitted(render, wide_labels[n], 104 + 24 * n, 208, 24, 8, TEXT_INK);
    for (int d = 0; d < 10; d++) page.letter_fitted(render, std::string(1, static_cast<char>('0' + d)), 176 + 8 * d, 208, 8, 8, TEXT_INK);
    const char* const labels[4] = {"HP", "AP", "LV", "EX"};
    for (int n = 0; n < 4; n++) page.letter_fitted(render, labels[n], 16 * n, 216, 16, 8, TEXT_INK);
    for (int d = 0; d <= 10; d++) small_digit(page, d, 176 + 6 * d + 1, 216);
    for (int j = 0; j < 7; j++) {
        const uint8_t shade = j == 0 ? 1 : j < 5 ? 2 : 3;
        page.fill(128, 216 + j, 8, 1, shade);
        page.fill(144, 216 + j, 8, 1, shade);
        page.fill(152, 216 + j, 8, 1, static_cast<uint8_t>(shade + 3));
    }
    for (int j = 0; j < 16; j++)
        for (int i = 0; i < 16; i++) page.put(i, 240 + j, (i + j) % 8 == 0 ? 2 : 1);
    for (int n = 0; 8 * (n + 7) + 8 <= PAGE; n++) item_icon(page, n, 8 * (n + 7), 248);
    return page;
}

}  // namespace

std::vector<uint16_t> system_sheet_tiles(TextRenderer render) { return image_tiles(system_sheet_page(render), 4); }

std::vector<uint16_t> sheet_band_tiles(TextRenderer render, bool small_icons) {
    TexelImage page = system_sheet_page(render);
    if (small_icons) {
        page.fill(0, 216, 16, 8, 0);
        page.letter_fitted(render, "Lv", 0, 216, 16, 8, TEXT_INK);
    }
    TexelImage band(PAGE, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < PAGE; x++) band.put(x, y, page.get(x, SHEET_BAND_ROWS + y));
    return image_tiles(band, 4);
}

void add_system_colours(DatWriter& dat) {
    std::vector<uint16_t> rows = row480();
    const std::vector<uint16_t> more = rows481_482();
    rows.insert(rows.end(), more.begin(), more.end());
    dat.copy(DATA_CLUT_BACKUP, colour_bytes(rows));
    // The battle windows read colour 4 of rows 496 + 2 x window colour (+ 1 see-through).
    std::vector<uint16_t> battle(8 * CLUT_WIDTH, 0);
    for (int row = 0; row < 8; row++) battle[static_cast<size_t>(row * CLUT_WIDTH + 4)] = k_window_colours[row / 2][0];
    dat.copy(DATA_CLUT_BACKUP + 16 * CLUT_WIDTH * 2, colour_bytes(battle));
}

uint16_t system_text_colour(int attribute) { return k_text_colours[attribute & 7].body; }

uint16_t large_icon_disc_colour(int table) { return table == 9 ? rgb15(26, 8, 6) : rgb15(6, 12, 26); }

std::vector<uint16_t> command_icon_tiles(TextRenderer render) {
    TexelImage strip(PAGE, 32);
    for (int n = 0; n < 7; n++) icon(strip, render, n, 32 * n, 0, 24);
    return image_tiles(strip, 4);
}

std::vector<uint16_t> menu_icon_tiles(TextRenderer render, int rows) {
    TexelImage strip(PAGE, 32);
    if (rows == MENU_ICON_ROWS_12_TO_19) {
        for (int n = 12; n < 20; n++) icon(strip, render, n, (20 * n + 16) % PAGE, 100 - rows, 16);
    } else {
        icon(strip, render, 20, 168, 240 - rows, 16);
    }
    return image_tiles(strip, 4);
}

uint16_t face_skin_colour() { return rgb15(30, 23, 17); }

std::vector<uint16_t> face_tiles(TextRenderer render) {
    // The initial of the sample's character whose id is the picture's number.
    char initials[FACE_PICTURES] = {};
    for (int r = 0; r < CHARACTER_RECORD_COUNT; r++) {
        const CharacterRecord c = tbl_sample_character(r);
        if (c.character_id < FACE_PICTURES) initials[c.character_id] = static_cast<char>(c.name[0]);
    }
    initials[11] = initials[4];  // picture 11 is character 4's later face
    TexelImage band(PAGE, 96);
    for (int n = 0; n < FACE_PICTURES; n++) {
        const int x = FACE_W * (n % 6), y = FACE_H * (n / 6);
        band.fill(x, y, FACE_W, FACE_H, 1);
        band.fill(x + 1, y + 1, FACE_W - 2, FACE_H - 2, static_cast<uint8_t>(4 + n));
        // The head: a disc of skin with a rim, dark hair over its top, two eyes and a mouth.
        const int cx = x + 20, cy = y + 17;
        band.disc(cx, cy, 12, 1);
        band.disc(cx, cy, 11, 2);
        for (int j = cy - 11; j < cy - 3; j++)
            for (int i = cx - 11; i <= cx + 11; i++)
                if (band.get(i, j) == 2 && (j < cy - 6 || std::abs(i - cx) > 7)) band.put(i, j, 3);
        band.fill(cx - 5, cy, 2, 3, 1);
        band.fill(cx + 4, cy, 2, 3, 1);
        band.fill(cx - 3, cy + 6, 7, 1, 3);
        const std::string initial = initials[n] ? std::string(1, initials[n]) : std::to_string(n);
        band.letter_fitted(render, initial, x + 12, y + 31, 16, 15, {2, 0, 1});
    }
    return image_tiles(band, 4);
}
