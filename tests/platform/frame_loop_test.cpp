// Program entry, the window procedure and the frame loop, driven headless pass by pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/kits/hook_recorder.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/vram.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/render3d.h"
#include "platform/threads.h"
#include "support/files/picture_match.h"
#include "support/files/temp_dir.h"
#include "support/kits/render_scene.h"

namespace {

std::vector<FramePassTrace> s_trace;
void (*s_after_pass)(const FramePassTrace&) = nullptr;

void record(const FramePassTrace& t) {
    s_trace.push_back(t);
    if (s_after_pass) s_after_pass(t);
}

// How many passes drew `text` as their overlay line.
int passes_showing(const std::string& text) {
    int n = 0;
    for (const FramePassTrace& t : s_trace) n += t.overlay && text == t.overlay;
    return n;
}

PlatMessage key(int32_t k) { return {PLAT_MSG_KEYDOWN, k, 0}; }

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.enter();
        dir.write("KOSTAN.AVI", "");
        unsetenv("TARN_DISC_ROOTS");
        plat_set_mount_points({});
        plat_select_backend("headless");
        plat_headless_reset();
        plat_gfx_reset();
        hook_recorder_install();
        plat_reset_frame_loop_state();
        plat_reset_cursor_state();
        plat_reset_threads();
        plat_close_all_files();
        g_pause_prompt[0][0] = g_pause_prompt[0][1] = nullptr;
        g_pause_prompt[1][0] = g_pause_prompt[1][1] = nullptr;
        s_trace.clear();
        s_after_pass = nullptr;
        g_frame_trace_hook = record;
    }
    void TearDown() override {
        g_frame_trace_hook = nullptr;
        plat_gfx_reset();
        plat_reset_threads();
    }
    // Runs until the quit message that arrives at pass `passes`.
    int run(uint32_t passes) {
        plat_headless_set_pass_limit(passes, 0);
        return plat_win_main(nullptr, nullptr, "", 1);
    }
    int count(bool FramePassTrace::*field, uint32_t from = 0, uint32_t to = ~0u) {
        int n = 0;
        for (const FramePassTrace& t : s_trace) n += t.pass >= from && t.pass < to && t.*field;
        return n;
    }
    TempDir dir;
};

// ---------------------------------------------------------------------------------------------
// Start-up and endings

TEST_F(FrameLoopTest, NoDataRootShowsTheInsertDiscBox) {
    std::remove("KOSTAN.AVI");
    EXPECT_EQ(run(10), PLAT_EXIT_NO_DATA);
    ASSERT_EQ(plat_headless_message_boxes().size(), 1u);
    EXPECT_EQ(plat_headless_message_boxes()[0].text, "请插入塔恩传说光盘！");
    EXPECT_EQ(plat_headless_message_boxes()[0].caption, "错误");
    EXPECT_TRUE(plat_headless_window_placements().empty());
    EXPECT_TRUE(s_trace.empty());
}

TEST_F(FrameLoopTest, NoWindowSystemEndsWithItsOwnStatus) {
    plat_headless_fail_open(true);
    EXPECT_EQ(run(10), PLAT_EXIT_WINDOW_CLASS);
    EXPECT_TRUE(plat_headless_window_placements().empty());
    EXPECT_TRUE(s_trace.empty());
}

TEST_F(FrameLoopTest, RenderingDeviceFailureShowsItsNumber) {
    plat_gfx_inject_failure(7, -1, -1);
    EXPECT_EQ(run(10), PLAT_EXIT_GRAPHICS);
    ASSERT_EQ(plat_headless_message_boxes().size(), 1u);
    EXPECT_EQ(plat_headless_message_boxes()[0].caption, "ERROR");
    EXPECT_EQ(plat_headless_message_boxes()[0].text, plat_init_error_text(7));
    EXPECT_FALSE(g_gfx.direct_draw);  // released
    EXPECT_EQ(g_hook_record.game_entries, 0);
    EXPECT_TRUE(s_trace.empty());
}

TEST_F(FrameLoopTest, DeviceThatCannotBeMadeAgainEndsTheGame) {
    s_after_pass = [](const FramePassTrace& t) {
        if (t.pass == 2) plat_gfx_inject_failure(1, -1, -1);  // no device can be made at all
    };
    plat_headless_post(3, key(PLAT_KEY_F7));
    EXPECT_EQ(run(100), PLAT_EXIT_GRAPHICS);
    EXPECT_EQ(s_trace.back().pass, 3u);
    ASSERT_EQ(plat_headless_message_boxes().size(), 1u);
    EXPECT_EQ(plat_headless_message_boxes()[0].caption, "ERROR");
}

TEST_F(FrameLoopTest, ClosingTheWindowIsANormalQuit) {
    plat_headless_post(4, {PLAT_MSG_DESTROY, 0, 0});
    EXPECT_EQ(run(100), PLAT_EXIT_OK);
    ASSERT_FALSE(s_trace.empty());
    EXPECT_EQ(s_trace.back().pass, 4u);  // the quit is taken at the next pass
    EXPECT_EQ(g_hook_record.game_entries, 1);
}

TEST_F(FrameLoopTest, DesktopDecidesThePlacementAndF8) {
    struct Case {
        int desktop_w, desktop_h;
        const char* config;
        bool start_full;
        bool f8_toggles;
    };
    const Case cases[] = {
        {640, 480, "0\n1\n", true, false},   // a 640 x 480 desktop forces full screen
        {1024, 768, "0\n1\n", false, true},
        {1024, 768, "1\n1\n", true, true},
        {800, 480, "0\n1\n", false, false},  // not taller than 480: F8 does nothing
    };
    for (const Case& c : cases) {
        SetUp();
        dir.write("TARN.CFG", c.config);
        plat_headless_set_desktop(c.desktop_w, c.desktop_h, 32);
        plat_headless_post(3, key(PLAT_KEY_F8));
        static size_t placed_before_f8;
        s_after_pass = [](const FramePassTrace& t) {
            if (t.pass == 2) placed_before_f8 = plat_headless_window_placements().size();
        };
        run(6);
        const auto& placed = plat_headless_window_placements();
        const std::string label = std::to_string(c.desktop_w) + "x" + std::to_string(c.desktop_h) + " " + c.config;
        ASSERT_FALSE(placed.empty()) << label;
        EXPECT_EQ(placed[0].fullscreen, c.start_full) << label;
        if (!c.start_full) {
            EXPECT_EQ(placed[0].width, 640) << label;
            EXPECT_EQ(placed[0].height, 480) << label;
        }
        EXPECT_EQ(g_fullscreen, c.start_full != c.f8_toggles) << label;
        // F8 places the window again (and the device sets its mode) only when it acts.
        EXPECT_EQ(placed.size() > placed_before_f8, c.f8_toggles) << label;
        EXPECT_EQ(placed.back().fullscreen, c.start_full != c.f8_toggles) << label;
    }
}

TEST_F(FrameLoopTest, F7SelectsTheNextDeviceAndShowsItsName) {
    plat_headless_post(2, key(PLAT_KEY_F7));
    run(200);
    // Past the last device the index comes back to the software renderer.
    EXPECT_EQ(g_device_index, g_device_count >= 2 ? 2 : 0);
    EXPECT_EQ(passes_showing(plat_device_name(g_device_index)), 120);
}

// What the game of the device tests builds every pass: a green tile at (10, 10) and a white line
// from (100, 100) to (200, 150), with `sprite` also a 16 x 16 sprite at (60, 40) of the 15-bit
// page at x 448.
void build_tile_and_line(bool sprite) {
    FrameBuffer* f = g_cur_frame;
    plat_init_draw_env(&f->draw, 0, 0, 320, 240);
    f->draw.texture_page = plat_texture_page_word(2, 0, 448, 0);
    uint8_t* at = g_packet_buffers[g_frame_index];
    auto* tile = reinterpret_cast<PrimTile*>(at);
    plat_init_tile(tile);
    *tile = {{0, 0, 200, 0, tile->head.code}, 10, 10, 0.01f, 40, 20};
    auto* line = reinterpret_cast<PrimFlatLine*>(at + sizeof(PrimTile));
    plat_init_flat_line(line);
    line->head.r = line->head.g = line->head.b = 255;
    line->v[0] = {100, 100, 0.01f};
    line->v[1] = {200, 150, 0.01f};
    auto* s = reinterpret_cast<PrimSprite*>(at + sizeof(PrimTile) + sizeof(PrimFlatLine));
    plat_init_sprite(s);
    s->head.r = s->head.g = s->head.b = 128;
    s->x = 60;
    s->y = 40;
    s->w = s->h = 16;
    for (PrimPacket* p : {&tile->head, &line->head, &s->head}) {
        if (p == &s->head && !sprite) break;
        p->link = f->ot.entry[0];
        f->ot.entry[0] = plat_link_to_packet(p);
    }
}

// The game builds the same frame every pass: a green tile and a white line. F7 at pass 10 goes
// from the 3D device to the software renderer, which draws the tile and leaves the line out.
TEST_F(FrameLoopTest, F7SwitchesToTheSoftwareRendererWhileTheGameRuns) {
    dir.write("TARN.CFG", "0\n1\n");
    g_hook_record.game_frame = [] { build_tile_and_line(false); };
    plat_headless_post(10, key(PLAT_KEY_F7));
    plat_headless_capture_pass(8);
    plat_headless_capture_pass(20);
    run(24);
    ASSERT_EQ(g_device_count, 1);  // the default driver list: one 3D device, so F7 comes to 0
    EXPECT_EQ(g_device_index, 0);
    EXPECT_TRUE(g_render_flags & RENDER_SOFTWARE);
    const HeadlessFrame* before = plat_headless_captured(8);
    const HeadlessFrame* after = plat_headless_captured(20);
    ASSERT_TRUE(before && after);
    // Below the overlay line, which shows the new device's name in white.
    auto white = [](const HeadlessFrame* f) {
        return std::count(f->xrgb.begin() + 32 * f->width, f->xrgb.end(), 0xFFFFFFu);
    };
    for (const HeadlessFrame* f : {before, after}) EXPECT_EQ(f->xrgb[40 * f->width + 50], 0x00C800u);
    EXPECT_GT(white(before), 100);
    EXPECT_EQ(white(after), 0);
}

// F7 and F8 on every device: the OpenGL device (1), the CPU 3D device (2) and the software
// renderer (0), each in a window, in full screen and back. The game builds the same frame every
// pass: a green tile, a white line and a sprite of 15-bit texels. Every device draws it as it did
// before it was left, and the two 3D devices draw it alike: nothing of one device stays behind
// in the next.
TEST_F(FrameLoopTest, F7AndF8MoveBetweenTheOpenGlCpuAndSoftwareDevicesWithoutStaleState) {
    SKIP_WITHOUT_OPENGL();
    GfxDriver drivers[2] = {{}, plat_gfx_cpu_driver()};
    ASSERT_TRUE(plat_gfx_opengl_driver(&drivers[0]));
    plat_gfx_set_drivers(drivers, 2);
    dir.write("TARN.CFG", "0\n1\n");
    plat_headless_set_desktop(1024, 768, 32);
    std::vector<uint16_t> texels(16 * 16);
    for (int i = 0; i < 256; ++i) texels[i] = static_cast<uint16_t>(0x8000 | (i % 16) * 2 | (i / 16) * 2 << 10);
    const RectI16 texel_rect = {448, 0, 16, 16};
    plat_vram_reset();
    plat_vram_load_rect(&texel_rect, texels.data());
    g_hook_record.game_frame = [] { build_tile_and_line(true); };
    struct Step {
        int32_t key;
        int device;
        bool fullscreen;
    };
    // Step i: its key at pass 10 i, its picture 6 passes later.
    const Step steps[] = {
        {0, 1, false},           {PLAT_KEY_F8, 1, true}, {PLAT_KEY_F8, 1, false}, {PLAT_KEY_F7, 2, false},
        {PLAT_KEY_F8, 2, true},  {PLAT_KEY_F8, 2, false}, {PLAT_KEY_F7, 0, false}, {PLAT_KEY_F8, 0, true},
        {PLAT_KEY_F8, 0, false}, {PLAT_KEY_F7, 1, false},
    };
    static std::vector<std::pair<int, int>> s_devices;  // device and full screen at each picture
    s_devices.clear();
    for (uint32_t i = 0; i < std::size(steps); ++i) {
        if (steps[i].key) plat_headless_post(10 * i, key(steps[i].key));
        plat_headless_capture_pass(10 * i + 6);
    }
    s_after_pass = [](const FramePassTrace& t) {
        if (t.pass % 10 == 6) s_devices.push_back({g_device_index, g_fullscreen});
    };
    run(100);
    ASSERT_EQ(s_devices.size(), std::size(steps));
    std::vector<std::vector<uint32_t>> pictures;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s_devices[i], std::make_pair(steps[i].device, steps[i].fullscreen ? 1 : 0));
        const HeadlessFrame* f = plat_headless_captured(static_cast<uint32_t>(10 * i + 6));
        ASSERT_TRUE(f && f->width == 640 && f->height == 480);
        // Below the overlay line, which shows a new device's name.
        pictures.emplace_back(f->xrgb.begin() + 32 * 640, f->xrgb.end());
    }
    auto same = [&](size_t a, size_t b) { return pictures[a] == pictures[b]; };
    auto alike = [&](size_t a, size_t b, int tolerance) {
        const PictureMatch m = match_pictures(pictures[a], pictures[b], 640, tolerance);
        EXPECT_TRUE(m.matches) << a << " and " << b << ": " << describe(m);
    };
    // Back in a window, and back on a device, each draws what it drew before.
    EXPECT_TRUE(same(0, 2));
    EXPECT_TRUE(same(0, 9));
    EXPECT_TRUE(same(3, 5));
    EXPECT_TRUE(same(6, 8));
    // The OpenGL and CPU devices alike, in a window (32 bits) and in full screen (16 bits).
    alike(0, 3, k_picture_channel_tolerance_32);
    alike(1, 4, k_picture_channel_tolerance_16);
    alike(0, 1, k_picture_channel_tolerance_16);
    // What each shows: the tile and the sprite; the line but on the software renderer.
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        auto at = [&](int x, int y) { return pictures[i][(y - 32) * 640 + x]; };
        EXPECT_NEAR(static_cast<int>(at(40, 50)), 200 << 8, 8 << 8);
        EXPECT_NE(at(130, 88), 0u);
        EXPECT_EQ(at(300, 250) == 0u, steps[i].device == 0) << std::hex << at(300, 250);
    }
}

// ---------------------------------------------------------------------------------------------
// Pacing

TEST_F(FrameLoopTest, PacingIsEvenAcrossTheTickWrap) {
    plat_headless_reset(0xFFFFFFFFu - 50000);
    run(3000);
    ASSERT_EQ(s_trace.size(), 3000u);
    for (size_t i = 1; i < s_trace.size(); ++i) {
        const uint32_t step = s_trace[i].ticks - s_trace[i - 1].ticks;
        ASSERT_TRUE(step == 33 || step == 34) << "pass " << i << " took " << step;
        ASSERT_TRUE(s_trace[i].drawn) << i;
    }
    const double average = static_cast<double>(s_trace.back().ticks - s_trace.front().ticks) / 2999.0;
    EXPECT_NEAR(average, 33.334, 0.001);
    EXPECT_EQ(g_frame_counter, 3000u);
    EXPECT_GE(g_hook_record.sound_updates, 3000u);
}

TEST_F(FrameLoopTest, DeadlineComparisonsSurviveTheWrap) {
    const FrameDeadline after_wrap{5, 0};
    EXPECT_TRUE(plat_tick_before(0xFFFFFFF0u, after_wrap));
    EXPECT_FALSE(plat_tick_before(5, after_wrap));
    EXPECT_TRUE(plat_tick_before(5, FrameDeadline{5, 1}));
    FrameDeadline d = plat_deadline_from(0xFFFFFFF0u, PLAT_FIRST_FRAME_MICROS);
    EXPECT_EQ(d.ms, 17u);  // 0xFFFFFFF0 + 33 wraps
    EXPECT_EQ(d.micro, 340u);
    plat_deadline_add(&d, PLAT_FRAME_MICROS);
    EXPECT_EQ(d.ms, 50u);
    EXPECT_EQ(d.micro, 674u);
}

TEST_F(FrameLoopTest, LatePassesSkipDrawingButRunTheGame) {
    // The game takes 100 ms over its tenth frame.
    g_hook_record.game_frame = [] {
        if (g_hook_record.game_frames == 10) g_backend->sleep_ms(100);
    };
    plat_headless_post(0, key(PLAT_KEY_F11));
    run(60);
    ASSERT_EQ(s_trace.size(), 60u);
    std::vector<uint32_t> late;
    for (const FramePassTrace& t : s_trace) {
        EXPECT_TRUE(t.threads_run) << t.pass;
        if (!t.drawn) late.push_back(t.pass);
    }
    EXPECT_EQ(late, (std::vector<uint32_t>{10, 11, 12}));
    EXPECT_EQ(g_frame_counter, 60u);
    EXPECT_EQ(g_hook_record.game_frames, 60u);
    // The first frame-rate line counts only the frames that were drawn in its second.
    EXPECT_STREQ(plat_frame_rate_text(), "Frame Rate = 27");
}

TEST_F(FrameLoopTest, OneMessagePerPass) {
    for (int i = 0; i < 3; ++i) plat_headless_post(4, key(PLAT_KEY_F11));
    run(10);
    for (const FramePassTrace& t : s_trace) {
        EXPECT_EQ(t.message_taken, t.pass >= 4 && t.pass <= 6) << t.pass;
        // A pass that takes a message still does the rest of its work.
        EXPECT_TRUE(t.drawn && t.threads_run) << t.pass;
    }
    EXPECT_EQ(g_show_frame_rate, 1);
}

TEST_F(FrameLoopTest, TimeAwayIsNotMadeUpAfterActivation) {
    plat_headless_post(10, {PLAT_MSG_ACTIVATE, 0, 0});
    plat_headless_post(15, {PLAT_MSG_ACTIVATE, 1, 0});
    s_after_pass = [](const FramePassTrace& t) {
        if (t.pass == 12) g_backend->sleep_ms(60000);  // a minute in another window
    };
    run(40);
    for (const FramePassTrace& t : s_trace) {
        const bool away = t.pass >= 10 && t.pass < 15;
        EXPECT_EQ(t.threads_run, !away) << t.pass;
        EXPECT_EQ(t.drawn, !away) << t.pass;
    }
    EXPECT_EQ(g_frame_counter, 35u);
    EXPECT_EQ(g_hook_record.pause_all_sound, 1);
    EXPECT_EQ(g_hook_record.resume_music, 1);
}

TEST_F(FrameLoopTest, AfterALongStallPacingStartsAgainInsteadOfRacing) {
    // The game stalls for ten seconds in its tenth frame (a slow disk, a debugger).
    g_hook_record.game_frame = [] {
        if (g_hook_record.game_frames == 10) g_backend->sleep_ms(10000);
    };
    static std::string s_rate_after_stall;
    s_after_pass = [](const FramePassTrace& t) {
        if (t.pass == 11) s_rate_after_stall = plat_frame_rate_text();
    };
    run(60);
    ASSERT_EQ(s_trace.size(), 60u);
    // One late pass, then every pass on time again: no run of passes back to back.
    std::vector<uint32_t> late;
    for (const FramePassTrace& t : s_trace)
        if (!t.drawn) late.push_back(t.pass);
    EXPECT_EQ(late, (std::vector<uint32_t>{10}));
    for (size_t i = 12; i < s_trace.size(); ++i)
        EXPECT_NEAR(static_cast<double>(s_trace[i].ticks - s_trace[i - 1].ticks), 33.3, 1.0) << i;
    // The frame-rate line says so.
    EXPECT_NE(s_rate_after_stall.find("resynchronised"), std::string::npos) << s_rate_after_stall;
}

// ---------------------------------------------------------------------------------------------
// Pause, restart and quit

TEST_F(FrameLoopTest, ComingBackWhilePausedLeavesTheMusicPaused) {
    plat_headless_post(5, key(PLAT_KEY_F9));
    plat_headless_post(10, {PLAT_MSG_ACTIVATE, 0, 0});
    plat_headless_post(12, {PLAT_MSG_ACTIVATE, 1, 0});
    plat_headless_post(20, key(PLAT_KEY_F11));  // the key that ends the pause resumes it
    run(30);
    EXPECT_EQ(g_hook_record.resume_music, 1);
    EXPECT_EQ(g_paused, 0);
}

TEST_F(FrameLoopTest, PauseStopsPadsAndThreadsButCountsFrames) {
    static const uint8_t line0[] = {0x41, 0};
    static const uint8_t line1[] = {0x42, 0};
    g_pause_prompt[0][0] = line0;
    g_pause_prompt[0][1] = line1;
    plat_headless_post(5, key(PLAT_KEY_F9));
    plat_headless_post(9, key(PLAT_KEY_F11));  // resumes, and still acts
    run(14);
    for (const FramePassTrace& t : s_trace) {
        const bool paused = t.pass >= 5 && t.pass < 9;
        EXPECT_EQ(t.threads_run, !paused) << t.pass;
        EXPECT_EQ(t.pads_read, !(t.pass > 5 && t.pass <= 9)) << t.pass;
        EXPECT_TRUE(t.drawn) << t.pass;
    }
    EXPECT_EQ(g_frame_counter, 14u);
    EXPECT_EQ(g_show_frame_rate, 1);
    EXPECT_EQ(g_hook_record.pause_all_sound, 1);
    EXPECT_EQ(g_hook_record.resume_music, 1);
    // Four paused passes, two prompt lines each.
    ASSERT_EQ(g_hook_record.text_positions.size(), 8u);
    EXPECT_EQ(g_hook_record.text_positions[0], (std::pair<int, int>{100, 100}));
    EXPECT_EQ(g_hook_record.text_positions[1], (std::pair<int, int>{112, 128}));
}

TEST_F(FrameLoopTest, TheGameHooksRunOncePerFrameAndUploadsOnlyWhenDrawn) {
    g_hook_record.game_frame = [] {
        if (g_hook_record.game_frames == 10) g_backend->sleep_ms(100);  // late passes
    };
    run(30);
    const int drawn = count(&FramePassTrace::drawn);
    ASSERT_LT(drawn, 30);
    EXPECT_EQ(g_hook_record.palette_uploads, static_cast<uint32_t>(drawn));
    EXPECT_EQ(g_hook_record.vram_flushes, static_cast<uint32_t>(drawn));
    // Once when the frame records are made, then once per frame built.
    EXPECT_EQ(g_hook_record.frame_lists_resets, g_frame_counter + 1);
}

TEST_F(FrameLoopTest, WithNoGameHooksTheLoopRunsAndTheGameKeysDoNothing) {
    static const uint8_t line[] = {0x41, 0};
    g_pause_prompt[0][0] = line;
    g_game_hooks = PlatGameHooks{};
    plat_headless_post(5, key(PLAT_KEY_F9));
    plat_headless_post(7, key(PLAT_KEY_F12));  // ends the pause; nothing to save
    plat_headless_post(9, key(PLAT_KEY_F9));
    plat_headless_post(11, key(PLAT_KEY_F9));  // not on the title: a restart, with no game
    EXPECT_EQ(run(20), PLAT_EXIT_OK);
    ASSERT_EQ(s_trace.size(), 20u);
    EXPECT_EQ(g_thread_slots[0].state, THREAD_FREE);
    EXPECT_EQ(count(&FramePassTrace::drawn), 19);  // all but the restart pass
    for (const FramePassTrace& t : s_trace) EXPECT_EQ(t.overlay, nullptr) << t.pass;
    EXPECT_EQ(g_hook_record.game_entries, 0);
}

TEST_F(FrameLoopTest, F9TwiceOnTheTitleQuits) {
    g_hook_record.title_on_screen = true;
    plat_headless_post(5, key(PLAT_KEY_F9));
    plat_headless_post(8, key(PLAT_KEY_F9));
    EXPECT_EQ(run(100), PLAT_EXIT_OK);
    EXPECT_EQ(s_trace.back().pass, 8u);
    EXPECT_EQ(g_hook_record.game_entries, 1);
}

uint32_t s_slot3_runs;
void slot3_thread() {
    for (;;) {
        ++s_slot3_runs;
        plat_thread_sleep(1);
    }
}

TEST_F(FrameLoopTest, F9TwiceElsewhereRestartsSlotZeroOnly) {
    s_slot3_runs = 0;
    g_hook_record.game_frame = [] {
        if (g_hook_record.game_frames == 1) plat_create_thread(3, slot3_thread);
    };
    plat_headless_post(5, key(PLAT_KEY_F9));
    plat_headless_post(8, key(PLAT_KEY_F9));
    EXPECT_EQ(run(20), PLAT_EXIT_OK);
    EXPECT_EQ(g_hook_record.game_entries, 2);
    ASSERT_EQ(s_trace.size(), 20u);
    // The restart pass re-creates the thread and does nothing else.
    EXPECT_FALSE(s_trace[8].drawn);
    EXPECT_FALSE(s_trace[8].threads_run);
    EXPECT_EQ(g_frame_counter, 19u);
    // Slot 3, made by slot 0 in pass 0, ran on every pass that ran threads: 0 to 4 and 9 to 19.
    EXPECT_EQ(s_slot3_runs, 5u + 11u);
    EXPECT_EQ(g_hook_record.resume_music, 0);  // the second F9 does not resume the sound
}

// ---------------------------------------------------------------------------------------------
// Quick save and the timed message

TEST_F(FrameLoopTest, QuickSaveShowsItsOutcomeAndNothingWhenRefused) {
    struct Case {
        PlatQuickSaveResult result;
        const char* shown;
    };
    const Case cases[] = {
        {PLAT_QUICK_SAVE_NOT_NOW, nullptr},
        {PLAT_QUICK_SAVE_SAVED, "Save OK"},
        {PLAT_QUICK_SAVE_FAILED, "Save failed"},
    };
    for (const Case& c : cases) {
        SetUp();
        g_hook_record.quick_save_result = c.result;
        plat_headless_post(2, key(PLAT_KEY_F12));
        run(200);
        EXPECT_EQ(g_hook_record.quick_saves, 1);
        EXPECT_EQ(passes_showing("Save OK"), c.shown && std::string(c.shown) == "Save OK" ? 120 : 0);
        EXPECT_EQ(passes_showing("Save failed"), c.shown && std::string(c.shown) == "Save failed" ? 120 : 0);
    }
}

TEST_F(FrameLoopTest, TimedMessageCountsDrawnFramesAndHidesTheFrameRate) {
    g_hook_record.game_frame = [] {
        if (g_hook_record.game_frames == 20) g_backend->sleep_ms(200);  // six late passes
    };
    plat_headless_post(1, key(PLAT_KEY_F11));
    plat_headless_post(2, key(PLAT_KEY_F12));
    run(150);
    EXPECT_EQ(count(&FramePassTrace::drawn), 144);
    EXPECT_EQ(passes_showing("Save OK"), 120);
    // The frame-rate line shows on the other drawn frames from pass 1 on.
    int rate_lines = 0;
    for (const FramePassTrace& t : s_trace) {
        if (t.pass == 0 || !t.drawn) {
            EXPECT_EQ(t.overlay, nullptr) << t.pass;
        } else if (t.overlay && std::string(t.overlay) != "Save OK") {
            EXPECT_EQ(t.overlay, plat_frame_rate_text()) << t.pass;
            ++rate_lines;
        }
    }
    EXPECT_EQ(rate_lines, 144 - 1 - 120);
    EXPECT_STREQ(s_trace[2].overlay, "Save OK");
}

TEST_F(FrameLoopTest, SystemKeysAndCommands) {
    struct Case {
        uint32_t message, wparam;
        intptr_t result;
    };
    const Case cases[] = {
        {WM_SYSKEYDOWN, VK_F10, 1},
        {WM_SYSKEYDOWN, VK_MENU, 1},
        {WM_SYSKEYDOWN, 0x41, 0},
        {WM_SYSCOMMAND, SC_SCREENSAVE, 1},
        {WM_SYSCOMMAND, SC_MONITORPOWER | 2, 1},
        {WM_SYSCOMMAND, SC_KEYMENU, 0},
        {WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, BROADCAST_QUERY_DENY},
        {WM_POWERBROADCAST, 7, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat_window_proc(g_hwnd, c.message, c.wparam, 0), c.result)
            << std::hex << c.message << " " << c.wparam;
    }
    // The window's position reaches the device's present rectangle, both halves unsigned.
    g_gfx.width = 640;
    g_gfx.height = 480;
    plat_window_proc(g_hwnd, WM_MOVE, 0, static_cast<int32_t>(0xFFFE0010u));
    EXPECT_EQ(g_gfx.present_rect.left, 0x10);
    EXPECT_EQ(g_gfx.present_rect.top, 0xFFFE);
}

}  // namespace
