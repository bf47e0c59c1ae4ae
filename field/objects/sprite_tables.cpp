// The sprite-id table and the party members' sprite animations, read at start-up.
#include <cstring>

#include "core/data/table_file.h"
#include "field/objects/animation.h"

// Fills the sprite-id table and the members' animation lists from two table files. Each loader
// answers null on success or the name of the file that failed, and it clears its destination only
// once its checks have passed, so a refused file leaves the earlier contents standing. The member
// lists have a fixed size, and the used length of each is kept in a separate count.
SpriteIdEntry g_sprite_id_table[SPRITE_ID_MAX];
uint16_t g_sprite_id_count;
MemberSpriteAnimation g_member_sprite_animations[MEMBER_ID_COUNT][MEMBER_ANIMATION_MAX];
uint8_t g_member_sprite_animation_counts[MEMBER_ID_COUNT];

const char* fld_load_sprite_id_table() {
    static const TableShape shape = {SPRITE_ID_TABLE_FILE, sizeof(SpriteIdEntry), 1, SPRITE_ID_MAX};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return SPRITE_ID_TABLE_FILE;
    std::memset(g_sprite_id_table, 0, sizeof g_sprite_id_table);
    for (uint32_t i = 0; i < t.record_count; i++) sys_table_record(t, i, &g_sprite_id_table[i], sizeof(SpriteIdEntry));
    g_sprite_id_count = static_cast<uint16_t>(t.record_count);
    return nullptr;
}

// A record per member id: the offset of its list in the file and the list's entry count.
struct MemberAnimationFileRecord {
    uint32_t offset;
    uint32_t count;
};
// The loader's shape takes its record size from this struct, so a padded struct would no longer
// match the 8-byte file record.
static_assert(sizeof(MemberAnimationFileRecord) == 8);

const char* fld_load_member_animation_table() {
    static const TableShape shape = {MEMBER_ANIMATION_TABLE_FILE, sizeof(MemberAnimationFileRecord), MEMBER_ID_COUNT,
                                     MEMBER_ID_COUNT};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return MEMBER_ANIMATION_TABLE_FILE;
    MemberAnimationFileRecord records[MEMBER_ID_COUNT];
    for (uint32_t m = 0; m < MEMBER_ID_COUNT; m++) {
        sys_table_record(t, m, &records[m], sizeof records[m]);
        // The product is formed in 64 bits so that a huge count cannot wrap. The count test runs
        // first, so the narrowing cast only sees a list within MEMBER_ANIMATION_MAX. An offset of
        // 0 is refused here only when the list has entries.
        const uint64_t bytes = uint64_t{records[m].count} * sizeof(MemberSpriteAnimation);
        if (records[m].count > MEMBER_ANIMATION_MAX || (records[m].count && !records[m].offset) ||
            !sys_table_span_ok(t, records[m].offset, static_cast<uint32_t>(bytes)))
            return MEMBER_ANIMATION_TABLE_FILE;
    }
    std::memset(g_member_sprite_animations, 0, sizeof g_member_sprite_animations);
    for (uint32_t m = 0; m < MEMBER_ID_COUNT; m++) {
        TblReader r = tbl_reader(t.bytes.data(), t.bytes.size(), records[m].offset);
        for (uint32_t i = 0; i < records[m].count; i++) {
            MemberSpriteAnimation& a = g_member_sprite_animations[m][i];
            a.sprite_id = tbl_read_u16(r);
            a.animation = tbl_read_u8(r);
            a.variant = tbl_read_u8(r);
        }
        g_member_sprite_animation_counts[m] = static_cast<uint8_t>(records[m].count);
    }
    return nullptr;
}
