// Driving the camp menu frame by frame without the game loop: each frame presses the given
// buttons, runs the camp menu and then the menu windows into a fresh packet list, as the camp
// mode's frame does.
#pragma once

#include <cstdint>
#include <initializer_list>

constexpr uint16_t CAMP_TEST_CONFIRM = 0x0020;  // the button map's confirm and cancel words
constexpr uint16_t CAMP_TEST_CANCEL = 0x0040;

// A cleared game state, sub-screen state, windows and threads in the camp mode's frame step
// (sub-state 1, camp screen 0); the field party and the battle group are `ids` (at most three),
// each with its record present and full HP.
void camp_frames_reset(std::initializer_list<uint8_t> ids = {0});
// One frame with `pressed` newly pressed.
void camp_frame(uint16_t pressed = 0);
// `n` frames without a press.
void camp_frames(int n);
