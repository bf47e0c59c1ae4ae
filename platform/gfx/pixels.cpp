// Pixel formats, colour packing and the conversions from video memory into surfaces.
#include "platform/gfx/pixels.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

// Indexed by format kind. The conversions and packers here that depend on a format read the
// PIXFMT_ALPHA entry, so it must be filled in before they run.
PixelFormat g_pixel_formats[3];

// These start with 565 and red-high defaults; plat_select_pixel_routines replaces them to suit the
// surface format. g_glyph_blit24 stays null until then.
uint32_t (*g_pack_colour_ordered)(uint32_t, uint32_t, uint32_t) = plat_pack_colour_rgb;
uint32_t (*plat_unpack_pixel16)(uint32_t) = plat_unpack_565;
uint32_t (*plat_pack_pixel16)(uint32_t) = plat_pack_565;
GlyphBlitFn g_glyph_blit24 = nullptr;
int g_span_base = 0;

// -1 means ask the processor; 0 or more is returned by plat_cpu_has_mmx as it stands.
static int s_mmx_override = -1;

// Gives the right shift that takes a channel whose top bit is bit 23 down to the mask's top bit.
// For 565 that is 8 for red (0xF800), 13 for green (0x7E0) and 19 for blue (0x1F). A mask reaching
// above bit 23 gives a negative result, which place() turns into a left shift. An absent channel
// gives 0.
static int shift_to_bit23(uint32_t mask) {
    if (mask == 0) return 0;
    int top = 31;
    while (!(mask & (1u << top))) --top;
    return 23 - top;
}

void plat_pixel_format_from(PixelFormat* out, const SurfaceFormat& f) {
    // Set when red fills the lowest 5 or 8 bits; it later selects the packer with red and blue
    // exchanged.
    out->red_low = (f.red_mask == 0x1F || f.red_mask == 0xFF) ? 1 : 0;
    out->bits_per_pixel = f.bits;
    out->bytes_per_pixel = static_cast<uint8_t>(plat_format_bytes(f));
    out->red_shift = shift_to_bit23(f.red_mask);
    out->green_shift = shift_to_bit23(f.green_mask);
    out->blue_shift = shift_to_bit23(f.blue_mask);
    out->red_mask = f.red_mask;
    out->green_mask = f.green_mask;
    out->blue_mask = f.blue_mask;
    out->alpha_mask = f.has_alpha ? f.alpha_mask : 0;
    out->system = f;
}

// A channel word brought down (or up) by the format's shift for that channel.
static inline uint32_t place(uint32_t word, int32_t shift) {
    return shift >= 0 ? word >> shift : word << -shift;
}

// Converts a video memory pixel, red in its low five bits, to the PIXFMT_ALPHA format. Each
// channel is first moved up to bits 19 to 23, then placed by its shift and cut by its mask: 0x001F
// becomes 0xF80000 and, in 565, 0xF800.
uint32_t plat_convert_vram_pixel(uint16_t p) {
    if (p == 0) return 0;
    const PixelFormat& f = g_pixel_formats[PIXFMT_ALPHA];
    uint32_t c = (place((p & 0x1Fu) << 19, f.red_shift) & f.red_mask) |
                 (place((p & 0x3E0u) << 14, f.green_shift) & f.green_mask) |
                 (place((p & 0x7C00u) << 9, f.blue_shift) & f.blue_mask);
    // Tested before alpha is added: 0x8000 has no colour bits but is not 0, so it becomes 1.
    if (c == 0) c = 1;  // a non-zero pixel must never turn transparent
    return c | f.alpha_mask;
}

int plat_cpu_has_mmx() {
    if (s_mmx_override >= 0) return s_mmx_override;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
    // Bit 23 of EDX from CPUID leaf 1 reports MMX.
    return (d >> 23) & 1;
#else
    return 0;
#endif
}

void plat_set_mmx_override(int value) { s_mmx_override = value; }

// Takes each channel as a word with its value in bits 16 to 23 and packs it for the surface; alpha
// bits are left at 0.
uint32_t plat_pack_colour(uint32_t r, uint32_t g, uint32_t b) {
    const PixelFormat& f = g_pixel_formats[PIXFMT_ALPHA];
    return (place(r, f.red_shift) & f.red_mask) | (place(g, f.green_shift) & f.green_mask) |
           (place(b, f.blue_shift) & f.blue_mask);
}

// Ignores the surface format: the result has red in bits 16 to 23, green below it and blue lowest,
// each without its two low bits, so 0xFF0000 for red gives 0xFC0000.
uint32_t plat_pack_colour_rgb(uint32_t r, uint32_t g, uint32_t b) {
    return ((r >> 16) & 0xFC) << 16 | ((g >> 16) & 0xFC) << 8 | ((b >> 16) & 0xFC);
}

uint32_t plat_pack_colour_bgr(uint32_t r, uint32_t g, uint32_t b) {
    return ((b >> 16) & 0xFC) << 16 | ((g >> 16) & 0xFC) << 8 | ((r >> 16) & 0xFC);
}

// Has to run after the PIXFMT_ALPHA format is set, and again if that format or the MMX override
// changes, since its choices are stored in globals.
void plat_select_pixel_routines() {
    const PixelFormat& f = g_pixel_formats[PIXFMT_ALPHA];
    // For other depths the 16-bit pack and unpack pointers keep their previous values.
    if (f.bits_per_pixel == 16) {
        if (f.green_mask == 0x3E0) {
            plat_unpack_pixel16 = plat_unpack_555;
            plat_pack_pixel16 = plat_pack_555;
        } else if (f.green_mask == 0x7E0) {
            plat_unpack_pixel16 = plat_unpack_565;
            plat_pack_pixel16 = plat_pack_565;
        } else {
            plat_unpack_pixel16 = plat_unpack_444;
            plat_pack_pixel16 = plat_pack_444;
        }
    }
    g_pack_colour_ordered = f.red_low ? plat_pack_colour_bgr : plat_pack_colour_rgb;
    const int mmx = plat_cpu_has_mmx() ? 1 : 0;
    // 16, 24 and 32 bits give 0, 1 and 2; other depths are clamped into that range. The glyph
    // table lists three plain routines and then three for MMX, so 32 bits with MMX picks entry 5
    // and a span base of 25.
    const int d = std::clamp(f.bits_per_pixel / 8 - 2, 0, 2);
    g_glyph_blit24 = k_glyph_blitters[d + 3 * mmx];
    g_span_base = 5 * d + 15 * mmx;
}

// ---------------------------------------------------------------------------------------------
// Reads from video memory. Rows are 2048 bytes; as console texture addressing does, a row that
// runs past the right edge comes back at the left of the same line, and rows past the last line
// come back at the top.

constexpr size_t k_vram_bytes = sizeof(Vram);
constexpr size_t k_line_bytes = VRAM_WIDTH * 2;

static const uint8_t* vram_bytes() { return reinterpret_cast<const uint8_t*>(g_vram.pixels); }

// `need` bytes of row `row` below the start (line and byte within it), wrapped when they cross
// the edge.
static const uint8_t* vram_run(size_t start, int row, size_t need, uint8_t* scratch) {
    const size_t line = (start / k_line_bytes + static_cast<size_t>(row)) % VRAM_HEIGHT;
    const size_t byte = start % k_line_bytes;
    const uint8_t* base = vram_bytes() + line * k_line_bytes;
    if (byte + need <= k_line_bytes) return base + byte;
    for (size_t i = 0; i < need; ++i) scratch[i] = base[(byte + i) % k_line_bytes];
    return scratch;
}

// A pointer outside video memory is treated as its first byte, so reads never leave the array.
static size_t vram_offset(const uint8_t* source) {
    const uint8_t* base = vram_bytes();
    if (source < base || source >= base + k_vram_bytes) return 0;
    return static_cast<size_t>(source - base);
}

// The second modulo handles negative input: line -1 is the last line and byte -2 is byte 2046.
// Only the start is wrapped; a reader going on from here must handle the edge itself.
const uint8_t* plat_vram_address(int line, int byte) {
    const int y = ((line % VRAM_HEIGHT) + VRAM_HEIGHT) % VRAM_HEIGHT;
    const int b = ((byte % static_cast<int>(k_line_bytes)) + static_cast<int>(k_line_bytes)) %
                  static_cast<int>(k_line_bytes);
    return vram_bytes() + static_cast<size_t>(y) * k_line_bytes + b;
}

// The table must already hold colours in the surface's format, `bytes` to an entry, not raw video
// memory pixels.
static inline uint32_t clut_colour(const void* clut, unsigned index, int bytes) {
    return plat_get_texel(static_cast<const uint8_t*>(clut), static_cast<int>(index), bytes);
}

static inline void store_texel(uint8_t* p, uint32_t v, int bytes) { plat_put_texel(p, 0, v, bytes); }

// Any size but 2 is handled as 4 bytes per texel.
static inline int texel_bytes() { return g_pixel_formats[PIXFMT_ALPHA].bytes_per_pixel == 2 ? 2 : 4; }

// A window size outside 1..256 would divide by zero or read past the page: the whole page.
static inline int window_side(int v) { return (v < 1 || v > 256) ? 256 : v; }

enum TexelDepth { TEX4, TEX8, TEX15 };

static uint32_t window_texel(const uint8_t* row, int x, TexelDepth depth, const void* clut,
                             int bytes) {
    switch (depth) {
        case TEX4: {
            // The low nibble is the left texel: x = 5 takes the high nibble of row[2].
            const unsigned nib = (row[x >> 1] >> ((x & 1) * 4)) & 15;
            return clut ? clut_colour(clut, nib, bytes) : 0;
        }
        case TEX8: return clut ? clut_colour(clut, row[x], bytes) : 0;
        default: return plat_convert_vram_pixel(static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8));
    }
}

// Fills a full 256 x 256 texture by repeating the window: with win_w = 64, column 70 shows texel
// 6. Each window row is decoded once and then repeated across. Colour 0 is written too, so the old
// contents are fully replaced; dest needs 256 rows of `pitch` bytes.
static void convert_texture(uint8_t* dest, const uint8_t* source, const void* clut, int win_w,
                            int win_h, int pitch, TexelDepth depth) {
    win_w = window_side(win_w);
    win_h = window_side(win_h);
    const int bytes = texel_bytes();
    const size_t start = vram_offset(source);
    const size_t need = depth == TEX4 ? (win_w + 1) / 2 : depth == TEX8 ? win_w : 2 * win_w;
    uint8_t scratch[k_line_bytes];
    uint32_t window_row[256];
    for (int v = 0; v < 256; ++v) {
        const uint8_t* row = vram_run(start, v % win_h, need, scratch);
        for (int x = 0; x < win_w; ++x) window_row[x] = window_texel(row, x, depth, clut, bytes);
        uint8_t* out = dest + static_cast<size_t>(v) * pitch;
        for (int u = 0; u < 256; ++u) store_texel(out + u * bytes, window_row[u % win_w], bytes);
    }
}

void plat_convert_texture4(uint8_t* dest, const uint8_t* source, const void* clut, int win_w,
                           int win_h, int pitch) {
    convert_texture(dest, source, clut, win_w, win_h, pitch, TEX4);
}
void plat_convert_texture8(uint8_t* dest, const uint8_t* source, const void* clut, int win_w,
                           int win_h, int pitch) {
    convert_texture(dest, source, clut, win_w, win_h, pitch, TEX8);
}
void plat_convert_texture15(uint8_t* dest, const uint8_t* source, const void* clut, int win_w,
                            int win_h, int pitch) {
    convert_texture(dest, source, clut, win_w, win_h, pitch, TEX15);
}

// A glyph is 24 rows of 12 bytes, two texels to a byte. It is read directly through the pointer
// without wrapping, so it need not lie in video memory.
void plat_convert_glyph24(uint8_t* dest, const uint8_t* glyph, const void* clut, int pitch) {
    const int bytes = texel_bytes();
    for (int y = 0; y < 24; ++y) {
        uint8_t* out = dest + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < 24; ++x) {
            const unsigned nib = (glyph[y * 12 + (x >> 1)] >> ((x & 1) * 4)) & 15;
            store_texel(out + x * bytes, clut_colour(clut, nib, bytes), bytes);
        }
    }
}

// Copies a 4-bit or 8-bit rectangle without scaling. Texels of colour 0 are skipped, so the caller
// must clear dest if it wants them empty. The width limit keeps a row within one line and within
// scratch.
static void blit_rect(uint8_t* dest, const uint8_t* source, const void* clut, int width,
                      int height, int pitch, TexelDepth depth, bool mirrored) {
    if (width < 1 || height < 1 || width > 1024) return;
    const int bytes = texel_bytes();
    const size_t start = vram_offset(source);
    const size_t need = depth == TEX4 ? (width + 1) / 2 : width;
    uint8_t scratch[k_line_bytes];
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = vram_run(start, y, need, scratch);
        uint8_t* out = dest + static_cast<size_t>(y) * pitch;
        for (int i = 0; i < width; ++i) {
            const uint32_t c = window_texel(row, i, depth, clut, bytes);
            if (c == 0) continue;
            // Mirroring changes only where a texel lands: at width 16 the first one goes to column
            // 15.
            const int x = mirrored ? width - 1 - i : i;
            store_texel(out + x * bytes, c, bytes);
        }
    }
}

void plat_blit_rect4(uint8_t* dest, const uint8_t* source, const void* clut, int width,
                     int height, int pitch) {
    blit_rect(dest, source, clut, width, height, pitch, TEX4, false);
}
void plat_blit_rect8(uint8_t* dest, const uint8_t* source, const void* clut, int width,
                     int height, int pitch) {
    blit_rect(dest, source, clut, width, height, pitch, TEX8, false);
}
void plat_blit_rect4_mirrored(uint8_t* dest, const uint8_t* source, const void* clut, int width,
                              int height, int pitch) {
    blit_rect(dest, source, clut, width, height, pitch, TEX4, true);
}
void plat_blit_rect8_mirrored(uint8_t* dest, const uint8_t* source, const void* clut, int width,
                              int height, int pitch) {
    blit_rect(dest, source, clut, width, height, pitch, TEX8, true);
}

// Neither clips nor wraps: both rectangles must lie inside the memory at base. Rows go top to
// bottom, so an overlapping move downwards repeats rows; moved down by one, the first row fills
// all the rows below it.
void plat_copy_vram_rect(uint16_t* base, const RectI16* s, int dest_x, int dest_y) {
    for (int y = 0; y < s->h; ++y) {
        const uint16_t* from = base + (s->y + y) * VRAM_WIDTH + s->x;
        uint16_t* to = base + (dest_y + y) * VRAM_WIDTH + dest_x;
        // Left to right, pixel by pixel: an overlapping move to the right repeats pixels as
        // the console's copy does.
        for (int x = 0; x < s->w; ++x) to[x] = from[x];
    }
}
