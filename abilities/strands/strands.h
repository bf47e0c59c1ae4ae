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

// The single target's record; a group code, which names no one combatant, gives the record the
// battle named as its target (possibly none).
ObjectHead* abl_strands_target();

// A semi-transparent ground fan under the current matrix: 16 triangles (a = 256 .. 4096) from
// the centre in `centre` to `radius` in `rim`, each after an additive draw mode, all linked at
// the map row of the current task + 2.
void abl_strands_ground_fan(int32_t radius, const uint8_t (&centre)[3], const uint8_t (&rim)[3]);

// 95's whirl jitter: seven rows of eight values in -15..15, filled at each start.
extern int8_t g_abl_095_jitter[56];
