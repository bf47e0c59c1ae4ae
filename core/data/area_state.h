// The area words every subsystem reads: the area loaded now, the pending change and its
// transition, the area being left and the party's entrance. The routines that change areas are
// core/flow/area_change.h's.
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
