// Game mode 9: the training character's (record 7) equipment screen and the screen that turns
// the training battle's counters into lasting stat gains. g_bate_variant chooses the screen.
#pragma once

#include <cstdint>

constexpr uint8_t BATE_RECORD = 7;
constexpr int BATE_ROWS = 6;

// The results screen's numbers as they count up and their final values: marked hits, damage
// dealt, damage taken, then the gains: marked hits, damage dealt / 20 and the tier.
extern uint32_t g_bate_shown[BATE_ROWS];
extern uint32_t g_bate_target[BATE_ROWS];
// Record 7's six equipment ids with the candidate in the chosen row.
extern uint8_t g_bate_preview[BATE_ROWS];

// The two names record 7 wears while the equipment screen is open (A) and after it (B): game
// text, 5 bytes each with the terminating 0.
constexpr const char* BATE_NAME_TABLE_FILE = "TABLES\\BATENAME.TBL";
constexpr int BATE_NAME_SIZE = 5;
enum : uint8_t { BATE_NAME_OPEN = 0, BATE_NAME_CLOSED = 1, BATE_NAME_COUNT = 2 };
extern uint8_t g_bate_names[BATE_NAME_COUNT][BATE_NAME_SIZE];
// Null, or the table's name when it is missing or damaged (a name without its 0 is damage).
const char* mini_load_bate_name_table();

// The screens' routines, by g_subscreen_mode, _state and _substate.
void mini_bate_enter();
void mini_bate_leave();
void mini_bate_equip();
void mini_bate_results();
void mini_bate_fade_in();

void mini_bate_results_open();
void mini_bate_results_wait_fade();
void mini_bate_results_count();
void mini_bate_results_close();
void mini_bate_apply_results();
void mini_bate_draw_results();
void mini_bate_draw_plus(int16_t x, int16_t y);

void mini_bate_equip_open();
void mini_bate_equip_wait_fade();
void mini_bate_equip_slide_in();
void mini_bate_equip_run();
void mini_bate_equip_pick_slot();
void mini_bate_equip_pick_item();
void mini_bate_equip_close();
void mini_bate_equip_slide_out();
void mini_bate_equip_finish();
void mini_bate_equip_init_windows();
void mini_bate_equip_preview();
// Puts the preview's pieces on record 7, the old ones back into the inventory. False, with
// nothing changed, when an old piece would find no room there.
bool mini_bate_equip_apply();
