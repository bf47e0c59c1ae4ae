// Committing drawing packets into the eight layers.
#pragma once

#include <cstdint>

// Links the packet just written at g_prim_cursor into `layer` (7 drawn first, 0 last; in commit
// order within a layer) and moves the cursor past its `size` bytes. A packet that would reach
// the commit limit of the frame's packet buffer is dropped and the cursor stays.
void sys_commit_primitive(uint8_t layer, uint8_t size);

struct RectI16;
// Writes a draw-mode packet (texture page word, dither flag, texture window or none) at the
// cursor and commits it to `layer`: the packets committed after it in that layer use its page.
void sys_commit_draw_mode(uint8_t layer, uint16_t texture_page, int dither = 0, const RectI16* window = nullptr);
