// What the community's screens (the menu, the music list, the workshop, the records and the game
// house) share: the six screen bytes, the routine steps around a screen's data file and the
// finishing step of the screens started by a member.
#pragma once

#include <cstdint>

// The six screen bytes (`g_commu_work` elsewhere), cleared when a screen's data file has loaded.
extern uint8_t g_commu_work[6];
inline uint8_t& g_commu_performance_choice = g_commu_work[0];  // a question's answer
inline uint8_t& g_commu_saved_music = g_commu_work[1];
inline uint8_t& g_commu_screen_state = g_commu_work[2];
inline uint8_t& g_commu_screen_substep = g_commu_work[3];
inline uint8_t& g_commu_screen_step = g_commu_work[4];
inline uint8_t& g_commu_screen_flag = g_commu_work[5];

constexpr uint16_t COMMU_PARTY_FROZEN = 0x0007;  // bits of g_field_flags while a screen runs

// The routine steps: wait for the data file, then the colour tables back and the screen bytes
// cleared; the party's sound banks back after the screen; the routine's next state once no
// message is open; the end of a member's screen (the party free, the routine ended, the member
// turned back).
void mini_commu_screen_wait_load();
void mini_commu_screen_restore_sounds();
void mini_commu_screen_next_state();
void mini_commu_game_finish();
// A message shown as every community step shows one: area message n, request 2.
void mini_commu_say(uint16_t n);
bool mini_commu_message_open();
// Loads a screen's data file with the party's updates off; the routine's next state.
void mini_commu_screen_load(int dat_file);
