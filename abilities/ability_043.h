// Abilities 43 and 153: rings fly through the target while it pulses; 43 also changes its stat.
// The rings live in the module's own pool, which the launcher runs after its state.
#pragma once

#include <cstdint>

#include "battle/flow/battle_tasks.h"

constexpr int ABL_043_RING_COUNT = 64;

extern BattleTask g_abl_043_rings[ABL_043_RING_COUNT];

// The first free ring record, marked in use; 255 when all 64 are.
uint8_t abl_043_ring_alloc();
// The record handler, run with the record current.
void abl_043_ring_run();
// Pushes the matrix the current ring is drawn with; the caller pops it.
void abl_043_ring_matrix();
