// Ability 53: eight rocks fall about the target group, each landing with a shadow, dust clouds
// and a short shake of the view.
#pragma once

#include "battle/flow/battle_tasks.h"

constexpr int ABL_053_DUST_COUNT = 32;

// The rocks' dust clouds, run by the launcher after its state; cleared when it starts.
extern BattleTask g_abl_053_dust[ABL_053_DUST_COUNT];
