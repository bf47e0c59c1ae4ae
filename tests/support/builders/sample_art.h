// The sample data's pictures: indexed texel images with lettering and a few plain shapes, and
// their packing into video-memory tiles for DatWriter::tiles. The lettering comes from a text
// renderer: the sample-data tool passes one that draws with a real font; tests that write the
// sample files without a font pass block_text, whose letters are solid blocks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/builders/glyph_encoder.h"

using Bytes = std::vector<uint8_t>;

// A line of text: coverage 0..255 per pixel, row-major, with the baseline's row.
struct TextPicture {
    int width = 0;
    int height = 0;
    int baseline = 0;
    std::vector<uint8_t> coverage;
    uint8_t at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : coverage[static_cast<size_t>(y) * width + x];
    }
};
// Renders `text` with glyphs of `em` pixels; the picture is one line high (ascent and descent).
using TextRenderer = TextPicture (*)(const std::string& text, int em);

// The box of a picture's inked pixels: {x0, y0, x1, y1}, x1 and y1 just past the ink.
std::array<int, 4> text_ink_box(const TextPicture& t);

// Every character but the space a solid block: lettering without a font, plainly synthetic.
TextPicture block_text(const std::string& text, int em);

// The colour indices lettering is drawn in: the letters, their anti-aliased edge and a shadow
// one texel down and to the right (0: no shadow).
struct Ink {
    uint8_t body;
    uint8_t edge;
    uint8_t shadow;
};

struct TexelImage {
    TexelImage(int w, int h, uint8_t fill = 0);
    uint8_t get(int x, int y) const;
    void put(int x, int y, uint8_t v);  // outside the image: nothing
    void fill(int x, int y, int w, int h, uint8_t v);
    // Every texel within `r` of (cx, cy).
    void disc(int cx, int cy, int r, uint8_t v);
    // The picture's letters with their top-left at (x, top).
    void letter(const TextPicture& t, int x, int top, Ink ink);
    // `text` at the largest size up to `em_max` whose letters fit w x h, centred in that box.
    void letter_fitted(TextRenderer render, const std::string& text, int x, int y, int w, int h, Ink ink,
                       int em_max = 255);

    int width;
    int height;
    std::vector<uint8_t> texels;
};

// The texels as video-memory words, 4 or 8 bits a texel with the lowest bits leftmost: a row
// of width / 4 or width / 2 words per texel row.
std::vector<uint16_t> vram_words(const TexelImage& im, int bits);
// Words of a picture of w x h video-memory pixels (multiples of 32) in the order of
// DatWriter::tiles: tile by tile, left to right, then the next row of tiles.
std::vector<uint16_t> tile_order(const std::vector<uint16_t>& words, int w, int h);
// vram_words in tile order; the image fills whole tiles.
std::vector<uint16_t> image_tiles(const TexelImage& im, int bits);

// A 15-bit colour from 5-bit components.
constexpr uint16_t rgb15(int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }
// Colours as the little-endian bytes of a colour-table run.
Bytes colour_bytes(const std::vector<uint16_t>& colours);

// The glyph set drawn by `render`: glyphs 0 to 89 (the one-byte codes 38 to 127, so that text
// in the glyph code's ASCII range reads as written) and the punctuation the encoder puts after
// them (glyph_encoder.h), 24 x 24 pixels of 4 bits, the low nibble on the left, each letter
// centred in its cell: colour 1 the letters, 3 their edge, 2 the shadow. After them the cell
// words, each across its glyphs.
std::vector<uint8_t> text_glyph_set(TextRenderer render);
constexpr int TEXT_GLYPH_COUNT = GLYPH_CHARACTER_COUNT;

// Words too long for the boxes that draw them one glyph a letter, each lettered across `cells`
// glyphs of its own at the letters' size, condensed where it would not fit: the battle's command
// names (boxes of two cells), the settings values that the cursor enlarges (three cells in a
// 40-unit column), the levels window's words (around its numbers), the settings screen's action
// names past five letters (five cells before the divider) and its shoulder buttons' symbols (one
// cell, as the face buttons' are, clear of the key's letter) and the two buttons of the battle's
// equipment box (two cells in a 45-unit button). Word i's glyphs follow
// those of word i - 1 from glyph TEXT_GLYPH_COUNT on; the command names come first, in command
// order.
struct SampleCellWord {
    const char* word;
    int cells;
};
constexpr int SAMPLE_CELL_WORD_COUNT = 24;
constexpr int SAMPLE_COMMAND_WORD_COUNT = 7;
extern const SampleCellWord k_sample_cell_words[SAMPLE_CELL_WORD_COUNT];
// Word i's game text: its glyphs and the zero byte.
std::vector<uint8_t> sample_cell_word_text(int word);
// The word spelled `word` (the program stops on a word the table lacks), as its game text and
// as encoder notation ({g:N} codes).
std::vector<uint8_t> sample_cell_word_text(const std::string& word);
std::string sample_cell_word_notation(const std::string& word);
// The pad's face-button symbols, one glyph each after the cell words, drawn as shapes as tall
// as a capital: the settings screen's button list shows them.
enum : int {
    SAMPLE_SYMBOL_TRIANGLE,
    SAMPLE_SYMBOL_CIRCLE,
    SAMPLE_SYMBOL_CROSS,
    SAMPLE_SYMBOL_SQUARE,
    SAMPLE_SYMBOL_COUNT,
};
int sample_symbol_glyph(int symbol);
std::string sample_symbol_notation(int symbol);
// Glyphs of the whole set, cell words and symbols included.
int sample_glyph_count();
constexpr uint8_t GLYPH_BODY = 1, GLYPH_SHADOW = 2, GLYPH_EDGE = 3;
