// Data root and the 16 file slots.
//
// The game's data lies either in the current directory or on a disc. At start-up
// plat_find_data_root decides which; afterwards files are opened by name through numbered slots,
// trying the current directory first and the data root second. Saves are written to the current
// directory only.
//
// Names are the game's own: upper case, with backslashes between folders ("DAT\\AREA01.DAT").
// Backslashes become slashes, and every component is matched case-insensitively, so data copied
// from a disc in either case is found. Absolute names and ".." components are refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int PLAT_FILE_SLOT_COUNT = 16;

// An empty slot (null) is free. A slot number is 0 .. 15; -1 means failure, and every
// operation on -1 (or any number that is not an open slot) does nothing: reads and writes move
// 0 bytes, the length is 0, close is harmless.
struct FileSlots {
    std::FILE* file[PLAT_FILE_SLOT_COUNT];
};
extern FileSlots g_file_slots;

// Empty when the data is in the current directory; otherwise the data root's folder, ending in
// '/'.
extern std::string g_drive_prefix;

// Finds the data root: 1 when found (g_drive_prefix set), 0 when not. The current directory wins
// when `probe` opens there; otherwise the first candidate folder holding `program` (the folders
// of the TARN_DISC_ROOTS setting, colon-separated, then the removable-media mount points).
int plat_find_data_root(const char* probe, const char* program);
const char* plat_data_root_prefix();

// Opens for reading ("rb"): by the name relative to the current directory, then under the data
// root. The lowest free slot, or -1 when none is free or neither open succeeds.
int plat_open_read(const char* name);
// Creates for writing ("wb") in the current directory only. -1 when no slot is free or the file
// cannot be created; the slot then stays free.
int plat_open_write(const char* name);

int32_t plat_read(int slot, void* buffer, int32_t count);
int32_t plat_write(int slot, const void* buffer, int32_t count);
int32_t plat_file_length(int slot);
void plat_seek(int slot, int32_t offset);
void plat_close(int slot);

// Closes every slot; for shutdown and tests.
void plat_close_all_files();

// The path an existing file has under `base` ("" = the current directory), matching each
// component of `name` case-insensitively (an exact match first). Empty when it is not there or
// the name is refused.
std::string plat_resolve_path(const std::string& base, const char* name);

// Replaces the removable-media mount points searched after TARN_DISC_ROOTS (tests).
void plat_set_mount_points(const std::vector<std::string>& folders);
