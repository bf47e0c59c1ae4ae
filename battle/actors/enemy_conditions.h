// The enemies' condition sets: four records of each EnemyData that change the enemy when their
// condition turns true (once per round, when the command input ends) or when a hit of the right
// kind lands (the hit codes). The two evaluators are declared with the command input, which
// calls the first; the enemy hit state calls the second.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/actors/enemy_records.h"

constexpr int ENEMY_CONDITION_RECORDS = 4;

// One record, as it stands in EnemyData::conditions.
struct EnemyConditionRecord {
    uint8_t code;          // 11..39 by round, the hit codes by hit; others never fire
    uint8_t kind;          // change kind 1..7
    uint8_t a;
    uint8_t b;
    uint8_t action_pattern;
    uint8_t unused_5;
    uint16_t caption;      // system text, 0 none
    uint8_t actions[8];    // the new ability list
};
static_assert(sizeof(EnemyConditionRecord) == 16);
static_assert(offsetof(EnemyConditionRecord, caption) == 6);
static_assert(offsetof(EnemyConditionRecord, actions) == 8);

// Record k of an enemy's data, read through the bounded EnemyData view; a code of 0xFF (never
// fires) when the data id names no record.
EnemyConditionRecord btl_enemy_condition_record(const EnemyCombatant& e, int k);

bool btl_condition_active(const EnemyCombatant& e, int k);
void btl_set_condition_active(EnemyCombatant& e, int k, bool on);
// Code 38: the enemy's three other records are active and none of them has code 99.
bool btl_others_active(int k, uint8_t slot);
void btl_apply_condition_record(EnemyCombatant& e, const EnemyConditionRecord& r);
// Change kind 3 (stat k by b tenths) and kind 4 (base attribute level k = b).
void btl_scale_enemy_stat(EnemyCombatant& e, int k, uint8_t b);
void btl_set_enemy_level(EnemyCombatant& e, int k, uint8_t b);
// Keeps the first pending caption of each (enemy kind, text) pair.
void btl_merge_enemy_captions();
