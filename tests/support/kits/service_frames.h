// Driving the service screens frame by frame without the game loop: each frame presses the
// given buttons, runs the menu windows' owner (menu_run_service_screen) into a fresh packet
// list, lets a started screen transition end at once and reports a message as finished, as the
// message window does once its text has been read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr uint16_t SERVICE_TEST_CONFIRM = 0x0020;  // the button map's confirm and cancel words
constexpr uint16_t SERVICE_TEST_CANCEL = 0x0040;

struct ServiceFrames {
    std::vector<uint8_t> fades;     // kinds of the transitions started
    std::vector<uint16_t> messages; // system messages opened
    int frames = 0;
    // Runs the menu windows before the screen, as game mode 7's frame does (the message window's
    // own handler then runs too, so screens that wait on messages leave this off).
    bool run_windows = false;
};
extern ServiceFrames g_service_frames;

// A cleared game state, sub-screen state, field actors, windows and threads; confirm 0x20 and
// cancel 0x40 in the button map.
void service_frames_reset();
// One frame with `pressed` newly pressed (and held).
void service_frame(uint16_t pressed = 0);
// Frames without a press until `done` holds, at most `limit`; false when it never did.
bool service_frames_until(const std::function<bool()>& done, int limit = 600);
