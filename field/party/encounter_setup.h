// Random battles on the field map: the enemy group chosen from the area's encounter table, the
// party and the enemies placed on free spots around a battle centre in one of four rotations,
// and the battle view. The enemies' spots go to the battle's g_encounter_slots.
#pragma once

#include <cstddef>
#include <cstdint>

// One row of the area's encounter table (data image 0xC2000, eight rows).
struct EncounterGroup {
    uint8_t enemy_data[8];  // EnemyData id of each encounter slot, 255 none
    uint8_t weight;         // sixteenths
};
static_assert(sizeof(EncounterGroup) == 9);
static_assert(offsetof(EncounterGroup, weight) == 8);

// The area's placement grid: one 4-bit value per map cell, two cells a byte, the even cell
// index in the high nibble.
constexpr uint32_t DATA_PLACEMENT_GRID = 0xC0800;

struct BattleSpot {
    int32_t x;  // 16.16
    int32_t z;
};

// Spots of the battle members by place in battle group 1, the battle centre, the layout's
// rotation (0-3; also the low byte of g_battle_placement). g_battle_height: field/field.h.
extern BattleSpot g_battle_party_spots[3];
extern int32_t g_battle_centre_x;
extern int32_t g_battle_centre_z;
extern uint8_t g_encounter_rotation;

// True when a battle can be fought here. rotation 0-3, or 4 and above for the one after the
// previous layout's; keep non-zero leaves the battle centre where it is. g_current_object is
// replaced by a scratch head: the caller saves and restores it.
bool fld_setup_random_encounter(uint8_t rotation, uint8_t keep);

// The steps of the set-up.
uint8_t fld_pick_encounter_group();
// Fills g_encounter_slots from the group; answers how many are in use.
uint8_t fld_roll_encounter_slots(uint8_t group);
bool fld_place_battle_party();
bool fld_place_battle_member(uint8_t place);
bool fld_place_battle_enemies();
bool fld_drop_unseen_enemies();
void fld_set_battle_view(uint8_t rotation);

// Tests of spots (16.16) and cells.
bool fld_spot_on_screen(int32_t x, int32_t z, uint8_t size, int32_t height);
bool fld_spot_fits(int32_t x, int32_t z, uint8_t size);
bool fld_spots_apart(int32_t x1, int32_t z1, uint8_t s1, int32_t x2, int32_t z2, uint8_t s2);
bool fld_cells_connected(int32_t ax, int32_t az, int32_t bx, int32_t bz);
bool fld_cell_step_open(int32_t ax, int32_t az, int32_t bx, int32_t bz);
// 0 outside the map.
uint8_t fld_placement_grid_value(int32_t cx, int32_t cz);

// The search spiral: 49 offsets in half cells, ring by ring from the centre.
constexpr int PLACEMENT_SPIRAL_COUNT = 49;
extern const int8_t (&g_placement_spiral)[PLACEMENT_SPIRAL_COUNT][2];

// The party's offsets around the battle centre in half cells, before rotation, by row
// (members - 1)² + g_party_formation and member place; scripted battles use them too.
constexpr int BATTLE_PARTY_OFFSET_ROWS = 9;
extern const int8_t (&g_battle_party_offsets)[BATTLE_PARTY_OFFSET_ROWS][3][2];
