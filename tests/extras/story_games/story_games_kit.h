// The story games in the running game loop: the sample tables loaded, the game thread in the
// game mode's frame sub-state (past its load), pads held through kit_hold_pad, and every menu
// sound (256..271) and the flash sound 512 recorded with the pass that started it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/program_tables.h"
#include "core/data/game_state.h"
#include "core/flow/game_loop.h"
#include "core/media/sound_driver.h"
#include "core/ui/menu_windows.h"
#include "menus/subscreen_state.h"
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/sound/sound_output.h"
#include "platform/threads.h"
#include "support/builders/sound_bank_builder.h"
#include "support/builders/table_builder.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/files/temp_dir.h"
#include "support/kits/pad_kit.h"

// Runs one game mode in the real loop and lets a test steer it pass by pass. The constructor loads
// sample tables, installs sounds whose channels identify them, and starts a thread that dispatches
// the current mode. Each pass holds the pad, runs the loop once and notes which channels started,
// and the other calls are built on that record and the pass counter. The loop's state is global,
// so one world has to be destroyed before the next is made.
constexpr uint16_t KIT_UP = 0x1000, KIT_DOWN = 0x4000, KIT_LEFT = 0x8000, KIT_RIGHT = 0x2000;
constexpr uint16_t KIT_CONFIRM = 0x0020, KIT_CANCEL = 0x0040;

class StoryGameWorld {
public:
    // The order matters: the drive prefix must point at the temporary directory before the tables
    // load, and the mode must be set before the thread that dispatches it exists.
    explicit StoryGameWorld(uint16_t mode) {
        gameloop_reset_world();
        EXPECT_TRUE(tbl_write_sample_tables(dir_.path()));
        g_drive_prefix = dir_.path() + "/";
        EXPECT_EQ(app_load_program_tables(), nullptr);
        std::memset(&g_game_state, 0, sizeof g_game_state);
        std::memset(&g_subscreen, 0, sizeof g_subscreen);
        sys_close_all_menu_windows();
        g_button_map[7] = KIT_CONFIRM;
        g_button_map[8] = KIT_CANCEL;
        install_sounds();
        g_game_mode = mode;
        g_game_submode = 1;
        plat_create_thread(GAME_THREAD_SLOT, modes_thread);
    }
    // Threads stop before the sound driver and files they use, and the files are closed while dir_
    // still exists, since members are destroyed after this body.
    ~StoryGameWorld() {
        plat_reset_threads();
        sys_reset_sound_driver();
        plat_close_all_files();
        g_drive_prefix.clear();
    }

    // The returned trace is overwritten by the next pass.
    const std::vector<std::string>& pass(uint16_t held = 0) {
        kit_hold_pad(held);
        ++pass_;
        trace_ = gameloop_pass();
        // Channel c stands for sound 256 + c, so sounds of one pass are noted in channel order,
        // not in the order they started, and the flash comes last.
        for (int c = 0; c < MENU_CUES; c++)
            if (g_sound_channels[c]) sounds_.push_back({pass_, static_cast<uint16_t>(256 + c)});
        if (g_sound_channels[MENU_CUES]) sounds_.push_back({pass_, 512});
        // Without this a sound still playing would be noted again in the next pass.
        sys_stop_sound_effects();
        return trace_;
    }
    // The release pass makes the next tap of the same button a new press.
    void tap(uint16_t button) {
        pass(button);
        pass(0);
    }
    // Tests before each pass, so a condition that already holds costs none, and once more after
    // the last.
    bool run_until(const std::function<bool()>& done, int limit = 300) {
        for (int i = 0; i < limit; i++) {
            if (done()) return true;
            pass();
        }
        return done();
    }
    // The sounds of the passes from `from` on, in order.
    std::vector<uint16_t> sounds(int from = 0) const {
        std::vector<uint16_t> out;
        for (const auto& [p, id] : sounds_)
            if (p >= from) out.push_back(id);
        return out;
    }
    int pass_number() const { return pass_; }
    // Gives the first matching pass, or -1 if the sound did not start.
    int sound_pass(uint16_t id, int from = 0) const {
        for (const auto& [p, s] : sounds_)
            if (s == id && p >= from) return p;
        return -1;
    }

private:
    static constexpr int MENU_CUES = 16;
    static void modes_thread() {
        for (;;) {
            dispatch(g_game_mode_table, g_game_mode);
            plat_thread_sleep(1);
        }
    }
    void install_sounds() {
        plat_init_sound(nullptr);
        SoundBankBuilder menus;
        menus.sample(0, wave_image(16));
        // Each cue gets a channel of its own, which is how pass tells the sounds apart.
        for (int c = 0; c < MENU_CUES; c++) menus.cue(c, {sound_voice(0, static_cast<uint32_t>(c), true)});
        menus.install(1);
        SoundBankBuilder flash;
        flash.sample(0, wave_image(16));
        // Channel 16, the first one after the menu cues.
        flash.cue(0, {sound_voice(0, MENU_CUES, true)});
        flash.install(2);
        sys_stop_sound_effects();
    }

    TempDir dir_;
    int pass_ = 0;
    std::vector<std::string> trace_;
    std::vector<std::pair<int, uint16_t>> sounds_;
};
