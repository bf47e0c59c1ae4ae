/*
 * Reads table files, checks them against an expected shape and hands out their records, and runs
 * the start-up loaders that depend on this. A table goes from opening through a size check and a
 * full read to the header parse, and only then can records be copied from the TableFile. Failures
 * collect in one shared list, which the reporting loader clears, fills and turns into a single
 * message box.
 */
#include "core/data/table_file.h"

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/window.h"

static const char k_table_magic[4] = {'T', 'T', 'B', 'L'};

// Fills `out` only after every check has passed, so a refused file leaves the caller's TableFile
// as it was.
TblResult sys_parse_table(const TableShape& shape, const uint8_t* data, size_t size, TableFile* out) {
    if (size < TBL_HEADER_SIZE || size > TBL_MAX_FILE_SIZE) return TBL_SHORT;
    TblReader r = tbl_reader(data, size);
    char magic[4];
    tbl_read_bytes(r, magic, 4);
    uint32_t record_size = tbl_read_u32(r);
    uint32_t count = tbl_read_u32(r);
    uint32_t offset = tbl_read_u32(r);
    if (std::memcmp(magic, k_table_magic, 4) != 0) return TBL_BAD_MAGIC;
    if (record_size != shape.record_size) return TBL_BAD_RECORD_SIZE;
    if (count < shape.min_count || count > shape.max_count) return TBL_BAD_COUNT;
    if (offset < TBL_HEADER_SIZE || offset > size) return TBL_BAD_OFFSET;
    // 64-bit: a damaged count times the size must not wrap into a small number.
    uint64_t end = uint64_t{offset} + uint64_t{record_size} * count;
    // Ten records of 24 bytes at offset 16 need 256 bytes. A longer file passes, since only the
    // end of the records is compared.
    if (end > size) return TBL_SHORT;
    out->bytes.assign(data, data + size);
    out->record_size = record_size;
    out->record_count = count;
    out->records_offset = offset;
    return TBL_OK;
}

const char* sys_tables_folder() {
    const char* folder = std::getenv("TARN_TABLES");
    // A variable set to an empty string counts as unset.
    return folder && *folder ? folder : nullptr;
}

static int open_table(const char* name) {
    // With the setting in force the data folder is not tried as a fallback.
    if (const char* folder = sys_tables_folder()) return plat_open_read_in(folder, name);
    return plat_open_read(name);
}

TblResult sys_read_table(const TableShape& shape, TableFile* out) {
    int slot = open_table(shape.name);
    if (slot < 0) return TBL_MISSING;
    const int64_t size = plat_file_size(slot);
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size < 0 || size > TBL_MAX_FILE_SIZE) {
        plat_close(slot);
        return TBL_SHORT;
    }
    const auto length = static_cast<int32_t>(size);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    plat_seek(slot, 0);
    // An empty file skips the read, and the parse then refuses it as shorter than a header.
    int32_t got = length ? plat_read(slot, bytes.data(), length) : 0;
    plat_close(slot);
    if (got != length) return TBL_SHORT;
    return sys_parse_table(shape, bytes.data(), bytes.size(), out);
}

bool sys_table_span_ok(const TableFile& table, uint32_t offset, uint32_t length) {
    if (offset == 0) return true;
    if (offset < TBL_HEADER_SIZE) return false;
    // The sum is taken in 64 bits so that a large offset cannot wrap. In a 100-byte file, offset
    // 90 with length 10 fits and length 11 does not.
    return uint64_t{offset} + length <= table.bytes.size();
}

bool sys_table_record(const TableFile& table, uint32_t index, void* out, size_t out_size) {
    // The size must match exactly, so a struct that differs from the file's record is refused
    // rather than partly filled. On refusal the output is zeroed, leaving no stale data behind.
    if (index >= table.record_count || out_size != table.record_size) {
        std::memset(out, 0, out_size);
        return false;
    }
    // With records at 32 and a size of 24, record 2 starts at byte 80.
    TblReader r = tbl_reader(table.bytes.data(), table.bytes.size(),
                             table.records_offset + size_t{index} * table.record_size);
    return tbl_read_bytes(r, out, out_size);
}

// Holds the pointers, not copies, so a noted name must outlive its entry; string constants do.
static std::vector<const char*> s_table_failures;

void sys_clear_table_failures() { s_table_failures.clear(); }

void sys_note_table_failure(const char* name) {
    for (const char* seen : s_table_failures)
        if (std::strcmp(seen, name) == 0) return;
    s_table_failures.push_back(name);
}

const std::vector<const char*>& sys_table_failures() { return s_table_failures; }

bool TableLoadOutcome::note(const char* failed) {
    if (!failed) return true;
    // Every failure goes to the shared list, while first_failure keeps only the earliest for the
    // loader to answer.
    sys_note_table_failure(failed);
    if (!first_failure) first_failure = failed;
    return false;
}

const char* sys_load_tables(const TableLoaderFn* loaders, size_t count) {
    for (size_t i = 0; i < count; i++) {
        // Stops at the first failure, so later loaders do not run, and leaves the shared failure
        // list alone.
        if (const char* failed = loaders[i]()) return failed;
    }
    return nullptr;
}

// Where the tables were looked for, for the refusal.
static std::string searched_folders() {
    if (const char* folder = sys_tables_folder()) return folder;
    std::string where = plat_current_folder();
    if (*plat_data_root_prefix()) where += " and " + std::string(plat_data_root_prefix());
    return where;
}

bool sys_load_tables_or_report(const TableLoaderFn* loaders, size_t count) {
    // Every loader runs, and each reads all of its tables, so that the refusal names every
    // table that is not there and every one that is damaged.
    sys_clear_table_failures();
    for (size_t i = 0; i < count; i++) {
        // A loader that already noted this name through TableLoadOutcome adds nothing here, as
        // duplicates are dropped.
        if (const char* failed = loaders[i]()) sys_note_table_failure(failed);
    }
    std::string missing, damaged;
    for (const char* failed : s_table_failures) {
        // The list holds names without reasons, so each file is opened again: one that will not
        // open is missing, one that opens was refused for its contents.
        const int slot = open_table(failed);
        std::string& list = slot < 0 ? missing : damaged;
        plat_close(slot);
        list += std::string(list.empty() ? "" : " ") + failed;
    }
    if (missing.empty() && damaged.empty()) return true;
    std::string text;
    if (!missing.empty()) {
        text = "The program tables are missing: " + missing + " (looked for in " + searched_folders() +
               "). They are not part of the game's data files and none are supplied: put them in the "
               "data folder's TABLES folder, or set TARN_TABLES to a folder holding a TABLES folder.";
    }
    if (!damaged.empty()) {
        if (!text.empty()) text += " ";
        text += "A table file is damaged: " + damaged + " (in " + searched_folders() + ").";
    }
    plat_message_box(text.c_str(), "ERROR");
    return false;
}

// The texts live here; the platform draws them through its pointers.
static uint8_t s_pause_prompt_texts[4][PAUSE_PROMPT_TEXT_SIZE + 1];

const char* sys_load_pause_prompt_table() {
    if (!sys_load_text_table(PAUSE_PROMPT_TABLE_FILE, s_pause_prompt_texts)) return PAUSE_PROMPT_TABLE_FILE;
    // Four texts fill a two by two table, so text 2 lands in [1][0]. The pointers are set only
    // after a successful load and stay valid because the rows are static.
    for (uint32_t i = 0; i < 4; i++) g_pause_prompt[i / 2][i % 2] = s_pause_prompt_texts[i];
    return nullptr;
}
