#include "core/flow/boot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "core/data/data_files.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/data/game_status.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/flow/start_menu.h"
#include "core/flow/transitions.h"
#include "field/field.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/gfx/vram.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/builders/gameloop_sample_files.h"
#include "support/kits/packet_trace.h"
#include "support/builders/silent_mpeg.h"
#include "support/files/temp_dir.h"
#include "support/kits/area_files_kit.h"

namespace {

using Lines = std::vector<std::string>;

class BootTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameloop_reset_world();
        sys_reset_sound_driver();
        plat_close_all_files();
        dir.enter();
        ASSERT_TRUE(kit_write_area_files(dir.path()));
        const std::vector<uint8_t> music = silent_frames(4);
        dir.write("BGM/141.DAT", std::string(music.begin(), music.end()));
        g_demo_label = 0;
        g_scene_step = 0;
        // The demo's area comes up without a transition.
        g_area_transition = 255;
    }
    void TearDown() override {
        plat_reset_threads();
        sys_reset_sound_driver();
        plat_close_all_files();
    }

    // The last music fade asked of the sound driver: its steps, and whether it stops the music.
    static void expect_music_fade(uint32_t steps, uint32_t stops) {
        EXPECT_EQ(g_music_fade_steps, steps);
        EXPECT_EQ(g_music_fade_stop, stops);
    }

    // Runs passes (pressing start in pass `press_at`, counted from 1) until `done` or the limit;
    // records the pass in which each boot state was first seen.
    template <typename Done>
    void run(Done done, int limit, int press_at = 0) {
        while (passes < limit) {
            ++passes;
            g_pad1.pressed = passes == press_at ? PAD_START : 0;
            last = gameloop_pass();
            if (plat_thread_slot_is_running(BOOT_THREAD_SLOT) && entered[g_boot_state] == 0)
                entered[g_boot_state] = passes;
            if (done()) return;
        }
    }
    static bool plat_thread_slot_is_running(int slot) {
        return g_thread_slots[slot].state != THREAD_FREE;
    }

    void boot() {
        plat_create_thread(GAME_THREAD_SLOT, sys_game_entry);
        run([] { return false; }, 3);
    }

    TempDir dir;
    int passes = 0;
    int entered[BOOT_STATE_COUNT] = {};
    Lines last;
};

// How long transition kind 0 keeps slot 2 busy, measured on the real transitions.
int fade0_frames() {
    gameloop_reset_world();
    sys_start_fade(0);
    int n = 0;
    while (g_fade_busy && n < 1000) {
        gameloop_pass();
        ++n;
    }
    plat_reset_threads();
    return n;
}

TEST_F(BootTest, GameEntryResetsTheGameAndHandsOverToTheBootThread) {
    g_game_state.money = 500;
    g_player_flags = 0x1234;
    g_field_flags = 0x40;
    g_clut_dirty = 0;
    plat_create_thread(GAME_THREAD_SLOT, sys_game_entry);
    gameloop_pass();

    EXPECT_EQ(g_game_state.money, 0u);
    EXPECT_EQ(g_current_music, MUSIC_NONE);  // 0 would be a music already playing
    EXPECT_EQ(g_player_flags, 0);
    EXPECT_EQ(g_field_flags, 0);
    EXPECT_EQ(g_party_file, 255);
    EXPECT_EQ(g_text_speed, 1);
    const uint16_t buttons[9] = {0x23, 0x80, 0x10, 0x08, 0x04, 0x100, 0x40, 0x23, 0x40};
    EXPECT_EQ(std::memcmp(g_button_map, buttons, sizeof buttons), 0);
    EXPECT_EQ(g_field_draw_flags, 0x1F);
    EXPECT_EQ(g_field_sprite_layer, 6);
    EXPECT_EQ(g_model_table, g_data_image + 0xB0000);
    EXPECT_EQ(g_area_sprite_table, g_data_image + 0xC0004);
    EXPECT_EQ(g_clut_dirty, 1);
    EXPECT_EQ(g_thread_slots[GAME_THREAD_SLOT].state, THREAD_FREE);
    EXPECT_NE(g_thread_slots[BOOT_THREAD_SLOT].state, THREAD_FREE);
}

TEST_F(BootTest, WithoutInputTheAttractDemoFollowsTheStripAndTheTitle) {
    const int fade = fade0_frames();
    SetUp();
    plat_create_thread(GAME_THREAD_SLOT, sys_game_entry);
    run([] { return g_boot_state == 1; }, 10);
    EXPECT_EQ(g_current_music, BOOT_TITLE_MUSIC);
    expect_music_fade(8, 0);  // the fade-in
    run([] { return g_boot_state == 4; }, 3000);
    expect_music_fade(16, 0);  // the volume only, under the transition
    run([] { return g_boot_state == 5; }, 3000);

    ASSERT_EQ(g_boot_state, 5);
    // Four slices brighten the strip by 4 a frame: 32 frames to full.
    EXPECT_EQ(entered[2] - entered[1], 32);
    EXPECT_EQ(entered[3] - entered[2], 360);
    EXPECT_EQ(entered[4] - entered[3], 900);
    EXPECT_EQ(entered[5] - entered[4], fade);
    EXPECT_EQ(g_current_music, MUSIC_NONE);
    expect_music_fade(10, 1);
    EXPECT_EQ(gameloop_count("evt_select_module(16)"), 1);
    EXPECT_FALSE(sys_title_on_screen());
    EXPECT_EQ(g_title_start_enabled, 0);
    // The demo is no game in play: the boot thread runs beside it.
    EXPECT_FALSE(sys_game_in_play());

    // The demo is the game loop in slot 0.
    run([] { return g_game_mode == GAME_MODE_FIELD; }, passes + 60);
    run([] { return false; }, passes + 2);
    EXPECT_EQ(g_game_mode, GAME_MODE_FIELD);
    EXPECT_GT(gameloop_count("evt_run_module"), 0);
}

TEST_F(BootTest, StartDuringTheStripsFadeInSkipsToTheLettering) {
    boot();
    ASSERT_EQ(g_boot_state, 1);
    ASSERT_EQ(g_title_logo_state, LOGO_FADING_IN);
    run([] { return false; }, passes + 1, passes + 1);

    EXPECT_EQ(g_boot_state, 3);
    EXPECT_EQ(g_boot_timer, BOOT_TITLE_FRAMES);
    EXPECT_EQ(g_title_logo_state, LOGO_FADING_OUT);
    EXPECT_EQ(g_title_shown, TITLE_FADING_IN);
    EXPECT_EQ(g_thread_slots[GAME_THREAD_SLOT].state, THREAD_FREE);
    EXPECT_FALSE(g_fade_busy);
}

TEST_F(BootTest, StartOnTheLetteringLeadsToTheStartMenu) {
    boot();
    run([] { return g_title_logo_state == LOGO_SHOWN && g_boot_state == 2; }, passes + 100);
    run([] { return false; }, passes + 1, passes + 1);  // the strip starts to fade out
    ASSERT_EQ(g_boot_state, 3);

    // Ignored while the strip still fades out.
    run([] { return false; }, passes + 2, passes + 2);
    EXPECT_EQ(g_title_logo_state, LOGO_FADING_OUT);
    EXPECT_EQ(g_boot_state, 3);
    EXPECT_FALSE(g_fade_busy);

    run([] { return g_title_shown == TITLE_SHOWN && g_title_logo_state == LOGO_OFF; },
        passes + 200);
    ASSERT_EQ(g_title_shown, TITLE_SHOWN);
    run([] { return false; }, passes + 1, passes + 1);
    EXPECT_EQ(g_boot_state, 7);
    EXPECT_TRUE(g_fade_busy);
    EXPECT_EQ(g_fade_kind, 0);
    EXPECT_EQ(g_title_start_enabled, 0);
    expect_music_fade(16, 0);

    run([] { return g_thread_slots[BOOT_THREAD_SLOT].state == THREAD_FREE; }, passes + 200);
    ASSERT_EQ(g_thread_slots[BOOT_THREAD_SLOT].state, THREAD_FREE);
    EXPECT_FALSE(g_fade_busy);
    EXPECT_EQ(g_current_music, MUSIC_NONE);
    expect_music_fade(10, 1);
    EXPECT_FALSE(sys_title_on_screen());

    // The title thread starts in the next pass, loads the start menu's data in the one after
    // and then runs the start menu each frame.
    run([] { return false; }, passes + 4);
    EXPECT_EQ(g_game_mode, 1);
    // Its set-up, then the first state of the title choices.
    EXPECT_EQ(gameloop_count("fld_init_party_actor_model(0,0)"), 1);
    EXPECT_EQ(g_game_submode, START_MENU_TITLE_CHOICES);
    EXPECT_EQ(g_start_menu_state, 1);
    EXPECT_FALSE(sys_game_in_play());
    EXPECT_EQ(gameloop_count("evt_select_module(16)"), 0);
}

TEST_F(BootTest, StartDuringTheDemoFadesBackToTheTitle) {
    g_gameloop_demo_ends_on_step = true;
    plat_create_thread(GAME_THREAD_SLOT, sys_game_entry);
    run([] { return g_boot_state == 5; }, 3000);
    // The demo's area comes in with its entry fade.
    run([] { return g_game_mode == GAME_MODE_FIELD && !g_fade_busy; }, passes + 60);
    run([] { return false; }, passes + 5);
    g_demo_label = 1;
    g_party_file = 3;

    const int press = passes + 1;
    run([] { return false; }, press, press);
    EXPECT_EQ(g_boot_state, 6);
    EXPECT_EQ(g_scene_step, 1);
    EXPECT_TRUE(g_fade_busy);
    EXPECT_EQ(g_fade_kind, 4);
    expect_music_fade(8, 1);
    // The demo label shows while the demo runs.
    EXPECT_NE(std::find(last.begin(), last.end(),
                        "L2 sprite rgb=128,128,128 (192,4,0.01) uv=0,0 clut=0x7B80 size=128,80"),
              last.end());

    // The demo's module ends slot 0 at its next step; the boot sequence starts over.
    run([] { return g_boot_state == 1; }, passes + 100);
    EXPECT_EQ(g_boot_state, 1);
    EXPECT_EQ(g_party_file, 255);
    EXPECT_EQ(g_current_music, BOOT_TITLE_MUSIC);
    EXPECT_EQ(gameloop_count("fld_init_party_actor_model(0,0)"), 0);
}

TEST_F(BootTest, TheDemoEndingByItselfRestartsTheBootSequence) {
    g_gameloop_demo_ends_on_step = true;
    plat_create_thread(GAME_THREAD_SLOT, sys_game_entry);
    run([] { return g_boot_state == 5; }, 3000);
    // The demo's area comes in with its entry fade.
    run([] { return g_game_mode == GAME_MODE_FIELD && !g_fade_busy; }, passes + 60);
    run([] { return false; }, passes + 5);
    // The demo's last scene: its module ends slot 0 at the next step.
    g_scene_step = 1;
    run([] { return g_boot_state == 1; }, passes + 5);
    EXPECT_EQ(g_boot_state, 1);
    EXPECT_EQ(g_title_logo_state, LOGO_FADING_IN);
    EXPECT_EQ(g_current_music, BOOT_TITLE_MUSIC);
    expect_music_fade(8, 0);
    EXPECT_FALSE(g_fade_busy);
}

TEST_F(BootTest, TheSampleDataRootGivesTheTitleItsPicturesAndColours) {
    ASSERT_TRUE(gameloop_write_sample_files(dir.path()));
    std::memset(g_vram.pixels, 0, sizeof g_vram.pixels);
    std::memset(g_clut_backup, 0, sizeof(ClutImage));
    plat_create_thread(GAME_THREAD_SLOT, sys_game_entry);
    run([] { return g_boot_state == 1; }, 10);

    // The strip's first slice and the emblem's page hold texels; their tables hold colours.
    EXPECT_NE(g_vram.pixels[0 * VRAM_WIDTH + 320], 0);
    EXPECT_NE(g_vram.pixels[256 * VRAM_WIDTH + 704], 0);
    for (int row : {480, 484, 485, 486, 487, 490, 491, 494}) {
        EXPECT_NE(g_clut_image[row - 480][1], 0) << row;
        EXPECT_EQ(g_clut_image[row - 480][0], 0) << row;  // colour 0 stays transparent
    }
}

// --- drawing ------------------------------------------------------------------------------

TEST_F(BootTest, TitleSpriteTakesItsEntry) {
    plat_reset_frame_lists();
    PrimSprite* p = sys_draw_title_sprite(-6, 28, 11, 2, 1);
    EXPECT_EQ(trace_packet(&p->head, 2),
              "L2 sprite semi rgb=128,128,128 (-6,28,0.01) uv=0,0 clut=0x79C0 size=256,192");
}

// The strip's brightness moves by the number of slices drawn; slices scrolled out are left out.
TEST_F(BootTest, PictureStripStepsByTheSlicesDrawn) {
    struct Case {
        uint8_t state;
        int16_t scroll, level;
        int slices;
        int16_t level_after;
        uint8_t state_after;
    } cases[] = {
        {LOGO_FADING_IN, 200, 0, 4, 4, LOGO_FADING_IN},
        {LOGO_FADING_IN, 1278, 0, 2, 2, LOGO_FADING_IN},   // 1280 / 640 = 2
        {LOGO_FADING_IN, 200, 126, 4, 128, LOGO_SHOWN},
        {LOGO_FADING_OUT, 700, 1, 0, 0, LOGO_OFF},       // off at the first slice: none drawn
        {LOGO_SHOWN, 200, 128, 4, 128, LOGO_SHOWN},
    };
    for (const Case& c : cases) {
        gameloop_reset_world();
        g_title_logo_state = c.state;
        g_title_logo_scroll = c.scroll;
        g_title_logo_level = c.level;
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();
        sys_draw_title_logo();
        plat_link_layers_into_ot();
        const Lines lines = trace_ordering_table(&g_cur_frame->ot);
        const auto sprites = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("sprite") != std::string::npos;
        });
        EXPECT_EQ(sprites, c.slices) << c.scroll;
        EXPECT_EQ(g_title_logo_level, c.level_after) << c.scroll;
        EXPECT_EQ(g_title_logo_state, c.state_after) << c.scroll;
    }
    // The first slice drawn of a full strip: its page and place.
    gameloop_reset_world();
    g_title_logo_state = LOGO_SHOWN;
    g_title_logo_scroll = 198;
    g_title_logo_level = 128;
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    sys_draw_title_logo();
    plat_link_layers_into_ot();
    const Lines lines = trace_ordering_table(&g_cur_frame->ot);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "L2 draw_mode tpage=0x0085 draw_on_display=0 dither=0 window=none");
    EXPECT_EQ(lines[1], "L2 sprite rgb=128,128,128 (120,24,0.01) uv=0,0 clut=0x79C0 size=256,192");
    EXPECT_EQ(lines[2], "L2 draw_mode tpage=0x0087 draw_on_display=0 dither=0 window=none");
    EXPECT_EQ(lines[3], "L2 sprite rgb=128,128,128 (375,24,0.01) uv=0,0 clut=0x7A00 size=256,192");
}

TEST_F(BootTest, TitleLetteringFadesInAndThePromptBlinks) {
    auto frame = [] {
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();
        sys_draw_title_screen();
        plat_link_layers_into_ot();
        return trace_ordering_table(&g_cur_frame->ot);
    };
    g_title_shown = TITLE_FADING_IN;
    Lines lines = frame();
    EXPECT_EQ(g_title_text_level_fast, 4);
    EXPECT_EQ(g_title_text_level_slow, 2);
    // Layer 2 first: bottom line, emblem, overlay and large lettering, all fading; then layer 1.
    const Lines fading = {
        "L2 draw_mode tpage=0x00BD draw_on_display=0 dither=0 window=none",
        "L2 sprite semi rgb=2,2,2 (20,208,0.01) uv=0,16 clut=0x7980 size=144,16",
        "L2 sprite semi rgb=2,2,2 (164,208,0.01) uv=0,32 clut=0x7980 size=144,16",
        "L2 draw_mode tpage=0x00BB draw_on_display=0 dither=0 window=none",
        "L2 sprite semi rgb=2,2,2 (26,24,0.01) uv=0,0 clut=0x7940 size=240,160",
        "L2 sprite semi rgb=2,2,2 (266,136,0.01) uv=0,160 clut=0x7940 size=48,48",
        "L2 draw_mode tpage=0x00D9 draw_on_display=0 dither=0 window=none",
        "L2 sprite semi rgb=4,4,4 (-6,28,0.01) uv=0,0 clut=0x7AC0 size=224,128",
        "L2 sprite semi rgb=4,4,4 (218,28,0.01) uv=0,128 clut=0x7AC0 size=96,128",
        "L2 draw_mode tpage=0x00B9 draw_on_display=0 dither=0 window=none",
        "L2 sprite semi rgb=4,4,4 (-6,28,0.01) uv=0,0 clut=0x7900 size=224,128",
        "L2 sprite semi rgb=4,4,4 (218,28,0.01) uv=0,128 clut=0x7900 size=96,128",
        "L1 draw_mode tpage=0x002F draw_on_display=0 dither=0 window=none",
        "L1 sprite semi rgb=2,2,2 (262,130,0.01) uv=96,60 clut=0x7800 size=10,10",
    };
    EXPECT_EQ(lines, fading);

    // The slow ramp needs 64 frames; the fast one is opaque and without its overlay after 32.
    for (int i = 1; i < 32; ++i) frame();
    lines = frame();
    EXPECT_EQ(g_title_shown, TITLE_FADING_IN);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("0x00D9") != l.npos; }),
              0);
    for (int i = 33; i < 64; ++i) frame();
    EXPECT_EQ(g_title_shown, TITLE_SHOWN);

    // With the strip off, the prompt ramps up over 32 frames and down over the next 32.
    const int16_t expected[] = {4, 8, 124, 128, 124};
    const int at[] = {1, 2, 31, 32, 33};
    g_title_blink = 0;
    int n = 0;
    for (int i = 0; i < 5; ++i) {
        while (n < at[i]) {
            lines = frame();
            ++n;
        }
        const std::string prompt = "L2 sprite rgb=" + std::to_string(expected[i]) + "," +
                                   std::to_string(expected[i]) + "," +
                                   std::to_string(expected[i]) +
                                   " (48,184,0.01) uv=0,0 clut=0x7980 size=224,16";
        EXPECT_NE(std::find(lines.begin(), lines.end(), prompt), lines.end()) << at[i];
    }
}

}  // namespace
