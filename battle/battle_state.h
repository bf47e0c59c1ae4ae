// Battle state that other subsystems read.
#pragma once

#include <cstdint>

// Formation id of the current battle; 0 for a random encounter.
extern uint8_t g_battle_formation;

// A row of the battle's formation table (4 bytes), by formation number; row 0 is never used.
struct BattleFormationRow {
    uint8_t mode_flags;   // becomes g_battle_mode_flags
    uint8_t rotation;     // layout rotation 0-3
    uint8_t unused_2;
    uint8_t battle_set;   // index into g_battle_sets
};
static_assert(sizeof(BattleFormationRow) == 4);

// The data file and music of a scripted battle.
struct BattleSetRow {
    uint16_t file;
    uint16_t music;
};
static_assert(sizeof(BattleSetRow) == 4);

// The formation row of `formation` and battle set `set`; null when there is none.
const BattleFormationRow* btl_formation_row(uint8_t formation);
const BattleSetRow* btl_battle_set(uint8_t set);
