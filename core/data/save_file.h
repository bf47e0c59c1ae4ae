// Save files: the game state's image with a checksum, one file per slot in the current
// directory, the slot table with the summaries, loading and restoring (core/flow/save_load.h).
//
// A save file "VIVUZA%02X.DAT" (slot 0..15 in upper-case hexadecimal) is 4784 bytes: the
// 4272-byte game state with the checksum word at 0x70, then 512 zero bytes. The checksum is the
// 16-bit sum of the 4272 bytes taken as unsigned, with the checksum word counted as 0.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"

constexpr int SAVE_FILE_SIZE = 4784;
constexpr int SAVE_PADDING_SIZE = SAVE_FILE_SIZE - GAME_STATE_SIZE;
constexpr int SAVE_BUFFER_SIZE = 7680;
constexpr int SAVE_CHECKSUM_OFFSET = 0x70;
constexpr int SAVE_SUMMARY_OFFSET = 0xCA0;  // 3232
constexpr int SAVE_SLOT_COUNT = 16;
constexpr uint8_t SAVE_SLOT_EMPTY = 255;     // summary byte 21 in g_save_slot_table

constexpr int SOUND_REFUSED = 263;

struct SaveDirectoryEntry {
    char name[20];             // NUL-terminated
    uint32_t size;
};

extern SaveSlotSummary g_save_slot_table[SAVE_SLOT_COUNT];
extern SaveDirectoryEntry g_save_directory[SAVE_SLOT_COUNT];
extern uint8_t g_save_buffer[SAVE_BUFFER_SIZE];
extern uint32_t g_save_slot;                 // the slot being loaded or saved
extern uint8_t g_restore_delay;              // frames before the restore runs
extern uint8_t g_second_button_defaults;     // start held while a loaded game fades in
// 1 for a slot whose file fails the load's checks (listed as damaged, its bytes never drawn);
// the scan sets it, a save written to the slot clears it.
extern uint8_t g_save_slot_damaged[SAVE_SLOT_COUNT];
extern uint32_t g_first_visible_slot;  // first of the three slots the list shows (`g_save_first_slot` elsewhere)

// The 16-bit sum of a 4272-byte image with its checksum word counted as 0.
uint16_t sys_save_checksum(const uint8_t* image);

// "VIVUZA%02X.DAT" for slot & 15 into `name` (at least 13 bytes).
void sys_save_file_name(char* name, uint32_t slot);

// Opens the file, reads up to `count` bytes from `offset` into g_save_buffer and closes it.
// Answers the number of bytes read (a short file reads as far as it goes), or -1 when it cannot
// be opened.
int32_t sys_read_save_file(const char* name, int32_t count, int32_t offset);

// Writes the first `count` bytes of g_save_buffer as the file `name` in the current directory:
// 0, or -1 when the file could not be written whole. The bytes go to a temporary file beside it,
// which replaces the old file only once every byte is written and the file is closed, so a failed
// write leaves the old save as it was.
int sys_write_save_file(const char* name, int32_t count);

// Fills g_save_directory with the files of the current directory matching "VIVUZA??.DAT", in the
// order the directory lists them, at most 16; answers how many.
int sys_list_save_files();

// Draws the three slot panels from g_first_visible_slot at (x + 16, y + 6 + 56 i) and the
// selection over g_save_slot, blinking when `highlight` is set.
void sys_draw_save_slot_list(int16_t x, int16_t y, uint8_t highlight);

// Whether the summary's leader name (its nine name bytes) is a name the game writes: not empty,
// glyphs and spaces only, ended by its zero within the nine bytes.
bool sys_save_summary_name_is_text(const SaveSlotSummary& summary);
// The slot a save file's name stands for (its eighth character as a hexadecimal digit), -1 for
// none.
int sys_save_name_slot_digit(const char* name);
