// The picture written back into video memory after each drawn frame. The console draws into
// video memory, and effects copy or texture from "the screen" there; our renderers draw into the
// back buffer instead, which would leave those rows black.
#include <cstring>
#include <vector>

#include "platform/gfx/graphics_device.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"

namespace {

// One channel of a pixel as 5 bits: (pixel >> right) & mask, then << left.
struct Five {
    int right, left;
    uint32_t mask;
};

Five five_of(uint32_t mask) {
    if (!mask) return {0, 0, 0};
    int shift = 0, bits = 0;
    while (!(mask & (1u << shift))) ++shift;
    while (shift + bits < 32 && (mask & (1u << (shift + bits)))) ++bits;
    if (bits >= 5) return {shift + bits - 5, 0, 31};
    return {shift, 5 - bits, (1u << bits) - 1};
}

template <int Bytes>
inline uint32_t read_pixel(const uint8_t* at) {
    uint32_t p = at[0] | uint32_t{at[1]} << 8;
    if constexpr (Bytes > 2) p |= uint32_t{at[2]} << 16;
    if constexpr (Bytes > 3) p |= uint32_t{at[3]} << 24;
    return p;
}

// Rows of the picture as 15-bit pixels; `columns` holds the byte offset of each pixel read.
template <int Bytes>
void convert_rows(const uint8_t* base, int pitch, const int* rows, int row_count, const int* columns,
                  int column_count, int out_pitch, const Five* c, uint16_t* out) {
    const Five r = c[0], g = c[1], b = c[2];
    for (int y = 0; y < row_count; ++y) {
        const uint8_t* row = base + static_cast<size_t>(rows[y]) * pitch;
        uint16_t* to = out + static_cast<size_t>(y) * out_pitch;
        for (int x = 0; x < column_count; ++x) {
            const uint32_t p = read_pixel<Bytes>(row + columns[x]);
            to[x] = static_cast<uint16_t>(((p >> r.right) & r.mask) << r.left |
                                          ((p >> g.right) & g.mask) << (g.left + 5) |
                                          ((p >> b.right) & b.mask) << (b.left + 10));
        }
    }
}

// The usual case: 8-bit channels at 16, 8 and 0 of a 32-bit pixel, every `step`-th pixel of a
// row (a loop the compiler can vectorise for the usual steps, 1 and 2).
template <int Step>
void convert_rows_xrgb(const uint8_t* base, int pitch, const int* rows, int row_count, int any_step,
                       int column_count, int out_pitch, uint16_t* out) {
    const int step = Step ? Step : any_step;
    for (int y = 0; y < row_count; ++y) {
        const uint8_t* row = base + static_cast<size_t>(rows[y]) * pitch;
        uint16_t* to = out + static_cast<size_t>(y) * out_pitch;
        for (int x = 0; x < column_count; ++x) {
            uint32_t p;
            std::memcpy(&p, row + static_cast<size_t>(x) * step * 4, 4);
            to[x] = static_cast<uint16_t>((p >> 19 & 0x1F) | (p >> 6 & 0x3E0) | (p << 7 & 0x7C00));
        }
    }
}

}  // namespace

void plat_capture_screen_to_vram(const RectI16* area) {
    const Surface* s = g_gfx.back_buffer;
    if (!s || !s->pixels || !area || area->w <= 0 || area->h <= 0) return;
    const Five c[3] = {five_of(s->format.red_mask), five_of(s->format.green_mask), five_of(s->format.blue_mask)};
    // Kept between frames: the write-back runs after every drawn frame.
    static std::vector<uint16_t> pixels;
    static std::vector<int> columns, rows;
    pixels.assign(static_cast<size_t>(area->w) * area->h, 0);
    // One lock (which also finishes queued drawing), then the rows are read directly.
    const uint8_t* base = plat_surface_lock(g_gfx.back_buffer, nullptr);
    const int bytes = plat_format_bytes(s->format);
    columns.clear();
    rows.clear();
    for (int x = 0; x < area->w; ++x) {
        const int sx = static_cast<int>(x * g_screen_scale.x);
        if (sx >= s->width) break;
        columns.push_back(sx * bytes);
    }
    for (int y = 0; y < area->h; ++y) {
        const int sy = static_cast<int>(y * g_screen_scale.y);
        if (sy >= s->height) break;
        rows.push_back(sy);
    }
    const int nr = static_cast<int>(rows.size()), nc = static_cast<int>(columns.size());
    const bool xrgb = bytes == 4 && s->format.red_mask == 0xFF0000 && s->format.green_mask == 0xFF00 &&
                      s->format.blue_mask == 0xFF;
    bool strided = nc > 0;
    const int step = nc > 1 ? columns[1] / 4 : 1;
    for (int x = 0; x < nc && strided; ++x) strided = columns[x] == x * step * 4;
    if (xrgb && strided) {
        if (step == 2) convert_rows_xrgb<2>(base, s->pitch, rows.data(), nr, 2, nc, area->w, pixels.data());
        else if (step == 1) convert_rows_xrgb<1>(base, s->pitch, rows.data(), nr, 1, nc, area->w, pixels.data());
        else convert_rows_xrgb<0>(base, s->pitch, rows.data(), nr, step, nc, area->w, pixels.data());
    } else {
        switch (bytes) {
        case 1:
        case 2: convert_rows<2>(base, s->pitch, rows.data(), nr, columns.data(), nc, area->w, c, pixels.data()); break;
        case 3: convert_rows<3>(base, s->pitch, rows.data(), nr, columns.data(), nc, area->w, c, pixels.data()); break;
        default: convert_rows<4>(base, s->pitch, rows.data(), nr, columns.data(), nc, area->w, c, pixels.data()); break;
        }
    }
    plat_surface_unlock(g_gfx.back_buffer);
    // The normal load, so that textures and caches over the area see the new picture.
    plat_vram_load_rect(area, pixels.data());
}
