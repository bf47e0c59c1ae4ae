// Area changes: the request, the exit search and the loader game mode 1 runs (the area words
// themselves: core/data/area_state.h).
#pragma once

#include <cstdint>

#include "core/data/area_state.h"

// Flag-dependent area music: a row holds `count` entries, then its default entry.
struct ZoneMusicEntry {
    uint8_t music;
    uint8_t module;  // story module whose flag block is tested
    uint8_t flag;
};
static_assert(sizeof(ZoneMusicEntry) == 3);
struct ZoneMusicRow {
    const ZoneMusicEntry* entries;
    uint8_t count;
};
constexpr const char* ZONE_MUSIC_TABLE_FILE = "TABLES\\ZONEMUS.TBL";
constexpr int ZONE_MUSIC_MAX_ROWS = 256;
extern ZoneMusicRow g_zone_music_variants[ZONE_MUSIC_MAX_ROWS];
extern uint16_t g_zone_music_variant_count;
// Loads ZONEMUS.TBL; null, or the file name when it is missing or damaged. A start-up loader.
const char* sys_load_zone_music_table();

// Stores the destination, picks its transition and music and writes request 5.
void sys_request_area_change(uint16_t area, int32_t x, int32_t z, uint8_t entry);
// Loads the area and places the party (game mode 1).
void sys_load_area(uint16_t area, int32_t x, int32_t z, uint8_t entry);
// 0 when cell (x, z) is an exit of the current area and its destination has been stored, 1 when
// it is not an exit.
int sys_find_area_exit(int16_t cell_x, int16_t cell_z);

// g_area_transition for g_next_area: the swirl for a few areas, the plain fade otherwise.
void sys_area_transition_style();
// g_area_music for the destination cell (whole cells) of `area`.
void sys_area_entry_music(int32_t cell_x, int32_t cell_z, uint16_t area);
// The zone byte of the current area's encounter region that holds the cell.
uint8_t sys_area_zone_at(int32_t cell_x, int32_t cell_z);
// Asks for the party entrance of `kind` at the arrival point (16.16).
void sys_start_party_entrance(uint8_t kind, int32_t x, int32_t z);
