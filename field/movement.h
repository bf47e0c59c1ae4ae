// Movement primitives of field objects.
#pragma once

#include <cstdint>

#include "field/move_script_state.h"

// Begins one half-cell step of g_current_object in `facing` as a move-script step of `state`:
// its speed index picks the frames, and the velocity (and, unless the state keeps its height,
// the vertical speed toward the ground there) is set; the object is marked moving.
void fld_begin_script_step(MoveScriptState* state, uint8_t facing);
