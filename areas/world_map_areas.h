// Constant data of the world-map style areas that their module routines read.
#pragma once

#include <cstdint>

struct WorldMapPoint {
    uint8_t x;
    uint8_t z;
    uint8_t area;   // a fishing area
    uint8_t entry;  // the spot number passed to it
};
static_assert(sizeof(WorldMapPoint) == 4);

struct WorldMapSignEntry {
    uint16_t area;
    uint16_t animation;
};

// One entrance row of the information routine: word 0 the destination area, word m the area
// message shown while story module m (1 to 15) is current.
struct WorldMapEntranceRow {
    uint16_t words[16];
};

// One fishing-spot record of the information routine: the spot number and its fish kinds, the
// list ending early at 255.
constexpr int WORLD_MAP_MAX_FISH = 11;
struct WorldMapFishRecord {
    uint8_t spot;
    uint8_t fish[WORLD_MAP_MAX_FISH];
};

// Every list carries its count: a lookup past it is a miss, never a read beyond.
struct WorldMapAreaData {
    uint16_t sign_sprite_set;
    const WorldMapPoint* points;
    uint8_t point_count;
    const WorldMapSignEntry* signs;  // destination area -> animation of the sign
    uint8_t sign_count;
    uint8_t plate_text;              // area text the name plate draws
    const WorldMapEntranceRow* entrances;
    uint8_t entrance_count;
    const WorldMapFishRecord* fish;
    uint8_t fish_count;
};

// The data of world-map area `area`; null for any other area.
const WorldMapAreaData* area_world_map_data(uint16_t area);
