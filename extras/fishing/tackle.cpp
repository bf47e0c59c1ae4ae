// The rods, the lures and the lure action patterns; the tackle in use.
#include "core/data/game_state.h"
#include "extras/fishing/fishing.h"

// By rod id - 46.
const RodRecord g_rod_records[ROD_COUNT] = {
    {8, 0, 50, 0, -1, -2, 3, -3, 15, 15},
    {16, 1, 65, 0, -2, -3, 4, -4, 15, 15},
    {2, 2, 65, 1, -1, -2, 4, -3, 15, 20},
    {20, 0, 95, 1, -2, -3, 5, -5, 10, 10},
    {20, 0, 65, 2, -1, -2, 5, -4, 20, 20},
    {20, 0, 95, 2, -2, -3, 5, -5, 20, 20},
};

// Speeds are 16.16 fixed point, so 4 * H is 0x40000, and a negative factor reverses the direction.
constexpr int32_t H = 0x10000;  // one height unit per frame

// By lure id - 28: idle sink, reel rise, pull rise, sprite, class byte, base level, hold, snag.
const LureRecord g_lure_records[LURE_COUNT] = {
    {-1 * H, 4 * H, 4 * H, 28, 1, 0, 30, 0, 0},
    {-2 * H, 3 * H, 3 * H, 743, 1, 1, 30, 0, 0},
    {-3 * H, 2 * H, 2 * H, 744, 1, 2, 30, 0, 0},
    {-4 * H, 1 * H, 1 * H, 745, 129, 3, 30, 0, 0},
    {0, 0, 0, 534, 2, 0, 30, 8, 0},
    {1 * H, -1 * H, -1 * H, 748, 2, 1, 30, 8, 0},
    {2 * H, -2 * H, -2 * H, 747, 2, 2, 30, 8, 0},
    {4 * H, -2 * H, -2 * H, 746, 130, 3, 30, 8, 0},
    {4 * H, -1 * H, -1 * H, 538, 3, 0, 30, 16, 0},
    {0, 0, 0, 749, 3, 2, 30, 16, 0},
    {4 * H, -1 * H, -1 * H, 750, 3, 1, 30, 16, 0},
    {0, 0, 0, 751, 131, 3, 30, 16, 0},
    {-2 * H, 4 * H, 4 * H, 537, 0, 0, 30, 2, 0},
    {2 * H, -4 * H, -4 * H, 752, 0, 1, 30, 2, 0},
    {-4 * H, 6 * H, 6 * H, 753, 0, 2, 30, 2, 0},
    {2 * H, -4 * H, -4 * H, 754, 128, 3, 30, 2, 0},
    {-2 * H, 1 * H, 4 * H, 536, 132, 3, 30, 0, 0},
    {4 * H, -2 * H, -2 * H, 796, 133, 3, 30, 0, 0},
};

// Both pointers start on the first record, so they can be read before any tackle is selected.
const RodRecord* g_rod_record = &g_rod_records[0];
const LureRecord* g_lure_record = &g_lure_records[0];

// Ids run from the first up to but not including first + count: the six records by id - 46 make
// rods 46 to 51, and the eighteen by id - 28 make lures 28 to 45.
bool mini_rod_equipped() { return g_fishing_rod >= ROD_FIRST && g_fishing_rod < ROD_FIRST + ROD_COUNT; }
bool mini_lure_equipped() { return g_fishing_lure >= LURE_FIRST && g_fishing_lure < LURE_FIRST + LURE_COUNT; }

// Must run after g_fishing_rod or g_fishing_lure changes, since the pointers do not follow the ids
// by themselves. A piece not equipped leaves its pointer on the previous record, and the range
// test keeps the index inside the table: lure 33 takes record 5.
void mini_select_tackle_records() {
    if (mini_lure_equipped()) g_lure_record = &g_lure_records[g_fishing_lure - LURE_FIRST];
    if (mini_rod_equipped()) g_rod_record = &g_rod_records[g_fishing_rod - ROD_FIRST];
}

// Press and rest beats; bit 7 marks the last.
static const uint8_t k_pattern_1[] = {1, 0, 1, 0x80};
static const uint8_t k_pattern_2[] = {1, 1, 0x80};
static const uint8_t k_pattern_3[] = {1, 1, 0, 1, 0x80};
// The last beat here is 1 with the end mark on top, so a reader has to mask bit 7 off before
// taking the beat's value.
static const uint8_t k_pattern_4[] = {1, 1, 0, 0, 1, 0, 0x81};

const LurePattern g_lure_patterns[LURE_PATTERN_COUNT] = {
    {k_pattern_1, sizeof k_pattern_1, 1},
    {k_pattern_2, sizeof k_pattern_2, 2},
    {k_pattern_3, sizeof k_pattern_3, 3},
    {k_pattern_4, sizeof k_pattern_4, 4},
};

FishingState g_fishing_state;
uint8_t g_hooked_fish = FISH_NONE;
uint8_t g_catch_new_record;
