// Table files: the program's static tables (item definitions, the level table, the starting
// character records, ...) read at start-up from the data root's TABLES folder, one file per table.
//
// A table file is a 16-byte header, then any variable data (scripts, lists) that record fields
// point at, then the records:
//
//   0  char[4] magic "TTBL"
//   4  u32     record size in bytes
//   8  u32     record count
//   12 u32     byte offset of the first record within the file
//
// A pointer field of a record holds a byte offset within its own file, 0 for null. Every size,
// count and offset is checked before anything reads the records; a file that fails is refused
// whole. The layouts are described in docs/table_files.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr uint32_t TBL_HEADER_SIZE = 16;
// Larger than any table the game has; keeps a damaged length from asking for gigabytes.
constexpr uint32_t TBL_MAX_FILE_SIZE = 16u << 20;

enum TblResult : uint8_t {
    TBL_OK = 0,
    TBL_MISSING,     // the file cannot be opened
    TBL_SHORT,       // shorter than its header or its records claim, or too large
    TBL_BAD_MAGIC,
    TBL_BAD_RECORD_SIZE,
    TBL_BAD_COUNT,
    TBL_BAD_OFFSET,  // the records, or a pointer field, reach outside the file
};

// What a table must look like: its file name under the data root and its record shape.
struct TableShape {
    const char* name;        // e.g. "TABLES\\ITEM.TBL"
    uint32_t record_size;
    uint32_t min_count;
    uint32_t max_count;
};

// A table file that passed the header checks; `bytes` is the whole file.
struct TableFile {
    std::vector<uint8_t> bytes;
    uint32_t record_size;
    uint32_t record_count;
    uint32_t records_offset;
};

// The one reader for untrusted bytes: every read is bounded, and a read past the end yields
// zeros and clears `ok` for good.
struct TblReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    bool ok;
};

inline TblReader tbl_reader(const uint8_t* data, size_t size, size_t pos = 0) {
    return TblReader{data, size, pos, pos <= size};
}

inline bool tbl_read_bytes(TblReader& r, void* out, size_t n) {
    if (!r.ok || r.pos > r.size || n > r.size - r.pos) {
        r.ok = false;
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, r.data + r.pos, n);
    r.pos += n;
    return true;
}

inline uint8_t tbl_read_u8(TblReader& r) {
    uint8_t b[1];
    tbl_read_bytes(r, b, 1);
    return b[0];
}

inline uint16_t tbl_read_u16(TblReader& r) {
    uint8_t b[2];
    tbl_read_bytes(r, b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint32_t tbl_read_u32(TblReader& r) {
    uint8_t b[4];
    tbl_read_bytes(r, b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// Checks the header of `size` bytes against the shape and, when good, keeps a copy in `out`.
TblResult sys_parse_table(const TableShape& shape, const uint8_t* data, size_t size, TableFile* out);
// The folder the table files are read from when the TARN_TABLES setting names one (its TABLES
// folder holds them), else null: they are then read from the data folder like data files.
const char* sys_tables_folder();
// Reads the shape's file (from the TARN_TABLES folder, else through the file slots: current
// directory, then the data root) and parses it.
TblResult sys_read_table(const TableShape& shape, TableFile* out);

// True when a pointer field's offset is null (0) or `length` bytes from it lie inside the file
// and clear of the header. For tables whose records point at variable data.
bool sys_table_span_ok(const TableFile& table, uint32_t offset, uint32_t length);

// Copies record i (checked against the count) into a record struct of exactly record_size bytes.
bool sys_table_record(const TableFile& table, uint32_t index, void* out, size_t out_size);

// Copies every record of a validated table into an array of fixed-size records.
template <typename Record, size_t N>
inline void sys_table_copy_records(const TableFile& table, Record (&out)[N]) {
    std::memset(out, 0, sizeof out);
    for (uint32_t i = 0; i < table.record_count && i < N; i++)
        sys_table_record(table, i, &out[i], sizeof(Record));
}

// Loads a table of N game texts of M - 1 bytes each into rows of M bytes; the last byte of each
// row stays 0, so a text that fills its record still ends. False when it is missing or damaged.
template <size_t N, size_t M>
bool sys_load_text_table(const char* name, uint8_t (&rows)[N][M]) {
    const TableShape shape{name, M - 1, N, N};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return false;
    std::memset(rows, 0, sizeof rows);
    for (uint32_t i = 0; i < N; i++) sys_table_record(t, i, rows[i], M - 1);
    return true;
}

// A table loader answers null when its tables are loaded, else the file name of the table it
// could not load. The program's list of them is put together in app/program_tables.cpp.
using TableLoaderFn = const char* (*)();

// A loader of several tables reads every one of them even after one has failed, so that
// start-up can name every table that is missing or damaged: it notes each part's outcome here
// and answers the first failure.
struct TableLoadOutcome {
    const char* first_failure = nullptr;
    // Notes a part's result (null: loaded, else the file that failed); true when it loaded.
    bool note(const char* failed);
};
// The tables noted as failed since the last clear, in the order they failed, each once.
void sys_clear_table_failures();
void sys_note_table_failure(const char* name);
const std::vector<const char*>& sys_table_failures();

// Runs the loaders in order. Answers null when all loaded, else the file name of the first
// table that is missing or damaged (the tables loaded before it stay loaded).
const char* sys_load_tables(const TableLoaderFn* loaders, size_t count);

// Start-up's form: runs every loader and, on a failure, shows the message box naming every table
// that is missing or damaged. False means the program must end.
bool sys_load_tables_or_report(const TableLoaderFn* loaders, size_t count);

// The pause prompt's texts (PAUSE_PROMPT_TABLE_FILE of platform/frame_loop.h) into the
// platform's g_pause_prompt. Null when loaded, else the file name.
const char* sys_load_pause_prompt_table();
