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
#include <ctime>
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

// Opens a file of outside data ("rb", "r", "wb") only when it is a regular file, and never
// waits: a named pipe, a device or a folder in its place is refused (null) with one line on
// standard error naming it, as if it were not there. Every open of the game's files, saves,
// configuration and scripts goes through here. A caller that names the file in a line of its
// own passes `not_regular`: it is set on such a refusal instead of the line.
std::FILE* plat_fopen_regular(const std::string& path, const char* mode, bool* not_regular = nullptr);

// The path an existing file has under `base` ("" = the current directory), matching each
// component of `name` case-insensitively (an exact match first). Empty when it is not there or
// the name is refused.
std::string plat_resolve_path(const std::string& base, const char* name);

// Replaces the removable-media mount points searched after TARN_DISC_ROOTS (tests).
void plat_set_mount_points(const std::vector<std::string>& folders);

// ---------------------------------------------------------------------------------------------
// Replacing a file safely, listing a folder, sizes past 2 GiB and reading from a folder of
// one's own.

// The size of the open file in bytes, whatever it is; -1 for a slot that is not open or a file
// whose size cannot be told.
int64_t plat_file_size(int slot);
// Opens `name` for reading under `folder` only (components matched like plat_open_read's).
int plat_open_read_in(const std::string& folder, const char* name);
// The current directory's path, for messages that say where a file was looked for.
std::string plat_current_folder();

// Replaces the file `name` of the current directory (an existing one in the spelling it has) with
// `count` bytes: they go to a temporary of this write's own ("<name>.tarn-<pid>-<counter>.tmp",
// created exclusively, so two copies of the game saving at once never share one), which is
// flushed to the disc, closed and renamed over the target. 0, or -1 with the temporary removed,
// the old file as it was and one line on standard error naming the file, the step that failed
// and the system's error. Takes a file slot for the write: -1 when none is free.
int plat_replace_file(const char* name, const void* bytes, int32_t count);
// Pushes what was written to the disc; false when that fails (a full disc, a write error).
bool plat_flush(int slot);
// Whether `name` is a temporary of the game's pattern whose writer is gone: its process no
// longer exists, it was last written more than an hour before `now` (a pid may be reused), or it
// carries this process's own id (a write removes or renames its temporary before it answers, so
// one found between writes is a leftover of an earlier run under the same id).
bool plat_is_stale_temporary(const std::string& name, time_t modified, time_t now);
// Removes the stale temporaries of `folder` ("" = the current directory), and no other file: a
// write another running copy of the game has under way keeps its temporary. Answers how many.
int plat_remove_stale_temporaries(const std::string& folder);

// A regular file of a folder listing.
struct PlatFolderEntry {
    std::string name;
    uint64_t size;
};
// The regular files of `folder` ("" = the current directory) in the order the system lists
// them; empty when the folder cannot be read.
std::vector<PlatFolderEntry> plat_list_folder(const std::string& folder);
