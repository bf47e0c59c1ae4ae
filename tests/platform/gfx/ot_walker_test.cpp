// The ordering-table walk and the 3D packet drawing: order, state packets, the colour and
// blend rules as pixels, the single-texel shortcut, the alpha source, the screen write-back.
#include <gtest/gtest.h>

#include <cstring>

#include <cmath>

#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/texture_cache.h"
#include "platform/gfx/vram.h"
#include "support/kits/render_scene.h"

namespace {

class OtWalkerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(render_start()); }
    void TearDown() override { render_stop(); }

    PrimTile* tile(int layer, float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b) {
        PrimTile* t = scene.add<PrimTile>(layer);
        plat_init_tile(t);
        t->x = x;
        t->y = y;
        t->w = w;
        t->h = h;
        t->head.r = r;
        t->head.g = g;
        t->head.b = b;
        return t;
    }
    static void put(int x, int y, uint16_t p) {
        const RectI16 r = {static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1};
        plat_vram_load_rect(&r, &p);
    }
    PrimSprite* sprite(int layer, float x, float y, int w, int h, uint8_t grey) {
        PrimSprite* s = scene.add<PrimSprite>(layer);
        plat_init_sprite(s);
        s->x = x;
        s->y = y;
        s->w = static_cast<uint16_t>(w);
        s->h = static_cast<uint16_t>(h);
        s->head.r = s->head.g = s->head.b = grey;
        return s;
    }

    RenderScene scene;
};

TEST_F(OtWalkerTest, LayersDrawBackToFrontAndLinkOrderWithinALayer) {
    tile(0, 0, 0, 10, 10, 0, 0, 255);    // front layer, drawn last
    tile(7, 0, 0, 10, 10, 255, 0, 0);
    tile(3, 0, 0, 10, 10, 0, 255, 0);
    tile(3, 5, 0, 10, 10, 255, 255, 0);  // after the green one in its layer
    scene.draw();
    EXPECT_EQ(screen_rgb(2, 2), 0x0000FFu);
    EXPECT_EQ(screen_rgb(24, 2), 0xFFFF00u);
    EXPECT_EQ(screen_rgb(2, 24), 0u);  // 10 console pixels are 20 screen pixels
}

TEST_F(OtWalkerTest, EmptyTableClearsUsedMarksButAnUndrawnFrameKeepsThem) {
    g_glyph_entries[3].used = 1;
    g_part_sprites[5].used = 1;
    g_draw_env.draw_on_display = 0;
    tile(2, 0, 0, 10, 10, 255, 255, 255);
    scene.draw();
    EXPECT_EQ(screen_rgb(2, 2), 0u);
    EXPECT_EQ(g_glyph_entries[3].used, 1);
    g_draw_env.draw_on_display = 1;
    RenderScene empty;
    empty.draw();
    EXPECT_EQ(g_glyph_entries[3].used, 0);
    EXPECT_EQ(g_part_sprites[5].used, 0);
}

TEST_F(OtWalkerTest, DrawModeChangesLaterPacketsInLaterLayers) {
    screen_fill(0x646464);
    PrimTile* before = tile(7, 0, 0, 10, 10, 50, 50, 50);
    plat_set_semi_transparent(before, 1);  // page mode 0: half and half
    PrimDrawMode* m = scene.add<PrimDrawMode>(6);
    const RectI16 win = {0, 0, 64, 64};
    plat_make_draw_mode(m, 1, 0, plat_texture_page_word(0, 1, 0, 0), &win);
    PrimTile* after = tile(2, 20, 0, 10, 10, 50, 50, 50);
    plat_set_semi_transparent(after, 1);  // now mode 1: back + front
    scene.draw();
    EXPECT_EQ(screen_rgb(2, 2), 0x4B4B4Bu);
    EXPECT_EQ(screen_rgb(42, 2), 0x969696u);
    EXPECT_EQ(g_draw_env.texture_window.w, 64);
}

TEST_F(OtWalkerTest, SemiTransparentModesOnAKnownBackground) {
    struct Case {
        int mode;
        uint8_t front;
        uint32_t expect;
    } cases[] = {
        {1, 200, 0xFFFFFFu},  // saturates
        {2, 128, 0x323232u},  // 100 x (1 - 128/255): darker by the front colour
        {3, 200, 0x969696u},  // 100 + 200 / 4
    };
    for (const Case& c : cases) {
        screen_fill(0x646464);
        RenderScene s;
        PrimTile* t = s.add<PrimTile>(1);
        plat_init_tile(t);
        t->w = t->h = 4;
        t->head.r = t->head.g = t->head.b = c.front;
        plat_set_semi_transparent(t, 1);
        g_draw_env.texture_page = plat_texture_page_word(0, c.mode, 0, 0);
        s.draw();
        EXPECT_EQ(screen_rgb(1, 1), c.expect) << "mode " << c.mode;
    }
}

TEST_F(OtWalkerTest, TexturedBrightnessRawTexelsLinesAndUnknownKinds) {
    // A block of one 15-bit colour, so that filtering at texel edges finds the same colour.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) put(x, y, vram_colour(200, 96, 40));
    g_draw_env.texture_page = plat_texture_page_word(2, 0, 0, 0);
    PrimSprite* normal = sprite(3, 0, 0, 1, 1, 128);
    PrimSprite* bright = sprite(3, 10, 0, 1, 1, 255);
    PrimSprite* raw = sprite(3, 20, 0, 1, 1, 10);
    for (PrimSprite* s : {normal, bright, raw}) s->u = s->v = 1;
    plat_set_raw_texture(raw, 1);
    PrimFlatPolyline3* line = scene.add<PrimFlatPolyline3>(3);
    plat_init_flat_polyline3(line);
    line->head.r = line->head.g = line->head.b = 128;
    line->v[0] = {0, 20, 0.01f};
    line->v[1] = {10, 20, 0.01f};
    line->v[2] = {10, 30, 0.01f};
    for (uint8_t kind : {0x44, 0x54, 0x70, 0x78, 0x80}) {
        PrimTile* t = tile(3, 0, 40, 10, 10, 255, 255, 255);
        t->head.code = kind;
    }
    scene.draw();
    const uint32_t texel = 0xCE6329;  // 5-bit channels widened: 25, 12, 5
    EXPECT_EQ(screen_rgb(1, 1), texel);
    EXPECT_EQ(screen_rgb(21, 1), texel);
    EXPECT_EQ(screen_rgb(41, 1), texel);
    EXPECT_EQ(screen_rgb(4, 40), 0x808080u);
    EXPECT_EQ(screen_rgb(20, 50), 0x808080u);
    EXPECT_EQ(screen_rgb(4, 84), 0u);
}

int lit_pixels() {
    int n = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) n += screen_rgb(x, y) != 0;
    return n;
}

TEST_F(OtWalkerTest, SingleTexelTriangleIsDrawnFlatInTheTexelColourAndStaysAsItWas) {
    const RectI16 clut = {0, 480, 2, 1};
    const uint16_t colours[2] = {0, vram_colour(200, 96, 64)};
    plat_vram_load_rect(&clut, colours);
    PrimTexturedTriangle* t = scene.add<PrimTexturedTriangle>(2);
    plat_init_textured_triangle(t);
    t->head.r = t->head.g = t->head.b = 64;
    t->v[0] = {0, 0, 0.01f, 6, 3, plat_clut_word(0, 480)};
    // Pages right of the draw area, which the finished picture is written back into.
    t->v[1] = {20, 0, 0.01f, 6, 3, plat_texture_page_word(0, 0, 384, 0)};
    t->v[2] = {0, 20, 0.01f, 6, 3, 0};
    const RectI16 px = {385, 3, 1, 1};
    const uint16_t texels = 0x0100;  // texel 6 is the low nibble of the high byte of pixel 1
    plat_vram_load_rect(&px, &texels);
    const PrimTexturedTriangle before = *t;
    scene.draw();
    EXPECT_EQ(screen_rgb(2, 2), 0x643020u);  // 200, 96, 64 x 64 / 128
    EXPECT_EQ(plat_texture_slots_used(6), 0);
    EXPECT_EQ(std::memcmp(t, &before, sizeof before), 0);  // the packet is read, never written
    // A kept packet walked again in the next frame draws the same pixels.
    const int first = lit_pixels();
    EXPECT_GT(first, 0);
    screen_fill(0);
    scene.draw();
    EXPECT_EQ(lit_pixels(), first);
    EXPECT_EQ(screen_rgb(2, 2), 0x643020u);

    // A 15-bit page is read as 15-bit: the pixel itself is the colour.
    put(448 + 6, 3, vram_colour(64, 128, 248));
    t->head.r = t->head.g = t->head.b = 128;
    t->v[1].word = plat_texture_page_word(2, 0, 448, 0);
    screen_fill(0);
    scene.draw();
    EXPECT_EQ(screen_rgb(2, 2), 0x4080F8u);
}

TEST_F(OtWalkerTest, ANewDeviceStartsWithTheRendererStatesItHas) {
    // An alpha-source packet turns the texel alpha off, then F7/F8 make a new device, which
    // starts at its defaults (texel alpha on).
    g_draw_env.texture_page = plat_texture_page_word(2, 0, 0, 0);
    PrimAlphaSource* a = scene.add<PrimAlphaSource>(7);
    a->head.code = PRIM_ALPHA_SOURCE;
    a->flag = 1;
    scene.draw();
    ASSERT_EQ(g_alpha_modulate, 0);
    int fullscreen = 0, device = 1;
    ASSERT_EQ(plat_recreate_graphics(PLAT_NO_WINDOW, &fullscreen, &device, 0, 1), 0);
    EXPECT_EQ(g_alpha_modulate, 1);
    EXPECT_EQ(g_cached_shade_mode, 0);
    // The same request again must reach the new device.
    scene.draw();
    EXPECT_EQ(g_gfx.device->stages[0].alpha_op, TEXOP_SELECT_ARG1);
}

TEST_F(OtWalkerTest, AlphaSourcePacketPersistsAcrossFrames) {
    put(0, 0, 0);  // texel 0 is colour 0: transparent
    put(1, 0, vram_colour(255, 255, 255));
    g_draw_env.texture_page = plat_texture_page_word(2, 0, 0, 0);
    PrimAlphaSource* a = scene.add<PrimAlphaSource>(7);
    a->head.code = PRIM_ALPHA_SOURCE;
    a->flag = 1;
    scene.draw();
    EXPECT_EQ(g_alpha_modulate, 0);

    screen_fill(0x102030);
    RenderScene next;  // a later frame without the packet
    PrimSprite* s = next.add<PrimSprite>(1);
    plat_init_sprite(s);
    s->w = s->h = 1;
    s->head.r = s->head.g = s->head.b = 128;
    next.draw();
    EXPECT_EQ(screen_rgb(0, 0), 0u);  // colour 0 drawn as black

    RenderScene back;
    PrimAlphaSource* b = back.add<PrimAlphaSource>(7);
    b->head.code = PRIM_ALPHA_SOURCE;
    b->flag = 0;
    back.draw();
    EXPECT_EQ(g_alpha_modulate, 1);
}

TEST_F(OtWalkerTest, ZeroDepthAndSpritesPastThePageEdgeStillDraw) {
    PrimTile* t = tile(1, 0, 0, 4, 4, 255, 0, 0);
    t->z = 0;
    g_draw_env.texture_page = plat_texture_page_word(2, 0, 0, 0);
    PrimSprite* s = sprite(1, 10, 0, 64, 4, 128);
    s->u = 250;  // u + w - 1 is past 255
    scene.draw();
    EXPECT_EQ(screen_rgb(2, 2), 0xFF0000u);
    EXPECT_TRUE(std::isfinite(g_render_vertices[0].rhw));
}

TEST_F(OtWalkerTest, MoveImageRunsAtItsPlaceInTheWalkAndTheScreenIsWrittenBack) {
    put(600, 300, 0x1234);
    PrimMoveImage* m = scene.add<PrimMoveImage>(4);
    const RectI16 src = {600, 300, 1, 1};
    plat_make_move_image(m, &src, 700, 300);
    tile(2, 8, 4, 2, 2, 255, 0, 0);
    scene.draw();
    EXPECT_EQ(g_vram.pixels[300 * VRAM_WIDTH + 700], 0x1234);
    EXPECT_EQ(g_vram.pixels[4 * VRAM_WIDTH + 8], 0x001F);   // the red tile, one pixel per 2 x 2
    EXPECT_EQ(g_vram.pixels[4 * VRAM_WIDTH + 10], 0x0000);
    // A copy out of the screen in the middle of the walk takes what is drawn so far.
    RenderScene copy;
    PrimTile* green = copy.add<PrimTile>(5);
    plat_init_tile(green);
    *green = {green->head, 20, 20, 0.01f, 2, 2};
    green->head.g = 255;
    PrimMoveImage* grab = copy.add<PrimMoveImage>(3);
    const RectI16 patch = {20, 20, 2, 2};
    plat_make_move_image(grab, &patch, 832, 256);
    copy.draw();
    EXPECT_EQ(g_vram.pixels[256 * VRAM_WIDTH + 832], 0x03E0);
    // The other frame's area is left alone.
    g_vram.pixels[244 * VRAM_WIDTH + 8] = 0x7777;
    scene.draw();
    EXPECT_EQ(g_vram.pixels[244 * VRAM_WIDTH + 8], 0x7777);
}

// The write-back reads every second pixel of every second row of the picture, at each depth the
// back buffer can have (16 and 32 bits), into 15-bit pixels of the draw area.
TEST(OtWalkerWriteBack, EveryDepthGivesTheFiveTopBitsOfEachChannel) {
    for (const int depth : {16, 32}) {
        SCOPED_TRACE(depth);
        ASSERT_TRUE(render_start(1, depth));
        Surface* s = g_gfx.back_buffer;
        ASSERT_EQ(plat_format_bytes(s->format), depth / 8);
        int pitch = 0;
        uint8_t* px = plat_surface_lock(s, &pitch);
        uint32_t seed = 12345;
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < pitch; ++x) px[y * pitch + x] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        plat_surface_unlock(s);
        const RectI16 area = {0, 0, 320, 240};
        plat_capture_screen_to_vram(&area);
        int wrong = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint32_t c = screen_rgb(2 * x, 2 * y);
                const uint16_t want = vram_colour(static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 255),
                                                  static_cast<int>(c & 255));
                wrong += g_vram.pixels[y * VRAM_WIDTH + x] != want;
            }
        EXPECT_EQ(wrong, 0);
        render_stop();
    }
}

}  // namespace
