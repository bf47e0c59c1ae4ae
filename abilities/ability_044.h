// Ability 44: two homing ribbons drawn from a history of screen points shed sparks on arrival;
// the wide one makes the target flinch.
#pragma once

#include <cstdint>

#include "abilities/ability_trails.h"

constexpr int ABL_044_TRAIL_LENGTH = 32;
constexpr int16_t ABL_044_GAP = ABL_TRAIL_GAP;  // (0xFFFF, 0xFFFF): a gap in the trail

// By the trail task's substep (0 wide, 1 thin).
extern TrailPoint g_abl_044_trails[2][ABL_044_TRAIL_LENGTH];

// Entries param..counter - 1 of the current trail move one place up; the screen position (or a
// gap) goes in at param.
void abl_044_trail_push();
void abl_044_trail_push_gap();
void abl_044_draw_trail_wide();
void abl_044_draw_trail_thin();
void abl_044_draw_spark();
