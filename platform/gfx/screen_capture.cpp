// The picture written back into video memory after each drawn frame. The console draws into
// video memory, and effects copy or texture from "the screen" there; our renderers draw into the
// back buffer instead, which would leave those rows black.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/device3d.h"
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

// One write-back: the picture's rows and columns each 15-bit pixel of the area comes from.
struct Capture {
    const uint8_t* base;
    int pitch, bytes;
    const int* rows;  // picture row of each area row that has one
    int row_count;
    const int* columns;  // byte offset of each area column that has one
    int column_count;
    int step;  // columns[x] = x * step * 4 on 32-bit pictures of 8-bit channels, else 0
    Five c[3];
    int width;  // the area's
    uint16_t* out;
};

// Area rows y0 .. y1 - 1 (a band of the device's workers); what has no picture under it is 0.
void capture_rows(void* context, int y0, int y1) {
    const Capture& k = *static_cast<const Capture*>(context);
    const int n = std::max(0, std::min(y1, k.row_count) - y0);
    uint16_t* out = k.out + static_cast<size_t>(y0) * VRAM_WIDTH;
    if (n > 0) {
        const int* rows = k.rows + y0;
        const int nc = k.column_count;
        if (k.step == 2) convert_rows_xrgb<2>(k.base, k.pitch, rows, n, 2, nc, VRAM_WIDTH, out);
        else if (k.step == 1) convert_rows_xrgb<1>(k.base, k.pitch, rows, n, 1, nc, VRAM_WIDTH, out);
        else if (k.step > 0) convert_rows_xrgb<0>(k.base, k.pitch, rows, n, k.step, nc, VRAM_WIDTH, out);
        else if (k.bytes <= 2) convert_rows<2>(k.base, k.pitch, rows, n, k.columns, nc, VRAM_WIDTH, k.c, out);
        else if (k.bytes == 3) convert_rows<3>(k.base, k.pitch, rows, n, k.columns, nc, VRAM_WIDTH, k.c, out);
        else convert_rows<4>(k.base, k.pitch, rows, n, k.columns, nc, VRAM_WIDTH, k.c, out);
    }
    for (int y = y0; y < y1; ++y) {
        uint16_t* row = k.out + static_cast<size_t>(y) * VRAM_WIDTH;
        const int from = y - y0 < n ? k.column_count : 0;
        std::fill(row + from, row + k.width, uint16_t{0});
    }
}

}  // namespace

void plat_capture_screen_to_vram(const RectI16* area) {
    const Surface* s = g_gfx.back_buffer;
    if (!s || !s->pixels || !area || area->w <= 0 || area->h <= 0) return;
    // One lock (which also finishes queued drawing), then the rows are read directly.
    const uint8_t* base = plat_surface_lock_read(g_gfx.back_buffer, nullptr);
    // Written in place as a load of the area would write it, and refused where a load would be.
    if (area->x < 0 || area->y < 0 || area->x + area->w > VRAM_WIDTH || area->y + area->h > VRAM_HEIGHT) {
        plat_surface_unlock(g_gfx.back_buffer);
        return;
    }
    const int bytes = plat_format_bytes(s->format);
    // Kept between frames: the write-back runs after every drawn frame.
    static std::vector<int> columns, rows;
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
    Capture k{base, s->pitch, bytes, rows.data(), static_cast<int>(rows.size()), columns.data(),
              static_cast<int>(columns.size()), 0,
              {five_of(s->format.red_mask), five_of(s->format.green_mask), five_of(s->format.blue_mask)},
              area->w, &g_vram.pixels[static_cast<size_t>(area->y) * VRAM_WIDTH + area->x]};
    const bool xrgb = bytes == 4 && s->format.red_mask == 0xFF0000 && s->format.green_mask == 0xFF00 &&
                      s->format.blue_mask == 0xFF;
    if (xrgb && k.column_count > 0) {
        const int step = k.column_count > 1 ? columns[1] / 4 : 1;
        bool strided = step > 0;
        for (int x = 0; x < k.column_count && strided; ++x) strided = columns[x] == x * step * 4;
        if (strided) k.step = step;
    }
    // Rows of the area in bands on the 3D device's workers, when it has them.
    plat_device_for_rows(plat_software_path() ? nullptr : g_gfx.device, area->h, 16, capture_rows, &k);
    plat_surface_unlock(g_gfx.back_buffer);
    // What a load does after the copy, so that textures and caches over the area see the new picture.
    plat_vram_note_written(area->x, area->y, area->w, area->h);
    plat_texture_cache_invalidate(area, 0);
}
