// The game loop: thread slot 0 during play. Once per frame it runs the current game mode,
// advances the play clock and the countdowns, and sleeps one frame.
//
// The field mode (2) is the hub: game code asks for another mode by writing g_mode_request,
// and the field turns requests 1 to 9 into modes at the end of its frame. Every other mode
// returns to the field by writing mode 2, sub-state 0 and request 0.
#pragma once

#include <cstdint>

#include "core/data/mode_state.h"     // the mode words
#include "core/flow/transitions.h"  // sys_field_frame, sys_menu_frame, the waits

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

// The frame routines the modes call (sys_field_frame and sys_menu_frame: core/flow/transitions.h).
void sys_event_frame();
void sys_reduced_frame();
void sys_actor_view_frame();
void sys_service_frame();
void sys_bate_frame();
void sys_shisu_frame();

// The play clock and the two countdowns, once per game-loop frame.
void sys_advance_play_clock();
