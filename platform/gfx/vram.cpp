// The emulated video memory and its per-line converted copies.
#include "platform/gfx/vram.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/pixels.h"

Vram g_vram;
VramLine g_vram_lines[VRAM_HEIGHT];

void plat_vram_load_rect(const RectI16* r, const uint16_t* source) {
    // A negative position or size would address pixels before the rectangle's row or before
    // video memory itself.
    if (r->x < 0 || r->y < 0 || r->w < 0 || r->h < 0) return;
    if (r->x + r->w > VRAM_WIDTH || r->y + r->h > VRAM_HEIGHT) return;
    for (int row = 0; row < r->h; ++row)
        std::memcpy(&g_vram.pixels[(r->y + row) * VRAM_WIDTH + r->x], source + row * r->w,
                    static_cast<size_t>(r->w) * 2);
    plat_texture_cache_invalidate(r, 0);
}

// The part of a rectangle inside video memory, with the offset of its first pixel in the
// caller's buffer (rows of the caller's w). False when nothing is left.
struct Clipped {
    int x, y, w, h;
    int skip_x, skip_y;
};

static bool clip_to_vram(const RectI16* r, Clipped* c) {
    int x = r->x, y = r->y, w = r->w, h = r->h;
    c->skip_x = x < 0 ? -x : 0;
    c->skip_y = y < 0 ? -y : 0;
    w -= c->skip_x;
    h -= c->skip_y;
    x += c->skip_x;
    y += c->skip_y;
    w = std::min(w, VRAM_WIDTH - x);
    h = std::min(h, VRAM_HEIGHT - y);
    c->x = x;
    c->y = y;
    c->w = w;
    c->h = h;
    return w > 0 && h > 0;
}

void plat_vram_load_rect_changed(const RectI16* r, const uint16_t* source) {
    Clipped c;
    if (!clip_to_vram(r, &c)) return;
    for (int row = 0; row < c.h; ++row) {
        const uint16_t* from = source + (c.skip_y + row) * r->w + c.skip_x;
        uint16_t* to = &g_vram.pixels[(c.y + row) * VRAM_WIDTH + c.x];
        if (std::memcmp(to, from, static_cast<size_t>(c.w) * 2) == 0) continue;
        std::memcpy(to, from, static_cast<size_t>(c.w) * 2);
        plat_vram_convert_line(c.x, c.y + row, c.w);
    }
}

void plat_vram_store_rect(const RectI16* r, uint16_t* destination) {
    Clipped c;
    if (!clip_to_vram(r, &c)) return;
    for (int row = 0; row < c.h; ++row)
        std::memcpy(destination + (c.skip_y + row) * r->w + c.skip_x,
                    &g_vram.pixels[(c.y + row) * VRAM_WIDTH + c.x], static_cast<size_t>(c.w) * 2);
}

// Clips one axis of a move at both ends; the pixels that remain keep their places.
static void clip_move_axis(int* src, int* dst, int* len, int limit) {
    if (*src < 0) {
        *len += *src;
        *dst -= *src;
        *src = 0;
    }
    if (*dst < 0) {
        *len += *dst;
        *src -= *dst;
        *dst = 0;
    }
    *len = std::min({*len, limit - *src, limit - *dst});
}

void plat_vram_move_rect(RectI16* r, int dest_x, int dest_y) {
    if (r->w == 0 || r->h == 0) return;
    int sx = r->x, sy = r->y, w = r->w, h = r->h;
    clip_move_axis(&sx, &dest_x, &w, VRAM_WIDTH);
    clip_move_axis(&sy, &dest_y, &h, VRAM_HEIGHT);
    if (w <= 0 || h <= 0) return;
    const RectI16 source = {static_cast<int16_t>(sx), static_cast<int16_t>(sy),
                            static_cast<int16_t>(w), static_cast<int16_t>(h)};
    plat_copy_vram_rect(g_vram.pixels, &source, dest_x, dest_y);
    *r = {static_cast<int16_t>(dest_x), static_cast<int16_t>(dest_y), static_cast<int16_t>(w),
          static_cast<int16_t>(h)};
    plat_texture_cache_invalidate(r, 1);
}

void plat_vram_clear_rect(const RectI16* r, uint8_t, uint8_t, uint8_t) {
    Clipped c;
    if (clip_to_vram(r, &c)) {
        for (int row = 0; row < c.h; ++row)
            std::memset(&g_vram.pixels[(c.y + row) * VRAM_WIDTH + c.x], 0,
                        static_cast<size_t>(c.w) * 2);
    }
    plat_texture_cache_invalidate(r, 0);
}

void plat_vram_convert_line(int x, int line, int count) {
    if (line < 0 || line >= VRAM_HEIGHT) return;
    VramLine& l = g_vram_lines[line];
    if (count >= 1) {
        x = std::clamp(x, 0, VRAM_WIDTH);
        count = std::min(count, VRAM_WIDTH - x);
        if (!l.converted) l.converted = static_cast<uint8_t*>(std::calloc(VRAM_WIDTH, 4));
        const bool wide = g_pixel_formats[PIXFMT_ALPHA].bytes_per_pixel == 4;
        const uint16_t* from = &g_vram.pixels[line * VRAM_WIDTH];
        for (int i = x; i < x + count; ++i) {
            const uint32_t c = plat_convert_vram_pixel(from[i]);
            if (wide) {
                std::memcpy(l.converted + 4 * i, &c, 4);
            } else {
                const uint16_t s = static_cast<uint16_t>(c);
                std::memcpy(l.converted + 2 * i, &s, 2);
            }
        }
    }
    ++l.version;
}

void plat_vram_free_lines() {
    for (VramLine& l : g_vram_lines) {
        std::free(l.converted);
        l.converted = nullptr;
    }
}

void plat_vram_reset() {
    plat_vram_free_lines();
    std::memset(&g_vram, 0, sizeof g_vram);
    for (VramLine& l : g_vram_lines) l.version = 0;
}

void plat_texture_cache_invalidate(const RectI16* r, int mode) {
    // An empty rectangle still names the pages under its corner.
    const int x0 = r->x, y0 = r->y;
    const int x1 = x0 + std::max<int>(r->w, 1) - 1, y1 = y0 + std::max<int>(r->h, 1) - 1;
    if (x1 < 0 || y1 < 0 || x0 >= VRAM_WIDTH || y0 >= VRAM_HEIGHT) return;
    const int c0 = std::max(x0, 0) / VRAM_PAGE_WIDTH, c1 = std::min(x1, VRAM_WIDTH - 1) / VRAM_PAGE_WIDTH;
    const int r0 = std::max(y0, 0) / VRAM_PAGE_HEIGHT, r1 = std::min(y1, VRAM_HEIGHT - 1) / VRAM_PAGE_HEIGHT;
    for (int row = r0; row <= r1; ++row) {
        for (int col = c0; col <= c1; ++col) {
            const int page = row * 16 + col;
            plat_texture_cache_invalidate_page(page, mode);
            // 8-bit and 15-bit textures of the page to the left reach into this one.
            if (col > 0) plat_texture_cache_invalidate_wide(page - 1, mode);
        }
    }
}
