// Abilities 46 and 47 (launchers 62 and 63, one code): an emitter at the caster streams
// wobbling puffs to the target group; the puffs live in the module's own pool, which the
// launcher runs after its state.
#pragma once

#include <cstdint>

#include "battle/flow/battle_tasks.h"

constexpr int ABL_046_PUFF_COUNT = 48;

extern BattleTask g_abl_046_puffs[ABL_046_PUFF_COUNT];

// The first free puff record, marked in use; 255 when all 48 are.
uint8_t abl_046_puff_alloc();
// The record handler, run with the record current and its emitter as owner.
void abl_046_puff_run();
// Pushes the matrix of the puff's ground shadow; the caller pops it.
void abl_046_puff_matrix();
void abl_046_draw_puff();
