// The texture cache: keys and slots, staleness through the CLUT line, texture windows, texel
// conversion, and reads that wrap round video memory.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/graphics_device.h"
#include "platform/packets.h"
#include "platform/gfx/pixels.h"
#include "platform/gfx/texture_cache.h"
#include "platform/gfx/vram.h"
#include "support/kits/render_scene.h"

namespace {

constexpr uint16_t k_clut_a = 480 << 6;         // x 0 of line 480
constexpr uint16_t k_clut_b = 480 << 6 | 1;     // x 16 of line 480

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(render_start()); }
    void TearDown() override { render_stop(); }
    static void put(int x, int y, uint16_t p) {
        const RectI16 r = {static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1};
        plat_vram_load_rect(&r, &p);
    }
    static void clut(int x, int y, std::vector<uint16_t> colours) {
        const RectI16 r = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                           static_cast<int16_t>(colours.size()), 1};
        plat_vram_load_rect_changed(&r, colours.data());
    }
    // Texel (u, v) of the slot's surface.
    static uint32_t texel(int page, int slot, int u, int v) {
        return plat_surface_get_pixel(g_texture_cache[page][slot].surface, u, v);
    }
    static void window(int x, int y, int w, int h) {
        g_draw_env.texture_window = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                                     static_cast<int16_t>(w), static_cast<int16_t>(h)};
    }
};

TEST_F(TextureCacheTest, EachClutWindowAndColourModeHasItsOwnSlot) {
    const uint16_t four = plat_texture_page_word(0, 0, 0, 0), eight = plat_texture_page_word(1, 0, 0, 0);
    plat_bind_texture(four, k_clut_a);
    plat_bind_texture(four, k_clut_a);
    EXPECT_EQ(plat_texture_slots_used(0), 1);
    plat_bind_texture(four, k_clut_b);
    EXPECT_EQ(plat_texture_slots_used(0), 2);
    window(0, 0, 64, 64);
    plat_bind_texture(four, k_clut_a);
    EXPECT_EQ(plat_texture_slots_used(0), 3);
    plat_bind_texture(eight, k_clut_a);  // same CLUT and window, other depth
    EXPECT_EQ(plat_texture_slots_used(0), 4);
    // Mode 3 is looked up and built as 15-bit.
    const uint16_t direct = plat_texture_page_word(2, 0, 0, 0);
    plat_bind_texture(direct, 0);
    plat_bind_texture(static_cast<uint16_t>(direct | 0x180), 0);
    EXPECT_EQ(plat_texture_slots_used(0), 5);
}

TEST_F(TextureCacheTest, ThirtyThirdKeyOfAPageDrawsUntexturedAndIsNotSlotZero) {
    const uint16_t page = plat_texture_page_word(0, 0, 64, 0);
    for (int i = 0; i < TEXTURE_SLOTS_PER_PAGE; ++i)
        ASSERT_NE(plat_bind_texture(page, static_cast<uint16_t>(k_clut_a + i)), nullptr);
    EXPECT_EQ(plat_bind_texture(page, k_clut_a + 40), nullptr);
    EXPECT_EQ(g_gfx.device->texture, nullptr);
    EXPECT_EQ(plat_build_texture(1, k_clut_a + 41, 0), TEXTURE_NONE);
    // Loading video memory over the page frees it again.
    put(64, 0, 1);
    EXPECT_EQ(plat_texture_slots_used(1), 0);
    EXPECT_NE(plat_bind_texture(page, k_clut_a + 40), nullptr);
}

TEST_F(TextureCacheTest, ClutReuploadRebuildsInPlace) {
    clut(0, 480, {0, 0x001F});
    put(0, 0, 0x1111);  // texels 1, 1, 1, 1
    const uint16_t page = plat_texture_page_word(0, 0, 0, 0);
    plat_bind_texture(page, k_clut_a);
    const uint32_t red = texel(0, 0, 0, 0);
    clut(0, 480, {0, 0x7C00});
    plat_bind_texture(page, k_clut_a);
    EXPECT_EQ(plat_texture_slots_used(0), 1);
    EXPECT_NE(texel(0, 0, 0, 0), red);
    EXPECT_EQ(texel(0, 0, 0, 0), plat_convert_vram_pixel(0x7C00));
}

TEST_F(TextureCacheTest, WindowTilesAcrossTheSurface) {
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 16; ++y) put(x, y, static_cast<uint16_t>(x + 1 + 64 * y));
    window(32, 0, 16, 16);
    plat_bind_texture(plat_texture_page_word(2, 0, 0, 0), 0);
    EXPECT_EQ(texel(0, 0, 17, 0), plat_convert_vram_pixel(34));  // window texel 1
    EXPECT_EQ(texel(0, 0, 17 + 16 * 9, 16 * 7 + 2), plat_convert_vram_pixel(34 + 128));
    // Width 0 means 256; other sizes round down to a power of two.
    window(0, 0, 0, 20);
    plat_bind_texture(plat_texture_page_word(2, 0, 0, 0), 0);
    EXPECT_EQ(g_texture_cache[0][1].window.w, 256);
    EXPECT_EQ(g_texture_cache[0][1].window.h, 16);
    EXPECT_EQ(texel(0, 1, 0, 16), texel(0, 1, 0, 0));
}

TEST_F(TextureCacheTest, NibbleOrderAndTransparency) {
    clut(0, 480, {0, 0x8000, 0x03E0});
    put(0, 0, 0x0021);  // texel 0 = 1, texel 1 = 2, texels 2 and 3 = 0
    put(64, 0, 0x8000);
    plat_bind_texture(plat_texture_page_word(0, 0, 0, 0), k_clut_a);
    EXPECT_EQ(texel(0, 0, 0, 0), plat_convert_vram_pixel(0x8000));
    EXPECT_NE(texel(0, 0, 0, 0), 0u);  // mask bit only: opaque near-black
    EXPECT_EQ(texel(0, 0, 1, 0), plat_convert_vram_pixel(0x03E0));
    EXPECT_EQ(texel(0, 0, 2, 0), 0u);
    plat_bind_texture(plat_texture_page_word(2, 0, 64, 0), 0);
    EXPECT_NE(texel(1, 0, 0, 0), 0u);
    EXPECT_EQ(texel(1, 0, 1, 0), 0u);
}

TEST_F(TextureCacheTest, ReadsWrapRoundVideoMemory) {
    put(0, 0, 0x001F);  // column 1024 of line 0 is column 0
    put(5, 4, 0x03E0);  // line 516 is line 4
    plat_bind_texture(plat_texture_page_word(2, 0, 960, 0), 0);
    EXPECT_EQ(texel(15, 0, 64, 0), plat_convert_vram_pixel(0x001F));
    window(0, 250, 256, 256);
    plat_bind_texture(plat_texture_page_word(2, 0, 0, 256), 0);
    EXPECT_EQ(texel(16, 0, 5, 10), plat_convert_vram_pixel(0x03E0));
}

TEST_F(TextureCacheTest, SoftwarePathBuildsIntoSlotsAndTellsFailureApart) {
    render_stop();
    ASSERT_TRUE(render_start(0));
    put(0, 0, 0x001F);
    EXPECT_EQ(plat_build_texture(0, 0, 2), 0);  // slot 0 is a success
    EXPECT_EQ(g_texture_cache[0][0].texture, nullptr);
    EXPECT_EQ(texel(0, 0, 0, 0), plat_convert_vram_pixel(0x001F));
    for (int i = 1; i < TEXTURE_SLOTS_PER_PAGE; ++i)
        ASSERT_EQ(plat_build_texture(0, static_cast<uint16_t>(k_clut_a + i), 0), i);
    EXPECT_EQ(plat_build_texture(0, k_clut_a + 40, 0), TEXTURE_NONE);
}

TEST_F(TextureCacheTest, ColourKeyWhenTheDeviceHasNoAlphaFormat) {
    render_stop();
    ASSERT_TRUE(render_start(1, 32, true));
    ASSERT_TRUE(g_render_flags & RENDER_NO_ALPHA_FORMAT);
    plat_bind_texture(plat_texture_page_word(2, 0, 0, 0), 0);
    EXPECT_TRUE(g_texture_cache[0][0].surface->has_colour_key);
}

TEST_F(TextureCacheTest, LoadsUnderAnyPageATextureReadsReleaseIt) {
    struct Case {
        int colour_mode, window_x, load_x;
        bool released;
    } cases[] = {
        {2, 0, 128, true},   // a 15-bit texture of page 0 reads columns 0..255: pages 0 to 3
        {2, 0, 192, true},
        {2, 0, 256, false},
        {1, 0, 128, false},  // an 8-bit one reads 128 pixels: pages 0 and 1
        {1, 64, 128, true},  // with window x 64 it reads 32..159: pages 0 to 2
        {0, 0, 64, false},   // a 4-bit one stays on its page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour_mode << " " << c.window_x << " " << c.load_x);
        render_stop();
        ASSERT_TRUE(render_start());
        window(c.window_x, 0, 256, 256);
        plat_bind_texture(plat_texture_page_word(c.colour_mode, 0, 0, 0), k_clut_a);
        ASSERT_EQ(plat_texture_slots_used(0), 1);
        put(c.load_x, 0, 0x7FFF);
        EXPECT_EQ(plat_texture_slots_used(0), c.released ? 0 : 1);
    }
    // Rebuilt from the new pixels: texel 128 of the 15-bit texture is the pixel loaded.
    render_stop();
    ASSERT_TRUE(render_start());
    plat_bind_texture(plat_texture_page_word(2, 0, 0, 0), 0);
    put(128, 0, 0x001F);
    plat_bind_texture(plat_texture_page_word(2, 0, 0, 0), 0);
    EXPECT_EQ(texel(0, 0, 128, 0), plat_convert_vram_pixel(0x001F));
}

// Window sizes key and build textures rounded down to a power of two; 0 and anything out of
// range stand for 256.
TEST(TextureWindow, SizesRoundDownToAPowerOfTwo) {
    const int cases[][2] = {{0, 256}, {1, 1}, {2, 2}, {3, 2}, {100, 64}, {128, 128},
                            {255, 128}, {256, 256}, {257, 256}, {-5, 256}};
    for (const auto& c : cases) {
        const RectI16 w = plat_normalise_texture_window({3, 4, static_cast<int16_t>(c[0]), static_cast<int16_t>(c[0])});
        EXPECT_EQ(w.w, c[1]) << c[0];
        EXPECT_EQ(w.h, c[1]) << c[0];
        EXPECT_EQ(w.x, 3);
        EXPECT_EQ(w.y, 4);
    }
}

}  // namespace
