// Movement primitives of field objects.
#pragma once

#include <cstdint>

#include "field/move_script_state.h"

// Begins one half-cell step of g_current_object in `facing` as a move-script step of `state`:
// its speed index picks the frames, and the velocity (and, unless the state keeps its height,
// the vertical speed toward the ground there) is set; the object is marked moving.
void fld_begin_script_step(MoveScriptState* state, uint8_t facing);

// Step length by speed index (a step lasts 16 / length frames, 32 / length for facings 2 and 6;
// 0 begins no step) and the unit step of each facing (16.16 per frame, x then z).
constexpr int SPEED_INDEX_COUNT = 9;
extern const uint8_t g_speed_steps[SPEED_INDEX_COUNT];
extern const int32_t g_facing_steps[8][2];
// Frames of one step of length d in `facing`: 0 when d is 0, else at least 1.
int fld_step_frames(uint8_t facing, int d);
