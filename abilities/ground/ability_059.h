// Ability 59: a twister of sixteen rising spiral bands on the opposing side, circled by
// twenty-four sparks.
#pragma once

#include "battle/flow/battle_tasks.h"

constexpr int ABL_SPARK59_COUNT = 24;

// The sparks, run by the launcher after its state; cleared when it starts.
extern BattleTask g_abl_spark59_pool[ABL_SPARK59_COUNT];
