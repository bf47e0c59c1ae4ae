// The emulated video memory and its per-line converted copies.
#include "platform/gfx/vram.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/pixels.h"

// Holds the emulated video memory and keeps what is derived from it in step: converted line
// copies, page stamps and the texture cache. Loads, moves and clears change the pixels first, then
// call plat_vram_note_written, which stamps the touched pages and reconverts lines that have a
// copy, then hand the rectangle to plat_texture_cache_invalidate. The order matters because
// conversion reads the pixels back from g_vram. plat_vram_load_rect_changed does its own stamping
// and converting row by row and leaves the invalidation out.
Vram g_vram;
VramLine g_vram_lines[VRAM_HEIGHT];
uint32_t g_vram_page_versions[VRAM_PAGE_COUNT];
uint32_t g_vram_write_stamp;

void plat_vram_load_rect(const RectI16* r, const uint16_t* source) {
    // A negative position or size would address pixels before the rectangle's row or before
    // video memory itself.
    if (r->x < 0 || r->y < 0 || r->w < 0 || r->h < 0) return;
    // No clipping here: x 960 with w 64 ends exactly on the edge and loads, while w 65 drops the
    // whole load.
    if (r->x + r->w > VRAM_WIDTH || r->y + r->h > VRAM_HEIGHT) return;
    for (int row = 0; row < r->h; ++row)
        std::memcpy(&g_vram.pixels[(r->y + row) * VRAM_WIDTH + r->x], source + row * r->w,
                    static_cast<size_t>(r->w) * 2);
    plat_vram_note_written(r->x, r->y, r->w, r->h);
    // Runs even for an empty rectangle, for which the call above does nothing.
    plat_texture_cache_invalidate(r, 0);
}

// The part of a rectangle inside video memory, with the offset of its first pixel in the
// caller's buffer (rows of the caller's w). False when nothing is left.
struct Clipped {
    int x, y, w, h;
    int skip_x, skip_y;
};

// For x -3 and w 10, skip_x is 3, w becomes 7 and x becomes 0, so the caller's fourth column lands
// in column 0.
static bool clip_to_vram(const RectI16* r, Clipped* c) {
    int x = r->x, y = r->y, w = r->w, h = r->h;
    c->skip_x = x < 0 ? -x : 0;
    c->skip_y = y < 0 ? -y : 0;
    w -= c->skip_x;
    h -= c->skip_y;
    x += c->skip_x;
    y += c->skip_y;
    // Goes negative when x lies past the right edge; the final test turns that into false.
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
        // Rows are still r->w pixels apart in the caller's buffer, however much was clipped.
        const uint16_t* from = source + (c.skip_y + row) * r->w + c.skip_x;
        uint16_t* to = &g_vram.pixels[(c.y + row) * VRAM_WIDTH + c.x];
        if (std::memcmp(to, from, static_cast<size_t>(c.w) * 2) == 0) continue;
        std::memcpy(to, from, static_cast<size_t>(c.w) * 2);
        // Converted here whether or not the line had a copy (the colour-table path).
        plat_vram_convert_line(c.x, c.y + row, c.w);
        const uint32_t pages = plat_vram_page_mask(c.x, c.y + row, c.w, 1);
        ++g_vram_write_stamp;
        for (int page = 0; page < VRAM_PAGE_COUNT; ++page)
            if (pages >> page & 1) g_vram_page_versions[page] = g_vram_write_stamp;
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
    // Tests dst after the step above may have raised it: src -4, dst -2, len 20 becomes src 0, dst
    // 2, len 16 and needs no second cut. This step can only raise src, so src stays at 0 or more.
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
    // Covers negative sizes as well as moves clipped to nothing; the caller's rectangle is then
    // left unchanged.
    if (w <= 0 || h <= 0) return;
    const RectI16 source = {static_cast<int16_t>(sx), static_cast<int16_t>(sy),
                            static_cast<int16_t>(w), static_cast<int16_t>(h)};
    plat_copy_vram_rect(g_vram.pixels, &source, dest_x, dest_y);
    *r = {static_cast<int16_t>(dest_x), static_cast<int16_t>(dest_y), static_cast<int16_t>(w),
          static_cast<int16_t>(h)};
    plat_vram_note_written(dest_x, dest_y, w, h);
    plat_texture_cache_invalidate(r, 1);
}

void plat_vram_clear_rect(const RectI16* r, uint8_t, uint8_t, uint8_t) {
    Clipped c;
    if (clip_to_vram(r, &c)) {
        for (int row = 0; row < c.h; ++row)
            std::memset(&g_vram.pixels[(c.y + row) * VRAM_WIDTH + c.x], 0,
                        static_cast<size_t>(c.w) * 2);
        plat_vram_note_written(c.x, c.y, c.w, c.h);
    }
    // Gets the unclipped rectangle, since the invalidation clips for itself and treats an empty
    // one as its corner pixel.
    plat_texture_cache_invalidate(r, 0);
}

void plat_vram_convert_line(int x, int line, int count) {
    if (line < 0 || line >= VRAM_HEIGHT) return;
    VramLine& l = g_vram_lines[line];
    if (count >= 1) {
        x = std::clamp(x, 0, VRAM_WIDTH);
        count = std::min(count, VRAM_WIDTH - x);
        // Sized for 4 bytes a pixel, so either format fits. Pixels outside the converted range
        // read 0 until they are converted themselves.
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
        // Null makes plat_vram_note_written skip the line and the next conversion allocate again.
        l.converted = nullptr;
    }
}

void plat_vram_reset() {
    plat_vram_free_lines();
    std::memset(&g_vram, 0, sizeof g_vram);
    for (VramLine& l : g_vram_lines) l.version = 0;
    for (uint32_t& v : g_vram_page_versions) v = 0;
    // Must go back together with the page versions: a page left with a higher number would seem
    // newer than later stamps.
    g_vram_write_stamp = 0;
}

void plat_vram_note_written(int x, int y, int w, int h) {
    if (w < 1 || h < 1) return;
    ++g_vram_write_stamp;
    const uint32_t pages = plat_vram_page_mask(x, y, w, h);
    for (int page = 0; page < VRAM_PAGE_COUNT; ++page)
        if (pages >> page & 1) g_vram_page_versions[page] = g_vram_write_stamp;
    // A converted copy of a written line (a colour table's) would otherwise keep the old colours.
    for (int line = std::max(y, 0); line < std::min(y + h, VRAM_HEIGHT); ++line)
        if (g_vram_lines[line].converted) plat_vram_convert_line(x, line, w);
}

// Page columns (or rows) covered by `count` units from `first`, wrapping round `pages` of
// `size` units; bit = column (row).
static uint32_t span_mask(int first, int count, int size, int pages) {
    if (count < 1) count = 1;
    const int total = size * pages;
    // The second modulo brings a negative start into range: -10 with a total of 1024 gives 1014.
    first = ((first % total) + total) % total;
    const int a = first / size, b = (first + count - 1) / size;
    uint32_t m = 0;
    // x 1000 with 100 pixels runs from column 15 to 17, which wraps to bits 15, 0 and 1. The
    // second condition stops after one full turn.
    for (int i = a; i <= b && i - a < pages; ++i) m |= 1u << (i % pages);
    return m;
}

uint32_t plat_vram_page_mask(int x, int y, int w, int h) {
    const uint32_t cols = span_mask(x, w, VRAM_PAGE_WIDTH, 16);
    const uint32_t rows = span_mask(y, h, VRAM_PAGE_HEIGHT, 2);
    uint32_t m = 0;
    // Row 0 fills bits 0-15 and row 1 bits 16-31: columns 0x8003 in both rows give 0x80038003.
    for (int row = 0; row < 2; ++row)
        if (rows >> row & 1) m |= cols << (16 * row);
    return m;
}

// The comparison is strict, so a page holding exactly `stamp` counts as unchanged.
bool plat_vram_pages_written_since(uint32_t mask, uint32_t stamp) {
    for (int page = 0; page < VRAM_PAGE_COUNT; ++page)
        if ((mask >> page & 1) && g_vram_page_versions[page] > stamp) return true;
    return false;
}

void plat_texture_cache_invalidate(const RectI16* r, int mode) {
    // An empty rectangle still names the pages under its corner.
    const int x0 = r->x, y0 = r->y;
    const int x1 = x0 + std::max<int>(r->w, 1) - 1, y1 = y0 + std::max<int>(r->h, 1) - 1;
    if (x1 < 0 || y1 < 0 || x0 >= VRAM_WIDTH || y0 >= VRAM_HEIGHT) return;
    // Clipped first because the page mask wraps: x 1000 with w 100 would otherwise also hit
    // columns 0 and 1, which were not written.
    const int cx0 = std::max(x0, 0), cy0 = std::max(y0, 0);
    const int cx1 = std::min(x1, VRAM_WIDTH - 1), cy1 = std::min(y1, VRAM_HEIGHT - 1);
    plat_texture_cache_invalidate_pages(plat_vram_page_mask(cx0, cy0, cx1 - cx0 + 1, cy1 - cy0 + 1), mode);
}
