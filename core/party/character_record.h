// The record of one of the eight characters. It is part of the game state and so of every save
// file: the byte layout is fixed and checked here.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int CHARACTER_RECORD_COUNT = 8;
constexpr int CHARACTER_NAME_SIZE = 9;       // glyph code, zero-terminated
constexpr int ABILITY_LIST_KINDS = 4;
constexpr int ABILITY_LIST_SIZE = 10;

// Status bits the core itself tests; the others belong to the battle rules.
enum : uint16_t {
    CHAR_STATUS_LOW_HP = 0x2000,  // HP below a quarter of max HP
    CHAR_STATUS_DOWN = 0x4000,
};

// Roster bits.
enum : uint8_t {
    ROSTER_PRESENT = 0x01,
    ROSTER_KEPT = 0x02,       // may not leave or be swapped out of the party
    ROSTER_REVIVED = 0x04,    // cleared at battle end when a downed member is revived
};

// A 32-byte stat block; a record holds the current block and the base block in this layout.
struct CharacterStats {
    uint16_t max_hp;
    uint16_t max_ap;
    uint16_t attack;          // stat 1, raised by the weapon
    uint16_t defence;         // stat 2, raised by armour
    uint16_t agility;         // stat 3, lowered by the weight of every piece of equipment
    uint16_t wisdom;          // stat 4
    uint16_t stat5;
    uint8_t gauge_max;        // stat 6, 0..99: the margin byte's maximum
    uint8_t attribute_levels[9];  // 0..6; 7 = a special fixed level
    uint8_t resistances[5];       // 0..100
    uint8_t spare[3];
};
static_assert(sizeof(CharacterStats) == 32);
static_assert(offsetof(CharacterStats, max_ap) == 2);
static_assert(offsetof(CharacterStats, attack) == 4);
static_assert(offsetof(CharacterStats, defence) == 6);
static_assert(offsetof(CharacterStats, agility) == 8);
static_assert(offsetof(CharacterStats, wisdom) == 10);
static_assert(offsetof(CharacterStats, stat5) == 12);
static_assert(offsetof(CharacterStats, gauge_max) == 14);
static_assert(offsetof(CharacterStats, attribute_levels) == 15);
static_assert(offsetof(CharacterStats, resistances) == 24);
static_assert(offsetof(CharacterStats, spare) == 29);

struct CharacterRecord {
    uint8_t name[CHARACTER_NAME_SIZE];
    uint8_t character_id;
    uint8_t level;            // 1..99
    uint8_t roster;           // ROSTER_* bits
    uint32_t experience;
    uint16_t status;          // CHAR_STATUS_* and the battle rules' bits
    uint8_t weapon;           // item ids, 0 = none
    uint8_t armour[3];
    uint8_t accessories[2];
    uint16_t hp;
    uint16_t ap;
    uint8_t margin;           // the battle gauge, written at battle end
    uint8_t boost_bits;       // bits 0-4 attribute levels 0-4, bits 5-7 levels 6-8
    uint8_t knockout_count;   // 0..9, each point takes a tenth of base max HP
    uint8_t teacher;          // 255 = none
    CharacterStats current;
    CharacterStats base;
    uint8_t abilities[ABILITY_LIST_KINDS][ABILITY_LIST_SIZE];  // ability numbers, 0 = empty
    uint8_t apprentice_level; // the level at which the character became a pupil
    int8_t growth[6];         // added to the level-up gains of max HP, max AP and stats 1..4
    uint8_t spare[21];
};
static_assert(sizeof(CharacterRecord) == 164);
static_assert(offsetof(CharacterRecord, character_id) == 9);
static_assert(offsetof(CharacterRecord, level) == 10);
static_assert(offsetof(CharacterRecord, roster) == 11);
static_assert(offsetof(CharacterRecord, experience) == 12);
static_assert(offsetof(CharacterRecord, status) == 16);
static_assert(offsetof(CharacterRecord, weapon) == 18);
static_assert(offsetof(CharacterRecord, armour) == 19);
static_assert(offsetof(CharacterRecord, accessories) == 22);
static_assert(offsetof(CharacterRecord, hp) == 24);
static_assert(offsetof(CharacterRecord, ap) == 26);
static_assert(offsetof(CharacterRecord, margin) == 28);
static_assert(offsetof(CharacterRecord, boost_bits) == 29);
static_assert(offsetof(CharacterRecord, knockout_count) == 30);
static_assert(offsetof(CharacterRecord, teacher) == 31);
static_assert(offsetof(CharacterRecord, current) == 32);
static_assert(offsetof(CharacterRecord, base) == 64);
static_assert(offsetof(CharacterRecord, abilities) == 96);
static_assert(offsetof(CharacterRecord, apprentice_level) == 136);
static_assert(offsetof(CharacterRecord, growth) == 137);
static_assert(offsetof(CharacterRecord, spare) == 143);
