// Pixel formats and the low-level pixel work of the renderer: colour packing, conversions from
// video memory into texture, glyph and part-sprite surfaces, the video-memory rectangle copy,
// the 24 x 24 glyph blitters and the span fillers the software rasteriser calls per scanline.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/gfx/surface.h"
#include "platform/gfx/vram.h"

// A pixel format as the renderer uses it. Shifts count the left shifts that bring the channel
// mask's top bit to bit 23.
struct PixelFormat {
    uint8_t preference;  // a candidate replaces the record only with a higher one; 0 = none
    uint8_t red_low;     // 1 when the red mask is 0x1F or 0xFF
    uint8_t bits_per_pixel;
    uint8_t bytes_per_pixel;
    int32_t red_shift;
    int32_t green_shift;
    int32_t blue_shift;
    uint32_t red_mask;
    uint32_t green_mask;
    uint32_t blue_mask;
    uint32_t alpha_mask;
    SurfaceFormat system;  // the surface format it was made from
};

enum : int { PIXFMT_ALPHA = 0, PIXFMT_PLAIN = 1, PIXFMT_SCREEN = 2 };
extern PixelFormat g_pixel_formats[3];

// Fills masks, shifts, sizes and the red-low flag from a surface format (preference untouched).
void plat_pixel_format_from(PixelFormat* out, const SurfaceFormat& format);
// One video-memory pixel in the texture format (record 0): 0 stays 0, nothing else becomes 0.
uint32_t plat_convert_vram_pixel(uint16_t p);

int plat_cpu_has_mmx();
// Tests force the probe's answer: 0 or 1, or -1 to ask the processor again.
void plat_set_mmx_override(int value);

// Chooses the routines below for the texture format (software device start).
void plat_select_pixel_routines();

// Channel words: each 8-bit channel in bits 16-23 of its own word.
uint32_t plat_pack_colour(uint32_t r, uint32_t g, uint32_t b);
uint32_t plat_pack_colour_rgb(uint32_t r, uint32_t g, uint32_t b);
uint32_t plat_pack_colour_bgr(uint32_t r, uint32_t g, uint32_t b);
// The colour-order pack the screen wants (one of the two above).
extern uint32_t (*g_pack_colour_ordered)(uint32_t r, uint32_t g, uint32_t b);

// 16-bit pixels to 0x00RRGGBB and back, by the format's green mask.
extern uint32_t (*plat_unpack_pixel16)(uint32_t pixel);
extern uint32_t (*plat_pack_pixel16)(uint32_t rgb);
// Inline so the span fillers can take them into their loops.
inline uint32_t plat_unpack_555(uint32_t p) {
    return ((p >> 10) & 31) << 19 | ((p >> 5) & 31) << 11 | (p & 31) << 3;
}
inline uint32_t plat_pack_555(uint32_t c) {
    return ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31);
}
inline uint32_t plat_unpack_565(uint32_t p) {
    return ((p >> 11) & 31) << 19 | ((p >> 5) & 63) << 10 | (p & 31) << 3;
}
inline uint32_t plat_pack_565(uint32_t c) {
    return ((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31);
}
inline uint32_t plat_unpack_444(uint32_t p) {
    return ((p >> 8) & 15) << 20 | ((p >> 4) & 15) << 12 | (p & 15) << 4;
}
inline uint32_t plat_pack_444(uint32_t c) {
    return ((c >> 20) & 15) << 8 | ((c >> 12) & 15) << 4 | ((c >> 4) & 15);
}

// One texel of 2 or 4 bytes at index x of a row (the texture format's size).
inline uint32_t plat_get_texel(const uint8_t* row, int x, int bytes) {
    if (bytes == 2) {
        uint16_t h;
        std::memcpy(&h, row + 2 * x, 2);
        return h;
    }
    uint32_t c;
    std::memcpy(&c, row + 4 * x, 4);
    return c;
}
inline void plat_put_texel(uint8_t* row, int x, uint32_t c, int bytes) {
    if (bytes == 2) {
        const uint16_t h = static_cast<uint16_t>(c);
        std::memcpy(row + 2 * x, &h, 2);
    } else {
        std::memcpy(row + 4 * x, &c, 4);
    }
}

// Byte `byte` of video-memory line `line` as the routines below take their source; both wrap
// round video memory (a byte past the line's end is at its start), as their reads do.
const uint8_t* plat_vram_address(int line, int byte);

// Fill a 256 x 256 texture from video memory at `source` (the window origin), tiling the
// w x h window; destination texels are 2 or 4 bytes as the texture format has them. Reads wrap
// round video memory as plat_vram_address says. A CLUT row gives 16 (4-bit) or 256 (8-bit)
// colours.
void plat_convert_texture4(uint8_t* dest, const uint8_t* source, const void* clut, int win_w,
                           int win_h, int pitch);
void plat_convert_texture8(uint8_t* dest, const uint8_t* source, const void* clut, int win_w,
                           int win_h, int pitch);
void plat_convert_texture15(uint8_t* dest, const uint8_t* source, const void* clut, int win_w,
                            int win_h, int pitch);
// A 288-byte 24 x 24 4-bit glyph through the CLUT row, every texel written.
void plat_convert_glyph24(uint8_t* dest, const uint8_t* glyph, const void* clut, int pitch);
// Sprite-part rectangles from video memory; texels whose colour converts to 0 are skipped.
void plat_blit_rect4(uint8_t* dest, const uint8_t* source, const void* clut, int width,
                     int height, int pitch);
void plat_blit_rect8(uint8_t* dest, const uint8_t* source, const void* clut, int width,
                     int height, int pitch);
void plat_blit_rect4_mirrored(uint8_t* dest, const uint8_t* source, const void* clut, int width,
                              int height, int pitch);
void plat_blit_rect8_mirrored(uint8_t* dest, const uint8_t* source, const void* clut, int width,
                              int height, int pitch);

// Copies the rectangle to (dest_x, dest_y), rows top to bottom, each left to right; the caller
// has clipped both ends.
void plat_copy_vram_rect(uint16_t* base, const RectI16* source, int dest_x, int dest_y);

// 24 x 24 glyph from its 32 x 32 surface (32 texels a row) onto the screen at (x, y); texels of
// 0 are skipped, pixels outside 640 x 480 are not drawn. The tint (0x00RRGGBB in the screen's
// channel order, 128 neutral) is used by the MMX blitters only.
using GlyphBlitFn = void (*)(uint8_t* screen, int pitch, int x, int y, const uint8_t* glyph,
                             uint32_t tint);
extern const GlyphBlitFn k_glyph_blitters[6];  // 16, 24, 32 bits plain, then the same with MMX
extern GlyphBlitFn g_glyph_blit24;

// One span of `count` pixels from pixel x of a back-buffer line.
struct SpanArgs {
    uint8_t* line;          // the line's first pixel
    int x;
    int count;
    const uint8_t* texels;  // textured: 256 x 256, rows of exactly 256 texels
    int32_t u, v, du, dv;   // 16.16
    int32_t r, g, b;        // Gouraud: 8.16
    int32_t dr, dg, db;
    uint32_t flat;          // flat: the colour packed in the screen format
    uint32_t flat_rgb;      // 16-bit screens: it unpacked; others: packed AND 0xFCFCFC
    uint32_t tint;          // vertex 0's colour in the screen's channel order, low 2 bits clear
};
using SpanFn = void (*)(const SpanArgs&);

// Index: blend (0 opaque, 1..4 = semi-transparency mode 0..3 plus 1) + g_span_base.
extern const SpanFn k_span_textured[30];
extern const SpanFn k_span_flat[30];
extern const SpanFn k_span_gouraud[30];
extern int g_span_base;
