// Ability 219: 24 sprites fly from the caster to points on circles round the targets, burst
// there and fade, each over a soft shadow.
#pragma once

#include "battle/flow/battle_tasks.h"

constexpr int ABL_219_POOL_SIZE = 32;

// The sprites, run by the launcher after each of its states; cleared when it starts.
extern BattleTask g_abl_pool_219[ABL_219_POOL_SIZE];
