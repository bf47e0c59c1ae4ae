// Menu key repeat on pad 1.
#pragma once

#include <cstdint>

extern uint16_t g_pad_repeat_latch;  // the buttons held when the repeat was last armed
extern uint16_t g_pad_repeat_delay;  // frames to the next repeat

// The pad-1 buttons that count as pressed this frame. A non-zero `restart` (callers pass the
// newly pressed buttons they care about) answers the held buttons at once and arms a repeat
// after 12 frames; held, they repeat every 3 frames after that.
uint16_t sys_pad_repeat(uint16_t restart);
