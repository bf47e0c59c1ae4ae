// Abilities 106 and 208 (and item 19 of the items): a ring of 96 four-pointed stars on three
// rings closes in on the target, spins and rises away. The stars are private records the
// launcher steps itself.
#pragma once

#include <cstddef>
#include <cstdint>

struct AblStarRecord {
    uint8_t flags;        // bit 0 in use
    uint8_t state;        // always 0
    uint8_t substate;     // 0 wait, 1 close in, 2 spin, 3 rise and fade
    uint8_t spin;         // 0..7, added turn of the star (128 units a step)
    uint8_t index;        // 0..95: ring index >> 5, place on the ring index & 31
    uint8_t red;          // colour factors
    uint8_t green;
    uint8_t blue;
    uint8_t spin_frames;  // frames of the spin
    uint8_t brightness;   // 0..16
    uint8_t delay;        // start delay; later the rise speed
    uint8_t phase;        // twinkle phase
    int16_t radius;       // distance from the centre
    int16_t angle;        // place on the ring
    int32_t x;            // 16.16
    int32_t z;
    int32_t height;       // 16.16; the high half is drawn
    uint32_t owner;       // the launcher (an owner code)
};
static_assert(sizeof(AblStarRecord) == 32);
static_assert(offsetof(AblStarRecord, radius) == 12);
static_assert(offsetof(AblStarRecord, x) == 16);
static_assert(offsetof(AblStarRecord, owner) == 28);

constexpr int ABL_106_STAR_COUNT = 96;

extern AblStarRecord g_abl106_stars[ABL_106_STAR_COUNT];
// The star being run.
extern AblStarRecord* g_abl106_star_current;

// The current star's step and drawing (its launcher is g_battle_task_owner).
void abl_106_star_run();
