// The battle request and the enemy party: the formation's enemies or the random encounter's
// turned into enemy combatants at battle start, their name panels, the enemy-seen bits and the
// field actors that stand for a scripted battle's enemies on the map.
#pragma once

#include <cstdint>

#include "battle/actors/enemy_records.h"

struct FieldActor;

// The area's enemy file: "ENEMY000.DAT" is file 349, one per area.
constexpr int DAT_FIRST_ENEMY_FILE = 349;
constexpr uint8_t FIELD_ACTOR_KIND_ENEMY = 7;

// The area's data, read through bounds: ids past the eight records answer null.
const EnemyData* btl_enemy_data(uint8_t id);
// Entry `index` of group row `row`; 255 outside the table.
uint8_t btl_enemy_group_entry(uint8_t row, uint8_t index);

void btl_setup_enemies();
void btl_setup_random_enemies();
void btl_setup_scripted_enemies();
void btl_setup_formation_enemies();
void btl_spawn_encounter_enemy(uint8_t slot, uint16_t enemy_data, uint32_t x, uint32_t z);
void btl_spawn_formation_enemy(uint8_t list_index, uint8_t slot, uint8_t enemy_data);
void btl_copy_enemy_data(uint8_t slot, uint8_t enemy_data);
void btl_set_enemy_effect_offsets(uint8_t slot, uint16_t enemy_data);
void btl_build_enemy_name_list();
void btl_clear_enemy_slots();

bool btl_enemy_seen(uint16_t n);
void btl_mark_enemy_seen(uint16_t n);

// For the scripted-battle routines.
uint8_t btl_find_enemy_data(uint8_t seen_index);
FieldActor* btl_field_enemy_actor(uint8_t list_index);
uint8_t btl_field_enemy_actor_index(uint8_t list_index);
void btl_show_field_enemy_actor(uint8_t list_index);
void btl_copy_to_field_enemy_actor(uint8_t list_index, const ObjectHead* record, uint8_t mode);
void btl_remove_field_enemy_actor(uint8_t list_index);

// The scripted formation's set-up routine (entry f of the scripted-battle table): installs the
// battle hooks and adjusts the enemies.
void btl_run_formation_setup(uint8_t formation);
