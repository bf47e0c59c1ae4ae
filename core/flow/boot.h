// Game thread entry and the boot and title sequence.
//
// Slot 0 starts at sys_game_entry, which resets the game and hands over to the boot thread in
// slot 1: the picture strip, the title lettering, and the attract demo when nobody presses
// start. Start on the title ends the boot thread and puts the title thread in slot 0, which
// runs the start menu. The boot and title state lives in slot 1's record, so it reads 0 once
// the boot thread has ended.
#pragma once

#include <cstdint>

#include "platform/packets.h"
#include "platform/threads.h"

constexpr int BOOT_THREAD_SLOT = 1;
constexpr uint8_t BOOT_STATE_COUNT = 8;
constexpr uint16_t BOOT_LOGO_FRAMES = 360;   // picture strip shown before the lettering
constexpr uint16_t BOOT_TITLE_FRAMES = 900;  // lettering shown before the attract demo
constexpr uint8_t BOOT_TITLE_MUSIC = 141;
constexpr uint8_t ATTRACT_DEMO_MODULE = 16;
constexpr int DAT_FILE_DEMO = 310;
constexpr int DAT_FILE_FIRST = 549;
constexpr int DAT_FILE_BOOT_EMPTY = 550;  // an empty entry: nothing is read
constexpr int DAT_FILE_START = 797;

// Boot state and timer: slot 1's persistent words.
inline uint16_t& g_boot_state = g_thread_slots[BOOT_THREAD_SLOT].persistent[0].u16[0];
inline uint16_t& g_boot_substate = g_thread_slots[BOOT_THREAD_SLOT].persistent[0].u16[1];
inline uint16_t& g_boot_timer = g_thread_slots[BOOT_THREAD_SLOT].persistent[1].u16[0];

// Title state: slot 1's user words, cleared when the boot thread ends.
inline uint8_t& g_title_logo_state = g_thread_slots[BOOT_THREAD_SLOT].user[0].u8[0];
inline uint8_t& g_title_shown = g_thread_slots[BOOT_THREAD_SLOT].user[0].u8[1];
inline uint8_t& g_title_start_enabled = g_thread_slots[BOOT_THREAD_SLOT].user[0].u8[2];
inline int16_t& g_title_logo_scroll =
    reinterpret_cast<int16_t&>(g_thread_slots[BOOT_THREAD_SLOT].user[1].u16[0]);
inline int16_t& g_title_logo_level =
    reinterpret_cast<int16_t&>(g_thread_slots[BOOT_THREAD_SLOT].user[1].u16[1]);
inline int16_t& g_title_text_level_fast =
    reinterpret_cast<int16_t&>(g_thread_slots[BOOT_THREAD_SLOT].user[2].u16[0]);
inline int16_t& g_title_text_level_slow =
    reinterpret_cast<int16_t&>(g_thread_slots[BOOT_THREAD_SLOT].user[2].u16[1]);
inline uint16_t& g_title_blink = g_thread_slots[BOOT_THREAD_SLOT].user[3].u16[0];

// Picture strip states.
enum : uint8_t { LOGO_OFF = 0, LOGO_FADING_IN = 1, LOGO_SHOWN = 2, LOGO_FADING_OUT = 3 };
// Lettering states.
enum : uint8_t { TITLE_OFF = 0, TITLE_FADING_IN = 1, TITLE_SHOWN = 2 };

// Set and cleared by the attract demo's story module while its label shows.
extern uint8_t g_demo_label;

struct TitleSprite {
    uint8_t u, v;
    uint16_t w, h;
    uint16_t clut_row;
};
constexpr int TITLE_SPRITE_COUNT = 17;
extern const TitleSprite g_title_sprites[TITLE_SPRITE_COUNT];

// The default pad masks of the nine buttons.
extern const uint16_t k_default_button_map[9];

// Entry of thread slot 0: resets the game and starts the boot sequence in slot 1.
void sys_game_entry();
// Entry of slot 1: the boot sequence.
void sys_boot_thread();
[[noreturn]] void sys_run_boot_sequence();
// Entry of slot 0 after the title: the start menu.
void sys_title_thread();
// Title mode 0: the start menu's data.
void sys_title_load();

// True while the boot sequence shows the title picture (its picture strip or lettering is
// fading in or shown); false in the game, the attract demo and the start menu.
bool sys_title_on_screen();

// A sprite of `entry` at (x, y), brightness 128, committed to `layer`; returned so that the
// caller can set its colour.
PrimSprite* sys_draw_title_sprite(int16_t x, int16_t y, int entry, uint8_t layer,
                                  uint8_t semi_transparent);
void sys_draw_title_logo();
void sys_draw_title_screen();
