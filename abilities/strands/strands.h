// The pillar, petal-ring, shard, strand and helix modules: their private pools and the group
// centring they share.
#pragma once

#include <cstdint>

#include "battle/flow/battle_tasks.h"

constexpr int ABL_093_POOL_COUNT = 32;
extern BattleTask g_abl_093_pool[ABL_093_POOL_COUNT];

// The index of the first free record of the pool, now in use and owned by the current task; 255
// when none is free.
uint8_t abl_093_pool_alloc();

// The current task at the mean of the present members of the target group (enemies when the
// target code has bit 0x40, the party otherwise), x and z averaged in view units; with nobody
// present it keeps its position.
void abl_093_center_on_targets();
