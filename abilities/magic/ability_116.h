// Ability 116: after its own cast animation the caster throws a shower of coloured streaks, eight
// a frame for 120 frames, from a private pool of 128 that its launcher steps.
#pragma once

#include <cstddef>
#include <cstdint>

struct AblStreakRecord {
    uint8_t in_use;  // 1 while the streak lives
    uint8_t life;    // frames left, 16 at the start
    uint8_t unused_2[2];
    int32_t head_x, head_z, head_h;  // front end: 16.16 position and height
    int32_t tail_x, tail_z, tail_h;  // back end
    int32_t step_x, step_z, step_h;  // movement a frame of both ends
    uint8_t head_r, head_g, head_b;
    uint8_t tail_r, tail_g, tail_b;
    uint8_t unused_46[2];
};
static_assert(sizeof(AblStreakRecord) == 48);
static_assert(offsetof(AblStreakRecord, head_x) == 4);
static_assert(offsetof(AblStreakRecord, step_x) == 28);
static_assert(offsetof(AblStreakRecord, head_r) == 40);

constexpr int ABL_116_STREAK_COUNT = 128;

extern AblStreakRecord g_abl116_streaks[ABL_116_STREAK_COUNT];

// Draws every live streak and moves it on; true when any was live.
bool abl_116_step_streaks();
