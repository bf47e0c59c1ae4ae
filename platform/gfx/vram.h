// The emulated video memory: 1024 x 512 pixels of 16 bits (red bits 0-4, green 5-9, blue 10-14,
// bit 15 the mask bit), addressed by rectangles, with a converted copy of each line in the
// renderer's texture pixel format for colour tables.
#pragma once

#include <cstdint>

constexpr int VRAM_WIDTH = 1024;
constexpr int VRAM_HEIGHT = 512;
// Texture pages: 2 rows of 16 pages of 64 x 256 pixels, index = row x 16 + column.
constexpr int VRAM_PAGE_WIDTH = 64;
constexpr int VRAM_PAGE_HEIGHT = 256;
constexpr int VRAM_PAGE_COUNT = 32;

struct RectI16 {
    int16_t x;
    int16_t y;
    int16_t w;
    int16_t h;
};

// Pixel (x, y) at index y x 1024 + x.
struct Vram {
    uint16_t pixels[VRAM_WIDTH * VRAM_HEIGHT];
};

struct VramLine {
    uint32_t version;   // incremented whenever the line is converted
    uint8_t* converted; // 1024 pixels in the texture format (2 or 4 bytes each); null until used
};

extern Vram g_vram;
extern VramLine g_vram_lines[VRAM_HEIGHT];

// Every write to video memory takes the next stamp and leaves it on the pages it touched, so a
// cache entry built at stamp s from some pages is out of date once one of them holds more.
extern uint32_t g_vram_page_versions[VRAM_PAGE_COUNT];
extern uint32_t g_vram_write_stamp;

// Copies w x h pixels from `source` (rows of w pixels) into the rectangle, then releases the
// cached textures under it (also when h < 1). A rectangle that passes the right or bottom edge,
// or has a negative position or size, copies nothing; a negative one is not invalidated either.
void plat_vram_load_rect(const RectI16* rect, const uint16_t* source);
// Copies and converts only the rows that differ from `source`; no cache invalidation (users of
// converted lines notice the new version). Rows and columns outside video memory are left out.
void plat_vram_load_rect_changed(const RectI16* rect, const uint16_t* source);
// Copies the rectangle (clipped to video memory) out into `destination`, rows of w pixels;
// pixels outside video memory are left as they are in `destination`.
void plat_vram_store_rect(const RectI16* rect, uint16_t* destination);
// Moves the source rectangle to (dest_x, dest_y), clipped at both ends; the caller's rectangle
// then describes the destination, whose textures are marked stale.
void plat_vram_move_rect(RectI16* rect, int dest_x, int dest_y);
// Fills the rectangle (clipped) with 0 and releases the cached textures under it. The game only
// ever clears to black; other colours also give 0.
void plat_vram_clear_rect(const RectI16* rect, uint8_t r, uint8_t g, uint8_t b);
// Converts `count` pixels of `line` from x into the line's converted buffer (allocated on first
// use) and increments the line's version; count < 1 only increments the version.
void plat_vram_convert_line(int x, int line, int count);
// Frees every converted line buffer (with the renderer); versions are kept.
void plat_vram_free_lines();
// Back to a new machine: memory zeroed, no line buffers, versions 0 (tests, renderer reset).
void plat_vram_reset();

// Every written path calls this for what it wrote: the pages' versions move and lines that
// have a converted copy are converted again (their versions move too).
void plat_vram_note_written(int x, int y, int w, int h);
// The pages (bit = page index) under w x h pixels from (x, y), wrapping round video memory as
// texture reads do: x past the right edge comes back at the left of the same line.
uint32_t plat_vram_page_mask(int x, int y, int w, int h);
// True when one of the pages in `mask` was written after `stamp`.
bool plat_vram_pages_written_since(uint32_t mask, uint32_t stamp);

// Tells the texture cache that the rectangle changed: mode 0 releases the affected textures,
// mode 1 marks them stale. Affected are the entries of the pages sharing a pixel with the
// rectangle and every entry whose texels reach into one of those pages.
void plat_texture_cache_invalidate(const RectI16* rect, int mode);

// The texture cache's side of an invalidation, provided by the texture cache: `pages` holds a
// bit per page written. Mode 0 releases the affected entries and closes the gaps in each page's
// slot list; mode 1 marks them stale.
void plat_texture_cache_invalidate_pages(uint32_t pages, int mode);
