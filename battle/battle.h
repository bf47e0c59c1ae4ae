// The battle system as the game loop and the story scenes reach it.
#pragma once

#include <cstdint>

#include "battle/flow/battle_state.h"

// Game mode 5's frame routine while the battle runs: one flow step, then every battle object
// and the draw pass.
void btl_frame();
// A scripted battle with formation `formation`, asked for by story scenes and area code after
// they have placed the party.
void btl_request_battle(uint8_t formation);
// The current object's looping animation step, its answer passed on.
bool btl_loop_animation();
// 16.16 `value` to a whole number: its upper half, plus 1 when there is a fraction and `sign`
// is not negative (offsets scaled by a sprite's scale round away from the origin that way).
// Inline, so that field code using it does not pull the battle objects in.
inline int16_t btl_fixed_ceil(int32_t value, int32_t sign) {
    const int16_t whole = static_cast<int16_t>(value >> 16);
    return static_cast<int16_t>((value & 0xFFFF) != 0 && sign >= 0 ? whole + 1 : whole);
}
