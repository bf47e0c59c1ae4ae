// Committing drawing packets into the eight layers, and the menu key repeat.
#pragma once

#include <cstdint>

// Links the packet just written at g_prim_cursor into `layer` (7 drawn first, 0 last; in commit
// order within a layer) and moves the cursor past its `size` bytes. A packet that would reach
// the commit limit of the frame's packet buffer is dropped and the cursor stays.
void sys_commit_primitive(uint8_t layer, uint8_t size);

extern uint16_t g_pad_repeat_latch;
extern uint16_t g_pad_repeat_delay;

// The pad-1 buttons that count as pressed this frame. A non-zero `restart` (callers pass the
// newly pressed buttons they care about) answers the held buttons at once and arms a repeat
// after 12 frames; held, they repeat every 3 frames after that.
uint16_t sys_pad_repeat(uint16_t restart);
