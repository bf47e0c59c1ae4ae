#include "support/builders/gameloop_sample_files.h"

#include <filesystem>

#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "support/builders/dat_writer.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"

namespace {

constexpr int TILE = 32;

// 8-bit texels, two per video-memory pixel, for a w32 x h32 block of tiles: index 1 + a
// pattern of 4, so that every texel shows one of the first colours of its table.
std::vector<uint16_t> pattern_tiles(int w32, int h32, int stripe) {
    std::vector<uint16_t> pixels;
    for (int t = 0; t < w32 * h32; ++t) {
        const int tx = t % w32, ty = t / w32;
        for (int y = 0; y < TILE; ++y) {
            for (int x = 0; x < TILE; ++x) {
                const int u = (tx * TILE + x) * 2, v = ty * TILE + y;
                const auto lo = static_cast<uint16_t>(1 + ((u / stripe + v / stripe) & 3));
                const auto hi = static_cast<uint16_t>(1 + (((u + 1) / stripe + v / stripe) & 3));
                pixels.push_back(static_cast<uint16_t>(lo | hi << 8));
            }
        }
    }
    return pixels;
}

// Colour-table rows `first` .. `last` (rows of the 256 x 32 image), four colours each, 1-4.
Bytes clut_rows(int first, int last) {
    Bytes b;
    for (int row = first; row <= last; ++row) {
        for (int c = 0; c < CLUT_WIDTH; ++c) {
            const int level = 8 + 6 * ((c + row) & 3);
            const uint16_t colour = c >= 1 && c <= 4
                                        ? static_cast<uint16_t>(level | (31 - level) << 5 | 20 << 10)
                                        : 0;
            b.push_back(static_cast<uint8_t>(colour));
            b.push_back(static_cast<uint8_t>(colour >> 8));
        }
    }
    return b;
}

// The start menu's three choices: 4-bit texels on the page at (896, 0), 32 rows each, as wide
// as the choice (96, 128, 64): a frame of colour 1 around stripes of 2 and 3. One tile wide,
// three high.
std::vector<uint16_t> choice_tiles() {
    static const int widths[3] = {96, 128, 64};
    std::vector<uint16_t> pixels;
    for (int ty = 0; ty < 3; ++ty) {
        for (int y = 0; y < TILE; ++y) {
            for (int x = 0; x < TILE; ++x) {
                uint16_t pixel = 0;
                for (int n = 0; n < 4; ++n) {
                    const int u = 4 * x + n, w = widths[ty];
                    int texel = 0;
                    if (u < w) texel = y < 2 || y > 29 || u < 2 || u > w - 3 ? 1 : 2 + ((u / 8 + ty) & 1);
                    pixel = static_cast<uint16_t>(pixel | texel << (4 * n));
                }
                pixels.push_back(pixel);
            }
        }
    }
    return pixels;
}

// Colours 1 to 3 of a colour table at x within its row: light, then two mid tones.
Bytes choice_colours() {
    Bytes b;
    for (const uint16_t colour : {uint16_t{0}, uint16_t{0x7FFF}, uint16_t{0x3E0F}, uint16_t{0x1CE7}}) {
        b.push_back(static_cast<uint8_t>(colour));
        b.push_back(static_cast<uint8_t>(colour >> 8));
    }
    return b;
}

// The menus' window pieces on the 4-bit page at (960, 0): the window pattern (u 0-15, v 240-255)
// and the menu cursor (u 204-227, v 156-167, a right-pointing wedge). Two tiles wide, four high,
// from (960, 128).
std::vector<uint16_t> window_tiles() {
    constexpr int W = 64, H = 128, Y0 = 128;
    std::vector<uint8_t> texels(static_cast<size_t>(4 * W) * H, 0);
    auto texel = [&](int u, int v) -> uint8_t& { return texels[static_cast<size_t>(v - Y0) * 4 * W + u]; };
    for (int v = 240; v < 256; ++v)
        for (int u = 0; u < 16; ++u) texel(u, v) = static_cast<uint8_t>(1 + (((u + v) / 4) & 1));
    for (int v = 156; v < 168; ++v) {
        const int half = v < 162 ? v - 156 : 167 - v;  // 0 .. 5 .. 0
        for (int u = 204; u <= 204 + 4 * half; ++u) texel(u, v) = u == 204 + 4 * half ? 2 : 1;
    }
    std::vector<uint16_t> pixels;
    for (int ty = 0; ty < H / TILE; ++ty)
        for (int tx = 0; tx < W / TILE; ++tx)
            for (int y = 0; y < TILE; ++y)
                for (int x = 0; x < TILE; ++x) {
                    uint16_t pixel = 0;
                    for (int n = 0; n < 4; ++n)
                        pixel = static_cast<uint16_t>(pixel | texel(4 * (tx * TILE + x) + n, Y0 + ty * TILE + y) << (4 * n));
                    pixels.push_back(pixel);
                }
    return pixels;
}

// The window colours in colour-table rows 0 and 1 (video-memory rows 480 and 481) of an image
// that starts at row 0: the cursor's table at (32, 480); for each of the four window colours
// c, the pattern's two shades at 32 c + 1 and + 2 (and the see-through copies at + 17 and
// + 18) and the border line at + 20; the frame pieces' table at (176, 481).
void put_window_colours(Bytes* rows) {
    auto put = [rows](int row, int x, uint16_t colour) {
        const size_t at = (static_cast<size_t>(row) * CLUT_WIDTH + x) * 2;
        (*rows)[at] = static_cast<uint8_t>(colour);
        (*rows)[at + 1] = static_cast<uint8_t>(colour >> 8);
    };
    put(0, 32 + 1, 0x03FF);  // yellow
    put(0, 32 + 2, 0x0C63);
    static const uint16_t k_shades[4][2] = {{0x5000, 0x6421}, {0x0140, 0x0DA3}, {0x000F, 0x0C53}, {0x294A, 0x39CE}};
    for (int c = 0; c < 4; ++c) {
        for (int semi = 0; semi < 2; ++semi) {
            put(1, 32 * c + 16 * semi + 1, k_shades[c][0]);
            put(1, 32 * c + 16 * semi + 2, k_shades[c][1]);
        }
        put(1, 32 * c + 20, 0x6318);
    }
    for (int i = 1; i < 16; ++i) put(1, 176 + i, 0x7FFF);
}

}  // namespace

bool gameloop_write_sample_files(const std::string& root) {
    const std::filesystem::path dat = std::filesystem::path(root) / "DAT";
    std::error_code ec;
    std::filesystem::create_directories(dat, ec);
    if (ec) return false;

    // Colour tables of the title: rows 480 to 494 of video memory are rows 0 to 14 of the image.
    Bytes title_cluts = clut_rows(0, 14);
    put_window_colours(&title_cluts);
    DatWriter demo;
    demo.copy(DATA_CLUT_BACKUP, title_cluts)
        // The picture strip: four 8-bit slices of 256 x 192 from x 320, y 0.
        .tiles(320 / TILE, 0, 16, pattern_tiles(16, 6, 16))
        // The lettering, emblem and prompt pages: x 576 to 959, y 256 to 511.
        .tiles(576 / TILE, 256 / TILE, 12, pattern_tiles(12, 8, 8))
        // The small lettering's 4-bit page at x 960.
        .tiles(960 / TILE, 0, 2, pattern_tiles(2, 3, 8));
    // The system data carries the glyph set and the system texts; the start menu's data the
    // same texts. The system data carries the menus' window pieces and colours too; the title's colour
    // tables repeat the colours, as they replace those rows.
    Bytes window_cluts = clut_rows(0, 1);
    put_window_colours(&window_cluts);
    DatWriter first, start;
    first.copy(DATA_SYSTEM_TEXT, sample_system_texts())
        .glyph_set(synthetic_glyph_set(2561))
        .copy(DATA_CLUT_BACKUP, window_cluts)
        .tiles(960 / TILE, 128 / TILE, 2, window_tiles());
    start.copy(DATA_SYSTEM_TEXT, sample_system_texts())
        .tiles(896 / TILE, 0, 1, choice_tiles())
        // The choices' colour tables: (32, 483) and the halo's (0, 491).
        .copy(DATA_CLUT_BACKUP + (3 * CLUT_WIDTH + 32) * 2, choice_colours())
        .copy(DATA_CLUT_BACKUP + (11 * CLUT_WIDTH) * 2, choice_colours());
    return first.write((dat / "FIRST.DAT").string()) && demo.write((dat / "DEMO.DAT").string()) &&
           start.write((dat / "START.DAT").string());
}
