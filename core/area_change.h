// Area changes: the pending destination and the loader game mode 1 runs.
#pragma once

#include <cstdint>

// The area loaded now (0xFFFF while none is, from the game's entry until the first load).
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

// Bits of g_area_flags.
enum : uint8_t {
    AREA_FLAG_WORLD_MAP = 0x01,
    AREA_FLAG_EDGE_EXITS = 0x02,
    AREA_FLAG_HIDDEN_LEADER = 0x20,
};

// The area being left and its view target, taken at the start of every load.
extern uint16_t g_prev_area;
extern int32_t g_prev_view_x;  // 16.16
extern int32_t g_prev_view_z;
// Bits 4-6 of the entry byte of the last exit found, as 0..7 (the door sound of the leader's
// exit step).
extern uint8_t g_exit_door_kind;

// Stores the destination, picks its transition and music and writes request 5.
void sys_request_area_change(uint16_t area, int32_t x, int32_t z, uint8_t entry);
// Loads the area and places the party (game mode 1).
void sys_load_area(uint16_t area, int32_t x, int32_t z, uint8_t entry);
// 0 when cell (x, z) is an exit of the current area and its destination has been stored, 1 when
// it is not an exit.
int sys_find_area_exit(int16_t cell_x, int16_t cell_z);
