// Fixtures for the free-walk checks and random battles: an AREAS.TBL loaded from a builder (the
// encounter regions live only in the loaded table), the placement grid, the encounter table,
// enemy records and the field camera the battle view starts from.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "support/kits/field_kit.h"

// Writes the table into a temporary folder and loads it; false when it was refused.
bool kit_load_areas(const AreaTableBuilder& b);
// Every area with one region of `kind` over the whole map.
AreaTableBuilder kit_areas_with_encounters(uint8_t kind);

// Placement-grid value of every cell of the open map, or of one cell.
void kit_placement_grid(uint8_t value);
void kit_placement_cell(int cx, int cz, uint8_t value);
// Encounter-table row: its ids (the rest 255) and weight; every other row is cleared first by
// kit_clear_encounter_table.
void kit_clear_encounter_table();
void kit_encounter_group(int row, std::initializer_list<uint8_t> ids, uint8_t weight);
// An EnemyData record with the footprint size and screen height the set-up reads.
void kit_enemy_record(uint8_t id, uint8_t footprint, uint8_t height);
// The field camera of a fresh area: start angles, screen centre and distance, no offsets.
void kit_battle_camera();
