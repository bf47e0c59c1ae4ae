// Screen transitions: a full-screen tile per frame whose grey level ramps, drawn with the
// subtractive ("dark") or additive ("light") blend, run in thread slot 2 so that the code that
// started one keeps drawing its own frames. Kinds 10, 11, 17, 18 and 20 also move the camera.
#pragma once

#include <cstdint>

#include "platform/threads.h"

constexpr int FADE_THREAD_SLOT = 2;
constexpr uint8_t FADE_KIND_COUNT = 21;

// Non-zero while a transition runs: slot 2's state word.
inline uint16_t& g_fade_busy = g_thread_slots[FADE_THREAD_SLOT].state;
// The running kind, in a word of slot 2 that the thread system never touches.
inline uint16_t& g_fade_kind = g_thread_slots[FADE_THREAD_SLOT].persistent[0].u16[0];

// Starts the kind in slot 2 unless a transition runs (then the request is dropped). Kinds above
// 20 are ignored.
void sys_start_fade(uint8_t kind);
// Slot 2's entry.
void sys_run_fade();
// One transition frame: the draw mode and the tile on `layer`, then level += step. True once
// the level has become negative.
bool sys_fade_step(int16_t* level, int16_t step, uint8_t semi_transparent, uint8_t layer,
                   uint8_t blend_mode);
void sys_fade_dark(int16_t step, uint8_t semi_transparent, uint8_t layer);
void sys_fade_light(int16_t step, uint8_t semi_transparent, uint8_t layer);

// Run field (camp-menu) frames while a transition runs; with `always` at least one frame.
// Called from a thread.
void sys_wait_fade_field(uint8_t always);
void sys_wait_fade_menu(uint8_t always);

// The game loop's frame routines.
void sys_field_frame();
void sys_menu_frame();
