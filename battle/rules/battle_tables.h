// The battle's program tables read from table files: the formation rows, the battle sets and
// the ability records (battle/rules/ability_record.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/rules/ability_record.h"

constexpr int FORMATION_ROW_COUNT = 56;   // row 0 unused: formation 0 is a random encounter
constexpr int BATTLE_SET_COUNT = 41;
constexpr uint16_t BATTLE_MUSIC_KEEP = 255;

constexpr const char* BATTLE_FORMATION_TABLE_FILE = "TABLES\\BTLFORM.TBL";
constexpr const char* BATTLE_SET_TABLE_FILE = "TABLES\\BTLSETS.TBL";
constexpr const char* ABILITY_TABLE_FILE = "TABLES\\ABILITY.TBL";

struct BattleFormation {
    uint8_t mode_flags;   // copied to g_battle_mode_flags by the request
    uint8_t facing;       // battle facing 0..3 of the party side
    uint8_t group_row;    // row of the area's enemy group table, 0..7
    uint8_t battle_set;   // row of the battle-set table
};
static_assert(sizeof(BattleFormation) == 4);

struct BattleSet {
    uint16_t data_file;
    uint16_t music;       // 255 keeps the current music
};
static_assert(sizeof(BattleSet) == 4);

extern BattleFormation g_battle_formations[FORMATION_ROW_COUNT];
extern BattleSet g_battle_sets[BATTLE_SET_COUNT];

// Table loaders of the start-up list: null, or the name of the file that was refused.
const char* btl_load_battle_tables();

// The formation row of an id; row 0 for an id past the table.
const BattleFormation& btl_formation(uint8_t id);
// The battle set of a formation's row; set 0 for a row past the table.
const BattleSet& btl_battle_set(uint8_t row);
