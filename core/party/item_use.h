// Using a category-0 item outside battle, and raising levels from experience points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/data/area_state.h"

// Result codes of item use: the caller uses up one item on USED and USED_AT_CAP.
enum : uint8_t {
    ITEM_USED = 0,
    ITEM_NOT_USABLE = 2,
    ITEM_NO_EFFECT = 3,
    ITEM_USED_AT_CAP = 4,
};

using ItemUseFn = uint8_t (*)(int target, bool battle);
constexpr int ITEM_USE_ROUTINES = 34;
extern const ItemUseFn sys_item_use_handlers[ITEM_USE_ROUTINES];

// target: a character record index, or with `battle` a party actor index.
uint8_t sys_use_item(int target, uint8_t item_id, bool battle);
// The use routine of a category-0 item (an index into sys_item_use_handlers); 0, the routine of
// no use, for an id past the table.
uint8_t sys_item_use_routine(uint8_t item_id);

// One row per character record and level: row index = record x 99 + level.
struct LevelTableRow {
    uint16_t experience;  // needed to go from this level to the next; 0 in row 0
    uint8_t  hp_gain;     // base max HP
    uint8_t  ap_gain;     // base max AP
    uint8_t  stat12_gain; // high nibble stat 1, low nibble stat 2
    uint8_t  stat34_gain; // high nibble stat 3, low nibble stat 4
    uint8_t  abilities[2];  // learned on leaving this level, 0 none
};
static_assert(sizeof(LevelTableRow) == 8);
static_assert(offsetof(LevelTableRow, abilities) == 6);

constexpr int LEVEL_ROWS_PER_RECORD = 99;
constexpr const char* LEVEL_TABLE_FILE = "TABLES\\LEVEL.TBL";

// Records 0..6 always; the file may also carry record 7's rows.
extern LevelTableRow g_level_table[8 * LEVEL_ROWS_PER_RECORD];
extern int g_level_table_records;

const char* sys_load_level_table();

// Raises the record's level to what its experience reaches. A record without rows in the level
// table is left alone.
void sys_apply_level_up(int record_index);

// What sys_apply_level_up would do now: the levels gained (0 when none, or without rows), and the
// rise of base stat n (1..6: max HP, max AP, attack, defence, agility, wisdom) over them.
int sys_levels_to_gain(int record_index);
int sys_level_up_gain(int record_index, int n);

// Sum of the experience steps of rows 0..level-1: the points that reach `level`. 0 for level 0;
// SYS_NO_LEVEL above 99 and for a record without rows in the level table.
constexpr uint32_t SYS_NO_LEVEL = 0xFFFFFFFF;
uint32_t sys_exp_for_level(int record_index, int level);
