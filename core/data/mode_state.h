// The game's mode words: the game mode and its sub-state, the request the field turns into a
// mode, and the few bytes the modes hand each other. Every subsystem reads or writes these; the
// mode routines that act on them are core/flow/game_loop.h's.
#pragma once

#include <cstdint>

#include "platform/threads.h"

constexpr int GAME_THREAD_SLOT = 0;
constexpr uint16_t GAME_MODE_COUNT = 12;

enum : uint16_t {
    GAME_MODE_ENTER = 0,
    GAME_MODE_LOAD_AREA = 1,
    GAME_MODE_FIELD = 2,
    GAME_MODE_CAMP_MENU = 3,
    GAME_MODE_EVENT = 4,
    GAME_MODE_BATTLE = 5,
    GAME_MODE_CAMERA_LOOK = 6,
    GAME_MODE_SERVICES = 7,
    GAME_MODE_FISHING = 8,
    GAME_MODE_BATE = 9,
    GAME_MODE_SHISU = 10,
    GAME_MODE_ACTOR_VIEW = 11,
};

// Requests the field mode acts on.
enum : uint8_t {
    REQUEST_NONE = 0,
    REQUEST_CAMP_MENU = 1,
    REQUEST_MESSAGE = 2,
    REQUEST_BATTLE = 3,
    REQUEST_CAMERA_LOOK = 4,
    REQUEST_AREA_CHANGE = 5,
    REQUEST_PARTY_CHANGE = 6,
    REQUEST_BATE = 7,
    REQUEST_SHISU = 8,
    REQUEST_MARKER = 9,
};

// Kept in slot 0's record: the mode words survive a restart of the slot (the title thread
// uses them too), the request is cleared whenever the slot's thread ends.
inline uint16_t& g_game_mode = g_thread_slots[GAME_THREAD_SLOT].persistent[0].u16[0];
inline uint16_t& g_game_submode = g_thread_slots[GAME_THREAD_SLOT].persistent[1].u16[0];
inline uint8_t& g_mode_request = g_thread_slots[GAME_THREAD_SLOT].user[0].u8[0];

constexpr uint8_t AREA_LEAVE_NONE = 255;
// Transition kind started when the field leaves the area (255 none).
extern uint8_t g_area_leave_transition;
inline uint8_t& g_area_exit_fade = g_area_leave_transition;
// Frames during which the leader ignores the action button.
extern uint8_t g_input_delay;
// Area of a warp to perform when the camp menu closes (set by the warp item).
extern uint8_t g_warp_area;

// Set by the camp menu's escape action: the camp menu's leave warps.
extern uint8_t g_warp_request;
// The camp menu's name for it: entry 6, the camp visit, was chosen.
inline uint8_t& g_camp_visit_request = g_warp_request;
// Which way the camera look turns back: 0 down toward 512, 1 up.
extern uint8_t g_camera_return_dir;
