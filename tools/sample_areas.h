// The sample's playable slice: areas 0 and 1 (their table records and data files), all plainly
// synthetic: flat chequered ground, block figures, stripes.
//
// Area 0 is where the sample's save continues, its leader at the walkway's start. Its layout:
//   - ground on every inner cell of a 16 x 10 map; the outer ring is not drawn and is wall all
//     round, so nobody walks off the ground;
//   - a walkway along row 2 from (2, 2) to (12, 2): ten cells straight along +x;
//   - an actor at (12, 1) beside the walkway's end, with a move script and area message 0 as
//     its talk;
//   - a chest at (12, 3), on the walkway's other side: chest flag 1, item 5 of category 0;
//   - an innkeeper at (4, 1) and a chest of money at (4, 3), on both sides of the walkway's
//     start: the inn costs 10 x its shop number, the chest gives 40 x its units;
//   - a greeter at (6, 1): a service person whose service kind is 9, so its talk ends without
//     a service screen;
//   - a door-like exit cell at (13, 2) just past the walkway, entered from its approach cell
//     (12, 2), into area 1, arriving at (3, 3) facing along +x.
// Area 1 is a 20 x 20 field without objects or exits, one encounter region over all of it: a
// random battle after a few steps against one generic enemy (its records in area 1's file and
// in the enemy file the battle loads).
#pragma once

#include <cstdint>
#include <string>

// Where the slice's pieces are, for the tests that walk it.
constexpr int SAMPLE_WALK_FROM_X = 2, SAMPLE_WALK_FROM_Z = 2;
constexpr int SAMPLE_WALK_CELLS = 10;
constexpr int SAMPLE_ACTOR_X = 12, SAMPLE_ACTOR_Z = 1;
constexpr int SAMPLE_CHEST_X = 12, SAMPLE_CHEST_Z = 3;
constexpr uint8_t SAMPLE_CHEST_FLAG = 1;
constexpr uint8_t SAMPLE_CHEST_CATEGORY = 0;
constexpr uint8_t SAMPLE_CHEST_ITEM = 5;
constexpr int SAMPLE_EXIT_X = 13, SAMPLE_EXIT_Z = 2;
constexpr int SAMPLE_ARRIVAL_X = 3, SAMPLE_ARRIVAL_Z = 3;
constexpr int SAMPLE_INNKEEPER_X = 4, SAMPLE_INNKEEPER_Z = 1;
constexpr uint8_t SAMPLE_INN_SHOP_NUMBER = 3;
constexpr int SAMPLE_PURSE_X = 4, SAMPLE_PURSE_Z = 3;
constexpr uint8_t SAMPLE_PURSE_FLAG = 2;
constexpr uint8_t SAMPLE_PURSE_UNITS = 5;
// A service person of kind 9 (no service: the talk only) at (6, 1), beside the walkway.
constexpr int SAMPLE_GREETER_X = 6, SAMPLE_GREETER_Z = 1;
// Area 1's random battles: the region's kind (the fewest steps) and the one enemy.
constexpr uint8_t SAMPLE_AREA1_ENCOUNTER_KIND = 6;
constexpr uint16_t SAMPLE_FOE_HP = 8;
constexpr uint16_t SAMPLE_FOE_EXPERIENCE = 30;
constexpr uint16_t SAMPLE_FOE_MONEY = 29;
// The foe's body colour (15-bit), in both battles' figures.
constexpr uint16_t SAMPLE_FOE_BODY_COLOUR = 16 | 6 << 5 | 22 << 10;
// Writes TABLES\AREAS.TBL (replacing the plain one of the sample tables), DAT\AREA000.DAT,
// DAT\AREA001.DAT and area 1's enemy file DAT\ENEMY001.DAT under `root`; false on a write
// failure.
bool sample_write_areas(const std::string& root);
