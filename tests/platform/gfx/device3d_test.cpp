// The stand-in 3D device: coverage, shading, texturing, the alpha test, blending into 16- and
// 32-bit targets, lines and points.
#include <gtest/gtest.h>

#include "platform/gfx/device3d.h"

namespace {

// Draws small shapes with the 3D device into a 16 x 16 surface and reads the pixels back. SetUp
// makes a 32-bit target and a device with modulated, linearly filtered texturing, the alpha test
// on and a scene already open, so a test sets just the states it is about and draws. The helpers
// build vertices, draw rectangles, set blending and read the result. A test that wants a 16-bit
// target calls make again, which replaces both target and device.
class Device3dTest : public ::testing::Test {
protected:
    void SetUp() override { make(k_format_x8r8g8b8); }
    void TearDown() override {
        plat_surface_release(&target);
        plat_surface_release(&texture);
    }
    void make(const SurfaceFormat& f) {
        // A test may call make a second time, so the earlier target is released first; on the
        // first call the pointer is still null.
        plat_surface_release(&target);
        target = plat_surface_create(16, 16, f);
        // A fresh device drops the states set before and the open scene with them. Without this
        // the begin_scene below would fail on a second call, since scenes do not nest.
        d = D3dDevice{};
        d.target = target;
        d.stages[0] = {TEXOP_MODULATE, TEXARG_TEXTURE, TEXARG_DIFFUSE, TEXOP_MODULATE,
                       TEXARG_TEXTURE, TEXARG_DIFFUSE, FILTER_LINEAR,  FILTER_LINEAR};
        d.alpha_test = 1;
        d.alpha_ref = 8;
        d.alpha_func = CMP_GREATER;
        d.perspective = 1;
        ASSERT_TRUE(plat_device_begin_scene(&d));
    }
    // With the same rhw at all vertices, perspective-correct interpolation comes out linear; a
    // test of perspective passes its own values.
    static RenderVertex vert(float x, float y, uint32_t argb, float tu = 0, float tv = 0, float rhw = 10) {
        return {x, y, 0.01f, rhw, argb, 0, tu, tv};
    }
    // The corners go top left, top right, bottom left, bottom right, so the strip's two triangles
    // share one diagonal and together fill the rectangle.
    void rect(float x0, float y0, float x1, float y1, uint32_t argb) {
        const RenderVertex v[4] = {vert(x0, y0, argb), vert(x1, y0, argb), vert(x0, y1, argb),
                                   vert(x1, y1, argb)};
        ASSERT_TRUE(plat_device_draw(&d, PRIMTYPE_TRIANGLE_STRIP, v, 4));
    }
    void blend(uint8_t src, uint8_t dest) {
        plat_device_set_render_state(&d, RS_ALPHA_BLEND, 1);
        plat_device_set_render_state(&d, RS_SRC_BLEND, src);
        plat_device_set_render_state(&d, RS_DEST_BLEND, dest);
    }
    uint32_t rgb(int x, int y) const { return plat_surface_get_pixel(target, x, y) & 0xFFFFFF; }
    // Counts pixels that are not black; one drawn in black would not show up here.
    int lit() const {
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) n += rgb(x, y) != 0;
        return n;
    }

    Surface* target = nullptr;
    Surface* texture = nullptr;
    D3dDevice d{};
};

TEST_F(Device3dTest, StripQuadCoversEachPixelOfItsRectangleOnce) {
    blend(BLEND_ONE, BLEND_ONE);  // a pixel drawn twice would show 2 x 40
    // Pixel centres lie at whole coordinates, and the right and bottom edges are left out: 1 to 6
    // covers columns 1 to 5, and 2 to 5 covers rows 2 to 4.
    rect(1, 2, 6, 5, 0xFF000028);
    rect(2.5f, 9.5f, 4.5f, 11.5f, 0xFF000028);  // centres 3..4 x 10..11
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = (x >= 1 && x < 6 && y >= 2 && y < 5) || (x >= 3 && x < 5 && y >= 10 && y < 12);
            EXPECT_EQ(rgb(x, y), inside ? 0x28u : 0u) << x << "," << y;
        }
}

TEST_F(Device3dTest, FlatShadingTakesTheFirstVertexAndGouraudInterpolates) {
    const RenderVertex v[3] = {vert(0, 0, 0xFFFF0000), vert(16, 0, 0xFF00FF00), vert(0, 16, 0xFF0000FF)};
    plat_device_set_render_state(&d, RS_SHADE_MODE, SHADE_FLAT);
    plat_device_draw(&d, PRIMTYPE_TRIANGLE_LIST, v, 3);
    EXPECT_EQ(rgb(0, 0), 0xFF0000u);
    EXPECT_EQ(rgb(10, 4), 0xFF0000u);
    plat_device_set_render_state(&d, RS_SHADE_MODE, SHADE_GOURAUD);
    // Blending is off, so this draw replaces the flat red of the one before.
    plat_device_draw(&d, PRIMTYPE_TRIANGLE_LIST, v, 3);
    EXPECT_EQ(rgb(0, 0), 0xFF0000u);
    // Half of 255 is 127.5, which has to round up to 0x80 in both channels.
    EXPECT_EQ(rgb(8, 0), 0x808000u);  // half way along the top edge
    EXPECT_EQ(rgb(0, 8), 0x800080u);
}

TEST_F(Device3dTest, EveryBlendRowOnAKnownBackground) {
    struct Case {
        uint8_t src, dest, alpha;
        uint32_t expect;
    } cases[] = {
        {BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, 255, 0x3296C8},  // opaque: the front
        {BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, 128, 0x4B7D96},  // about half and half
        {BLEND_ONE, BLEND_ONE, 255, 0x96FAFF},                  // sum, clamped
        {BLEND_ZERO, BLEND_INV_SRC_COLOR, 255, 0x502916},       // back x (1 - front)
        {BLEND_SRC_ALPHA, BLEND_ONE, 64, 0x718A96},             // back + a quarter of front
    };
    for (const Case& c : cases) {
        // The background is 100 in each channel and is laid again for each case, because the
        // previous one left its result there.
        plat_surface_fill(target, nullptr, 0x646464);
        blend(c.src, c.dest);
        // The front is 50, 150, 200. At alpha 128 the red channel gives 50 x 128/255 + 100 x
        // 127/255, about 75 or 0x4B.
        rect(0, 0, 4, 4, uint32_t{c.alpha} << 24 | 0x3296C8);
        EXPECT_EQ(rgb(1, 1), c.expect) << int(c.src) << "/" << int(c.dest) << " alpha " << int(c.alpha);
    }
}

TEST_F(Device3dTest, SixteenBitTargetsPackAndBlendThroughTheirChannels) {
    make(k_format_r5g6b5);
    rect(0, 0, 2, 2, 0xFFFF8008);
    // Red 255 becomes 31, green 128 becomes 32 of 63 and blue 8 becomes 1 of 31: 31 << 11 | 32 <<
    // 5 | 1 is 0xFC01.
    EXPECT_EQ(plat_surface_get_pixel(target, 0, 0), 0xFC01u);
    make(k_format_x1r5g5b5);
    plat_surface_fill(target, nullptr, 0x3DEF);  // 15 in every channel: 123
    // Has to follow make, which resets the blend states.
    blend(BLEND_ONE, BLEND_ONE);
    rect(0, 0, 2, 2, 0xFF404040);
    EXPECT_EQ(plat_surface_get_pixel(target, 0, 0), 0x5EF7u);  // 123 + 64 = 187 -> 23 per channel
}

TEST_F(Device3dTest, AlphaTestDropsEightAndKeepsNine) {
    // Alpha 8 is not greater than the reference of 8. The second rectangle passes with 9 and, as
    // blending is off, is written at full white in spite of its low alpha.
    rect(0, 0, 2, 2, 0x08FFFFFF);
    rect(4, 0, 6, 2, 0x09FFFFFF);
    EXPECT_EQ(rgb(0, 0), 0u);
    EXPECT_EQ(rgb(4, 0), 0xFFFFFFu);
}

TEST_F(Device3dTest, BilinearFilteringBlendsTexelCentresAndWraps) {
    texture = plat_surface_create(2, 2, k_format_x8r8g8b8);
    // Column 1 is grey 200 in both rows, so the result depends on u alone.
    for (int y = 0; y < 2; ++y) plat_surface_put_pixel(texture, 1, y, 0xC8C8C8);
    plat_device_set_texture(&d, texture);
    // The sample position is u x 2 - 0.5: 0.25 gives 0, exactly texel 0; 0.5 gives 0.5, half of
    // each texel, so 100 or 0x64; 0 gives -0.5, half of texel 0 and half of texel -1, which wraps
    // to 1. Clamping would leave the last point black.
    const RenderVertex points[3] = {vert(0, 0, 0xFFFFFFFF, 0.25f, 0.25f),  // texel 0's centre
                                    vert(1, 0, 0xFFFFFFFF, 0.5f, 0.5f),    // between the two
                                    vert(2, 0, 0xFFFFFFFF, 0.0f, 0.5f)};   // wraps to texel 1
    plat_device_draw(&d, PRIMTYPE_POINT_LIST, points, 3);
    EXPECT_EQ(rgb(0, 0), 0u);
    EXPECT_EQ(rgb(1, 0), 0x646464u);
    EXPECT_EQ(rgb(2, 0), 0x646464u);
}

TEST_F(Device3dTest, TextureCoordinatesArePerspectiveCorrect) {
    texture = plat_surface_create(10, 1, k_format_x8r8g8b8);
    // Red holds 20 times the texel number, so the colour read back tells which texel was sampled.
    for (int x = 0; x < 10; ++x) plat_surface_put_pixel(texture, x, 0, uint32_t(20 * x) << 16);
    plat_device_set_texture(&d, texture);
    plat_device_set_stage_state(&d, 0, TSS_MAG_FILTER, FILTER_POINT);
    // At x = 6, u x rhw is 0.6 x 0.25 = 0.15 and rhw is 0.4 x 1 + 0.6 x 0.25 = 0.55, so u is 0.27
    // and picks texel 2, red 40. Affine stepping would pick texel 6, red 120.
    const RenderVertex v[4] = {vert(0, 0, 0xFFFFFFFF, 0, 0, 1), vert(10, 0, 0xFFFFFFFF, 1, 0, 0.25f),
                               vert(0, 4, 0xFFFFFFFF, 0, 0, 1), vert(10, 4, 0xFFFFFFFF, 1, 0, 0.25f)};
    plat_device_draw(&d, PRIMTYPE_TRIANGLE_STRIP, v, 4);
    EXPECT_EQ(rgb(6, 1) >> 16, 40u);  // u = 0.27 at six tenths across, not the affine 0.6
}

TEST_F(Device3dTest, ColourKeyedTexelsAreTransparentAndNoTextureIsWhite) {
    texture = plat_surface_create(2, 1, k_format_r5g6b5);
    plat_surface_put_pixel(texture, 1, 0, 0xFFFF);
    plat_surface_set_colour_key(texture, 0, 0);
    plat_device_set_texture(&d, texture);
    plat_device_set_stage_state(&d, 0, TSS_MAG_FILTER, FILTER_POINT);
    // Point sampling takes texel 0, the keyed one, for u = 0.25 and texel 1, white, for 0.75.
    const RenderVertex v[2] = {vert(0, 0, 0xFF808080, 0.25f, 0), vert(1, 0, 0xFF808080, 0.75f, 0)};
    plat_device_draw(&d, PRIMTYPE_POINT_LIST, v, 2);
    EXPECT_EQ(rgb(0, 0), 0u);
    EXPECT_EQ(rgb(1, 0), 0x808080u);
    plat_device_set_texture(&d, nullptr);
    // Draws the first point again, on the pixel the keyed texel left black; white times the vertex
    // colour gives the vertex colour.
    plat_device_draw(&d, PRIMTYPE_POINT_LIST, v, 1);
    EXPECT_EQ(rgb(0, 0), 0x808080u);
}

TEST_F(Device3dTest, LinesLeaveOutTheLastPixelAndPointsRoundToTheNearest) {
    const RenderVertex strip[3] = {vert(1, 1, 0xFFFFFFFF), vert(4, 1, 0xFFFFFFFF), vert(4, 4, 0xFFFFFFFF)};
    plat_device_draw(&d, PRIMTYPE_LINE_STRIP, strip, 3);
    // The first segment stops short of its end at x = 4; that pixel comes from the start of the
    // second one.
    for (int x = 1; x <= 4; ++x) EXPECT_NE(rgb(x, 1), 0u) << x;
    for (int y = 2; y <= 3; ++y) EXPECT_NE(rgb(4, y), 0u) << y;
    EXPECT_EQ(rgb(4, 4), 0u);
    const RenderVertex pt = vert(9.4f, 12.6f, 0xFFFFFFFF);
    plat_device_draw(&d, PRIMTYPE_POINT_LIST, &pt, 1);
    EXPECT_NE(rgb(9, 13), 0u);
    // Three pixels from each segment and one from the point; more would mean a stray pixel
    // somewhere.
    EXPECT_EQ(lit(), 7);
}

TEST_F(Device3dTest, ScenesDoNotNestAndDrawingNeedsOne) {
    // SetUp has already opened a scene, so this second begin is refused and the first one stays
    // open.
    EXPECT_FALSE(plat_device_begin_scene(&d));
    EXPECT_TRUE(plat_device_end_scene(&d));
    const RenderVertex pt = vert(1, 1, 0xFFFFFFFF);
    EXPECT_FALSE(plat_device_draw(&d, PRIMTYPE_POINT_LIST, &pt, 1));
    EXPECT_EQ(lit(), 0);
    EXPECT_FALSE(plat_device_end_scene(&d));
}

}  // namespace
