// Abilities 220 and 221: a summoned sprite stands over the battlefield centre and the ground
// quakes three times, throwing rings of dust squares.
#pragma once

#include "battle/flow/battle_tasks.h"

constexpr int ABL_220_POOL_SIZE = 64;

// The dust squares, run by the launcher after each of its states; cleared when it starts.
extern BattleTask g_abl_pool_220[ABL_220_POOL_SIZE];
