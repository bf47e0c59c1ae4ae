// Pixel routines: packing, routine choice, conversions from video memory, the span fillers'
// blend formulas and the glyph blitters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/pixels.h"
#include "platform/gfx/vram.h"

namespace {

// Clears every entry and fills only PIXFMT_ALPHA, so no format from an earlier call stays behind.
// The selection has to come last, because the routines it picks depend on both the stored format
// and the MMX override.
void use_format(const SurfaceFormat& f, int mmx) {
    std::memset(g_pixel_formats, 0, sizeof g_pixel_formats);
    plat_pixel_format_from(&g_pixel_formats[PIXFMT_ALPHA], f);
    // A 24-bit screen still takes 4-byte texels, so the texture format is widened to 32 bits while
    // screen pixels stay 3 bytes wide. The span tests size their textures to match.
    if (f.bits == 24) {
        g_pixel_formats[PIXFMT_ALPHA].bytes_per_pixel = 4;
        g_pixel_formats[PIXFMT_ALPHA].system.bits = 32;
    }
    plat_set_mmx_override(mmx);
    plat_select_pixel_routines();
}

class PixelsTest : public ::testing::Test {
protected:
    void SetUp() override { plat_vram_reset(); }
    // The override is global state, so it goes back to -1 here; a 0 or 1 left in place would carry
    // over into the next test.
    void TearDown() override {
        plat_set_mmx_override(-1);
        plat_vram_reset();
    }
};

TEST_F(PixelsTest, SixteenBitPairsFollowTheGreenMask) {
    // Unpacking moves each channel to the top of its byte and leaves the low bits zero: 31 << 3 =
    // 0xF8, a 6-bit 63 << 2 = 0xFC, a 4-bit 15 << 4 = 0xF0.
    EXPECT_EQ(plat_unpack_555(0x7FFF), 0xF8F8F8u);
    EXPECT_EQ(plat_unpack_565(0xFFFF), 0xF8FCF8u);
    EXPECT_EQ(plat_unpack_444(0x0FFF), 0xF0F0F0u);
    // The samples keep bit 15 clear, because a colour of three 5-bit channels has no place for it
    // and the round trip could not bring it back.
    for (uint32_t p : {0x0000u, 0x1234u, 0x7C1Fu}) EXPECT_EQ(plat_pack_555(plat_unpack_555(p)), p);
    for (uint32_t p : {0x0000u, 0xF81Fu, 0x07E0u}) EXPECT_EQ(plat_pack_565(plat_unpack_565(p)), p);

    use_format(k_format_x1r5g5b5, 0);
    EXPECT_EQ(plat_unpack_pixel16, plat_unpack_555);
    use_format(k_format_r5g6b5, 0);
    EXPECT_EQ(plat_pack_pixel16, plat_pack_565);
    use_format(k_format_a4r4g4b4, 0);
    EXPECT_EQ(plat_unpack_pixel16, plat_unpack_444);
}

TEST_F(PixelsTest, RoutineChoiceByDepthAndMmx) {
    // base is where a depth's five blend routines begin in the span tables: 5 for each step in
    // depth, plus 15 with MMX. blitter goes up by 1 for each depth and by 3 with MMX. So 24 bits
    // with MMX gives 15 + 5 = 20 and 3 + 1 = 4.
    struct Case {
        const SurfaceFormat* f;
        int mmx;
        int base;
        int blitter;
    } cases[] = {
        {&k_format_r5g6b5, 0, 0, 0},   {&k_format_r8g8b8, 0, 5, 1},
        {&k_format_x8r8g8b8, 0, 10, 2}, {&k_format_r5g6b5, 1, 15, 3},
        {&k_format_r8g8b8, 1, 20, 4},  {&k_format_x8r8g8b8, 1, 25, 5},
    };
    for (const Case& c : cases) {
        use_format(*c.f, c.mmx);
        EXPECT_EQ(g_span_base, c.base);
        EXPECT_EQ(g_glyph_blit24, k_glyph_blitters[c.blitter]);
    }
    // Red in the low bits packs in blue-green-red order.
    const SurfaceFormat bgr = {32, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0};
    use_format(bgr, 0);
    // Channels arrive in 16.16 fixed point, so 0x110000 is red 0x11. The ordered packer puts blue
    // on top and drops low bits (0x33 becomes 0x30), while plat_pack_colour below keeps the whole
    // byte.
    EXPECT_EQ(g_pack_colour_ordered(0x110000, 0x220000, 0x330000), 0x302010u);
    EXPECT_EQ(plat_pack_colour(0x110000, 0x220000, 0x330000), 0x332211u);
}

TEST_F(PixelsTest, SharedTableEntries) {
    // The MMX half of each table repeats the plain routines for opaque spans and for the averaging
    // blend of flat and Gouraud spans. The averaging textured routine must differ, since only its
    // MMX form applies the tint.
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(k_span_textured[15 + 5 * d], k_span_textured[5 * d]);
        EXPECT_EQ(k_span_flat[15 + 5 * d], k_span_flat[5 * d]);
        EXPECT_EQ(k_span_gouraud[15 + 5 * d], k_span_gouraud[5 * d]);
        EXPECT_EQ(k_span_flat[16 + 5 * d], k_span_flat[1 + 5 * d]);
        EXPECT_EQ(k_span_gouraud[16 + 5 * d], k_span_gouraud[1 + 5 * d]);
        EXPECT_NE(k_span_textured[16 + 5 * d], k_span_textured[1 + 5 * d]);
    }
}

// Channel values in 0x00RRGGBB used for both depths; 16-bit cases use values a 5-6-5 pixel holds.
struct BlendCase {
    // Offset from g_span_base: 0 is opaque, and 1 to 4 are semi-transparency modes 0 to 3, so the
    // table offset is one more than the mode number.
    int blend;
    uint32_t back;
    uint32_t front;
    uint32_t expected;
};

// Worked through for the last row: red 0x40 + 0x80 / 4 = 0x60, green 0x60 + 0xA0 / 4 = 0x88, blue
// 0x80 + 0x40 / 4 = 0x90. In the row before it red and green would go below zero and stop at 0,
// and blue leaves 0x80 - 0x40 = 0x40.
const BlendCase k_blends[] = {
    {0, 0x808080, 0x204060, 0x204060},
    {1, 0x808080, 0x204060, 0x506070},  // (B + F) / 2
    {2, 0xC0C0C0, 0x80A040, 0xFFFFFF},  // min(B + F, 255)
    {3, 0x406080, 0x80A040, 0x000040},  // max(B - F, 0): never wraps
    {4, 0x406080, 0x80A040, 0x608890},  // min(B + F / 4, 255)
};

// Every texel is the same, so the result of a span does not depend on which coordinates it
// samples. The copy takes the low bytes of texel, which relies on a little-endian machine.
std::vector<uint8_t> texture_of(uint32_t texel, int bytes) {
    std::vector<uint8_t> t(256 * 256 * bytes);
    for (size_t i = 0; i < 256 * 256; ++i) std::memcpy(&t[i * bytes], &texel, bytes);
    return t;
}

uint32_t read_px(const uint8_t* p, int bytes) {
    // Starting from zero keeps the bytes above a 2- or 3-byte pixel clear, so the value can be
    // compared directly.
    uint32_t v = 0;
    std::memcpy(&v, p, bytes);
    return v;
}

TEST_F(PixelsTest, SpanBlendFormulasForEveryDepthKindAndMmx) {
    const SurfaceFormat* formats[] = {&k_format_r5g6b5, &k_format_r8g8b8, &k_format_x8r8g8b8};
    for (int d = 0; d < 3; ++d) {
        for (int mmx = 0; mmx < 2; ++mmx) {
            use_format(*formats[d], mmx);
            const int bytes = d + 2;
            const int tex_bytes = d == 0 ? 2 : 4;
            auto to_screen = [&](uint32_t rgb) { return d == 0 ? plat_pack_565(rgb) : rgb; };
            auto from_screen = [&](uint32_t px) { return d == 0 ? plat_unpack_565(px) : px & 0xFFFFFF; };
            for (const BlendCase& c : k_blends) {
                SCOPED_TRACE(testing::Message() << "depth " << formats[d]->bits << " mmx " << mmx
                                                << " blend " << c.blend);
                const int entry = g_span_base + c.blend;
                // The expected colour takes the same trip through the screen format as the drawn
                // one. Saturated white, for example, comes back from 5-6-5 as 0xF8FCF8, not
                // 0xFFFFFF.
                const uint32_t expected = from_screen(to_screen(c.expected));
                // Textured with the neutral tint 128, so MMX mode 0 gives the plain result.
                std::vector<uint8_t> line(16 * bytes);
                for (int x = 0; x < 16; ++x) {
                    const uint32_t b = to_screen(c.back);
                    std::memcpy(&line[x * bytes], &b, bytes);
                }
                std::vector<uint8_t> tex = texture_of(to_screen(c.front), tex_bytes);
                SpanArgs a{};
                a.line = line.data();
                // The span covers pixels 2, 3 and 4. Pixels 1 and 5 are checked below, which would
                // show a 4-byte store spilling over the end of a 24-bit span.
                a.x = 2;
                a.count = 3;
                a.texels = tex.data();
                a.tint = 0x808080;
                k_span_textured[entry](a);
                EXPECT_EQ(from_screen(read_px(&line[2 * bytes], bytes)), expected);
                EXPECT_EQ(from_screen(read_px(&line[1 * bytes], bytes)), c.back);  // before x
                EXPECT_EQ(from_screen(read_px(&line[5 * bytes], bytes)), c.back);  // after count

                // Flat.
                for (int x = 0; x < 16; ++x) {
                    // The line is filled with the back colour again, because the previous filler
                    // has already blended into it and a second blend would start from the wrong
                    // value.
                    const uint32_t b = to_screen(c.back);
                    std::memcpy(&line[x * bytes], &b, bytes);
                }
                a.flat = to_screen(c.front);
                // On 24 and 32 bits the separate channels are passed with their two low bits
                // cleared. The front colours in k_blends are multiples of 4, so the mask does not
                // change them.
                a.flat_rgb = d == 0 ? c.front : c.front & 0xFCFCFC;
                k_span_flat[entry](a);
                EXPECT_EQ(from_screen(read_px(&line[4 * bytes], bytes)), expected);

                // Gouraud with no steps: a flat colour through the packers.
                for (int x = 0; x < 16; ++x) {
                    const uint32_t b = to_screen(c.back);
                    std::memcpy(&line[x * bytes], &b, bytes);
                }
                // Each channel becomes 16.16 fixed point, so 0x20 is passed as 0x200000. The steps
                // keep the zeros from the initialisation of a, which holds the colour constant
                // along the span.
                a.r = static_cast<int32_t>((c.front >> 16 & 0xFF) << 16);
                a.g = static_cast<int32_t>((c.front >> 8 & 0xFF) << 16);
                a.b = static_cast<int32_t>((c.front & 0xFF) << 16);
                k_span_gouraud[entry](a);
                EXPECT_EQ(from_screen(read_px(&line[3 * bytes], bytes)), expected);
            }
        }
    }
}

TEST_F(PixelsTest, TransparentTexelsLeaveTheBackBuffer) {
    const SurfaceFormat* formats[] = {&k_format_r5g6b5, &k_format_r8g8b8, &k_format_x8r8g8b8};
    for (int d = 0; d < 3; ++d) {
        for (int mmx = 0; mmx < 2; ++mmx) {
            use_format(*formats[d], mmx);
            const int bytes = d + 2, tex_bytes = d == 0 ? 2 : 4;
            for (int blend = 0; blend < 5; ++blend) {
                // Texel 0 everywhere; and on 24/32 bits, a texel with every channel below 4 in
                // the semi-transparent fillers.
                for (uint32_t texel : {0u, 0x030303u}) {
                    if (texel != 0 && d == 0) continue;
                    std::vector<uint8_t> line(8 * bytes, 0x55);
                    std::vector<uint8_t> tex = texture_of(texel, tex_bytes);
                    SpanArgs a{};
                    a.line = line.data();
                    a.count = 8;
                    a.texels = tex.data();
                    a.tint = 0x808080;
                    k_span_textured[g_span_base + blend](a);
                    // Texel 0 is skipped by all five routines. 0x030303 is skipped only when
                    // blending; the opaque routine copies it, and the byte then reads 0x03.
                    const bool kept = texel == 0 || blend != 0;
                    EXPECT_EQ(line[bytes], kept ? 0x55 : 0x03)
                        << "depth " << formats[d]->bits << " mmx " << mmx << " blend " << blend;
                }
            }
        }
    }
}

TEST_F(PixelsTest, MmxModeZeroTexturedSpansAreTintedFirst) {
    use_format(k_format_x8r8g8b8, 1);
    std::vector<uint8_t> line(4 * 4, 0);
    const uint32_t back = 0x404040;
    for (int x = 0; x < 4; ++x) std::memcpy(&line[x * 4], &back, 4);
    std::vector<uint8_t> tex = texture_of(0xC0C0C0, 4);
    SpanArgs a{};
    a.line = line.data();
    a.count = 1;
    a.texels = tex.data();
    // A tint channel scales by its value over 128: 0xC0 x 0x40 / 0x80 = 0x60. Averaged with the
    // back channel 0x40 this gives 0x50, and the untinted blue gives (0x40 + 0xC0) / 2 = 0x80.
    a.tint = 0x400080;  // red half, green zero, blue neutral
    k_span_textured[g_span_base + 1](a);
    // F = 0x60, 0x00, 0xC0; then (B + F) / 2.
    EXPECT_EQ(read_px(line.data(), 4) & 0xFFFFFF, 0x502080u);
    // Without MMX the tint has no effect.
    use_format(k_format_x8r8g8b8, 0);
    // Only the first pixel needs its back colour restored, since the span is one pixel long.
    std::memcpy(line.data(), &back, 4);
    k_span_textured[g_span_base + 1](a);
    EXPECT_EQ(read_px(line.data(), 4) & 0xFFFFFF, 0x808080u);
}

TEST_F(PixelsTest, GlyphBlittersSkipZeroAndTintOnlyWithMmx) {
    std::vector<uint8_t> glyph(32 * 32 * 4, 0);
    const uint32_t white = 0xFCFCFC;
    std::memcpy(&glyph[(1 * 32 + 2) * 4], &white, 4);  // texel (2, 1)
    for (int mmx = 0; mmx < 2; ++mmx) {
        use_format(k_format_x8r8g8b8, mmx);
        std::vector<uint8_t> screen(640 * 480 * 4, 0x11);
        // Drawn at (100, 50), texel (2, 1) lands on pixel (102, 51). With MMX its red is 0xFC x
        // 0x40 / 0x80 = 0x7E, green is unchanged and blue goes to 0.
        g_glyph_blit24(screen.data(), 640 * 4, 100, 50, glyph.data(), 0x408000);
        EXPECT_EQ(read_px(&screen[(51 * 640 + 102) * 4], 4) & 0xFFFFFF,
                  mmx ? 0x7EFC00u : 0xFCFCFCu);
        EXPECT_EQ(read_px(&screen[(50 * 640 + 100) * 4], 4), 0x11111111u);
        // Pixels off the screen are not drawn.
        g_glyph_blit24(screen.data(), 640 * 4, 630, 470, glyph.data(), 0x808080);
    }
}

TEST_F(PixelsTest, TextureConversionTilesTheWindow) {
    use_format(k_format_a1r5g5b5, 0);
    // CLUT: index n -> n.
    std::vector<uint16_t> clut(256);
    // With this table an output pixel equals its texel's index, so the expectations below read as
    // indices.
    for (int i = 0; i < 256; ++i) clut[i] = static_cast<uint16_t>(i);
    // A 4-bit window of 16 x 16 at texel x 32: bytes 16.. of the page's lines.
    uint8_t* vram = reinterpret_cast<uint8_t*>(g_vram.pixels);
    // A video memory line is 2048 bytes and byte 16 holds 4-bit texels 32 and 33. Each byte packs
    // two neighbouring indices, the lower in the low nibble: b = 3 gives 0x76.
    for (int row = 0; row < 16; ++row)
        for (int b = 0; b < 8; ++b)
            vram[row * 2048 + 16 + b] = static_cast<uint8_t>((2 * b) | (2 * b + 1) << 4);
    vram[3 * 2048 + 16] = 0x21;
    std::vector<uint16_t> out(256 * 256, 0xEEEE);
    // The last argument is the output's line length in bytes, 256 texels of 2 bytes. The 16 x 16
    // window is repeated until it fills the whole 256 x 256 texture.
    plat_convert_texture4(reinterpret_cast<uint8_t*>(out.data()), vram + 16, clut.data(), 16, 16, 512);
    EXPECT_EQ(out[0 * 256 + 1], 1);
    EXPECT_EQ(out[0 * 256 + 17], 1);    // u = 17 samples window texel 1
    EXPECT_EQ(out[0 * 256 + 255], 15);
    EXPECT_EQ(out[3 * 256 + 0], 1);     // 0x21: low nibble first
    EXPECT_EQ(out[3 * 256 + 1], 2);
    EXPECT_EQ(out[19 * 256 + 16], 1);   // rows repeat every 16
    EXPECT_EQ(out[5 * 256 + 0], 0);     // texel 0 is written too

    // 15-bit: direct pixels, 0 stays transparent, the mask bit alone stays visible.
    g_vram.pixels[0] = 0x8000;
    g_vram.pixels[1] = 0x7FFF;
    g_vram.pixels[2] = 0;
    plat_convert_texture15(reinterpret_cast<uint8_t*>(out.data()), vram, nullptr, 256, 256, 512);
    // Visible pixels get the alpha bit 0x8000. A pixel with nothing but the mask bit also gets the
    // lowest colour bit, which keeps it apart from the transparent 0.
    EXPECT_EQ(out[0], 0x8001);
    EXPECT_EQ(out[1], 0xFFFF);
    EXPECT_EQ(out[2], 0);

    // A window whose rows would run past the last line wraps instead of reading beyond.
    const uint8_t* last = vram + 511 * 2048;
    vram[0] = 0x42;
    plat_convert_texture8(reinterpret_cast<uint8_t*>(out.data()), last, clut.data(), 256, 256, 512);
    EXPECT_EQ(out[1 * 256 + 0], 0x42);

    // A row that runs past the right edge comes back at the left of the same line (as the
    // texture cache reads it), not on the next line.
    vram[0] = 0x21;
    vram[2048] = 0x63;
    // Byte 1920 leaves 128 bytes before the line ends, so texel 128 is the first to wrap. Running
    // on into the next line would give 0x63 in row 0 instead of 0x21.
    plat_convert_texture8(reinterpret_cast<uint8_t*>(out.data()), vram + 1920, clut.data(), 256, 256, 512);
    EXPECT_EQ(out[128], 0x21);
    EXPECT_EQ(out[256 + 128], 0x63);
}

TEST_F(PixelsTest, PartBlitsSkipTransparentAndMirror) {
    use_format(k_format_a1r5g5b5, 0);
    std::vector<uint16_t> clut(256);
    for (int i = 0; i < 256; ++i) clut[i] = static_cast<uint16_t>(i);
    // The low nibble is the leftmost texel, so the two words hold texels 0 to 7 in order.
    g_vram.pixels[0] = 0x3210;
    g_vram.pixels[1] = 0x7654;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(g_vram.pixels);
    std::vector<uint16_t> out(8, 0xEEEE);
    plat_blit_rect4(reinterpret_cast<uint8_t*>(out.data()), src, clut.data(), 8, 1, 16);
    EXPECT_EQ(out, (std::vector<uint16_t>{0xEEEE, 1, 2, 3, 4, 5, 6, 7}));
    out.assign(8, 0xEEEE);
    plat_blit_rect4_mirrored(reinterpret_cast<uint8_t*>(out.data()), src, clut.data(), 8, 1, 16);
    // Mirroring puts texel 0 at the right end, where it is still skipped and leaves the fill
    // value.
    EXPECT_EQ(out, (std::vector<uint16_t>{7, 6, 5, 4, 3, 2, 1, 0xEEEE}));
    out.assign(8, 0xEEEE);
    // Read as 8-bit texels the same bytes are 0x10, 0x32, 0x54, 0x76, and mirroring reverses them.
    plat_blit_rect8_mirrored(reinterpret_cast<uint8_t*>(out.data()), src, clut.data(), 4, 1, 16);
    EXPECT_EQ(out[0], 0x76);
    EXPECT_EQ(out[3], 0x10);
}

TEST_F(PixelsTest, GlyphConversionWritesEveryTexelThroughTheClut) {
    use_format(k_format_x8r8g8b8, 0);
    std::vector<uint32_t> clut(16);
    for (int i = 0; i < 16; ++i) clut[i] = 0x010101u * i;
    std::vector<uint8_t> glyph(288, 0);
    // A glyph is 24 rows of 12 bytes, so this is its last byte, and the high nibble is the
    // right-hand texel of the pair.
    glyph[23 * 12 + 11] = 0xF0;  // texel (23, 23) = 15
    // The fill value tells written texels from untouched ones: index 0 is stored as the table's
    // colour 0, while column 24 lies outside the glyph and keeps 0xDEAD.
    std::vector<uint32_t> out(32 * 32, 0xDEAD);
    plat_convert_glyph24(reinterpret_cast<uint8_t*>(out.data()), glyph.data(), clut.data(), 128);
    EXPECT_EQ(out[23 * 32 + 23], 0x0F0F0Fu);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[24], 0xDEADu);
}

TEST_F(PixelsTest, VramRectangleCopyTakesWholeRows) {
    for (int i = 0; i < 3; ++i) {
        g_vram.pixels[i] = static_cast<uint16_t>(10 + i);
        g_vram.pixels[VRAM_WIDTH + i] = static_cast<uint16_t>(20 + i);
    }
    const RectI16 r = {0, 0, 3, 2};
    plat_copy_vram_rect(g_vram.pixels, &r, 100, 200);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_vram.pixels[200 * VRAM_WIDTH + 100 + i], 10 + i);
        EXPECT_EQ(g_vram.pixels[201 * VRAM_WIDTH + 100 + i], 20 + i);
    }
}

}  // namespace
