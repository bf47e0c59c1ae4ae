#include "support/kits/panel_picture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ui/panel_painters.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/vram.h"
#include "support/builders/glyph_encoder.h"
#include "support/kits/render_scene.h"

static void load(int x, int y, int w, int h, const std::vector<uint16_t>& pixels) {
    const RectI16 r = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h)};
    plat_vram_load_rect_changed(&r, pixels.data());
}

void panel_picture_load_video_memory() {
    // Text colour tables 0, 2, 4 and 7 on row 480: white, yellow, red and grey glyphs.
    const uint32_t inks[8] = {0xF8F8F8, 0, 0xF8E040, 0, 0xF84040, 0, 0, 0x808080};
    for (int c : {0, 2, 4, 7}) {
        std::vector<uint16_t> clut(16, 0);
        clut[1] = vram_colour(40, 40, 60);
        clut[15] = vram_colour(inks[c] >> 16, (inks[c] >> 8) & 255, inks[c] & 255);
        load(16 * c, 480, 16, 1, clut);
    }
    std::vector<uint16_t> band(16, 0);
    band[1] = vram_colour(24, 40, 120);
    band[2] = vram_colour(40, 64, 160);
    load(0, 481, 16, 1, band);   // the window box of colour setting 0
    band[2] = vram_colour(200, 170, 120);
    load(16, 481, 16, 1, band);  // the face
    // The window pattern at (0, 240) of the page at (960, 0); the ASCII cells above it solid, so
    // numbers show as blocks of their colour.
    std::vector<uint16_t> page(64 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 64; ++x) page[y * 64 + x] = y >= 240 ? (((x + y / 4) & 1) ? 0x1111 : 0x2222) : 0x0FF0;
    load(960, 0, 64, 256, page);
    // Face picture 1: a 40 x 48 block of colour 2 of table (16, 481), on the 4-bit page of word
    // 30 at (896, 256).
    g_face_pictures[1] = FacePicture{0, 0, 16, 1};
    load(896, 256, 10, 48, std::vector<uint16_t>(10 * 48, 0x2222));
    const std::vector<uint8_t> glyphs = synthetic_glyph_set(100);
    auto* block = static_cast<uint8_t*>(std::malloc(glyphs.size()));
    std::memcpy(block, glyphs.data(), glyphs.size());
    plat_set_glyph_set(block, static_cast<uint32_t>(glyphs.size()));
}
