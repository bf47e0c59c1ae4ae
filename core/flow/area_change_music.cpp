// TABLES\ZONEMUS.TBL: the flag-dependent area music. A record is {u32 offset, u8 count, three
// spare bytes}; at the offset lie count + 1 three-byte entries {music, story module, flag}, the
// last the default.
#include <cstring>
#include <vector>

#include "core/flow/area_change.h"
#include "core/data/game_state.h"
#include "core/data/table_file.h"

ZoneMusicRow g_zone_music_variants[ZONE_MUSIC_MAX_ROWS];
uint16_t g_zone_music_variant_count;

constexpr uint32_t ZONE_MUSIC_RECORD_SIZE = 8;

// The entries of the loaded table; the rows point into it.
static std::vector<ZoneMusicEntry> s_zone_music_entries;

const char* sys_load_zone_music_table() {
    static const TableShape shape{ZONE_MUSIC_TABLE_FILE, ZONE_MUSIC_RECORD_SIZE, 1,
                                  ZONE_MUSIC_MAX_ROWS};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return ZONE_MUSIC_TABLE_FILE;

    std::vector<ZoneMusicEntry> entries;
    std::vector<uint32_t> firsts(t.record_count);
    std::vector<uint8_t> counts(t.record_count);
    for (uint32_t i = 0; i < t.record_count; i++) {
        TblReader r = tbl_reader(t.bytes.data(), t.bytes.size(),
                                 t.records_offset + i * ZONE_MUSIC_RECORD_SIZE);
        const uint32_t offset = tbl_read_u32(r);
        const uint8_t count = tbl_read_u8(r);
        const uint32_t length = (count + 1u) * sizeof(ZoneMusicEntry);
        // Every row needs its default entry, so a null list is damage too.
        if (!r.ok || offset == 0 || !sys_table_span_ok(t, offset, length))
            return ZONE_MUSIC_TABLE_FILE;
        firsts[i] = static_cast<uint32_t>(entries.size());
        counts[i] = count;
        for (uint32_t e = 0; e <= count; e++) {
            ZoneMusicEntry z;
            std::memcpy(&z, t.bytes.data() + offset + e * sizeof z, sizeof z);
            if (z.module >= STORY_MODULE_COUNT) return ZONE_MUSIC_TABLE_FILE;
            entries.push_back(z);
        }
    }
    s_zone_music_entries = std::move(entries);
    std::memset(g_zone_music_variants, 0, sizeof g_zone_music_variants);
    for (uint32_t i = 0; i < t.record_count; i++)
        g_zone_music_variants[i] = {s_zone_music_entries.data() + firsts[i], counts[i]};
    g_zone_music_variant_count = static_cast<uint16_t>(t.record_count);
    return nullptr;
}
