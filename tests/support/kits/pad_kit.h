// Holding buttons on pad 1 for one frame, as the frame loop reads the pads: `held` becomes the
// held word and the buttons not held the frame before become newly pressed.
#pragma once

#include <cstdint>

#include "platform/input.h"

inline void kit_hold_pad(uint16_t held) {
    g_pad1.previous = g_pad1.now;
    g_pad1.now = held;
    g_pad1.pressed = static_cast<uint16_t>((g_pad1.previous ^ held) & held);
}
