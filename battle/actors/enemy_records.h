// The enemy side's records: the area's enemy definitions (EnemyData, area data read through a
// bounded view), the random-encounter spots the field fills (EncounterSlot) and the eight enemy
// combatants of a battle (EnemyCombatant, addressed by byte by the behaviours and effects).
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/flow/battle_state.h"
#include "core/party/character_record.h"
#include "field/party/combatant_action.h"
#include "field/objects/object_head.h"

constexpr int ENEMY_DATA_COUNT = 8;
constexpr int ENEMY_GROUP_ROWS = 8;
constexpr int ENEMY_GROUP_ROW_SIZE = 9;   // eight EnemyData ids (255 none), one byte not read
constexpr uint8_t ENEMY_NONE = 255;
constexpr int ENCOUNTER_SLOT_COUNT = 8;
// The area's enemy group table sits right before its eight EnemyData records.
constexpr uint32_t DATA_ENEMY_GROUPS = 0xC2000;

// The percentages of a stat block as the battle rules read them (the core keeps them in the
// block's resistance bytes 1..4).
inline uint8_t& stat_counter_pct(CharacterStats& s) { return s.resistances[1]; }
inline uint8_t& stat_critical_pct(CharacterStats& s) { return s.resistances[2]; }
inline uint8_t& stat_evade_pct(CharacterStats& s) { return s.resistances[3]; }
inline uint8_t& stat_hit_pct(CharacterStats& s) { return s.resistances[4]; }

struct EnemyData {
    uint8_t name[12];           // game text
    uint8_t seen_index;         // enemy-seen bit; also the kind for the name panels
    uint8_t enemy_class;
    uint8_t action_pattern;
    uint8_t unused_0f[3];
    uint16_t capability;
    uint16_t money;
    uint16_t experience;
    uint16_t level;
    uint16_t sprite_sheet;      // 717 and 737 are drawn semi-transparent
    uint8_t abilities[8];
    uint16_t max_hp;
    uint16_t max_ap;
    uint16_t attack;
    uint16_t defence;
    uint16_t agility;
    uint16_t wisdom;
    uint8_t drops[2][4];
    uint8_t conditions[4][16];
    int8_t effect_offsets[4];   // a, b, c, d
    uint8_t attribute_levels[9];
    uint8_t initial_status;
    uint8_t footprint;
    uint8_t screen_height;      // numbers and markers above the enemy are raised by it
    uint8_t species;
    uint8_t attack_effect;
    uint8_t cast_a;
    uint8_t cast_b;
};
static_assert(sizeof(EnemyData) == 140);
static_assert(offsetof(EnemyData, capability) == 0x12);
static_assert(offsetof(EnemyData, sprite_sheet) == 0x1A);
static_assert(offsetof(EnemyData, abilities) == 0x1C);
static_assert(offsetof(EnemyData, max_hp) == 0x24);
static_assert(offsetof(EnemyData, wisdom) == 0x2E);
static_assert(offsetof(EnemyData, drops) == 0x30);
static_assert(offsetof(EnemyData, conditions) == 0x38);
static_assert(offsetof(EnemyData, effect_offsets) == 0x78);
static_assert(offsetof(EnemyData, attribute_levels) == 0x7C);
static_assert(offsetof(EnemyData, initial_status) == 0x85);
static_assert(offsetof(EnemyData, cast_b) == 0x8B);

struct EncounterSlot {
    uint8_t used;
    uint8_t enemy_data;
    uint8_t unused_2[2];
    uint32_t x;  // 16.16 map units
    uint32_t z;
};
static_assert(sizeof(EncounterSlot) == 12);
static_assert(offsetof(EncounterSlot, x) == 4);

// The head's byte after the sub-states holds the combatant id, for party actors and enemies alike.
inline uint8_t& btl_combatant_id_byte(ObjectHead& head) { return head.slot; }

struct EnemyCombatant {
    ObjectHead head;
    uint8_t name[12];
    uint8_t seen_index;
    uint8_t enemy_class;
    uint8_t action_pattern;
    uint8_t details_known;      // the name panel shows the HP gauge only when 1
    uint16_t capability;
    uint16_t status;            // high byte bit 0x40: out of action
    uint16_t money;
    uint16_t experience;
    uint16_t level;
    uint16_t sprite_sheet;
    uint8_t abilities[8];
    uint16_t hp;
    uint16_t ap;
    uint8_t drops[2][4];
    CharacterStats stats;       // effective
    CharacterStats base;
    uint8_t enemy_data;
    uint8_t condition_bits;     // bit k: condition record k is active
    int8_t effect_offset_x;
    int8_t effect_offset_y;
    uint32_t callback;          // scripted-battle callback: index of its routine, 0 none
    uint32_t cue_table;         // species cue table: g_data_image offset
    uint32_t animation_table;   // animation index table: g_data_image offset
    uint8_t species;
    uint8_t attack_effect;
    uint8_t unused_20a[2];
    CombatantAction action;
    uint32_t condition;         // per round
    uint32_t flags;             // per battle
    int8_t modifiers[8];
    uint8_t unused_224[2];
    uint8_t round_counter_1;
    uint8_t round_counter_2;
    uint8_t boost_1;
    uint8_t boost_2;
    int8_t number_offset_x;     // where numbers and sparks stand over the enemy
    int8_t number_offset_y;
};
static_assert(sizeof(EnemyCombatant) == 296);
static_assert(offsetof(EnemyCombatant, name) == 128);
static_assert(offsetof(EnemyCombatant, status) == 146);
static_assert(offsetof(EnemyCombatant, hp) == 164);
static_assert(offsetof(EnemyCombatant, stats) == 176);
static_assert(offsetof(EnemyCombatant, base) == 208);
static_assert(offsetof(EnemyCombatant, enemy_data) == 240);
static_assert(offsetof(EnemyCombatant, effect_offset_x) == 242);
static_assert(offsetof(EnemyCombatant, callback) == 244);
static_assert(offsetof(EnemyCombatant, species) == 256);
static_assert(offsetof(EnemyCombatant, action) == 260);
static_assert(offsetof(EnemyCombatant, condition) == 272);
static_assert(offsetof(EnemyCombatant, modifiers) == 280);
static_assert(offsetof(EnemyCombatant, round_counter_1) == 290);
static_assert(offsetof(EnemyCombatant, number_offset_x) == 294);

extern EnemyCombatant g_enemy_combatants[ENEMY_COMBATANTS];
extern EncounterSlot g_encounter_slots[ENCOUNTER_SLOT_COUNT];
// The enemy whose behaviour is running (the enemy runner sets it).
extern EnemyCombatant* g_enemy_current;
