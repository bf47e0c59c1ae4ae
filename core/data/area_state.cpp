// The area words.
#include "core/data/area_state.h"

// Zero would mean area 0 (data file 3), so "none loaded" needs an explicit start value.
uint16_t g_area_number = AREA_NONE;
uint16_t g_next_area;
int32_t g_next_area_x;
int32_t g_next_area_z;
uint8_t g_area_entry_index;
uint8_t g_area_transition;
uint8_t g_area_music;
uint8_t g_area_flags;
uint8_t g_area_entry_zone;
uint16_t g_prev_area;
uint8_t g_prev_area_zone;
int32_t g_prev_view_x;
int32_t g_prev_view_z;
uint8_t g_exit_door_kind;
PartyEntrance g_party_entrance;

// With fewer values than the count, the rest would become 0, which is area 0.
const uint16_t g_swirl_entry_areas[SWIRL_ENTRY_AREA_COUNT] = {16,  33,  45,  65,  87, 88,
                                                              104, 115, 121, 151, 152};
// Indexed by PartyEntrance kind: a drop, kind 3, takes action byte 6.
const uint8_t g_entrance_poses[4] = {0, 3, 2, 6};
