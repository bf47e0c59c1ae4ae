// Map set pieces: effect kind 24 runs the sub-kind held in its mode byte.
//
// A placement record or a spawner that writes the sub-kind into `parameter` leaves mode 0, and
// fx_init_set_piece turns the parameter into the sub-kind; a spawner that writes mode (and
// state) itself starts the sub-kind at once, with the slot's old timer.
#pragma once

#include <cstdint>

#include "field/map/map_window.h"  // g_area_effect_state

constexpr int SET_PIECE_KIND_COUNT = 105;
using SetPieceFn = void (*)();
extern const SetPieceFn g_set_piece_kinds[SET_PIECE_KIND_COUNT];

// Entry 0: mode = parameter; state, sub_state, sub_sub_state and the timer cleared. The
// sub-kind first runs next frame.
void fx_init_set_piece();

// g_area_effect_state (the map window's g_map_stage) is the shared state of the current area's
// scripted fixtures: story modules, area code and set pieces write it, set pieces and the map's
// conditional cell changes read it, the map start clears it.

// Sounds of the set pieces.
enum : uint16_t {
    SET_PIECE_SOUND_OPEN = 512,      // a door or gate starts to open
    SET_PIECE_SOUND_CLOSE = 513,     // a door closes, a switch or lamp responds
    SET_PIECE_SOUND_MOVE = 514,      // a strip moves or a jet starts
    SET_PIECE_SOUND_LANDS = 517,     // a bridge lands
    SET_PIECE_SOUND_LAMP = 525,      // a lamp lights
};
// Doors are heard only while no mode change is asked for.
void fx_play_door_sound(uint16_t id);

// Set pieces name their event flags as (block, flag): block m < 20 is story module m's flag
// block, whichever module is current, and block 20 the global flags. 1 when set; a block past
// 20 reads 0.
constexpr uint8_t EVENT_FLAG_BLOCK_GLOBAL = 20;
uint8_t fx_test_event_flag(uint8_t block, uint8_t flag);

// The three-bit counter that story code keeps in global flags 14 (bit 0), 15 (bit 1) and 16
// (bit 2), plus 1: 1..8.
uint8_t fx_get_flag_counter();

// Scripts are data: a placement index (a tile x naming a table entry) outside the running
// sub-kind's table frees the object, with one line per sub-kind.
void fx_refuse_placement_index(int index);
