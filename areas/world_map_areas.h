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

// Every list carries its count: a lookup past it is a miss, never a read beyond.
struct WorldMapAreaData {
    uint16_t sign_sprite_set;
    const WorldMapPoint* points;
    uint8_t point_count;
    const WorldMapSignEntry* signs;  // destination area -> animation of the sign
    uint8_t sign_count;
};

// The data of world-map area `area`; null for any other area.
const WorldMapAreaData* area_world_map_data(uint16_t area);
