// What every camp and service screen shares for input and sound: the pad bits of the cursor
// keys, the confirm and cancel words of the button map, and the menu sound numbers.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"  // g_button_map
#include "core/ui/pad_repeat.h"
#include "platform/input.h"   // g_pad1

constexpr uint16_t MENU_KEY_PAGE_UP = 0x0004;
constexpr uint16_t MENU_KEY_PAGE_DOWN = 0x0008;
constexpr uint16_t MENU_KEY_UP = 0x1000;
constexpr uint16_t MENU_KEY_RIGHT = 0x2000;
constexpr uint16_t MENU_KEY_DOWN = 0x4000;
constexpr uint16_t MENU_KEY_LEFT = 0x8000;

constexpr int MENU_BUTTON_CONFIRM = 7;  // words of g_button_map
constexpr int MENU_BUTTON_CANCEL = 8;

enum : uint16_t {
    MENU_SOUND_CURSOR = 256,
    MENU_SOUND_MOVE = 257,
    MENU_SOUND_WINDOW = 258,
    MENU_SOUND_PICK = 259,
    MENU_SOUND_ACCEPT = 260,
    MENU_SOUND_TRADE = 261,
    MENU_SOUND_CANCEL = 262,
    MENU_SOUND_REFUSE = 263,
    MENU_SOUND_ABILITY = 265,
};

inline uint16_t menu_pressed() { return g_pad1.pressed; }
inline bool menu_confirm_pressed() { return (g_pad1.pressed & g_button_map[MENU_BUTTON_CONFIRM]) != 0; }
inline bool menu_cancel_pressed() { return (g_pad1.pressed & g_button_map[MENU_BUTTON_CANCEL]) != 0; }
// The wanted keys pressed this frame or repeating while held.
inline uint16_t menu_repeat_keys(uint16_t wanted) { return sys_pad_repeat(menu_pressed() & wanted) & wanted; }
