// The map block's small programs: the map condition, the map command list run at map start, the
// per-frame command list of every draw pass, the conditional cell changes with their switches,
// and the map palette tint.
#pragma once

#include <cstdint>

// A copy of bit 0 of g_event_scene_flags, taken each time the map command list runs.
extern uint8_t g_alt_map_state;

// 0 or 1.
uint8_t fld_eval_map_condition(uint16_t c);
void fld_run_map_commands();
void fld_apply_initial_cell_changes();
// Applies the cell-change record at byte offset `record` of the map block.
void fld_apply_cell_change(uint32_t record);
// Every conditional cell-change record of the loaded map, in list order.
void fld_apply_all_cell_changes();
// The first record of the map command list whose top byte is `kind`: its word index and its
// length in words (the head included). False when the list has none; the walk ends at a zero
// word, a record of length 0 or one that runs past the block.
bool fld_find_map_command(uint8_t kind, uint32_t* word, uint32_t* length);
void fld_run_frame_map_commands();
void fld_refresh_palette_switches();
void fld_tint_map_palettes(uint16_t table_mask, uint16_t row_mask, int8_t dr, int8_t dg, int8_t db);
void fld_tint_map(int8_t d);
