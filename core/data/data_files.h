// Data files: the file-name table, the chunk loader and the data image.
//
// A data file is a stream of chunks, each a 16-byte DatChunkHeader followed by its payload. The
// loader reads the whole file, checks every chunk against the file, the data image and video
// memory, and only then routes them: kind 0 into the data image, kind 1 tiles into video memory,
// kind 2 to the sound driver, kind 3 to the platform as the glyph set. A damaged file is refused
// whole, so nothing is ever half loaded.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int DAT_FILE_COUNT = 799;

// Numbers the rest of the game computes file numbers from.
constexpr int DAT_FIRST_AREA_FILE = 3;        // area n is file 3 + n
constexpr int DAT_FIRST_PARTY_MODEL_FILE = 706;  // party model set k is file 706 + k
constexpr int DAT_FIRST_BATTLE_DOWN_MODEL_FILE = 252;  // its battle files, facing down ("BPLD")
constexpr int DAT_FIRST_BATTLE_UP_MODEL_FILE = 271;    // and facing up ("BPLU")

// Entry n of the file-name table, or null for an empty entry or a number out of range.
const char* sys_dat_file_name(int n);

enum DatChunkKind : uint8_t {
    DAT_CHUNK_COPY = 0,        // param: byte offset into the data image
    DAT_CHUNK_TILES = 1,       // param: x / 32 in bits 24-31, y / 32 in 16-23, width / 32 in 8-15
    DAT_CHUNK_SOUND_BANK = 2,  // param: bank number 1..15
    DAT_CHUNK_GLYPH_SET = 3,
};

struct DatChunkHeader {
    uint8_t kind;        // other values: the chunk is skipped
    uint8_t unused_1[3];
    uint32_t param;
    uint32_t size;       // payload bytes, which follow the header at once
    uint32_t unused_12;
};
static_assert(sizeof(DatChunkHeader) == 16);
static_assert(offsetof(DatChunkHeader, param) == 4);
static_assert(offsetof(DatChunkHeader, size) == 8);

constexpr uint32_t DAT_TILE_SIZE = 32;                                 // pixels a side
constexpr uint32_t DAT_TILE_BYTES = DAT_TILE_SIZE * DAT_TILE_SIZE * 2;  // 2048

// The data image and the places in it that other code reads by offset.
constexpr uint32_t DATA_IMAGE_SIZE = 0x100000;
constexpr uint32_t DATA_AREA_TEXT_TABLE = 0x0;
constexpr uint32_t DATA_SYSTEM_TEXT = 0x4000;
constexpr uint32_t DATA_CLUT_BACKUP = 0x8000;
constexpr uint32_t DATA_CLUT_IMAGE = 0xC000;
constexpr uint32_t DATA_PARTY_MODEL_SET = 0x10000;
constexpr uint32_t DATA_MODEL_TABLE = 0xB0000;
constexpr uint32_t DATA_AREA_SPRITE_TABLE = 0xC0004;
constexpr uint32_t DATA_ENEMY_DATA = 0xC2048;
constexpr uint32_t DATA_FIELD_MAP = 0xC8000;
constexpr uint32_t DATA_VRAM_STAGING = 0xE1000;

extern uint8_t g_data_image[DATA_IMAGE_SIZE];
extern uint8_t* const g_system_text;    // g_data_image + DATA_SYSTEM_TEXT
extern uint8_t* const g_pl_model_data;  // g_data_image + DATA_PARTY_MODEL_SET

enum DatLoadResult : uint8_t {
    DAT_LOAD_OK = 0,
    DAT_LOAD_EMPTY_ENTRY,  // the file-name table names no file: nothing to load
    DAT_LOAD_MISSING,      // no such file
    DAT_LOAD_REFUSED,      // there, but damaged or unreadable (said on standard error)
};
// Loads file n and routes every chunk. An empty entry, a missing or unreadable file and a
// damaged file load nothing; the data image, video memory, sound banks and glyph set keep what
// they held. Answers which it was.
DatLoadResult sys_load_dat_file(int n);
// The fatal screen of a data file the game cannot go on without: two lines of the small ASCII
// font at (160, 100) and (160, 116), drawn every frame for good, and one line on standard
// error. Only from a thread.
[[noreturn]] void sys_show_fatal_file_screen(const char* headline, const char* detail);
// The same reading and checking, but only the sound banks (kind 2) are installed.
void sys_load_dat_sound_banks(int n);
// The `size` bytes that loading data file n would copy into the data image at `image_offset`,
// read without loading anything. False when the file is missing or damaged, or its copies do not
// reach the whole range.
bool sys_peek_dat_image(int n, uint32_t image_offset, uint8_t* out, uint32_t size);
// Whether the last load has finished. Loads finish inside the call, so this always answers
// true; callers still wait on it a frame at a time.
bool sys_poll_load_done();
// The wait every load is followed by: a frame at a time until the poll says done (at once).
void sys_wait_load_done();
