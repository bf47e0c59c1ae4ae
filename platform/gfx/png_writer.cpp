// Debug pictures as PNG files: the last presented frame and the whole video memory. The only
// file that speaks libpng.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/vram.h"

// Saves two kinds of debug picture, both through one RGB writer that takes rows of 0x00RRGGBB
// words and reports success as a bool. One picture is the primary surface, converted pixel by
// pixel from its own format; the other is all of video memory read as 15-bit colour, whatever the
// words really hold. The pass hook at the end compares its pass number with a list from the
// environment and, on a match, writes both pictures under names that carry the number.
bool plat_write_rgb_png(const char* path, int w, int h, const std::vector<uint32_t>& xrgb) {
    FILE* fp = std::fopen(path, "wb");
    if (!fp) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Also reached when only the info struct failed; libpng accepts a null png or info here.
        png_destroy_write_struct(&png, nullptr);
        std::fclose(fp);
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    // A libpng error in any call below jumps back here. The row buffer is built before this point
    // so that the jump does not pass over its construction.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = xrgb[static_cast<size_t>(y) * w + x];
            row[3 * x] = static_cast<uint8_t>(c >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    return std::fclose(fp) == 0;
}

bool plat_write_frame_png(const char* path) {
    const Surface* s = g_gfx.primary;
    // Before the first present there is no finished picture to save.
    if (!s || plat_gfx_presents() == 0) return false;
    const PlatImage img = plat_surface_image(s);
    const int bytes = plat_format_bytes(s->format);
    std::vector<uint32_t> xrgb(static_cast<size_t>(s->width) * s->height);
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
            xrgb[static_cast<size_t>(y) * s->width + x] =
                plat_pixel_to_xrgb(s->pixels + y * s->pitch + x * bytes, img.format);
    return plat_write_rgb_png(path, s->width, s->height, xrgb);
}

bool plat_write_vram_png(const char* path) {
    std::vector<uint32_t> xrgb(VRAM_WIDTH * VRAM_HEIGHT);
    for (size_t i = 0; i < xrgb.size(); ++i) {
        const uint32_t p = g_vram.pixels[i];
        // Repeats the top bits in the low ones so that the range stays full: 31 gives 255 and 16
        // gives 132. Red is in the low five bits; bit 15 is dropped.
        auto c8 = [](uint32_t c5) { return (c5 << 3) | (c5 >> 2); };
        xrgb[i] = c8(p & 31) << 16 | c8((p >> 5) & 31) << 8 | c8((p >> 10) & 31);
    }
    return plat_write_rgb_png(path, VRAM_WIDTH, VRAM_HEIGHT, xrgb);
}

// Pass numbers named by TARN_PNG_PASSES, read once.
static const std::vector<uint32_t>& picture_passes() {
    static std::vector<uint32_t> passes = [] {
        std::vector<uint32_t> out;
        const char* e = std::getenv("TARN_PNG_PASSES");
        while (e && *e) {
            char* end = nullptr;
            const unsigned long v = std::strtoul(e, &end, 10);
            // No digits were read, so parsing ends: "3,10" gives 3 and 10, but "3;10" gives only
            // 3.
            if (end == e) break;
            out.push_back(static_cast<uint32_t>(v));
            e = *end == ',' ? end + 1 : end;
        }
        return out;
    }();
    return passes;
}

void plat_debug_pictures_at_pass(uint32_t pass) {
    const std::vector<uint32_t>& passes = picture_passes();
    bool wanted = false;
    for (uint32_t p : passes) wanted = wanted || p == pass;
    if (!wanted) return;
    const char* dir = std::getenv("TARN_PNG_DIR");
    // Without a directory the files go to the working directory.
    const std::string base = (dir && *dir) ? std::string(dir) + "/" : std::string();
    const std::string n = std::to_string(pass);
    plat_write_frame_png((base + "frame_" + n + ".png").c_str());
    plat_write_vram_png((base + "vram_" + n + ".png").c_str());
}
