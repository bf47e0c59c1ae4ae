#include "tools/sample_ending.h"

#include <filesystem>

#include "core/data/data_files.h"
#include "support/builders/dat_writer.h"
#include "support/builders/move_script_assembler.h"
#include "support/kits/field_kit.h"
#include "tools/sample_area_parts.h"

namespace {

constexpr int TILE = 32;

// ---- Area 199: a wide field the camera crosses from x 182 down to x 25; the iris opens at
// (37.5, 27). An actor beside the flight's path answers the flight's cue 10 with 20 on
// scratch 3 and, once the camera has moved on, writes 100, which ends the flight.

constexpr uint8_t AREA199_W = 192, AREA199_D = 40;
constexpr uint8_t CUE_ACTOR_X = 84, CUE_ACTOR_Z = 22;

KitBytes flight_cues() {
    MoveScriptAssembler s;
    s.scratch_wait(3, 10).scratch_set(3, 20);
    // Long enough for the camera to have taken the answer and flown on.
    s.mark("on").pause(15).loop_to("on", 40);
    return s.scratch_set(3, 100).halt().bytes();
}

// Kind 0 facing 2 at the cue cell, mode 4 running move script 0; then the list's end.
KitBytes cue_actor() {
    return {0x02, 0, SAMPLE_ACTOR_SPRITE, 0, 1, 1, 0, CUE_ACTOR_X, 0, CUE_ACTOR_Z, 4, 3, 0, 0, 0, 0, 0, 0xFF};
}

// The closing question (message 1): a short choice of two for the area's handler 0.
std::string closing_question() { return "Sample ending:\nthe end.{b:20}{b:0}{b:0}{b:2}Save{b:0}Title"; }

// ---- The ending's pictures in video memory.

// The credits glyphs: a 4-bit page at (960, 256), glyph g in the 16 x 16 cell at
// u = (g & 15) x 16, v = g & 0xF0: 0-25 the capitals, 26-51 the small letters, 52-61 the
// digits; the emblem glyph, 88 x 18, at (0, 64).
constexpr int GLYPH_PAGE_X = 960, GLYPH_PAGE_Y = 256, GLYPH_PAGE_W = 256, GLYPH_PAGE_H = 96;
constexpr int EMBLEM_GLYPH_V = 64, EMBLEM_GLYPH_W = 88, EMBLEM_GLYPH_H = 18;
constexpr int GLYPH_COUNT = 62;
constexpr Ink k_letter_ink = {1, 2, 0};

char glyph_character(int g) {
    if (g < 26) return static_cast<char>('A' + g);
    if (g < 52) return static_cast<char>('a' + g - 26);
    return static_cast<char>('0' + g - 52);
}

// Each letter on a common baseline, its ink from the cell's left edge (the glyph widths
// advance from there).
std::vector<uint16_t> glyph_page(TextRenderer render) {
    TexelImage im(GLYPH_PAGE_W, GLYPH_PAGE_H);
    constexpr int em = 14, baseline = 13;
    for (int g = 0; g < GLYPH_COUNT; g++) {
        const TextPicture t = render(std::string(1, glyph_character(g)), em);
        const std::array<int, 4> box = text_ink_box(t);
        im.letter(t, (g & 15) * 16 + 1 - box[0], (g & 0xF0) + baseline - t.baseline, k_letter_ink);
    }
    im.fill(0, EMBLEM_GLYPH_V, EMBLEM_GLYPH_W, EMBLEM_GLYPH_H, 3);
    im.letter_fitted(render, "SAMPLE", 2, EMBLEM_GLYPH_V + 1, EMBLEM_GLYPH_W - 4, EMBLEM_GLYPH_H - 2, k_letter_ink);
    return image_tiles(im, 4);
}

// Palettes 0-5 of the credits on colour row 14 (video row 494), 16 colours apiece: 1 the
// letters, 2 their edge, 3 the emblem glyph's plate.
Bytes glyph_palettes() {
    std::vector<uint16_t> c(6 * 16, 0);
    for (int p = 0; p < 6; p++) {
        c[p * 16 + 1] = SAMPLE_CREDITS_INK[p];
        c[p * 16 + 2] = static_cast<uint16_t>((SAMPLE_CREDITS_INK[p] >> 1) & rgb15(15, 15, 15));
        c[p * 16 + 3] = SAMPLE_EMBLEM_GLYPH_PLATE;
    }
    return colour_bytes(c);
}

// The end emblem: an 8-bit 64 x 32 page at (832, 256), colours on row 13 (video row 493): a
// framed plate lettered "END".
constexpr int END_EMBLEM_X = 832, END_EMBLEM_Y = 256, END_EMBLEM_W = 64, END_EMBLEM_H = 32;

std::vector<uint16_t> end_emblem_page(TextRenderer render) {
    TexelImage im(END_EMBLEM_W, END_EMBLEM_H);
    im.fill(0, 0, END_EMBLEM_W, END_EMBLEM_H, 3);
    im.fill(2, 2, END_EMBLEM_W - 4, END_EMBLEM_H - 4, 4);
    im.letter_fitted(render, "END", 4, 4, END_EMBLEM_W - 8, END_EMBLEM_H - 8, {1, 2, 0});
    // Image tiles fill whole 32-texel tiles: the 64-texel row is 32 words, one tile.
    return image_tiles(im, 8);
}

Bytes end_emblem_colours() {
    return colour_bytes({0, rgb15(31, 30, 22), rgb15(18, 16, 10), rgb15(24, 18, 4), SAMPLE_END_EMBLEM_PLATE});
}

uint32_t clut_row(int row) { return DATA_CLUT_BACKUP + static_cast<uint32_t>(row) * 256 * 2; }

DatWriter& end_emblem(DatWriter& dat, TextRenderer render) {
    return dat.tiles(END_EMBLEM_X / TILE, END_EMBLEM_Y / TILE, 1, end_emblem_page(render))
        .copy(clut_row(13), end_emblem_colours());
}

std::filesystem::path dat_named(const std::string& root, const char* name) {
    return std::filesystem::path(root) / "DAT" / name;
}

}  // namespace

void sample_ending_area_spec(AreaTableBuilder& areas) {
    AreaSpec& a = areas[199];
    a.placement_script = cue_actor();
    a.move_scripts = {flight_cues()};
}

bool sample_write_ending_files(const std::string& root, TextRenderer render) {
    const Bytes text = sample_area_text({"Sample area 199.", closing_question()});
    if (!sample_write_area_file(sample_dat_path(root, DAT_FIRST_AREA_FILE + 199), sample_base_map(AREA199_W, AREA199_D),
                                text, sample_actor_sheet()))
        return false;
    DatWriter scena;
    scena.tiles(GLYPH_PAGE_X / TILE, GLYPH_PAGE_Y / TILE, GLYPH_PAGE_W / 4 / TILE, glyph_page(render))
        .copy(clut_row(14), glyph_palettes());
    end_emblem(scena, render);
    DatWriter kanji;
    end_emblem(kanji, render);
    return scena.write(dat_named(root, "SCENA17.DAT").string()) && kanji.write(dat_named(root, "ENDKANJI.DAT").string());
}
