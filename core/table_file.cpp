/*
 * Reads table files, checks them against the shape the caller expects, and hands out their
 * fixed-size records. sys_read_table brings a file into memory and passes it to sys_parse_table,
 * which fills a TableFile once the header checks out; sys_table_record and sys_table_span_ok then
 * work on that copy. The same code runs the program's table loaders in order, stops at the first
 * failure and shows the file's name to the player. The pause prompt loader is one of them and
 * leaves global pointers into a static buffer.
 */
#include "core/table_file.h"

#include <string>

#include "core/area_change.h"
#include "core/characters.h"
#include "core/item_use.h"
#include "core/items.h"
#include "core/menu_windows.h"
#include "core/panel_painters.h"
#include "core/settings_screen.h"
#include "core/window_toolkit.h"
#include "field/animation.h"
#include "field/area_tables.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/frame_loop.h"

static const char k_table_magic[4] = {'T', 'T', 'B', 'L'};

// The size test comes first so that the header reads stay inside the data. out is written after
// the last check, so a refused table leaves it as it was.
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
    // With 83 records of 28 bytes at offset 32, end is 32 + 2324 = 2356: a file of 2355 bytes is
    // refused, while bytes after the records are accepted.
    if (end > size) return TBL_SHORT;
    out->bytes.assign(data, data + size);
    out->record_size = record_size;
    out->record_count = count;
    out->records_offset = offset;
    return TBL_OK;
}

TblResult sys_read_table(const TableShape& shape, TableFile* out) {
    int slot = plat_open_read(shape.name);
    if (slot < 0) return TBL_MISSING;
    int32_t length = plat_file_length(slot);
    // The length is bounded before the buffer is allocated, so a damaged size cannot ask for a
    // huge block.
    if (length < 0 || static_cast<uint32_t>(length) > TBL_MAX_FILE_SIZE) {
        plat_close(slot);
        return TBL_SHORT;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    plat_seek(slot, 0);
    // An empty file skips the read and passes the length test below; sys_parse_table then answers
    // TBL_SHORT.
    int32_t got = length ? plat_read(slot, bytes.data(), length) : 0;
    plat_close(slot);
    if (got != length) return TBL_SHORT;
    return sys_parse_table(shape, bytes.data(), bytes.size(), out);
}

// Offset 0 passes whatever the length, so a caller must treat it as "no data" before reading
// there.
bool sys_table_span_ok(const TableFile& table, uint32_t offset, uint32_t length) {
    if (offset == 0) return true;
    if (offset < TBL_HEADER_SIZE) return false;
    // Widened to 64 bits: offset 0xFFFFFFF0 plus length 0x20 would otherwise wrap to 0x10 and
    // pass.
    return uint64_t{offset} + length <= table.bytes.size();
}

// On a bad index or size, out is zeroed rather than left unset, so a caller that ignores the
// result still reads an empty record.
bool sys_table_record(const TableFile& table, uint32_t index, void* out, size_t out_size) {
    if (index >= table.record_count || out_size != table.record_size) {
        std::memset(out, 0, out_size);
        return false;
    }
    TblReader r = tbl_reader(table.bytes.data(), table.bytes.size(),
                             table.records_offset + size_t{index} * table.record_size);
    return tbl_read_bytes(r, out, out_size);
}

// Each loader answers null, or the name of the table file it could not load.
using TableLoaderFn = const char* (*)();

static const TableLoaderFn k_table_loaders[] = {
    sys_load_item_tables,
    sys_load_level_table,
    sys_load_character_tables,
    sys_load_frame_glyph_tables,
    sys_load_list_title_table,
    sys_load_panel_tables,
    sys_load_pause_prompt_table,
    fld_load_area_tables,
    sys_load_settings_table,
    fld_load_sprite_id_table,
    fld_load_member_animation_table,
    sys_load_zone_music_table,
};

const char* sys_load_program_tables() {
    for (TableLoaderFn load : k_table_loaders) {
        if (const char* failed = load()) return failed;
    }
    return nullptr;
}

bool sys_load_program_tables_or_report() {
    const char* failed = sys_load_program_tables();
    if (!failed) return true;
    std::string text = std::string("A table file is missing or damaged: ") + failed;
    if (g_backend) g_backend->message_box(text.c_str(), "ERROR");
    return false;
}

// The texts live here; the platform draws them through its pointers.
static uint8_t s_pause_prompt_texts[4][PAUSE_PROMPT_TEXT_SIZE + 1];

const char* sys_load_pause_prompt_table() {
    static const TableShape shape{PAUSE_PROMPT_TABLE_FILE, PAUSE_PROMPT_TEXT_SIZE, 4, 4};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return PAUSE_PROMPT_TABLE_FILE;
    // Reached after a good read, so a failed load keeps the earlier texts and pointers.
    std::memset(s_pause_prompt_texts, 0, sizeof s_pause_prompt_texts);  // the extra byte ends a full text
    for (uint32_t i = 0; i < 4; i++) {
        sys_table_record(t, i, s_pause_prompt_texts[i], PAUSE_PROMPT_TEXT_SIZE);
        // Records 0 to 3 go to [0][0], [0][1], [1][0] and [1][1].
        g_pause_prompt[i / 2][i % 2] = s_pause_prompt_texts[i];
    }
    return nullptr;
}
