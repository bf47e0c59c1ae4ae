/*
 * Logs the position of each ground height query, then answers it through a function that a test
 * may plug in.
 */
#include "support/doubles/ground_doubles.h"

#include "effects/effects.h"

#define WEAK __attribute__((weak))

std::vector<std::pair<int32_t, int32_t>> g_ground_blocks_calls;
int32_t (*g_ground_blocks_answer)(int32_t x, int32_t z);

WEAK int32_t fx_ground_height_blocks(int32_t x, int32_t z) {
    g_ground_blocks_calls.emplace_back(x, z);
    return g_ground_blocks_answer ? g_ground_blocks_answer(x, z) : 0;
}
