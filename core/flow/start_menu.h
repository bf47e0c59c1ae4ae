// The start menu: new game, continue, settings.
//
// The title thread runs it as its mode 1, one state per frame on g_game_submode (the table
// below); the title choices and the continue screen step g_start_menu_state. It ends by
// restarting slot 0, the title thread itself, as the game loop.
#pragma once

#include <cstdint>

// States of g_start_menu_table (on g_game_submode).
enum : uint16_t {
    START_MENU_SETUP = 0,
    START_MENU_TITLE_CHOICES = 1,
    START_MENU_NEW_GAME = 2,
    START_MENU_CONTINUE = 3,
    START_MENU_SETTINGS = 4,
    START_MENU_START_GAME = 5,
};

// The title choices, also the values of g_start_menu_cursor.
enum : int8_t {
    TITLE_CHOICE_NEW_GAME = 0,
    TITLE_CHOICE_CONTINUE = 1,
    TITLE_CHOICE_SETTINGS = 2,
};

// g_start_menu_error.
enum : uint32_t {
    START_MENU_NO_SAVES = 1,
    START_MENU_LOAD_FAILED = 2,
};

extern uint8_t g_start_menu_state;
extern int8_t g_start_menu_cursor;
extern uint8_t g_saves_exist;              // 1 when a save file was found at set-up
extern uint8_t g_title_choice_levels[3];   // brightness of the three choices
extern uint32_t g_start_menu_error;

// One frame of the start menu; it ends by restarting slot 0 as the game loop.
void sys_run_start_menu();

void sys_start_menu_setup();
void sys_run_title_choices();
void sys_start_new_game();
void sys_run_continue();
void sys_start_game();

// One frame of the settings screen (core/flow/settings_screen.h has its tables).
void sys_run_settings_screen();

// The dimmed title picture behind the title choices.
void sys_draw_start_menu_backdrop();
// Choice 0..2 at row y; `glow` adds the halo and makes the choice semi-transparent.
void sys_draw_title_choice(int16_t y, int choice, bool glow);
