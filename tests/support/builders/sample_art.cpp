/*
 * Draws lettering and symbols into images of one byte a texel and packs them into the layouts the
 * sample files hold. A renderer gives coverage, letter turns it into body, edge and shadow
 * colours, and vram_words and tile_order pack the texels into words. text_glyph_set runs this path
 * for the whole glyph set: the letters first, then the words that span several cells, then the pad
 * symbols. The word table fixes the glyph numbers, and the notation helpers and the drawing both
 * derive them from first_glyph_of_word, so text and pictures agree.
 */
#include "support/builders/sample_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "support/builders/glyph_encoder.h"

TextPicture block_text(const std::string& text, int em) {
    TextPicture t;
    // At em 20 a character is 12 wide, with its block in columns 1 to 10 and rows 5 to 19 of a
    // picture 24 high. The free column on each side keeps neighbouring blocks apart.
    const int advance = std::max(2, em * 6 / 10), top = em / 4;
    t.width = advance * static_cast<int>(text.size());
    t.height = em + em / 5;
    t.baseline = em;
    t.coverage.assign(static_cast<size_t>(t.width) * t.height, 0);
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == ' ') continue;
        for (int y = top; y < t.baseline; y++)
            for (int x = 1; x < advance - 1; x++)
                t.coverage[static_cast<size_t>(y) * t.width + i * advance + x] = 255;
    }
    return t;
}

TexelImage::TexelImage(int w, int h, uint8_t fill_value)
    : width(w), height(h), texels(static_cast<size_t>(w) * h, fill_value) {}

uint8_t TexelImage::get(int x, int y) const {
    // Outside the image a read gives 0 and put does nothing, so drawing code can run over the
    // edges and be clipped without checks of its own.
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : texels[static_cast<size_t>(y) * width + x];
}

void TexelImage::put(int x, int y, uint8_t v) {
    if (x >= 0 && y >= 0 && x < width && y < height) texels[static_cast<size_t>(y) * width + x] = v;
}

void TexelImage::fill(int x, int y, int w, int h, uint8_t v) {
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) put(i, j, v);
}

void TexelImage::disc(int cx, int cy, int r, uint8_t v) {
    for (int j = cy - r; j <= cy + r; j++)
        for (int i = cx - r; i <= cx + r; i++)
            if ((i - cx) * (i - cx) + (j - cy) * (j - cy) <= r * r) put(i, j, v);
}

void TexelImage::letter(const TextPicture& t, int x, int top, Ink ink) {
    // The whole shadow goes down before any body texel; in a single pass the shadow of one texel
    // would cover the body already drawn to its lower right.
    if (ink.shadow)
        for (int j = 0; j < t.height; j++)
            for (int i = 0; i < t.width; i++)
                if (t.at(i, j) >= 96) put(x + i + 1, top + j + 1, ink.shadow);
    for (int j = 0; j < t.height; j++)
        for (int i = 0; i < t.width; i++) {
            const uint8_t c = t.at(i, j);
            // Coverage of 128 or more is body, 48 to 127 is edge, and anything less leaves the
            // texel as it was, so lettering can go over a background.
            if (c >= 128) put(x + i, top + j, ink.body);
            else if (c >= 48 && ink.edge) put(x + i, top + j, ink.edge);
        }
}

std::array<int, 4> text_ink_box(const TextPicture& t) {
    // Left, top, right and bottom, the last two exclusive. The threshold of 48 is the lowest
    // coverage that letter draws. A picture without ink keeps the starting values, so its right is
    // not greater than its left, which letter_fitted tests for.
    std::array<int, 4> box = {t.width, t.height, 0, 0};
    for (int j = 0; j < t.height; j++)
        for (int i = 0; i < t.width; i++)
            if (t.at(i, j) >= 48) box = {std::min(box[0], i), std::min(box[1], j), std::max(box[2], i + 1), std::max(box[3], j + 1)};
    return box;
}

void TexelImage::letter_fitted(TextRenderer render, const std::string& text, int x, int y, int w, int h, Ink ink,
                               int em_max) {
    const int margin = ink.shadow ? 1 : 0;
    TextPicture best;
    std::array<int, 4> box{};
    int lo = 4, hi = em_max;
    // Binary search for the largest em whose ink fits, on the premise that ink grows with em. The
    // ink box is measured rather than the picture's size, so blank margins do not make the
    // lettering smaller.
    while (lo <= hi) {
        const int em = (lo + hi) / 2;
        TextPicture t = render(text, em);
        const std::array<int, 4> b = text_ink_box(t);
        if (b[2] - b[0] + margin <= w && b[3] - b[1] + margin <= h) {
            best = std::move(t);
            box = b;
            lo = em + 1;
        } else {
            hi = em - 1;
        }
    }
    // Reached with an empty box when no size fits or the text has no ink; nothing is drawn then.
    if (box[2] <= box[0]) return;
    // Centres the ink, not the picture. With w = 40, ink in columns 10 to 24 and a shadow, (40 -
    // 15 - 1) / 2 = 12, less 10 puts the picture at x + 2 and its ink at x + 12.
    letter(best, x + (w - (box[2] - box[0]) - margin) / 2 - box[0], y + (h - (box[3] - box[1]) - margin) / 2 - box[1], ink);
}

std::vector<uint16_t> vram_words(const TexelImage& im, int bits) {
    const int per_word = 16 / bits;
    std::vector<uint16_t> words;
    words.reserve(im.texels.size() / per_word);
    for (int y = 0; y < im.height; y++)
        for (int x = 0; x < im.width; x += per_word) {
            uint16_t w = 0;
            // The leftmost texel takes the lowest bits: 1, 2, 3, 4 at 4 bits make 0x4321. Values
            // are not masked, so a texel too large for `bits` would spill into its neighbour. A
            // width that does not fill the last word is padded with zeros by get.
            for (int n = 0; n < per_word; n++) w = static_cast<uint16_t>(w | im.get(x + n, y) << (bits * n));
            words.push_back(w);
        }
    return words;
}

std::vector<uint16_t> tile_order(const std::vector<uint16_t>& words, int w, int h) {
    constexpr int TILE = 32;
    std::vector<uint16_t> out;
    out.reserve(words.size());
    // w and h count words and should be multiples of 32, as a partial tile is left out. With w =
    // 64, word 32 of the first row starts the second tile and lands at index 1024.
    for (int ty = 0; ty < h / TILE; ty++)
        for (int tx = 0; tx < w / TILE; tx++)
            for (int y = 0; y < TILE; y++)
                for (int x = 0; x < TILE; x++) out.push_back(words[static_cast<size_t>(ty * TILE + y) * w + tx * TILE + x]);
    return out;
}

std::vector<uint16_t> image_tiles(const TexelImage& im, int bits) {
    // The width changes from texels to words here: 128 texels at 4 bits are 32 words, one tile
    // across.
    return tile_order(vram_words(im, bits), im.width * bits / 16, im.height);
}

Bytes colour_bytes(const std::vector<uint16_t>& colours) {
    Bytes b;
    for (uint16_t c : colours) {
        // Low byte first, whatever the host's byte order: 0x1234 becomes 0x34 0x12.
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    return b;
}

namespace {

constexpr int GLYPH_CELL = 24, GLYPH_ROW_BYTES = 12;

// Cell `x0` .. x0 + 24 of the image as one glyph of the set.
void put_glyph(std::vector<uint8_t>& out, int n, const TexelImage& im, int x0) {
    TexelImage cell(GLYPH_CELL, GLYPH_CELL);
    for (int y = 0; y < GLYPH_CELL; y++)
        for (int x = 0; x < GLYPH_CELL; x++) cell.put(x, y, im.get(x0 + x, y));
    // 24 texels at 4 bits are 6 words a row; written low byte first they give the 12 bytes of a
    // glyph row with the left texel in the low nibble.
    const std::vector<uint16_t> words = vram_words(cell, 4);
    uint8_t* glyph = out.data() + static_cast<size_t>(n) * GLYPH_CELL * GLYPH_ROW_BYTES;
    for (size_t i = 0; i < words.size(); i++) {
        glyph[2 * i] = static_cast<uint8_t>(words[i]);
        glyph[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
}

// A pad symbol as coverage, 4 x 4 samples a texel: a stroke of 3 texels around the shape, its
// box `size` texels a side.
TextPicture symbol_picture(int symbol, int size) {
    TextPicture t;
    t.width = t.height = t.baseline = size;
    t.coverage.assign(static_cast<size_t>(size) * size, 0);
    const double c = size / 2.0, r = size / 2.0 - 0.5, stroke = 3.0;
    auto inside = [&](double x, double y) {
        const double dx = x - c, dy = y - c;
        switch (symbol) {
        case SAMPLE_SYMBOL_TRIANGLE: {
            // Apex up; a point's depth inside is its least distance to the three sides.
            const double top = -r, base = r * 0.8, half = r * 1.05;
            // At height dy the triangle is slope * (dy - top) wide on each side of the axis.
            // Dividing the horizontal gap by len makes it the perpendicular distance, so the
            // slanted strokes are as thick as the base.
            const double slope = half / (base - top), len = std::sqrt(1 + slope * slope);
            const double to_base = base - dy, to_side = (slope * (dy - top) - std::abs(dx)) / len;
            const double depth = std::min(to_base, to_side);
            return dy >= top && depth >= 0 && depth <= stroke;
        }
        case SAMPLE_SYMBOL_CIRCLE: {
            const double d = std::sqrt(dx * dx + dy * dy);
            return d <= r && d >= r - stroke;
        }
        case SAMPLE_SYMBOL_CROSS:
            // |dx - dy| is the distance from the diagonal times the root of 2, so a limit of 0.72
            // strokes each way makes a bar about 3 texels thick.
            return std::abs(dx) <= r * 0.85 && std::abs(dy) <= r * 0.85 &&
                   (std::abs(dx - dy) <= stroke * 0.72 || std::abs(dx + dy) <= stroke * 0.72);
        default: {
            // The larger of the two distances is constant along a square, so this ring is a square
            // outline.
            const double d = std::max(std::abs(dx), std::abs(dy));
            return d <= r * 0.85 && d >= r * 0.85 - stroke;
        }
        }
    };
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            int hits = 0;
            for (int j = 0; j < 4; j++)
                for (int i = 0; i < 4; i++) hits += inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
            // 16 hits give 255 and 8 give 127, which letter draws as edge: a texel needs more than
            // half its samples inside to become body.
            t.coverage[static_cast<size_t>(y) * size + x] = static_cast<uint8_t>(hits * 255 / 16);
        }
    return t;
}

// The picture squeezed along x to at most `width` pixels, each new column the mean of the
// coverage it takes in; narrower pictures stay as they are.
TextPicture condensed(const TextPicture& t, int width) {
    if (t.width <= width) return t;
    TextPicture c;
    c.width = width;
    c.height = t.height;
    c.baseline = t.baseline;
    c.coverage.assign(static_cast<size_t>(c.width) * c.height, 0);
    for (int y = 0; y < t.height; y++)
        for (int x = 0; x < width; x++) {
            // Squeezing 10 columns to 4 takes columns 0-1, 2-4, 5-6 and 7-9: the ranges meet
            // without gap or overlap, so thin strokes fade rather than vanish.
            const int from = x * t.width / width, to = std::max(from + 1, (x + 1) * t.width / width);
            int sum = 0;
            for (int i = from; i < to; i++) sum += t.at(i, y);
            c.coverage[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(sum / (to - from));
        }
    return c;
}

}  // namespace

// Order and cell counts decide the glyph numbers. Inserting, moving or resizing a word shifts the
// glyphs of the words after it, and a change in the total shifts the pad symbols, so glyph data
// and text made earlier no longer match.
const SampleCellWord k_sample_cell_words[SAMPLE_CELL_WORD_COUNT] = {
    {"Attack", 2}, {"Ability", 2}, {"Item", 2}, {"Observe", 2}, {"Guard", 2}, {"Auto", 2}, {"Flee", 2},
    {"Slow", 3},   {"Fast", 3},    {"Blue", 3}, {"Moss", 3},    {"Rust", 3},  {"Grey", 3}, {"None", 3},
    {"Line", 3},   {"Dots", 3},    {"Grid", 3}, {"To Lv", 4},   {"needs EXP", 5}, {"Regroup", 5},
    {"L1", 1},     {"R1", 1},     {"Use", 2},     {"Equip", 2},
};

namespace {

int first_glyph_of_word(int word) {
    // Words start right after the letters: word 2 begins at TEXT_GLYPH_COUNT + 2 + 2. Passing
    // SAMPLE_CELL_WORD_COUNT gives the first number past the words, where the symbols begin.
    int glyph = TEXT_GLYPH_COUNT;
    for (int w = 0; w < word; w++) glyph += k_sample_cell_words[w].cells;
    return glyph;
}

int word_number(const std::string& word) {
    // The match is exact, case and spaces included; an unknown word stops the program instead of
    // yielding a wrong glyph.
    for (int w = 0; w < SAMPLE_CELL_WORD_COUNT; w++)
        if (word == k_sample_cell_words[w].word) return w;
    std::fprintf(stderr, "sample_art: no cell word \"%s\"\n", word.c_str());
    std::abort();
}

}  // namespace

int sample_glyph_count() { return first_glyph_of_word(SAMPLE_CELL_WORD_COUNT) + SAMPLE_SYMBOL_COUNT; }

int sample_symbol_glyph(int symbol) { return first_glyph_of_word(SAMPLE_CELL_WORD_COUNT) + symbol; }

std::string sample_symbol_notation(int symbol) { return "{g:" + std::to_string(sample_symbol_glyph(symbol)) + "}"; }

std::vector<uint8_t> sample_cell_word_text(int word) {
    std::vector<uint8_t> text;
    // The index is not checked, so it must be below SAMPLE_CELL_WORD_COUNT. The string overload
    // gets a valid one from word_number.
    for (int k = 0; k < k_sample_cell_words[word].cells; k++) {
        const std::vector<uint8_t> code = glyph_code(first_glyph_of_word(word) + k);
        text.insert(text.end(), code.begin(), code.end());
    }
    text.push_back(0);
    return text;
}

std::vector<uint8_t> sample_cell_word_text(const std::string& word) { return sample_cell_word_text(word_number(word)); }

std::string sample_cell_word_notation(const std::string& word) {
    const int w = word_number(word);
    std::string notation;
    // The same glyphs as sample_cell_word_text, but as brace codes without an end byte, so they
    // can stand inside a longer text for glyph_text.
    for (int k = 0; k < k_sample_cell_words[w].cells; k++) notation += "{g:" + std::to_string(first_glyph_of_word(w) + k) + "}";
    return notation;
}

std::vector<uint8_t> text_glyph_set(TextRenderer render) {
    // As large as a capital and a descender still fit the cell with the shadow; every letter
    // on the same baseline.
    int em = 2 * GLYPH_CELL;
    // The search starts at twice the cell and steps down; the + 1 is the row the shadow needs.
    std::array<int, 4> box = text_ink_box(render("Hg", em));
    while (em > 4 && box[3] - box[1] + 1 > GLYPH_CELL) box = text_ink_box(render("Hg", --em));
    // `top` is where the picture starts, not its ink: ink rows 10 to 30 need 22 rows with the
    // shadow, so top is 1 - 10 = -9 and the ink begins in row 1. Using this one value for letters
    // and words is what keeps their baselines level.
    const int top = (GLYPH_CELL - (box[3] - box[1] + 1)) / 2 - box[1];
    std::vector<uint8_t> out(static_cast<size_t>(sample_glyph_count()) * GLYPH_CELL * GLYPH_ROW_BYTES, 0);
    const Ink ink = {GLYPH_BODY, GLYPH_EDGE, GLYPH_SHADOW};
    for (int n = 0; n < TEXT_GLYPH_COUNT; n++) {
        // The inverse of glyph_of_character, and it must stay so: glyph 0 is '&' and glyph 90 is
        // '!'.
        const char c = n < GLYPH_ONE_BYTE_COUNT ? static_cast<char>(n + 38) : GLYPH_PUNCTUATION[n - GLYPH_PUNCTUATION_FIRST];
        if (c == 127) continue;  // no letter: the glyph stays blank
        const TextPicture t = render(std::string(1, c), em);
        TexelImage cell(GLYPH_CELL, GLYPH_CELL);
        // A letter too wide for the cell starts at column 0 and loses its right side to the
        // clipping in put.
        cell.letter(t, std::max(0, (GLYPH_CELL - t.width - 1) / 2), top, ink);
        put_glyph(out, n, cell, 0);
    }
    // The words, at the letters' size and baseline, squeezed into their cells with a texel
    // clear at each end and room for the shadow.
    for (int w = 0; w < SAMPLE_CELL_WORD_COUNT; w++) {
        const int cells = k_sample_cell_words[w].cells, word_width = cells * GLYPH_CELL;
        // Two cells are 48 texels, so the word gets at most 45: columns 1 to 45, its shadow up to
        // 46, and 47 clear. condensed leaves the height alone, so `top` still holds.
        const TextPicture t = condensed(render(k_sample_cell_words[w].word, em), word_width - 3);
        TexelImage im(word_width, GLYPH_CELL);
        im.letter(t, 1 + (word_width - 3 - t.width) / 2, top, ink);
        // The word is drawn once across its cells and then cut, so a letter may straddle two
        // glyphs; they join up only when drawn side by side in order.
        for (int k = 0; k < cells; k++) put_glyph(out, first_glyph_of_word(w) + k, im, k * GLYPH_CELL);
    }
    // The pad symbols, as tall as a capital and centred on it.
    const std::array<int, 4> capital = text_ink_box(render("H", em));
    // The outline sits a little inside its box, hence 2 texels more than the capital's height. The
    // limit of 21 leaves room in the cell for the shadow.
    const int size = std::min(GLYPH_CELL - 3, capital[3] - capital[1] + 2);
    for (int symbol = 0; symbol < SAMPLE_SYMBOL_COUNT; symbol++) {
        TexelImage cell(GLYPH_CELL, GLYPH_CELL);
        // A capital 16 high gives size 18, and (16 - 18) / 2 = -1 starts the symbol one row above
        // it, level with its middle.
        const int at = top + capital[1] + (capital[3] - capital[1] - size) / 2;
        cell.letter(symbol_picture(symbol, size), (GLYPH_CELL - size - 1) / 2, std::max(0, at), ink);
        put_glyph(out, sample_symbol_glyph(symbol), cell, 0);
    }
    return out;
}
