// The OpenGL device headless on the machine's OpenGL (Mesa's software renderer in CI): a frame
// in few draw calls, video-memory writes reaching the next draw, the picture read back where it
// is read (the write-back, a copy out of the screen in the walk, the overlay line, presenting),
// clearing and flipping, and its start-up failures by number. Every test skips, saying why, where
// no OpenGL context can be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/gfx/device3d.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/texture_cache.h"
#include "platform/gfx/vram.h"
#include "support/files/picture_match.h"
#include "support/kits/render_scene.h"

namespace {

class OpenGlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_OPENGL();
    }
    void TearDown() override { render_stop(); }
};

std::vector<uint32_t> screen() {
    std::vector<uint32_t> out(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) out[y * 640 + x] = screen_rgb(x, y);
    return out;
}

void load(int x, int y, int w, int h, const std::vector<uint16_t>& pixels) {
    const RectI16 r = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                       static_cast<int16_t>(h)};
    plat_vram_load_rect(&r, pixels.data());
}

// A screen of cell quads of one 4-bit page, two layers deep, under four semi-transparent
// full-screen tiles: 604 packets.
void busy_frame(RenderScene& s) {
    load_cell_page();
    for (int layer = 7; layer > 5; --layer) add_cell_quads(s, layer);
    add_veil_tiles(s, 1, 4);
}

TEST_F(OpenGlDeviceTest, AFrameOfManyPacketsIsAFewDrawCallsAndLooksAsTheCpuDevicesDoes) {
    ASSERT_TRUE(render_start(1));
    {
        RenderScene s;
        busy_frame(s);
        s.draw();
    }
    const std::vector<uint32_t> cpu = screen();
    render_stop();

    ASSERT_TRUE(render_start_opengl(1));
    RenderScene s;
    busy_frame(s);
    const uint32_t calls = plat_device_draw_count(), batches = plat_gl_batches_sent();
    s.draw();
    EXPECT_EQ(plat_device_draw_count() - calls, 604u);
    // The quads share one state, and so do the tiles.
    EXPECT_LE(plat_gl_batches_sent() - batches, 3u);
    const PictureMatch m = match_pictures(screen(), cpu, 640);
    EXPECT_TRUE(m.matches) << describe(m);
}

// Every blend mode over a background of many colours, for flat tiles, lines and textured sprites
// (plain, raw, and with the alpha source turned to the vertex alpha), at a screen scale of 2.5
// as well as 2, on 32- and 16-bit screens: as the CPU device draws them.
void blend_scene(RenderScene& s) {
    std::vector<uint16_t> texels(64 * 16);
    for (int i = 0; i < 64 * 16; ++i) texels[i] = (i % 7 == 0) ? 0 : vram_colour(i * 5 & 255, 255 - (i & 255), i / 4 & 255);
    load(448, 0, 64, 16, texels);
    auto* bg = s.add<PrimGouraudQuad>(7);
    plat_init_gouraud_quad(bg);
    bg->head.r = 250;
    bg->v0 = {0, 0, 0.01f};
    bg->v1 = {0, 250, 0, 0, 320, 0, 0.01f};
    bg->v2 = {0, 0, 250, 0, 0, 240, 0.01f};
    bg->v3 = {200, 200, 200, 0, 320, 240, 0.01f};
    for (int mode = 0; mode < 4; ++mode) {
        auto* dm = s.add<PrimDrawMode>(5);
        plat_make_draw_mode(dm, 1, 0, plat_texture_page_word(2, mode, 448, 0), nullptr);
        const float y = 10.0f + mode * 55;
        auto* tile = s.add<PrimTile>(5);
        plat_init_tile(tile);
        *tile = {tile->head, 10, y, 0.01f, 60, 40};
        tile->head.r = 200;
        tile->head.g = 90;
        tile->head.b = 30;
        plat_set_semi_transparent(tile, 1);
        for (int k = 0; k < 3; ++k) {
            if (k == 2) {  // the alpha source turned for the last one only
                auto* a = s.add<PrimAlphaSource>(5);
                a->head.code = PRIM_ALPHA_SOURCE;
                a->flag = 1;
            }
            auto* sp = s.add<PrimSprite>(5);
            plat_init_sprite(sp);
            sp->head.r = sp->head.g = sp->head.b = static_cast<uint8_t>(k == 2 ? 40 : 160);
            sp->x = 80.0f + k * 70;
            sp->y = y;
            sp->w = 60;
            sp->h = 16;
            plat_set_semi_transparent(sp, 1);
            if (k == 1) plat_set_raw_texture(sp, 1);
        }
        auto* back = s.add<PrimAlphaSource>(5);
        back->head.code = PRIM_ALPHA_SOURCE;
        auto* line = s.add<PrimGouraudLine>(5);
        plat_init_gouraud_line(line);
        line->head.r = 255;
        line->v0 = {290, y, 0.01f};
        line->v1 = {0, 255, 255, 0, 310, y + 40, 0.01f};
        plat_set_semi_transparent(line, 1);
    }
}

TEST_F(OpenGlDeviceTest, EveryBlendModeAndScreenScaleAsTheCpuDevice) {
    static const DisplayMode k_large[] = {{800, 600, 32}, {800, 600, 16}};
    GfxDriver drivers[2] = {{}, plat_gfx_cpu_driver()};
    ASSERT_TRUE(plat_gfx_opengl_driver(&drivers[0]));
    const struct {
        int mode_count;  // of k_large: 0 keeps the usual modes (640 x 480 first)
        int depth;
    } cases[] = {{0, 32}, {1, 32}, {2, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode_count) + " " + std::to_string(c.depth));
        std::vector<uint32_t> pictures[2];
        int width = 0;
        for (int opengl = 0; opengl < 2; ++opengl) {
            GfxDriver d = drivers[opengl ? 0 : 1];
            if (c.mode_count) {
                d.modes = c.depth == 16 ? k_large + 1 : k_large;
                d.mode_count = 1;
            }
            ASSERT_TRUE(render_start_with(&d, 1, c.depth));
            width = g_gfx.width;
            RenderScene s;
            blend_scene(s);
            s.draw();
            for (int y = 0; y < g_gfx.height; ++y)
                for (int x = 0; x < width; ++x) pictures[opengl].push_back(screen_rgb(x, y));
            EXPECT_EQ(g_gfx.device->gl != nullptr, opengl == 1);
            render_stop();
        }
        EXPECT_EQ(width, c.mode_count ? 800 : 640);
        const PictureMatch m = match_pictures(pictures[1], pictures[0], width,
                                              c.depth == 16 ? k_picture_channel_tolerance_16 : k_picture_channel_tolerance_32);
        EXPECT_TRUE(m.matches) << describe(m);
    }
}

// A sprite of a 4-bit page: new texels over the page, then a new colour in its colour table
// (written the way the palettes write theirs, without releasing textures), each reach the next
// frame.
TEST_F(OpenGlDeviceTest, VideoMemoryWritesReachTheNextDraw) {
    ASSERT_TRUE(render_start_opengl(1));
    std::vector<uint16_t> clut(16, 0);
    clut[1] = vram_colour(255, 0, 0);
    clut[2] = vram_colour(0, 0, 255);
    load(0, 480, 16, 1, clut);
    load(320, 0, 8, 16, std::vector<uint16_t>(128, 0x1111));  // texel 1 under the sprite
    g_draw_env.texture_page = plat_texture_page_word(0, 0, 320, 0);
    auto frame = [] {
        RenderScene s;
        PrimSprite* sp = s.add<PrimSprite>(2);
        plat_init_sprite(sp);
        sp->head.r = sp->head.g = sp->head.b = 128;
        sp->x = 100;
        sp->y = 100;
        sp->w = sp->h = 16;
        sp->clut = plat_clut_word(0, 480);
        s.draw();
        return screen_rgb(212, 212);
    };
    EXPECT_EQ(frame(), 0xFF0000u);
    load(320, 0, 8, 16, std::vector<uint16_t>(128, 0x2222));  // texel 2
    EXPECT_EQ(frame(), 0x0000FFu);
    clut[2] = vram_colour(0, 255, 0);
    const RectI16 line = {0, 480, 16, 1};
    plat_vram_load_rect_changed(&line, clut.data());
    EXPECT_EQ(plat_texture_slots_used(5), 1);
    EXPECT_EQ(frame(), 0x00FF00u);
}

// The picture is read back where it is read: the write-back after the walk, a copy out of the
// screen in the middle of the walk, the overlay line and presenting.
TEST_F(OpenGlDeviceTest, ThePictureIsReadBackWhereItIsRead) {
    ASSERT_TRUE(render_start_opengl(1));
    RenderScene s;
    PrimTile* red = s.add<PrimTile>(4);
    plat_init_tile(red);
    *red = {red->head, 8, 4, 0.01f, 2, 2};
    red->head.r = 255;
    PrimTile* green = s.add<PrimTile>(3);
    plat_init_tile(green);
    *green = {green->head, 20, 20, 0.01f, 2, 2};
    green->head.g = 255;
    PrimMoveImage* grab = s.add<PrimMoveImage>(2);
    const RectI16 patch = {20, 20, 2, 2};
    plat_make_move_image(grab, &patch, 832, 256);
    PrimTile* later = s.add<PrimTile>(1);  // over the patch after the copy
    plat_init_tile(later);
    *later = {later->head, 20, 20, 0.01f, 2, 2};
    later->head.b = 255;
    s.draw();
    EXPECT_EQ(g_vram.pixels[4 * VRAM_WIDTH + 8], 0x001F);     // the red tile, one pixel per 2 x 2
    EXPECT_EQ(g_vram.pixels[256 * VRAM_WIDTH + 832], 0x03E0);  // green: what was drawn at the copy
    EXPECT_EQ(g_vram.pixels[20 * VRAM_WIDTH + 20], 0x7C00);    // blue at the end

    ASSERT_EQ(plat_draw_overlay_text(0, 0, "|"), 0);
    plat_present();
    const HeadlessFrame* f = plat_headless_last_frame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->xrgb[9 * 640 + 17], 0xFF0000u);
    EXPECT_EQ(f->xrgb[41 * 640 + 41], 0x0000FFu);
    int white = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) white += f->xrgb[y * 640 + x] == 0xFFFFFFu;
    EXPECT_GE(white, 8);
    // The overlay went into the surface; the next frame draws over it, not over an older picture.
    RenderScene next;
    PrimTile* more = next.add<PrimTile>(1);
    plat_init_tile(more);
    *more = {more->head, 100, 100, 0.01f, 4, 4};
    more->head.r = more->head.g = 255;
    next.draw();
    EXPECT_EQ(screen_rgb(202, 202), 0xFFFF00u);
    EXPECT_EQ(screen_rgb(3, 8), 0xFFFFFFu);  // the bar of '|'
    EXPECT_EQ(screen_rgb(17, 9), 0xFF0000u);
}

// Full screen (16 bits, presented by flipping): clearing takes the background colour, and a
// clear after presenting leaves the shown picture alone.
TEST_F(OpenGlDeviceTest, ClearingAndFlippingInFullScreen) {
    plat_select_backend("headless");
    plat_headless_reset();
    plat_gfx_reset();
    GfxDriver drivers[2] = {{}, plat_gfx_cpu_driver()};
    ASSERT_TRUE(plat_gfx_opengl_driver(&drivers[0]));
    plat_gfx_set_drivers(drivers, 2);
    int fullscreen = 1, device = 1;
    ASSERT_EQ(plat_init_graphics(PLAT_NO_WINDOW, &fullscreen, &device, nullptr), 0);
    ASSERT_NE(g_gfx.device->gl, nullptr);
    g_draw_env.clear_background = 0;
    plat_set_background_colour(0, 0, 255);
    plat_clear_back_buffer(1);
    EXPECT_EQ(plat_surface_get_pixel(g_gfx.back_buffer, 0, 0), 0x001Fu);
    plat_clear_back_buffer(3);  // present first, then clear
    EXPECT_EQ(plat_headless_last_frame()->xrgb[0], 0x0000FFu);
    EXPECT_EQ(plat_surface_get_pixel(g_gfx.back_buffer, 0, 0), 0x001Fu);
    // A flip trades the buffers: what was shown before comes back to be drawn over.
    plat_set_background_colour(255, 0, 0);
    plat_clear_back_buffer(1);
    plat_present();
    EXPECT_EQ(plat_headless_last_frame()->xrgb[0], 0xFF0000u);
    EXPECT_EQ(plat_surface_get_pixel(g_gfx.back_buffer, 0, 0), 0x001Fu);
}

// The start-up failures by number on the OpenGL record, as on any accelerated record; a device
// refused in a window is tried once in full screen.
TEST_F(OpenGlDeviceTest, CreationFailuresGiveTheirNumbers) {
    const struct {
        int code;
        int fullscreen;
        int result;
        int fullscreen_after;
    } cases[] = {{3, 0, 3, 0}, {13, 1, 13, 1}, {15, 0, 15, 0}, {18, 1, 18, 1}};
    GfxDriver drivers[2] = {{}, plat_gfx_cpu_driver()};
    ASSERT_TRUE(plat_gfx_opengl_driver(&drivers[0]));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        plat_select_backend("headless");
        plat_headless_reset();
        plat_gfx_reset();
        plat_gfx_set_drivers(drivers, 2);
        plat_gfx_inject_failure(c.code, 1, c.fullscreen);
        int fullscreen = c.fullscreen, device = 1;
        EXPECT_EQ(plat_init_graphics(PLAT_NO_WINDOW, &fullscreen, &device, nullptr), c.result);
        EXPECT_EQ(fullscreen, c.fullscreen_after);
        plat_release_graphics(PLAT_NO_WINDOW);
        EXPECT_EQ(g_gfx.device, nullptr);
        EXPECT_EQ(g_surface_sync, nullptr);
    }
    // Refused in a window only: made in full screen.
    plat_gfx_reset();
    plat_gfx_set_drivers(drivers, 2);
    plat_gfx_inject_failure(13, 1, 0);
    int fullscreen = 0, device = 1;
    ASSERT_EQ(plat_init_graphics(PLAT_NO_WINDOW, &fullscreen, &device, nullptr), 0);
    EXPECT_EQ(fullscreen, 1);
    ASSERT_NE(g_gfx.device, nullptr);
    EXPECT_NE(g_gfx.device->gl, nullptr);
}

}  // namespace
