#include "support/gameloop_sample_files.h"

#include <filesystem>

#include "core/data_files.h"
#include "core/palettes.h"
#include "support/dat_writer.h"
#include "support/glyph_encoder.h"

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

}  // namespace

bool gameloop_write_sample_files(const std::string& root) {
    const std::filesystem::path dat = std::filesystem::path(root) / "DAT";
    std::error_code ec;
    std::filesystem::create_directories(dat, ec);
    if (ec) return false;

    // Colour tables of the title: rows 480 to 494 of video memory are rows 0 to 14 of the image.
    DatWriter demo;
    demo.copy(DATA_CLUT_BACKUP, clut_rows(0, 14))
        // The picture strip: four 8-bit slices of 256 x 192 from x 320, y 0.
        .tiles(320 / TILE, 0, 16, pattern_tiles(16, 6, 16))
        // The lettering, emblem and prompt pages: x 576 to 959, y 256 to 511.
        .tiles(576 / TILE, 256 / TILE, 12, pattern_tiles(12, 8, 8))
        // The small lettering's 4-bit page at x 960.
        .tiles(960 / TILE, 0, 2, pattern_tiles(2, 3, 8));
    // The system data carries the glyph set; the start menu's holds nothing the title needs.
    DatWriter first, start;
    first.copy(DATA_SYSTEM_TEXT, Bytes(4, 0)).glyph_set(synthetic_glyph_set(2561));
    start.copy(DATA_SYSTEM_TEXT, Bytes(4, 0));
    return first.write((dat / "FIRST.DAT").string()) && demo.write((dat / "DEMO.DAT").string()) &&
           start.write((dat / "START.DAT").string());
}
