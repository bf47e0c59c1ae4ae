// The party's lasting state: character records and their stat recalculation, party lists, name
// strings, learned abilities and the small value helpers every subsystem uses on stats.
//
// "member" arguments are a character record index on the field, or with `battle` set a party
// actor index, whose copy of the record is changed instead.
#pragma once

#include <cstdint>

#include "core/party/character_record.h"

constexpr int CHARACTER_ID_COUNT = 16;
constexpr int NAME_STRING_COUNT = 32;
constexpr int NAME_STRING_SIZE = 32;

constexpr const char* INITIAL_CHARACTER_TABLE_FILE = "TABLES\\CHARINIT.TBL";
constexpr const char* RESISTANCE_BONUS_TABLE_FILE = "TABLES\\RESBONUS.TBL";

// Character id -> record index.
extern const uint8_t g_character_slot_of_id[CHARACTER_ID_COUNT];
// Texts insert these with text code 7.
extern uint8_t g_name_strings[NAME_STRING_COUNT][NAME_STRING_SIZE];
// Members of the field party, 1..3.
extern uint8_t g_party_count;

// Program tables read from table files.
extern CharacterRecord g_initial_character_records[CHARACTER_RECORD_COUNT];
extern uint8_t g_resistance_bonus[CHARACTER_RECORD_COUNT];

const char* sys_load_character_tables();

// The record behind a member (see above); null when there is none.
CharacterRecord* sys_member_record(int member, bool battle);
// The record of a character id; null for ids outside the map.
CharacterRecord* sys_record_of_id(int character_id);

// Stats.
void sys_recalc_character_stats(CharacterRecord* record);
// Change codes of the previews: 3 higher than now, 2 lower, 0 the same. Reported for stats 1, 2,
// 4 and 3, in that order.
void sys_preview_equip_change(int record_index, int slot, uint8_t new_id, uint8_t flags_out[4],
                              uint16_t values_out[4]);
void sys_preview_equipment(int record_index, const uint8_t ids[6], uint8_t flags_out[4],
                           uint16_t values_out[4]);
void sys_apply_teacher_attributes(CharacterRecord* record);

bool sys_restore_hp(int member, uint16_t amount, bool battle);  // amount 0 fills
bool sys_restore_ap(int member, uint16_t amount, bool battle);
bool sys_clear_status_bits(int member, uint16_t mask, bool battle);

bool sys_add_party_member(uint8_t character_id);
void sys_set_name_string(int slot, int length, const uint8_t* text);

// Abilities.
uint8_t* sys_member_ability_list(int party_position, int kind, bool battle);
uint8_t* sys_ability_list_for(int member, uint8_t ability, bool battle);
bool sys_learn_ability(uint8_t ability, int member, bool to_shared_list, bool battle);
uint8_t sys_count_abilities(int member, int kind, bool battle);  // kind above 3: the shared list
uint8_t sys_ability_cost(int member, uint8_t ability, bool battle);
uint8_t sys_ability_level(uint8_t ability);

// Value helpers.
bool sys_add_capped_999(uint16_t* value, int amount);
bool sys_add_byte_capped_99(uint8_t* value, int amount);
// These two answer the change they applied.
int sys_add_stat_clamped(uint16_t* value, int delta);
int sys_add_clamped(uint16_t* value, int limit, int delta);
bool sys_adjust_attribute_level(uint8_t* level, int delta);
bool sys_add_resistance(uint8_t* value, int delta);

// A new game's eight records from g_initial_character_records, each of the first seven with its
// battle gauge and gauge maximum set from its level.
void sys_init_character_records();
// Clears the resistance bonus of record `index` (0..7), as every start of play does.
void sys_reset_character_bonus(int index);
