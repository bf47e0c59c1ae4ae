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

// ---------------------------------------------------------------------------------------------
// Routine 24: the music list of the talked member's hall.

constexpr int COMMU_TRACK_COUNT = 40;
struct CommuMusicScreen {
    int16_t cursor;       // the track
    uint8_t saved_music;  // what played when the list opened
    uint8_t counter;      // the panel's slide
};
extern CommuMusicScreen g_commu_music_screen;
void mini_commu_music_screen();
// The music number of track t (255 past the table) and the last track the hall offers.
uint8_t mini_commu_music_track(int t);
int mini_commu_last_track();
void mini_commu_draw_music_panel(int16_t x, int16_t y);
void mini_commu_draw_italic_ascii(int16_t x, int16_t y, uint8_t palette, const char* text);

// ---------------------------------------------------------------------------------------------
// Routine 25: the workshop's talk and its item list.

extern uint8_t g_commu_list_counter;  // the help bar's slide
void mini_commu_workshop_talk();
void mini_commu_list_screen();

// ---------------------------------------------------------------------------------------------
// Routine 26: the records of the last catch-up.

struct CommuRecordScreen {
    uint8_t pages[3];  // leave, join, events
    int8_t page;
};
extern CommuRecordScreen g_commu_record_screen;
void mini_commu_records_screen();
// The frame's cells: 16 of the top row, 8 of each middle row, 16 of the bottom row, {u, v} each
// (TABLES\COMMUFRM.TBL).
constexpr int COMMU_FRAME_CELLS = 40;
constexpr const char* COMMU_FRAME_TABLE_FILE = "TABLES\\COMMUFRM.TBL";
extern uint8_t g_commu_frame_cells[COMMU_FRAME_CELLS][2];
const char* mini_load_commu_frame_table();
void mini_commu_draw_records_frame(int16_t x, int16_t y);
