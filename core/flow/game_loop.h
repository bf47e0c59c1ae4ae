// The game loop: thread slot 0 during play. Once per frame it runs the current game mode,
// advances the play clock and the countdowns, and sleeps one frame.
//
// The field mode (2) is the hub: game code asks for another mode by writing g_mode_request,
// and the field turns requests 1 to 9 into modes at the end of its frame. Every other mode
// returns to the field by writing mode 2, sub-state 0 and request 0.
#pragma once

#include <cstdint>

#include "core/flow/transitions.h"  // sys_field_frame, sys_menu_frame, the waits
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

using GameModeFn = void (*)();
extern const GameModeFn g_game_mode_table[GAME_MODE_COUNT];

// True while slot 0 runs the game loop (set by sys_game_loop, cleared by the game entry and the
// title thread).
extern bool g_game_loop_running;

// Entry of slot 0 for play; never returns.
[[noreturn]] void sys_game_loop();

void sys_mode_enter_game();
void sys_mode_load_area();
void sys_mode_field();
void sys_mode_event();
// The modes with sub-state tables of their own.
void sys_mode_camp_menu();
void sys_mode_battle();
void sys_mode_camera_look();
void sys_mode_services();
void sys_mode_fishing();
void sys_mode_minigame_bate();
void sys_mode_minigame_shisu();
void sys_mode_actor_view();

// The sub-state routines of the modes above, by sub-state (g_game_submode).
void sys_mode_camp_load();
void sys_mode_camp_leave();
void sys_camera_look_input();
void sys_camera_look_return();
void sys_mode_service_load();
void sys_mode_service_leave();
void sys_mode_fishing_start();
void sys_mode_fishing_leave();
void sys_mode_minigame_load();
void sys_mode_minigame_leave();
void sys_mode_battle_turn();
void sys_mode_battle_load();
void sys_mode_battle_return();

// Set by the camp menu's escape action: the camp menu's leave warps.
extern uint8_t g_warp_request;
// The camp menu's name for it: entry 6, the camp visit, was chosen.
inline uint8_t& g_camp_visit_request = g_warp_request;
// Which way the camera look turns back: 0 down toward 512, 1 up.
extern uint8_t g_camera_return_dir;

// The frame routines the modes call (sys_field_frame and sys_menu_frame: core/flow/transitions.h).
void sys_event_frame();
void sys_reduced_frame();
void sys_actor_view_frame();
void sys_service_frame();
void sys_bate_frame();
void sys_shisu_frame();

// The play clock and the two countdowns, once per game-loop frame.
void sys_advance_play_clock();
