// The game house's programs a frame at a time: a community of its own, the game's music files,
// the pad held frame by frame; the test closes the messages and ends the fades.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/community/game_house.h"
#include "field/field.h"
#include "menus/menu_input.h"
#include "support/builders/silent_mpeg.h"
#include "support/doubles/text_doubles.h"
#include "support/files/temp_dir.h"
#include "support/kits/pad_kit.h"
#include "tests/extras/community/commu_fixture.h"

// Drives event routine 23 without a main loop. start puts it at a program's first frame; frame
// sets the pad, begins a new text trace, runs the routine once and returns what was drawn, and
// press and run_until are built on it. The helpers end no fade, so a test clears g_fade_busy
// itself, just as it calls close for a message.
constexpr uint16_t GAME_CONFIRM = 0x20, GAME_CANCEL = 0x40;

class GameHouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.enter();
        const std::vector<uint8_t> m = silent_frames(4);
        for (const char* music : {"BGM/040.DAT", "BGM/148.DAT", "BGM/103.DAT"}) dir_.write(music, std::string(m.begin(), m.end()));
        sys_reset_sound_driver();
        // The constructor zeroes g_game_state, so it comes before the settings below.
        CommuBuilder w(400, 180, 180);
        g_button_map[MENU_BUTTON_CONFIRM] = GAME_CONFIRM;
        g_button_map[MENU_BUTTON_CANCEL] = GAME_CANCEL;
        g_pad1 = {};
        g_pad_repeat_latch = g_pad_repeat_delay = 0;
        g_mode_request = 0;
        g_commu_talk_object = nullptr;
        g_field_flags = 0;
        g_inventory = Inventory{};
    }
    // dir_ is destroyed after this call, so the driver is reset while the music files still exist.
    void TearDown() override {
        sys_reset_sound_driver();
        g_fade_busy = 0;
    }
    // Routine 23 at its program's first frame.
    static void start(uint8_t program) {
        g_mode_request = 0;
        g_commu_game_work = {};
        g_event_routine = 23;
        g_event_routine_state = 2;
        g_event_routine_param = program;
        std::memset(g_commu_work, 0, sizeof g_commu_work);
    }
    static std::vector<std::string> frame(uint16_t held = 0) {
        kit_hold_pad(held);
        text_frame_begin();
        evt_run_global_event_routine();
        return text_frame_trace();
    }
    // The second frame releases the keys, so pressing the same key twice counts as two presses.
    static void press(uint16_t keys) {
        frame(keys);
        frame(0);
    }
    static void press_times(uint16_t key, int n) {
        for (int i = 0; i < n; ++i) press(key);
    }
    static void close() { g_mode_request = 0; }
    // The condition is tested before a frame is run, so one that already holds costs no frame, and
    // once more after the last. The frames hold no keys.
    static bool run_until(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    TempDir dir_;
};
