// The settings screen: text speed, window colour, menu background, the two on/off options and
// the buttons of six field actions, all kept in the game state so that a save keeps them.
//
// The same screen runs in the start menu and in the camp menu (sys_run_settings_screen,
// declared in core/flow/start_menu.h), one state per frame on g_subscreen_substate; it takes itself
// to be in the start menu while the title thread runs with g_game_submode 4.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"

// Words of g_button_map.
enum : uint8_t {
    BUTTON_FIELD_ACTION = 0,
    BUTTON_DASH = 1,
    BUTTON_CAMP_MENU = 2,
    BUTTON_CAMERA_LOOK = 3,
    BUTTON_REGROUP = 4,
    BUTTON_MENU_CONFIRM = 7,
    BUTTON_MENU_CANCEL = 8,
};

// Menu sounds.
enum : uint16_t {
    SOUND_CURSOR_ROW = 256,
    SOUND_CURSOR = 257,
    SOUND_SLIDE = 258,
    SOUND_ASSIGN = 259,
    SOUND_CONFIRM = 260,
    SOUND_BEGIN = 261,
    SOUND_CANCEL = 262,
    SOUND_REFUSE = 263,
};

// States of g_settings_table (on g_subscreen_substate).
enum : uint8_t {
    SETTINGS_OPEN = 0,
    SETTINGS_TOP_ROW = 1,
    SETTINGS_OPTIONS = 2,
    SETTINGS_KEYS = 3,
    SETTINGS_CLOSE = 4,
};

// Cursor rows (g_subscreen_cursor).
enum : uint8_t {
    SETTINGS_ROW_LEAVE = 0,
    SETTINGS_ROW_DEFAULTS = 1,
    SETTINGS_ROW_TEXT_SPEED = 2,
    SETTINGS_ROW_WINDOW_COLOUR = 3,
    SETTINGS_ROW_BACKGROUND = 4,
    SETTINGS_ROW_TOGGLE = 5,
    SETTINGS_ROW_AUTO_RUN = 6,
    SETTINGS_ROW_KEYS = 7,
    SETTINGS_ROW_FIRST_ACTION = 8,
    SETTINGS_ROW_LAST_ACTION = 13,
};

constexpr int KEY_ACTION_COUNT = 6;
// The assignable actions' button words, in screen order.
extern const uint8_t g_key_action_words[KEY_ACTION_COUNT];

// The screen's game texts, from TABLES\SETTLBL.TBL: 16-byte glyph-code records (a text of 16
// bytes has no terminator in the file).
constexpr int SETTINGS_TEXT_SIZE = 16;
constexpr int SETTINGS_VALUE_SLOTS = 4;  // value names per option row, used or not
enum : uint8_t {
    SETTINGS_TEXT_ROW_LABELS = 0,    // rows 2..7
    SETTINGS_TEXT_VALUES = 6,        // + 4 x (row - 2) + value, rows 2..6
    SETTINGS_TEXT_ACTIONS = 26,      // the six actions in screen order
    SETTINGS_TEXT_DIVIDER = 32,      // between an action and its button
    SETTINGS_TEXT_BUTTONS = 33,      // the symbols of buttons 0x04, 0x08, 0x10, 0x20, 0x40, 0x80
    SETTINGS_TEXT_COUNT = 39,
};
constexpr const char* SETTINGS_TEXT_TABLE_FILE = "TABLES\\SETTLBL.TBL";
extern uint8_t g_settings_texts[SETTINGS_TEXT_COUNT][SETTINGS_TEXT_SIZE + 1];

// Reads SETTLBL.TBL; null, or its name when it is missing or damaged.
const char* sys_load_settings_table();

