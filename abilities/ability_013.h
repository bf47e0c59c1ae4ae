// Ability 13, the slash arcs: a pair of glowing ribbons swings at the target four times, each
// swing bursting into sparks of the module's own pool, then the target's stat changes.
#pragma once

#include <cstdint>

#include "battle/flow/battle_tasks.h"

constexpr int ABL_013_SPARK_COUNT = 64;

// The sparks, run by the launcher after its state every frame.
extern BattleTask g_abl_013_sparks[ABL_013_SPARK_COUNT];

// The first free spark record, marked in use; 255 when all 64 are.
uint8_t abl_013_spark_alloc();
