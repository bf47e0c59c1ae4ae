/*
 * Steps one global state modulo 2^32; from 1, the first draw is 41.
 */
#include "platform/random.h"

uint32_t g_rand_state = 1;

int plat_rand() {
    g_rand_state = g_rand_state * 214013u + 2531011u;
    return static_cast<int>((g_rand_state >> 16) & 0x7FFF);
}

void plat_rand_reset() { g_rand_state = 1; }
