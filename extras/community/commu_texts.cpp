// The community's tables: the cast's aptitudes, its names and the building kind names
// (TABLES\COMMUTXT.TBL), the record frame's cells (TABLES\COMMUFRM.TBL); and the one reader of
// stored member names. The loaders stand apart from the screens, which the program's table list
// must not pull in.
#include <algorithm>
#include <cstring>

#include "core/data/table_file.h"
#include "core/party/characters.h"
#include "core/ui/text.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"

// Keeps the built-in aptitudes of the cast next to names that stay blank until a loader fills
// them. The two loaders read tables from disk into the globals below and answer null on success or
// the file name of the table that failed. The remaining functions only read: aptitudes by member
// number, and the separately stored member names, which are cut down to displayable characters
// before they go into a name string. A row's position here is the member number, and its name is
// the text record of the same number, so the rows and the table file must keep the same order.
CommuMemberTemplate g_commu_member_templates[COMMU_MEMBER_COUNT] = {
    {{}, {3, 2, 2, 3}}, {{}, {0, 1, 2, 5}}, {{}, {4, 4, 1, 1}}, {{}, {2, 2, 5, 0}}, {{}, {4, 2, 1, 3}},
    {{}, {5, 4, 0, 0}}, {{}, {2, 3, 4, 3}}, {{}, {1, 0, 3, 0}}, {{}, {2, 2, 2, 2}}, {{}, {0, 5, 2, 4}},
    {{}, {4, 5, 4, 5}}, {{}, {3, 3, 4, 3}}, {{}, {3, 2, 0, 0}}, {{}, {1, 0, 1, 1}}, {{}, {2, 5, 2, 2}},
    {{}, {2, 2, 4, 4}}, {{}, {4, 5, 4, 0}}, {{}, {0, 5, 2, 4}}, {{}, {0, 2, 0, 4}}, {{}, {3, 1, 3, 4}},
    {{}, {2, 4, 1, 1}}, {{}, {3, 3, 3, 3}}, {{}, {1, 0, 0, 5}}, {{}, {5, 1, 2, 2}}, {{}, {2, 3, 4, 2}},
    {{}, {0, 4, 0, 0}}, {{}, {3, 3, 2, 2}}, {{}, {5, 3, 5, 5}}, {{}, {2, 4, 2, 2}}, {{}, {5, 5, 0, 0}},
    {{}, {2, 4, 5, 0}}, {{}, {1, 3, 0, 4}}, {{}, {5, 4, 0, 4}}, {{}, {3, 1, 3, 2}}, {{}, {0, 0, 5, 3}},
    {{}, {5, 2, 3, 3}}, {{}, {2, 5, 1, 1}}, {{}, {1, 2, 4, 2}}, {{}, {5, 0, 0, 2}}, {{}, {3, 3, 3, 3}},
    {{}, {1, 0, 4, 5}}, {{}, {2, 3, 4, 5}}, {{}, {5, 4, 3, 2}}, {{}, {3, 0, 3, 0}}, {{}, {1, 1, 2, 2}},
    {{}, {3, 2, 4, 2}}, {{}, {0, 0, 3, 0}}, {{}, {2, 5, 5, 1}}, {{}, {3, 1, 2, 4}}, {{}, {2, 3, 2, 0}},
    {{}, {4, 2, 0, 3}}, {{}, {5, 2, 2, 5}}, {{}, {2, 2, 3, 2}}, {{}, {5, 3, 5, 5}}, {{}, {1, 0, 0, 2}},
    {{}, {5, 3, 1, 4}}, {{}, {2, 4, 2, 4}}, {{}, {0, 5, 0, 5}}, {{}, {3, 3, 0, 5}}, {{}, {2, 4, 5, 0}},
};
// One byte longer than the text copied in, so a row stays zero-terminated even when all
// COMMU_KIND_NAME_SIZE bytes are taken.
uint8_t g_commu_kind_names[COMMU_KIND_COUNT][COMMU_KIND_NAME_SIZE + 1];
uint8_t g_commu_frame_cells[COMMU_FRAME_CELLS][2];

const char* mini_load_commu_text_table() {
    static const TableShape shape{COMMU_TEXT_TABLE_FILE, COMMU_TEMPLATE_NAME_SIZE, COMMU_TEXT_COUNT, COMMU_TEXT_COUNT};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return COMMU_TEXT_TABLE_FILE;
    // All records are gathered and checked here first, so a damaged table returns before any
    // global name has been changed.
    uint8_t texts[COMMU_TEXT_COUNT][COMMU_TEMPLATE_NAME_SIZE];
    for (uint32_t i = 0; i < COMMU_TEXT_COUNT; ++i) {
        sys_table_record(t, i, texts[i], COMMU_TEMPLATE_NAME_SIZE);
        // Every text is zero-terminated inside its record.
        if (!std::memchr(texts[i], 0, COMMU_TEMPLATE_NAME_SIZE)) return COMMU_TEXT_TABLE_FILE;
    }
    for (int i = 0; i < COMMU_MEMBER_COUNT; ++i)
        std::memcpy(g_commu_member_templates[i].name, texts[i], COMMU_TEMPLATE_NAME_SIZE);
    std::memset(g_commu_kind_names, 0, sizeof g_commu_kind_names);
    // The kind names follow the cast in the file: with 60 members, record 60 is kind 4 (row 0) and
    // record 69 is kind 13 (row 9).
    for (int k = 0; k < COMMU_KIND_COUNT; ++k)
        std::memcpy(g_commu_kind_names[k], texts[COMMU_MEMBER_COUNT + k], COMMU_KIND_NAME_SIZE);
    return nullptr;
}

const char* mini_load_commu_frame_table() {
    static const TableShape shape{COMMU_FRAME_TABLE_FILE, 2, COMMU_FRAME_CELLS, COMMU_FRAME_CELLS};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return COMMU_FRAME_TABLE_FILE;
    // Each record is one {u, v} pair and goes straight to its cell, in file order.
    for (uint32_t i = 0; i < COMMU_FRAME_CELLS; ++i) sys_table_record(t, i, g_commu_frame_cells[i], 2);
    return nullptr;
}

// k is signed so that a "no aptitude" index of -1 can be passed and simply gives 0, as any k above
// 3 does.
uint8_t mini_commu_aptitude(uint8_t member, int k) {
    if (member >= COMMU_MEMBER_COUNT || k < 0 || k > 3) return 0;
    return g_commu_member_templates[member].aptitude[k];
}

// Copies whole characters until the field is used up or one is refused, then terminates. A full
// field leaves i equal to size, which is why `out` needs size + 1 bytes.
void mini_commu_read_name(const uint8_t* stored, int size, uint8_t* out) {
    // A name is glyphs and spaces: a control code (whose operand could swallow the end) or a
    // two-byte glyph without its second byte ends it.
    int i = 0;
    while (i < size) {
        const uint8_t b = stored[i];
        const bool lead = b & 0x80;
        if (!lead && b != TEXT_SPACE && b < TEXT_FIRST_GLYPH) break;
        // With size 5 and four one-byte glyphs, a lead byte at index 4 has no room for its second
        // half, so the name ends there with four characters. This test also keeps the two-byte
        // copy below inside both buffers.
        if (lead && (i + 1 >= size || stored[i + 1] == 0)) break;
        const int bytes = lead ? 2 : 1;
        std::memcpy(out + i, stored + i, static_cast<size_t>(bytes));
        i += bytes;
    }
    out[i] = 0;
}

void mini_commu_name_to_slot(int slot, uint8_t member) {
    // Zeroed first, so a member number past the cast, such as 255 for none, puts an empty name in
    // the slot.
    uint8_t name[COMMU_NAME_SIZE + 1] = {};
    if (member < COMMU_MEMBER_COUNT) mini_commu_read_name(g_commu_member_names[member], COMMU_NAME_SIZE, name);
    sys_set_name_string(slot, COMMU_NAME_SIZE, name);
}
