// The software renderer: conversion of packets into set-ups, the scanline rasterisers in every
// screen format and both colour orders, glyphs and part sprites, the full texture page, and
// where it agrees and differs with the 3D device.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/pixels.h"
#include "platform/gfx/render_soft.h"
#include "platform/gfx/texture_cache.h"
#include "platform/gfx/vram.h"
#include "support/kits/render_scene.h"

namespace {

struct ScreenCase {
    const char* name;
    int depth;
    // Replaces the whole format with the 16-bit 5-5-5 one, so it only makes sense together with
    // depth 16.
    bool five_five_five;
    bool bgr;  // red in the low bits
};

const ScreenCase k_screens[] = {
    {"5-6-5", 16, false, false},  {"5-6-5 bgr", 16, false, true}, {"5-5-5", 16, true, false},
    {"5-5-5 bgr", 16, true, true}, {"24-bit", 24, false, false},  {"24-bit bgr", 24, false, true},
    {"32-bit", 32, false, false}, {"32-bit bgr", 32, false, true},
};

// Changes the surface's description only; pixel routines chosen earlier still follow the old masks
// until they are selected again.
void swap_red_blue(Surface* s) { std::swap(s->format.red_mask, s->format.blue_mask); }

// The software device on a screen of the case's format. The headless window takes the desktop's
// 5-6-5, 24- or 32-bit red-high formats, so the others are made by changing the masks and
// choosing the pixel routines again as the device start does.
bool start_screen(const ScreenCase& c) {
    if (!render_start(0, c.depth)) return false;
    if (c.bgr || c.five_five_five) {
        // Both surfaces change together so that they keep one common format. The 5-5-5 format must
        // be assigned before the swap, because assigning it afterwards would put the red-high
        // masks back.
        for (Surface* s : {g_gfx.back_buffer, g_gfx.primary}) {
            if (c.five_five_five) s->format = k_format_x1r5g5b5;
            if (c.bgr) swap_red_blue(s);
        }
        const SurfaceFormat& f = g_gfx.back_buffer->format;
        // The texture formats are derived again from the changed screen format. On a 24-bit screen
        // the alpha format is then widened, as texels take 4 bytes there.
        for (PixelFormat& p : g_pixel_formats) plat_pixel_format_from(&p, f);
        if (f.bits == 24) {
            g_pixel_formats[PIXFMT_ALPHA].bytes_per_pixel = 4;
            g_pixel_formats[PIXFMT_ALPHA].system.bits = 32;
        }
        // Comes after the formats are complete, since the choice of routines is made from them.
        plat_select_pixel_routines();
    }
    return true;
}

void load(int x, int y, const std::vector<uint16_t>& pixels, int w = -1) {
    // Without a width the pixels form a single row. With one, the height is size / w, so 16 values
    // with w = 2 load as 2 x 8; the size should be a multiple of w.
    if (w < 0) w = static_cast<int>(pixels.size());
    const RectI16 r = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                       static_cast<int16_t>(pixels.size() / w)};
    plat_vram_load_rect_changed(&r, pixels.data());  // colour tables are converted as loaded
}

// An 8-bit channel as screen_rgb reads it back from a channel of `mask`'s width.
uint32_t at_precision(int v8, uint32_t mask) {
    // The number of set mask bits is the channel's width. For 200 in 5 bits: 200 >> 3 = 25, and 25
    // x 255 / 31 = 205 after truncation. An 8-bit channel comes back unchanged.
    const int bits = std::popcount(mask);
    const uint32_t top = (1u << bits) - 1;
    return ((static_cast<uint32_t>(v8) >> (8 - bits)) * 255) / top;
}

uint32_t expected_rgb(int r, int g, int b) {
    // Reads the masks of the running device, so the result holds only for the screen that is
    // started now. On 5-6-5, (200, 100, 50) becomes (205, 101, 49).
    const SurfaceFormat& f = g_gfx.back_buffer->format;
    return at_precision(r, f.red_mask) << 16 | at_precision(g, f.green_mask) << 8 |
           at_precision(b, f.blue_mask);
}

// White as the blending rules see it: the screen's precision, 24- and 32-bit low bits cleared.
int white_seen(uint32_t mask) {
    // Gives 31 << 3 = 248 for 5 bits and 63 << 2 = 252 for 6 bits.
    const int bits = std::popcount(mask);
    return bits == 8 ? 252 : ((1 << bits) - 1) << (8 - bits);
}

// Counts pixels that are not black, so the screen must be cleared to black first, and anything
// drawn in black is not counted.
int drawn_pixels() {
    int n = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) n += screen_rgb(x, y) != 0;
    return n;
}

// The assignment replaces the whole packet, so the link set when it joined the scene and the code
// set by the initialiser are copied back in; losing either would break the drawing list. Positions
// are in 320 x 240 units and double on the screen.
PrimTile* add_tile(RenderScene& s, float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b) {
    PrimTile* t = s.add<PrimTile>(0);
    plat_init_tile(t);
    *t = {{t->head.link, r, g, b, t->head.code}, x, y, 0.01f, w, h};
    return t;
}

class SoftRenderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(render_start(0)); }
    // The override is reset here because a test in this class may set it, and it outlives the
    // device.
    void TearDown() override {
        render_stop();
        plat_set_mmx_override(-1);
    }
};

// ---------------------------------------------------------------------------------------------
// Screen formats

TEST(SoftRenderFormatsTest, FlatTexturedAndBlendedPixelsInEveryScreenFormat) {
    for (const ScreenCase& c : k_screens) {
        SCOPED_TRACE(c.name);
        // The device is started anew for each format and stopped at the end of the loop body, so
        // this test does not use the SoftRenderTest fixture.
        ASSERT_TRUE(start_screen(c));
        const SurfaceFormat& f = g_gfx.back_buffer->format;
        // The channels are multiples of 8, so 15-bit storage loses nothing.
        load(640, 0, {vram_colour(248, 128, 8)});  // one 15-bit texel on page 10

        screen_fill(0);
        {
            RenderScene s;
            auto* q = s.add<PrimFlatQuad>(0);
            plat_init_flat_quad(q);
            q->head.r = 200, q->head.g = 100, q->head.b = 50;
            q->v[0] = {10, 10, 0.01f};
            q->v[1] = {50, 10, 0.01f};
            q->v[2] = {10, 40, 0.01f};
            q->v[3] = {50, 40, 0.01f};
            auto* sp = s.add<PrimSprite16>(0);
            plat_init_sprite16(sp);
            sp->head.r = sp->head.g = sp->head.b = 128;
            sp->x = 100, sp->y = 100;
            // The sprite packet carries no page of its own, so page and window are set in the
            // drawing environment before the scene is drawn.
            g_draw_env.texture_page = plat_texture_page_word(2, 0, 640, 0);
            g_draw_env.texture_window = {0, 0, 1, 1};  // the one texel over the sprite
            s.draw();
        }
        // The quad spans 10 to 50 by 10 to 40 units, which is pixels 20 to 99 by 20 to 79.
        EXPECT_EQ(screen_rgb(40, 40), expected_rgb(200, 100, 50));
        EXPECT_EQ(screen_rgb(20, 20), expected_rgb(200, 100, 50));  // top-left corner is drawn
        EXPECT_EQ(screen_rgb(100, 40), 0u);                        // right and bottom are not
        EXPECT_EQ(screen_rgb(40, 80), 0u);
        EXPECT_EQ(screen_rgb(219, 219), expected_rgb(248, 128, 8));  // opaque texel unchanged

        // Mode 2 lowers each channel of white by 64; darker than 64 gives 0, never a wrap.
        for (const uint32_t back : {0xFFFFFFu, 0x202020u}) {
            screen_fill(back);
            RenderScene s;
            // The tile has no page word either, so its blend mode, 2, comes from the drawing
            // environment's page.
            g_draw_env.texture_page = plat_texture_page_word(0, 2, 0, 0);
            plat_set_semi_transparent(add_tile(s, 0, 0, 20, 20, 64, 64, 64), 1);
            s.draw();
            // For a 5-bit channel white counts as 248, and 248 - 64 = 184 reads back as 23 x 255 /
            // 31 = 189. An 8-bit channel gives 252 - 64 = 188. The darker back value, 0x20 = 32,
            // is below 64 and ends at 0.
            const uint32_t want = back == 0xFFFFFF
                                      ? at_precision(white_seen(f.red_mask) - 64, f.red_mask) << 16 |
                                            at_precision(white_seen(f.green_mask) - 64, f.green_mask) << 8 |
                                            at_precision(white_seen(f.blue_mask) - 64, f.blue_mask)
                                      : 0u;
            EXPECT_EQ(screen_rgb(10, 10), want) << std::hex << back;
        }

        // Black packs to 0: a flat black polygon draws nothing, a Gouraud one draws black.
        screen_fill(0xFFFFFF);
        {
            RenderScene s;
            auto* ft = s.add<PrimFlatTriangle>(0);
            plat_init_flat_triangle(ft);
            ft->v[0] = {0, 0, 0.01f};
            ft->v[1] = {40, 0, 0.01f};
            ft->v[2] = {0, 40, 0.01f};
            auto* gt = s.add<PrimGouraudTriangle>(0);
            plat_init_gouraud_triangle(gt);
            gt->v0 = {100, 0, 0.01f};
            gt->v1 = {0, 0, 0, 0, 140, 0, 0.01f};
            gt->v2 = {0, 0, 0, 0, 100, 40, 0.01f};
            s.draw();
        }
        EXPECT_EQ(screen_rgb(10, 10), expected_rgb(255, 255, 255));
        // The Gouraud triangle starts at x 100, so pixel (210, 10) lies inside it and has turned
        // from white to black.
        EXPECT_EQ(screen_rgb(210, 10), 0u);
        render_stop();
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up and rasterisers

TEST_F(SoftRenderTest, FlatRowTriangleDrawsNothingAndLeavesNoLinesBehind) {
    screen_fill(0);
    RenderScene s;
    auto* flat = s.add<PrimFlatTriangle>(0);
    plat_init_flat_triangle(flat);
    flat->head.r = 255;
    flat->v[0] = {10, 50, 0.01f};
    flat->v[1] = {200, 50, 0.01f};
    flat->v[2] = {100, 50, 0.01f};
    add_tile(s, 0, 0, 10, 5, 0, 255, 0);
    s.draw();
    // The tile alone covers 20 x 10 pixels. Any line left over from the flat triangle, drawn by
    // itself or mixed into the tile, would change the count.
    EXPECT_EQ(drawn_pixels(), 20 * 10);
}

TEST_F(SoftRenderTest, StripOrderQuadIsDrawnInPolygonOrderWithItsCornerColours) {
    screen_fill(0);
    RenderScene s;
    auto* q = s.add<PrimGouraudQuad>(0);
    plat_init_gouraud_quad(q);
    q->head.r = 255;  // top-left red
    q->v0 = {10, 10, 0.01f};
    q->v1 = {0, 255, 0, 0, 110, 10, 0.01f};     // top-right green
    q->v2 = {0, 0, 255, 0, 10, 110, 0.01f};     // bottom-left blue
    q->v3 = {255, 255, 255, 0, 110, 110, 0.01f};  // bottom-right white
    s.draw();
    EXPECT_EQ(drawn_pixels(), 200 * 200);  // a bow tie would leave two wedges empty
    // Corner samples are slightly inside the shape, where the colours have already started to mix,
    // so each channel may be off by up to 8.
    auto near = [](uint32_t got, uint32_t want) {
        for (int sh = 0; sh <= 16; sh += 8)
            if (std::abs(static_cast<int>((got >> sh) & 255) - static_cast<int>((want >> sh) & 255)) > 8) return false;
        return true;
    };
    EXPECT_TRUE(near(screen_rgb(20, 20), 0xFF0000)) << std::hex << screen_rgb(20, 20);
    EXPECT_TRUE(near(screen_rgb(219, 20), 0x00FF00)) << std::hex << screen_rgb(219, 20);
    EXPECT_TRUE(near(screen_rgb(20, 219), 0x0000FF)) << std::hex << screen_rgb(20, 219);
    EXPECT_TRUE(near(screen_rgb(219, 219), 0xFFFFFF)) << std::hex << screen_rgb(219, 219);

    // Texel coordinates follow their corners the same way.
    PrimTexturedQuad t{};
    plat_init_textured_quad(&t);
    for (int i = 0; i < 4; ++i) t.v[i] = {float(i), float(10 * i), 0.01f, uint8_t(i * 10), uint8_t(i * 20), 0};
    // Called directly, without a scene, so that g_raster_setup can be inspected right after the
    // conversion.
    plat_sw_draw_textured_quad(&t.head);
    // Packets list corners in strip order and the rasteriser walks around the outline, so the last
    // two change places. Slot 2 takes vertex 3: u = 30, v = 60, and position (3, 30) doubled to
    // (6, 60).
    const int order[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_raster_setup.uv[i].u, order[i] * 10) << i;
        EXPECT_EQ(g_raster_setup.uv[i].v, order[i] * 20) << i;
        EXPECT_EQ(g_raster_setup.pos[i].x, order[i] * 2) << i;
        EXPECT_EQ(g_raster_setup.pos[i].y, order[i] * 20) << i;
    }
    EXPECT_EQ(g_raster_setup.flags, RASTER_FOUR_VERTICES);
}

TEST_F(SoftRenderTest, SpanClippedAtTheLeftEdgeStartsFiveStepsIn) {
    screen_fill(0);
    // Texel (u, 0) holds u + 1 (a 32-bit screen takes 4-byte texels).
    std::vector<uint32_t> texels(256 * 256);
    // Adding 1 keeps texel 0 from being the transparent value and lets each drawn pixel tell which
    // u it sampled.
    for (int u = 0; u < 256; ++u) texels[u] = static_cast<uint32_t>(u + 1);
    RasterSetup s{};
    s.flags = RASTER_FOUR_VERTICES;
    // Each pair gives y first, then x: the quad is one line high, on row 0, and runs from x = -5
    // to x = 5.
    s.pos[0] = {0, -5};
    s.pos[1] = {0, 5};
    s.pos[2] = {1, 5};
    s.pos[3] = {1, -5};
    // u grows by 10 over 10 pixels, one texel a pixel. At x = 0 five steps have already passed, so
    // u = 5 and the stored value is 6. Starting the clipped span at u = 0 would give 1.
    s.uv[1] = s.uv[2] = {10, 0};
    uint8_t* screen = plat_surface_lock(g_gfx.back_buffer, nullptr);
    plat_sw_raster_textured(screen, reinterpret_cast<const uint8_t*>(texels.data()), &s);
    plat_surface_unlock(g_gfx.back_buffer);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(plat_surface_get_pixel(g_gfx.back_buffer, x, 0), uint32_t(x + 6)) << x;
    EXPECT_EQ(plat_surface_get_pixel(g_gfx.back_buffer, 5, 0), 0u);  // the right end is not drawn
}

TEST_F(SoftRenderTest, SpriteTexelCoordinatesWrapAtTheByte) {
    PrimSprite sp{};
    plat_init_sprite(&sp);
    // The far texel is the last one inside the sprite: 250 + 16 - 1 = 265 wraps to 9, and 248 + 15
    // = 263 wraps to 7. The far position is exclusive instead: (10 + 16) x 2 = 52 and (20 + 16) x
    // 2 = 72.
    sp.x = 10, sp.y = 20, sp.u = 250, sp.v = 248, sp.w = 16, sp.h = 16;
    plat_sw_draw_sprite(&sp.head);
    EXPECT_EQ(g_raster_setup.uv[0].u, 250);
    EXPECT_EQ(g_raster_setup.uv[1].u, 9);
    EXPECT_EQ(g_raster_setup.uv[2].v, 7);
    EXPECT_EQ(g_raster_setup.pos[2].x, 52);
    EXPECT_EQ(g_raster_setup.pos[2].y, 72);
}

// ---------------------------------------------------------------------------------------------
// Glyphs, part sprites and textures

TEST_F(SoftRenderTest, GlyphsOfTwentyFourPixelsTakeTheTintedBlitterOthersTheScaledCopy) {
    // The fixture has already started the device without the override. Routines are chosen when
    // the device starts, so it has to be stopped and started again for the override to count.
    render_stop();
    plat_set_mmx_override(1);  // the tinting blitter
    ASSERT_TRUE(render_start(0));
    uint8_t* glyph = static_cast<uint8_t*>(std::malloc(GLYPH_BYTES));
    std::memset(glyph, 0x11, GLYPH_BYTES);
    plat_set_glyph_set(glyph, GLYPH_BYTES);
    // The glyph's texels are all index 1, which takes the second entry. 200 is a multiple of 8 and
    // survives 15-bit storage as 0xC8.
    load(0, 480, {0, vram_colour(200, 200, 200)});
    screen_fill(0);
    RenderScene s;
    for (int i = 0; i < 2; ++i) {
        auto* q = s.add<PrimGlyphQuad>(0);
        plat_init_glyph_quad(q);
        q->head.r = q->head.g = q->head.b = 64;
        // 12 units make the 24 pixels of an unscaled glyph; 6 units make 12 pixels and need
        // scaling. Both sizes use the same texel range.
        const int16_t size = i == 0 ? 12 : 6, x = static_cast<int16_t>(i * 50);
        const int16_t dx[4] = {0, size, 0, size}, dy[4] = {0, 0, size, size};
        for (int k = 0; k < 4; ++k) q->c[k] = {int16_t(x + dx[k]), dy[k], uint8_t(dx[k] ? 12 : 0), uint8_t(dy[k] ? 12 : 0), 0};
        // The first corner's word selects the colour table and the second corner's word the
        // glyph's number in the set.
        q->c[0].word = plat_clut_word(0, 480);
        q->c[1].word = 0;
    }
    s.draw();
    EXPECT_EQ(screen_rgb(23, 23), 0x646464u);    // 200 x 64 / 128
    EXPECT_EQ(screen_rgb(24, 10), 0u);
    EXPECT_EQ(screen_rgb(100, 0), 0xC8C8C8u);    // scaled: no tint
    EXPECT_EQ(screen_rgb(111, 11), 0xC8C8C8u);
    EXPECT_EQ(screen_rgb(112, 11), 0u);
}

TEST_F(SoftRenderTest, PartSpritesScaleMirrorAndClipToTheScreen) {
    // One 8 x 8 part of 4-bit texels: column c holds colour c + 1 (0..7 -> 1..8).
    std::vector<uint16_t> page(2 * 8);
    // The lowest nibble is the leftmost texel, so 0x4321 gives colours 1 to 4 and 0x8765 gives 5
    // to 8. Each row is two 16-bit words wide.
    for (int y = 0; y < 8; ++y) page[y * 2] = 0x4321, page[y * 2 + 1] = 0x8765;
    load(320, 0, page, 2);
    std::vector<uint16_t> clut(16);
    for (int i = 1; i < 16; ++i) clut[i] = vram_colour(i * 16, 0, 0);
    load(0, 480, clut);
    // Clears the screen and registers the part afresh for each call, so a result does not depend
    // on the draw before it.
    auto draw = [](float x, uint16_t attributes) {
        screen_fill(0);
        plat_reset_sprite_parts();
        plat_add_sprite_part(0, 0, 5, 0, 0, 8, 8);
        RenderScene s;
        auto* p = s.add<PrimPartSprite>(0);
        plat_init_part_sprite(p);
        *p = {p->head, x, 10, 1, 1, 0, 1, plat_clut_word(0, 480), attributes};
        s.draw();
    };
    draw(10, 0);  // 8 x 8 at scale 2: 16 x 16 from (20, 20)
    EXPECT_EQ(screen_rgb(20, 20), at_precision(16, 0xFF0000) << 16);
    EXPECT_EQ(screen_rgb(35, 35), at_precision(128, 0xFF0000) << 16);
    EXPECT_EQ(screen_rgb(36, 20), 0u);
    // The part now spans units 2 to 10, pixels 4 to 19, with column 7 (colour 8, red 128) on the
    // left.
    draw(10, 0x400);  // mirrored: the right offset 8 goes left of x
    EXPECT_EQ(screen_rgb(4, 20), at_precision(128, 0xFF0000) << 16);
    EXPECT_EQ(screen_rgb(19, 20), at_precision(16, 0xFF0000) << 16);
    // x = -4 puts the left edge at pixel -8. At two pixels a column, screen column 0 shows texel
    // column 4, colour 5, whose red is 5 x 16 = 80.
    draw(-4, 0);  // half off the left edge: columns 4..7 remain
    EXPECT_EQ(screen_rgb(0, 20), at_precision(80, 0xFF0000) << 16);
    draw(400, 0);  // wholly off the right: nothing
    EXPECT_EQ(drawn_pixels(), 0);
}

// Far-off vertices, a part sprite scaled to nothing and a glyph whose texel steps run past its
// 32 x 32 surface: clipped or skipped, never a read or write outside the buffers.
TEST_F(SoftRenderTest, OutOfRangeSizesAndCoordinatesStayInsideTheBuffers) {
    uint8_t* glyph = static_cast<uint8_t*>(std::malloc(GLYPH_BYTES));
    std::memset(glyph, 0x11, GLYPH_BYTES);
    plat_set_glyph_set(glyph, GLYPH_BYTES);
    load(0, 480, {0, vram_colour(200, 200, 200)});
    load(320, 0, {0x1111, 0x1111});
    plat_reset_sprite_parts();
    plat_add_sprite_part(0, 0, 5, 0, 0, 8, 8);
    screen_fill(0);
    RenderScene s;
    // The layers fix the order: 3 is drawn first and 0 last, which is why the glyph ends up over
    // the triangle at (0, 0).
    auto* far = s.add<PrimFlatTriangle>(3);
    plat_init_flat_triangle(far);
    far->head.r = 255;
    far->v[0] = {0, 0, 0.01f};
    far->v[1] = {1e9f, 0, 0.01f};
    far->v[2] = {0, 1e9f, 0.01f};
    auto* ps = s.add<PrimPartSprite>(1);
    plat_init_part_sprite(ps);
    *ps = {ps->head, 10, 10, 0, 1, 0, 1, plat_clut_word(0, 480), 0};
    auto* q = s.add<PrimGlyphQuad>(0);
    plat_init_glyph_quad(q);
    const int16_t dx[4] = {0, 6, 0, 6}, dy[4] = {0, 0, 6, 6};
    // All corners name texel 250, far past the 32 x 32 glyph surface, and the 6-unit size sends
    // the glyph through the scaled copy.
    for (int k = 0; k < 4; ++k) q->c[k] = {dx[k], dy[k], 250, 250, 0};
    q->c[0].word = plat_clut_word(0, 480);
    s.draw();
    EXPECT_EQ(screen_rgb(639, 0), 0xFF0000u);  // the triangle reaches the screen's edges
    EXPECT_EQ(screen_rgb(0, 479), 0xFF0000u);
    EXPECT_EQ(screen_rgb(0, 0), 0xC8C8C8u);    // the glyph's first texel over it
}

TEST_F(SoftRenderTest, FullTexturePageDrawsWithItsFirstTexture) {
    load(320, 0, {0x1111});  // texels of colour 1
    // One colour table more than the page has texture slots. The texels are shared, so it is the
    // different tables that make each sprite need a texture of its own.
    std::vector<uint16_t> cluts(16 * (TEXTURE_SLOTS_PER_PAGE + 1));
    for (int i = 0; i <= TEXTURE_SLOTS_PER_PAGE; ++i) cluts[i * 16 + 1] = vram_colour(8 + i * 7, 100, 0);
    load(0, 480, cluts);
    g_draw_env.texture_page = plat_texture_page_word(0, 0, 320, 0);
    g_draw_env.texture_window = {0, 0, 4, 1};
    screen_fill(0);
    RenderScene s;
    for (int i = 0; i <= TEXTURE_SLOTS_PER_PAGE; ++i) {
        auto* sp = s.add<PrimSprite8>(0);
        plat_init_sprite8(sp);
        sp->head.r = sp->head.g = sp->head.b = 128;
        // Sprites are 8 units wide and 9 apart, so they never overlap and sprite i starts at pixel
        // 18 x i.
        sp->x = static_cast<float>(i * 9), sp->y = 0;
        sp->clut = plat_clut_word(i * 16, 480);
    }
    s.draw();
    EXPECT_EQ(plat_texture_slots_used(5), TEXTURE_SLOTS_PER_PAGE);
    // The last sprite that gets a slot has red 8 + 31 x 7 = 225, which 15-bit storage lowers to
    // 224; green 100 drops to 96.
    EXPECT_EQ(screen_rgb(2 * 9 * 31, 0), expected_rgb((8 + 31 * 7) & ~7, 96, 0));
    EXPECT_EQ(screen_rgb(2 * 9 * 32, 0), screen_rgb(0, 0));  // the 33rd: slot 0's colours
}

// ---------------------------------------------------------------------------------------------
// Device 0 against device 1

std::vector<uint32_t> draw_on(int device, void (*build)(RenderScene&), void (*fixtures)() = nullptr) {
    // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(render_start(device));
    // Fixtures are loaded once the device is running and before anything is drawn with them.
    if (fixtures) fixtures();
    screen_fill(0);
    RenderScene s;
    build(s);
    s.draw();
    std::vector<uint32_t> out(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) out[y * 640 + x] = screen_rgb(x, y);
    // Stopping here lets the caller start the other device for the second picture.
    render_stop();
    return out;
}

void opaque_flat_scene(RenderScene& s) {
    add_tile(s, 10, 10, 50, 30, 200, 40, 40);
    auto* q = s.add<PrimFlatQuad>(0);
    plat_init_flat_quad(q);
    q->head.r = 40, q->head.g = 200, q->head.b = 40;
    q->v[0] = {70, 10, 0.01f};
    q->v[1] = {120, 10, 0.01f};
    q->v[2] = {70, 50, 0.01f};
    q->v[3] = {120, 50, 0.01f};
    // Right triangles whose long sides slope by one pixel a line, either way.
    const float tri[2][3][2] = {{{130, 10}, {180, 10}, {130, 60}}, {{250, 10}, {250, 60}, {200, 60}}};
    // Integer corners and one-pixel slopes put the edges at whole pixels on every line, so the two
    // devices have no rounding to disagree about.
    for (const auto& t : tri) {
        auto* ft = s.add<PrimFlatTriangle>(0);
        plat_init_flat_triangle(ft);
        ft->head.r = 40, ft->head.g = 40, ft->head.b = 200;
        for (int i = 0; i < 3; ++i) ft->v[i] = {t[i][0], t[i][1], 0.01f};
    }
}

TEST(SoftRenderDevicesTest, OpaqueFlatPolygonsAtIntegerCoordinatesMatchTheThreeDDevice) {
    const std::vector<uint32_t> soft = draw_on(0, opaque_flat_scene);
    const std::vector<uint32_t> hard = draw_on(1, opaque_flat_scene);
    int differing = 0, first = -1;
    // The increment sits in the condition, so every differing pixel is counted while first is set
    // only by the earliest one.
    for (size_t i = 0; i < soft.size(); ++i)
        if (soft[i] != hard[i] && differing++ == 0) first = static_cast<int>(i);
    EXPECT_EQ(differing, 0) << "first at " << first % 640 << "," << first / 640;
    // Guards against two empty pictures passing as equal. The tile alone covers 100 x 60 = 6000
    // pixels, so more than the tile must be visible.
    EXPECT_GT(std::count_if(soft.begin(), soft.end(), [](uint32_t c) { return c != 0; }), 6000);
}

void lines_scene(RenderScene& s) {
    auto* l = s.add<PrimFlatLine>(0);
    plat_init_flat_line(l);
    l->head.r = l->head.g = l->head.b = 255;
    l->v[0] = {10, 10, 0.01f};
    l->v[1] = {200, 100, 0.01f};
    auto* p = s.add<PrimTile1>(0);
    plat_init_tile1(p);
    p->head.r = 255;
    p->x = 300, p->y = 200;
}

// The third texel repeats blue, so a filter reaching past the second one at the right edge still
// finds a colour of this test.
void two_texels() { load(640, 0, {vram_colour(248, 0, 0), vram_colour(0, 0, 248), vram_colour(0, 0, 248)}); }

void magnified_scene(RenderScene& s) {
    auto* q = s.add<PrimTexturedQuad>(0);
    plat_init_textured_quad(q);
    q->head.r = q->head.g = q->head.b = 128;
    const uint16_t page = plat_texture_page_word(2, 0, 640, 0);
    q->v[0] = {0, 0, 0.01f, 0, 0, 0};
    // Two texels are stretched over 320 units, or 640 pixels, so each covers half the screen's
    // width and filtering has plenty of room to show.
    q->v[1] = {320, 0, 0.01f, 2, 0, page};
    q->v[2] = {0, 20, 0.01f, 0, 0, 0};
    q->v[3] = {320, 20, 0.01f, 2, 0, 0};
}

TEST(SoftRenderDevicesTest, LinesPointsAndFilteringShowOnlyOnTheThreeDDevice) {
    auto lit = [](const std::vector<uint32_t>& px) {
        return std::count_if(px.begin(), px.end(), [](uint32_t c) { return c != 0; });
    };
    EXPECT_GT(lit(draw_on(1, lines_scene)), 100);
    EXPECT_EQ(lit(draw_on(0, lines_scene)), 0);

    auto colours_in_row = [](const std::vector<uint32_t>& px) {
        // Row 10 lies within the quad's 40 pixel lines and is covered from edge to edge, so the
        // black background does not appear in the set.
        return std::set<uint32_t>(px.begin() + 10 * 640, px.begin() + 11 * 640);
    };
    const std::set<uint32_t> soft = colours_in_row(draw_on(0, magnified_scene, two_texels));
    const std::set<uint32_t> hard = colours_in_row(draw_on(1, magnified_scene, two_texels));
    EXPECT_EQ(soft, (std::set<uint32_t>{0xF80000, 0x0000F8}));
    EXPECT_GT(hard.size(), 4u);  // blends between red and blue
}

}  // namespace
