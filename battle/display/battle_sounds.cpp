/*
 * Loads the battle's sound numbers and cast voices from two table files into the global arrays.
 * Each loader returns null or its file's name, and the second runs even when the first has failed.
 */
#include "battle/display/battle_sounds.h"

#include <cstring>
#include <vector>

#include "core/data/table_file.h"

uint16_t g_member_sounds[MEMBER_SOUND_COUNT];
uint16_t g_hit_sounds[HIT_SOUND_COUNT];
std::vector<uint32_t> g_cast_voices[CAST_VOICE_SPEAKERS];

static const char* load_sounds() {
    static const TableShape sounds{BATTLE_SOUND_TABLE_FILE, 2, MEMBER_SOUND_COUNT + HIT_SOUND_COUNT,
                                   MEMBER_SOUND_COUNT + HIT_SOUND_COUNT};
    TableFile t;
    if (sys_read_table(sounds, &t) != TBL_OK) return BATTLE_SOUND_TABLE_FILE;
    // One file holds both tables end to end: records 0 to 11 are member sounds, 12 to 25 hit
    // sounds.
    for (int i = 0; i < MEMBER_SOUND_COUNT; i++) sys_table_record(t, i, &g_member_sounds[i], 2);
    for (int i = 0; i < HIT_SOUND_COUNT; i++) sys_table_record(t, MEMBER_SOUND_COUNT + i, &g_hit_sounds[i], 2);
    return nullptr;
}

static const char* load_cast_voices() {
    TableFile t;
    static const TableShape voices{CAST_VOICE_TABLE_FILE, sizeof(CastVoiceList), CAST_VOICE_SPEAKERS,
                                   CAST_VOICE_SPEAKERS};
    if (sys_read_table(voices, &t) != TBL_OK) return CAST_VOICE_TABLE_FILE;
    // Collected locally first, so a bad list halfway leaves g_cast_voices as it was.
    std::vector<uint32_t> lists[CAST_VOICE_SPEAKERS];
    for (int s = 0; s < CAST_VOICE_SPEAKERS; s++) {
        CastVoiceList l;
        sys_table_record(t, s, &l, sizeof l);
        // The count is limited first, so count * 4 cannot overflow in the span check.
        if (l.count > CAST_VOICE_MAX_ENTRIES || !sys_table_span_ok(t, l.offset, l.count * 4u))
            return CAST_VOICE_TABLE_FILE;
        if (l.offset == 0) continue;
        TblReader r = tbl_reader(t.bytes.data(), t.bytes.size(), l.offset);
        for (uint32_t i = 0; i < l.count; i++) {
            uint32_t entry = tbl_read_u32(r);
            // The end mark may close a list before its count is reached.
            if (entry == CAST_VOICE_END) break;
            lists[s].push_back(entry);
        }
    }
    for (int s = 0; s < CAST_VOICE_SPEAKERS; s++) g_cast_voices[s] = std::move(lists[s]);
    return nullptr;
}

const char* btl_load_sound_tables() {
    TableLoadOutcome out;
    out.note(load_sounds());
    out.note(load_cast_voices());
    return out.first_failure;
}
