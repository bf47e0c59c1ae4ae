// Abilities 226 and 227: a large sprite comes down at a slant beside the targets, trailing rings,
// and bursts into 32 glowing debris squares.
#pragma once

#include "battle/flow/battle_tasks.h"

constexpr int ABL_226_POOL_SIZE = 48;

// The sprite's rings and the launcher's debris, run by the launcher after each of its states
// (debris may outlive the sprite); cleared when it starts.
extern BattleTask g_abl_pool_226[ABL_226_POOL_SIZE];
