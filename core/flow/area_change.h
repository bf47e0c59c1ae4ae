// Area changes: the pending destination and the loader game mode 1 runs.
#pragma once

#include <cstdint>

// Bits of g_area_flags.
constexpr uint8_t AREA_WORLD_MAP = 0x01;   // exit lookup at arrival, leave transition 10, escape warp
constexpr uint8_t AREA_FISHING = 0x08;     // game mode 8 after the load
constexpr uint8_t AREA_COMMUNITY = 0x10;   // the community stock roll when a menu closes
constexpr uint8_t AREA_MODEL_LEADER = 0x40;

constexpr uint16_t AREA_NONE = 0xFFFF;     // g_area_number before the first load
constexpr int AREA_FILE_FIRST = 3;         // data file of area n: 3 + n
constexpr uint8_t AREA_TRANSITION_PLAIN = 1;
constexpr uint8_t AREA_TRANSITION_SWIRL = 11;
constexpr uint8_t AREA_ENTRY_NO_ENTRANCE = 0x80;

// The area loaded now (AREA_NONE while none is, from the game's entry until the first load).
extern uint16_t g_area_number;
extern uint16_t g_next_area;
extern int32_t g_next_area_x;  // 16.16
extern int32_t g_next_area_z;
// Entry byte of the pending change (bit 7: arrive without the usual entrance).
extern uint8_t g_area_entry_index;
// Transition kind after the load: 255 none, 254 none and field drawing off.
extern uint8_t g_area_transition;
// Music of the destination (255 none).
extern uint8_t g_area_music;
// The loaded area's flags: bit 0 world-map style, bit 3 fishing area, bit 4 community area.
extern uint8_t g_area_flags;
// Zone byte of the encounter region that holds the arrival cell.
extern uint8_t g_area_entry_zone;

// Bits of g_area_flags, as the leader names them.
enum : uint8_t {
    AREA_FLAG_WORLD_MAP = 0x01,
    AREA_FLAG_EDGE_EXITS = 0x02,
    AREA_FLAG_HIDDEN_LEADER = 0x20,
};

// The area being left, taken at the start of every load.
extern uint16_t g_prev_area;
extern uint8_t g_prev_area_zone;
extern int32_t g_prev_view_x;
extern int32_t g_prev_view_z;
// Bits 4-6 of the entry byte of the last exit found (the door sound).
extern uint8_t g_exit_door_kind;

// The entrance the party plays after a load.
struct PartyEntrance {
    uint8_t active;
    uint8_t kind;   // 0 walk in, 1 climb in, 2 edge walk in, 3 drop
    uint8_t step;   // the next member
    int32_t x;      // 16.16 arrival point
    int32_t z;
};
extern PartyEntrance g_party_entrance;

constexpr int SWIRL_ENTRY_AREA_COUNT = 11;
extern const uint16_t g_swirl_entry_areas[SWIRL_ENTRY_AREA_COUNT];
// The action byte each party actor takes, by entrance kind.
extern const uint8_t g_entrance_poses[4];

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
