// The game's random generator: the C library's linear congruential generator, never seeded.
// Game code uses plat_rand, never the C library's rand, so runs are the same everywhere.
#pragma once

#include <cstdint>

constexpr int PLAT_RAND_MAX = 0x7FFF;

extern uint32_t g_rand_state;

// state = state * 214013 + 2531011; answers bits 16 to 30 (0..32767).
int plat_rand();
// Back to the state at program start (1); for tests.
void plat_rand_reset();
