// The private records of the screen beam modules: 123's sparks, 124's bolts and rings, 120's ring
// ages.
#pragma once

#include <cstdint>

#include "battle/flow/battle_tasks.h"

constexpr int ABL_POOL_123_COUNT = 90;
constexpr int ABL_POOL_124_COUNT = 64;
extern BattleTask g_abl_pool_123[ABL_POOL_123_COUNT];
extern BattleTask g_abl_pool_124[ABL_POOL_124_COUNT];
// 120's six ring ages, shared by the rings round every enemy.
extern uint8_t g_abl120_ring_age[6];
