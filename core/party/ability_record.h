// Ability definitions: 228 records, index = ability number, record 0 empty. Program data, read
// with the battle system's tables; the character rules, the window toolkit and the panels read
// it too, so the records and their accessor live here.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int ABILITY_COUNT = 228;

struct AbilityRecord {
    uint8_t  name[16];     // glyph code
    uint8_t  usage;        // bit 0 usable on the field, bit 1 in battle; the rest choose targets
    uint8_t  category;     // low 2 bits: the ability list it belongs to
    uint8_t  ap_cost;
    uint8_t  power;
    uint16_t element_flags;  // bits 0..8 the elements and conditions; higher bits effect flags
    uint16_t description;    // system text id
};
static_assert(sizeof(AbilityRecord) == 24);
static_assert(offsetof(AbilityRecord, ap_cost) == 18);
static_assert(offsetof(AbilityRecord, element_flags) == 20);
static_assert(offsetof(AbilityRecord, description) == 22);

// Filled by the battle tables' loader (battle/rules/battle_tables.h).
extern AbilityRecord g_ability_records[ABILITY_COUNT];

// The record of an ability number; numbers past the table read as an empty record.
const AbilityRecord* btl_ability_record(int ability);
