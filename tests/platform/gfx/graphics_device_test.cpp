// The graphics device: device list and modes, creation paths and their failures, the texture
// formats, re-creation after F7 and F8, presenting and clearing, overlay text, debug pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/texture_cache.h"
#include "platform/packets.h"
#include "support/doubles/video_doubles.h"

namespace {

// Drives the graphics device layer against a headless backend, with drivers, desktop depth and
// creation failures chosen by the test. The fixture resets that state around each test; a test
// then arranges its conditions, creates a device through init() and checks the outcome. Results
// show up in return codes, in the fixture's fs and dev, which the device layer may rewrite, and in
// globals such as g_gfx and g_display_modes. Tests that call init() more than once release the
// device in between. The mode list below is unsorted and mixes modes that enumeration keeps with
// modes it drops.
const DisplayMode k_modes[] = {
    {1024, 768, 16}, {640, 480, 32}, {512, 384, 16}, {640, 480, 16}, {800, 600, 24}, {640, 480, 8},
};

// Builds a capable driver that a test then weakens field by field. The modes pointer refers to the
// static table, so it stays valid when the struct is copied.
GfxDriver driver(const char* name, bool is_default) {
    GfxDriver d{};
    d.name = name;
    d.default_driver = is_default;
    d.has_3d = true;
    d.has_hal = true;
    d.hal = {DEPTH_16 | DEPTH_32, DEPTH_16, 1, 1, 1024, 1024, 0, 0};
    d.device_in_window = true;
    d.modes = k_modes;
    // Written by hand, so it has to follow the number of entries in k_modes.
    d.mode_count = 6;
    return d;
}

class GraphicsDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat_select_backend("headless");
        plat_headless_reset();
        plat_gfx_reset();
        video_doubles_reset();
    }
    // Runs even when an ASSERT ends the test early, so a device left half way through a test is
    // still released before the state is reset.
    void TearDown() override {
        plat_release_graphics(PLAT_NO_WINDOW);
        plat_gfx_reset();
    }
    // The arguments are copied into members because plat_init_graphics takes them by pointer and
    // writes back what it really chose: init(0, -3) leaves dev at 0. Returns 0 on success,
    // otherwise the code of the step that failed.
    int init(int fullscreen, int device) {
        fs = fullscreen;
        dev = device;
        return plat_init_graphics(PLAT_NO_WINDOW, &fs, &dev, nullptr);
    }
    int fs = 0;
    int dev = 0;
};

TEST_F(GraphicsDeviceTest, DefaultListIsSoftwareAndTheStandIn3dDevice) {
    ASSERT_EQ(init(0, 1), 0);
    // The count leaves out the software device, which sits at index 0. A count of 1 therefore
    // means that indexes 0 and 1 both exist, and names outside that range fall back to the
    // software one.
    EXPECT_EQ(g_device_count, 1);
    EXPECT_STREQ(plat_device_name(0), "Software Render");
    EXPECT_STRNE(plat_device_name(1), "Software Render");
    EXPECT_STREQ(plat_device_name(2), "Software Render");
    EXPECT_STREQ(plat_device_name(-1), "Software Render");
    // 640 x 480 and 800 x 600 in 16 and 32 bits, sorted; the software device lists 640 x 480.
    ASSERT_EQ(g_display_mode_counts[1], 4);
    const DisplayMode want[] = {{640, 480, 16}, {640, 480, 32}, {800, 600, 16}, {800, 600, 32}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_display_modes[1][i].width, want[i].width);
        EXPECT_EQ(g_display_modes[1][i].bits_per_pixel, want[i].bits_per_pixel);
    }
    ASSERT_EQ(g_display_mode_counts[0], 2);
    EXPECT_EQ(g_display_modes[0][0].bits_per_pixel, 16);
    EXPECT_EQ(g_display_modes[0][1].bits_per_pixel, 32);
    // Smallest mode 640 x 480 x 16: scales 2.0.
    EXPECT_EQ(g_screen_scale.x, 2.0);
    EXPECT_EQ(g_screen_scale.y, 2.0);
    EXPECT_EQ(g_render_flags, RENDER_WINDOW_CAPABLE | RENDER_WINDOWED);
    // Both checked entries fit i / 256 + 0.002: entry 0 gives 0.002 and entry 128 gives 0.5 +
    // 0.002.
    EXPECT_FLOAT_EQ(g_tex_coord_table[0], 0.002f);
    EXPECT_FLOAT_EQ(g_tex_coord_table[128], 0.502f);
    ASSERT_NE(g_gfx.device, nullptr);
    EXPECT_EQ(g_gfx.device->alpha_ref, 8);
    EXPECT_EQ(g_gfx.viewport->width, 640);
    EXPECT_EQ(g_gfx.viewport->background, g_gfx.material->handle);
    EXPECT_EQ(g_gfx.work_surface->width, 320);

    // A damaged setting's negative index selects the software renderer.
    plat_release_graphics(PLAT_NO_WINDOW);
    ASSERT_EQ(init(0, -3), 0);
    EXPECT_EQ(dev, 0);
    EXPECT_TRUE(g_render_flags & RENDER_SOFTWARE);
}

TEST_F(GraphicsDeviceTest, EnumerationFiltersSortsAndCapsDrivers) {
    GfxDriver ds[] = {driver("first", true), driver("no hal", false), driver("second", false),
                      driver("third", false), driver("fourth", false)};
    // A driver without a HAL takes no index, so "first", "second" and "third" become devices 1 to
    // 3, and "fourth" is the one lost to the cap.
    ds[1].has_hal = false;
    plat_gfx_set_drivers(ds, 5);
    ASSERT_EQ(init(1, 1), 0);
    EXPECT_EQ(g_device_count, 3);  // at most three 3D drivers
    EXPECT_STREQ(g_devices[2].name, "second");
    EXPECT_STREQ(plat_device_name(3), "third");
    // Narrow, low, 8-bit and unrendered depths are dropped; 640 x 480 goes to the software list
    // before the depth test.
    ASSERT_EQ(g_display_mode_counts[1], 3);
    // Of the six modes, 512 x 384 is too small, 640 x 480 x 8 too shallow, and 800 x 600 x 24 has
    // a depth missing from the driver's 16 and 32. The other three sort by size and then depth:
    // 640 x 480 x 16, 640 x 480 x 32, 1024 x 768 x 16.
    EXPECT_EQ(g_display_modes[1][0].bits_per_pixel, 16);
    EXPECT_EQ(g_display_modes[1][1].bits_per_pixel, 32);
    EXPECT_EQ(g_display_modes[1][2].width, 1024);
    // Several drivers offer the same 640 x 480 modes, yet the software list counts just the 16-bit
    // and the 32-bit one.
    EXPECT_EQ(g_display_mode_counts[0], 2);
    EXPECT_EQ(g_devices[1].windowed_capable, 1u);  // desktop 32 bits is rendered
    EXPECT_EQ(g_devices[2].windowed_capable, 0u);  // only the default driver is checked
}

TEST_F(GraphicsDeviceTest, WithoutA3dDriverTheSoftwareDeviceStillRuns640x480) {
    plat_gfx_set_drivers(nullptr, 0);
    ASSERT_EQ(init(0, 1), 0);
    EXPECT_EQ(dev, 0);
    EXPECT_EQ(g_device_count, 0);
    // No driver reports a mode here, so this single entry does not come from enumeration.
    ASSERT_EQ(g_display_mode_counts[0], 1);
    EXPECT_EQ(g_gfx.width, 640);
    EXPECT_TRUE(g_render_flags & RENDER_SOFTWARE);
}

TEST_F(GraphicsDeviceTest, F7CyclesThroughTheDevicesAndBackToSoftware) {
    GfxDriver ds[] = {driver("a", true), driver("b", false), driver("c", false)};
    plat_gfx_set_drivers(ds, 3);
    ASSERT_EQ(init(1, 1), 0);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        // Kept because dev is overwritten by the call, and because the previous device is what
        // re-creation goes back to on failure.
        const int prev = dev;
        // The caller simply adds one; wrapping is left to plat_recreate_graphics. With three
        // drivers, 3 + 1 = 4 is past the end and comes back as 0, the software device.
        ++dev;
        ASSERT_EQ(plat_recreate_graphics(PLAT_NO_WINDOW, &fs, &dev, fs, prev), 0);
        seen.push_back(dev);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 0, 1, 2}));
}

TEST_F(GraphicsDeviceTest, DesktopAndDeviceForceFullScreen) {
    plat_headless_set_desktop(1024, 768, 8);  // 256 colours
    ASSERT_EQ(init(0, 0), 0);
    EXPECT_EQ(fs, 1);
    EXPECT_TRUE(g_render_flags & RENDER_FULLSCREEN);
    plat_release_graphics(PLAT_NO_WINDOW);

    // A device that cannot render in a window falls back to full screen once, cleanly.
    plat_headless_set_desktop(1024, 768, 32);
    GfxDriver ds[] = {driver("flip only", true)};
    ds[0].device_in_window = false;
    plat_gfx_set_drivers(ds, 1);
    ASSERT_EQ(init(0, 1), 0);
    EXPECT_EQ(fs, 1);
    // Masking both bits also shows that the abandoned windowed attempt left no RENDER_WINDOWED
    // behind.
    EXPECT_EQ(g_render_flags & (RENDER_FULLSCREEN | RENDER_WINDOWED), RENDER_FULLSCREEN);
    ASSERT_NE(g_gfx.device, nullptr);
}

TEST_F(GraphicsDeviceTest, EachCreationFailureGivesItsCodeAndText) {
    // Each row picks the screen mode and device whose creation path reaches the failing step.
    // Codes 5 to 7 belong to full screen and 8 to 11 to a window, while the Direct3D steps need
    // device 1. A new row with the wrong pair would not hit its failure, and init() would return
    // 0.
    struct Case {
        int code;
        int fullscreen;
        int device;
        const char* text;
    } cases[] = {
        {1, 0, 1, "DirectDraw Initial Error!"},
        {2, 0, 0, "DirectDraw4 QueryInterface Error!"},
        {3, 0, 1, "Direct3D3 QueryInterface Error!"},
        {5, 1, 1, "SetCooperativeLevel to fullscreen Error!"},
        {6, 1, 0, "CreateSurface flipping surface Error!"},
        {7, 1, 1, "GetAttachedSurface Error!"},
        {8, 0, 1, "SetCooperativeLevel to normal Error!"},
        {9, 0, 0, "Create PrimarySurface Error!"},
        {10, 0, 1, "Create BackSurface Error!"},
        {11, 0, 0, "Create Clipper Error!"},
        {13, 1, 1, "Create D3D Device Error!"},
        {15, 0, 1, "Create D3D Viewport3 Error!"},
        {16, 1, 1, "Add D3D Viewport3 Error!"},
        {17, 0, 1, "Set D3D Viewport3 Error!"},
        {18, 0, 1, "Create D3D Material Error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        plat_gfx_reset();
        // Also drops the message box of the previous row, which the count of exactly one below
        // relies on.
        plat_headless_reset();
        // The first -1 stands in the device position and leaves the failure open to whichever
        // device the row asks for.
        plat_gfx_inject_failure(c.code, -1, -1);
        const int code = init(c.fullscreen, c.device);
        EXPECT_EQ(code, c.code);
        // Creation stopped part way, so this has to cope with some objects made and others still
        // null.
        plat_release_graphics(PLAT_NO_WINDOW);
        plat_show_init_error(code);
        ASSERT_EQ(plat_headless_message_boxes().size(), 1u);
        EXPECT_EQ(plat_headless_message_boxes()[0].text, c.text);
        EXPECT_EQ(plat_headless_message_boxes()[0].caption, "ERROR");
        EXPECT_EQ(g_gfx.primary, nullptr);
    }
    EXPECT_STREQ(plat_init_error_text(100), "DirectSound Initial Error or SoundCard Not Found!");
}

TEST_F(GraphicsDeviceTest, ReleaseEmptiesEverythingInOrderAndIsSafeTwice) {
    plat_release_graphics(PLAT_NO_WINDOW);  // nothing created yet
    ASSERT_EQ(init(1, 1), 0);
    ASSERT_GE(plat_build_texture(0, 0, 2), 0);
    ASSERT_GE(plat_find_glyph_surface(1, 0), 0);
    // The part must be added before the next call can make a surface for it. Together these four
    // calls put something into the texture, glyph and part caches, so that the release has work to
    // do in each.
    ASSERT_GE(plat_add_sprite_part(0, 0, 0, 0, 0, 8, 8), 0);
    ASSERT_GE(plat_find_part_sprite_surface(0, 1, 0, 0), 0);
    plat_release_graphics(PLAT_NO_WINDOW);
    plat_release_graphics(PLAT_NO_WINDOW);
    EXPECT_EQ(plat_texture_slots_used(0), 0);
    EXPECT_EQ(g_glyph_entries[0].surface, nullptr);
    EXPECT_EQ(g_part_sprites[0].surface, nullptr);
    EXPECT_EQ(g_gfx.material, nullptr);
    EXPECT_EQ(g_gfx.viewport, nullptr);
    EXPECT_EQ(g_gfx.device, nullptr);
    EXPECT_EQ(g_gfx.back_buffer, nullptr);
    EXPECT_EQ(g_gfx.work_surface, nullptr);
    EXPECT_FALSE(g_gfx.direct_draw);
}

TEST_F(GraphicsDeviceTest, FailedRecreationTriesPreviousThenSoftwareWindowed) {
    GfxDriver ds[] = {driver("a", true), driver("b", false)};
    plat_gfx_set_drivers(ds, 2);
    ASSERT_EQ(init(0, 1), 0);

    plat_gfx_inject_failure(1, 2, -1);  // device 2 cannot be made
    dev = 2;
    fs = 1;
    // The last two arguments are the previous mode and device. Device 2 in full screen fails, so
    // the call goes back to windowed device 1 and still returns 0; a caller learns of the fallback
    // from dev and fs, not from the result.
    EXPECT_EQ(plat_recreate_graphics(PLAT_NO_WINDOW, &fs, &dev, 0, 1), 0);
    EXPECT_EQ(dev, 1);
    EXPECT_EQ(fs, 0);

    // Injected failures add up: device 2 must still fail from the earlier call, or the request
    // below would succeed and dev would stay 2.
    plat_gfx_inject_failure(1, 1, -1);  // and now device 1 fails too
    dev = 2;
    EXPECT_EQ(plat_recreate_graphics(PLAT_NO_WINDOW, &fs, &dev, 0, 1), 0);
    EXPECT_EQ(dev, 0);
    EXPECT_EQ(fs, 0);
    EXPECT_TRUE(g_render_flags & RENDER_SOFTWARE);

    // Software is given code 2 where the 3D devices have code 1, so the returned 1 proves that the
    // first attempt is reported and not the last.
    plat_gfx_inject_failure(2, 0, -1);  // nothing can be made: the first failure's code
    dev = 2;
    EXPECT_EQ(plat_recreate_graphics(PLAT_NO_WINDOW, &fs, &dev, 0, 1), 1);
    EXPECT_EQ(g_gfx.primary, nullptr);
}

TEST_F(GraphicsDeviceTest, TextureFormatChoice) {
    ASSERT_EQ(init(0, 1), 0);
    EXPECT_EQ(g_pixel_formats[PIXFMT_ALPHA].alpha_mask, 0x8000u);   // A1R5G5B5 over A4R4G4B4
    EXPECT_EQ(g_pixel_formats[PIXFMT_PLAIN].red_mask, 0x7C00u);     // X1R5G5B5 over R5G6B5
    EXPECT_EQ(g_pixel_formats[PIXFMT_SCREEN].bits_per_pixel, 32);
    EXPECT_FALSE(g_render_flags & RENDER_NO_ALPHA_FORMAT);
    plat_release_graphics(PLAT_NO_WINDOW);

    // Only R5G6B5: the plain format serves for both and textures use the colour key.
    plat_gfx_offer_only_r5g6b5(true);
    ASSERT_EQ(init(0, 1), 0);
    EXPECT_TRUE(g_render_flags & RENDER_NO_ALPHA_FORMAT);
    EXPECT_EQ(g_pixel_formats[PIXFMT_ALPHA].green_mask, 0x7E0u);
    // Fits 8-bit channel values: red occupies bits 11 to 15 in R5G6B5, so a shift of 8 takes its
    // top bit from 7 to 15. For example 0xC8 becomes 0xC800.
    EXPECT_EQ(g_pixel_formats[PIXFMT_ALPHA].red_shift, 8);
    plat_release_graphics(PLAT_NO_WINDOW);

    // Software on a 24-bit desktop: textures of 4 bytes a texel, screen of 3.
    plat_headless_set_desktop(1024, 768, 24);
    ASSERT_EQ(init(0, 0), 0);
    EXPECT_EQ(g_pixel_formats[PIXFMT_ALPHA].bits_per_pixel, 24);
    EXPECT_EQ(g_pixel_formats[PIXFMT_ALPHA].bytes_per_pixel, 4);
    EXPECT_EQ(g_pixel_formats[PIXFMT_ALPHA].system.bits, 32);
    EXPECT_EQ(g_pixel_formats[PIXFMT_PLAIN].bytes_per_pixel, 3);
    EXPECT_EQ(g_span_base % 15, 5);
    // The work surface has the texture layout and the back buffer the screen layout, so their
    // pitches differ in bytes per pixel: 320 * 4 = 1280 against 640 * 3 = 1920, both without
    // padding.
    EXPECT_EQ(g_gfx.work_surface->pitch, 320 * 4);
    EXPECT_EQ(g_gfx.back_pitch, 640 * 3);
}

TEST_F(GraphicsDeviceTest, TextureSizeRounding) {
    GfxDriver ds[] = {driver("pow2", true)};
    ds[0].hal.power_of_two_textures = 1;
    ds[0].hal.square_textures = 1;
    // Doubling from 0 would stay at 0 and never reach the wanted size.
    ds[0].hal.min_texture_width = 0;   // reported as 0: start at 1
    ds[0].hal.min_texture_height = 8;
    ds[0].hal.max_texture_width = 256;
    ds[0].hal.max_texture_height = 256;
    plat_gfx_set_drivers(ds, 1);
    ASSERT_EQ(init(1, 1), 0);
    // Sides double from the minimum until they fit or reach the maximum, then the shorter one
    // grows to make a square. 100 x 20 gives 128 x 32 and so 128 x 128; 300 x 64 stops at 256 and
    // gives 256 x 256; 1 x 1 is lifted by the minimum height to 8 x 8.
    struct Case { int w, h, ow, oh; } cases[] = {
        {1, 1, 8, 8}, {100, 20, 128, 128}, {300, 64, 256, 256}, {64, 3, 64, 64},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        plat_round_texture_size(c.w, c.h, &w, &h);
        EXPECT_EQ(w, c.ow) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.oh) << c.w << "x" << c.h;
    }
    Surface* s = nullptr;
    // Returns 1 on success. The sides here go up to a multiple of 4, 33 to 36 and 17 to 20, and
    // not to the driver's powers of two, which would give 64 x 64. The caller owns the surface and
    // releases it.
    ASSERT_EQ(plat_create_texture_surface(33, 17, &s, PIXFMT_ALPHA), 1);
    EXPECT_EQ(s->width, 36);
    EXPECT_EQ(s->height, 20);
    plat_surface_release(&s);
}

TEST_F(GraphicsDeviceTest, PresentedFramesReachTheBackend) {
    // Software, windowed: the back buffer is blitted and stays as it was.
    ASSERT_EQ(init(0, 0), 0);
    plat_surface_put_pixel(g_gfx.back_buffer, 5, 7, 0xFF0000);
    plat_present();
    const HeadlessFrame* f = plat_headless_last_frame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 640);
    EXPECT_EQ(f->xrgb[7 * 640 + 5], 0xFF0000u);
    EXPECT_EQ(plat_surface_get_pixel(g_gfx.back_buffer, 5, 7), 0xFF0000u);

    // With the draw environment's clear flag the back buffer is cleared after presenting.
    g_draw_env.clear_background = 1;
    plat_present();
    EXPECT_EQ(plat_surface_get_pixel(g_gfx.back_buffer, 5, 7), 0u);
    plat_release_graphics(PLAT_NO_WINDOW);

    // 3D, full screen: flipped; clearing uses the background colour.
    ASSERT_EQ(init(1, 1), 0);
    // The draw environment outlives the device, so the flag set above has to be taken back by
    // hand, or presenting would clear the buffer on its own.
    g_draw_env.clear_background = 0;
    plat_set_background_colour(0, 0, 255);
    plat_clear_back_buffer(1);
    EXPECT_EQ(plat_surface_get_pixel(g_gfx.back_buffer, 0, 0), 0x001Fu);  // 16-bit mode
    plat_clear_back_buffer(3);  // present first, then clear
    // The 16-bit buffer keeps five bits of blue, 255 >> 3 = 31. Widening repeats the top bits, so
    // 31 comes back as 0xFF and not 0xF8.
    EXPECT_EQ(plat_headless_last_frame()->xrgb[0], 0x0000FFu);
    EXPECT_EQ(plat_surface_get_pixel(g_gfx.back_buffer, 0, 0), 0x001Fu);
}

TEST_F(GraphicsDeviceTest, OverlayTextIsWhiteOnTransparent) {
    EXPECT_EQ(plat_draw_overlay_text(0, 0, "x"), -1);  // no back buffer yet
    ASSERT_EQ(init(0, 0), 0);
    // A background that is neither black nor white, so a painted character cell or a blended edge
    // is counted in other.
    plat_surface_fill(g_gfx.back_buffer, nullptr, 0x123456);
    // Characters are 8 pixels wide: from x = 8 the bar falls in columns 8 to 15, and the control
    // character in 16 to 23 must leave no mark. The loops cover one more cell on the left to catch
    // stray pixels there.
    ASSERT_EQ(plat_draw_overlay_text(8, 0, "|\x01"), 0);
    int white = 0, other = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            const uint32_t p = plat_surface_get_pixel(g_gfx.back_buffer, x, y) & 0xFFFFFF;
            if (p == 0xFFFFFF) {
                ++white;
            } else if (p != 0x123456) {
                ++other;
            }
            if (x < 8 || x >= 16) {
                EXPECT_NE(p, 0xFFFFFFu) << x << "," << y;
            }
        }
    EXPECT_GE(white, 8);  // the bar of '|'
    EXPECT_EQ(other, 0);
    // Text running off the edges is clipped.
    EXPECT_EQ(plat_draw_overlay_text(636, 470, "Frame Rate = 30"), 0);
}

TEST_F(GraphicsDeviceTest, DebugPicturesArePngFilesOfTheRightSize) {
    const std::string dir = TARN_BINARY_DIR;
    const std::string frame = dir + "/gfx_test_frame.png", vram = dir + "/gfx_test_vram.png";
    EXPECT_FALSE(plat_write_frame_png(frame.c_str()));  // nothing presented
    ASSERT_EQ(init(0, 0), 0);
    plat_present();
    ASSERT_TRUE(plat_write_frame_png(frame.c_str()));
    ASSERT_TRUE(plat_write_vram_png(vram.c_str()));
    // Reads the size straight from the PNG header: 8 signature bytes, then a 4-byte length and the
    // 4-byte chunk name, put the width at byte 16 and the height at byte 20, high byte first. 640
    // is stored as 00 00 02 80.
    auto header = [](const std::string& path, uint32_t* w, uint32_t* h) {
        std::ifstream in(path, std::ios::binary);
        // Zeroed so that a missing or short file fails the signature test instead of comparing
        // leftover stack bytes.
        unsigned char b[24] = {};
        in.read(reinterpret_cast<char*>(b), 24);
        *w = b[16] << 24 | b[17] << 16 | b[18] << 8 | b[19];
        *h = b[20] << 24 | b[21] << 16 | b[22] << 8 | b[23];
        return std::memcmp(b, "\x89PNG", 4) == 0;
    };
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(header(frame, &w, &h));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_TRUE(header(vram, &w, &h));
    EXPECT_EQ(w, 1024u);
    EXPECT_EQ(h, 512u);
    std::remove(frame.c_str());
    std::remove(vram.c_str());
}

}  // namespace

namespace {

TEST_F(GraphicsDeviceTest, PictureSwitchWritesAtTheChosenPassesOnly) {
    const std::string dir = std::string(TARN_BINARY_DIR) + "/pictures_test";
    // A picture left by an earlier run would otherwise satisfy the check for frame_5.png.
    std::remove((dir + "/frame_5.png").c_str());
    std::filesystem::create_directories(dir);
    // Pass 4 lies between the two listed passes, so reading the list as a range would write
    // frame_4.png and fail the test.
    setenv("TARN_PNG_PASSES", "3,5", 1);
    setenv("TARN_PNG_DIR", dir.c_str(), 1);
    ASSERT_EQ(init(0, 0), 0);
    // The frame picture needs a presented frame to copy from.
    plat_present();
    plat_debug_pictures_at_pass(4);
    std::ifstream none(dir + "/frame_4.png");
    EXPECT_FALSE(none.good());
    plat_debug_pictures_at_pass(5);
    std::ifstream frame(dir + "/frame_5.png"), vram(dir + "/vram_5.png");
    EXPECT_TRUE(frame.good());
    EXPECT_TRUE(vram.good());
    // The environment belongs to the whole process, so later tests would otherwise inherit the
    // switch.
    unsetenv("TARN_PNG_PASSES");
    unsetenv("TARN_PNG_DIR");
}

}  // namespace
