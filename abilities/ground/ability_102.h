// Abilities 102 and 204: a travelling sine wave through the corner heights of a strip of map
// cells on the targets' side, with everything standing on it riding along. The renderer's half
// of the interface is g_ground_wave (field/map/cell_objects.h): its flags hold the strip's side,
// its origin the strip's first cell and its cells the displacement before each frame's step.
#pragma once

#include <cstdint>

#include "field/map/cell_objects.h"

constexpr int ABL_WAVE_ROWS = 16;
constexpr int ABL_WAVE_COLUMNS = 14;

// Accumulated displacement of the tracked corner of each strip cell (rows 0..15, columns 0..13
// used).
extern int8_t g_abl_wave_shift[GROUND_WAVE_ROWS][GROUND_WAVE_COLUMNS];
// 1 when enemies above the ground keep their own height (formations 28, 35, 47, 52).
extern uint8_t g_abl_wave_keep_heights;
// Heights over the ground at the start (high halves): party members and enemies at their battle
// places, actors and kind-23 effect objects under themselves; the enemies' own heights.
extern int16_t g_abl_wave_party_lift[3];
extern int16_t g_abl_wave_enemy_height[8];
extern int16_t g_abl_wave_enemy_lift[8];
extern int16_t g_abl_wave_actor_lift[30];
extern int16_t g_abl_wave_extra_lift[4];
extern int16_t g_abl_wave_effect_lift[20];
