// The recording double of area 189's ground height (fx_ground_height_blocks) until it lands:
// each call's position, and the height that g_ground_blocks_answer gives (null: 0).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

extern std::vector<std::pair<int32_t, int32_t>> g_ground_blocks_calls;
extern int32_t (*g_ground_blocks_answer)(int32_t x, int32_t z);
