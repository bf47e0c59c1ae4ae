// The world-map modules: one record per world-map style area, bundling the routines of the
// effect kinds that decorate the map (sign, fishing spots, flocks, panels, clouds) and the
// information routine of global event routine 27.
#pragma once

#include <cstdint>

#include "areas/world_map_areas.h"

using WorldMapSlotFn = void (*)();

struct WorldMapModule {
    WorldMapSlotFn marker;  // slot 0, kind 0
    WorldMapSlotFn spot;    // slot 1, kind 14; null when the area has none
    WorldMapSlotFn flock;   // slot 2, kind 22; null when the area has none
    WorldMapSlotFn panels;  // slot 3, kind 88
    WorldMapSlotFn clouds;  // slot 4, set-piece sub-kinds 2 and 3
    uint8_t area;
};

constexpr int WORLD_MAP_MODULE_COUNT = 11;
constexpr uint8_t WORLD_MAP_NO_MODULE = 11;
extern const WorldMapModule g_world_map_modules[WORLD_MAP_MODULE_COUNT];
extern const WorldMapSlotFn g_world_map_info_routines[WORLD_MAP_MODULE_COUNT];

// Index of the current area's record; WORLD_MAP_NO_MODULE when there is none.
uint8_t fx_find_world_map_module();

// Slot dispatchers (kinds 0, 14, 22, 88; set-piece entries 2 and 3). With no record or a null
// slot the object frees itself.
void fx_run_world_map_slot0();
void fx_run_world_map_slot1();
void fx_run_world_map_slot2();
void fx_run_world_map_slot3();
void fx_draw_world_map_module();

// Slot 3 (kind 88): the action panel and the name plate, and their painters.
constexpr int WORLD_MAP_HUD_SPRITE_COUNT = 22;
void area_world_map_hud();
void area_world_map_draw_panel(int16_t x, int16_t y);
void area_world_map_hud_sprite(int16_t x, int16_t y, uint8_t entry);
void area_world_map_draw_plate(int16_t x, int16_t y);
void area_world_map_draw_compass(int16_t x, int16_t y);
// Slot 4 (set-piece sub-kinds 2 and 3): a cloud with its shadow on the map's cells, or (areas
// 104 and 121) flat on the ground.
void area_world_map_clouds();
void area_world_map_clouds_flat();

// Attribute codes of the field map the modules read or write.
constexpr uint8_t CELL_FISHING_SPOT = 160;
constexpr uint8_t CELL_ENTRANCE_INFO = 161;
constexpr uint8_t CELL_ROUTINE_55 = 174;

// Sprite sheets and timing of the spots and flocks.
constexpr uint16_t FISHING_SPOT_SHEET = 517;
constexpr uint16_t FLOCK_SHEET = 70;
constexpr uint32_t FLOCK_PERIOD_MASK = 0x3FF;
constexpr uint8_t FISHING_SPOT_BLOCKING_CHARACTER = 9;
