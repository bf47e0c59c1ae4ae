// The member tables of move-script commands 0x0F and 0x8C, read from their table files.
#include <cstring>

#include "core/data/table_file.h"
#include "field/script/move_script.h"

// Fills the arrays from two table files, returning null on success or the failing table's name;
// both files are read before either array changes, so a failure keeps the old contents.
uint8_t g_member_script_animations[MEMBER_ANIMATION_ROWS_MAX * MEMBER_ANIMATION_ROW];
// In bytes, not rows: two rows give 2 * MEMBER_ANIMATION_ROW.
uint32_t g_member_script_animation_count;
int8_t g_member_bubble_heights[MEMBER_BUBBLE_SLOTS];

const char* fld_load_member_script_tables() {
    static const TableShape animations{SCRIPT_ANIMATION_TABLE_FILE, MEMBER_ANIMATION_ROW, 1, MEMBER_ANIMATION_ROWS_MAX};
    static const TableShape bubbles{MEMBER_BUBBLE_TABLE_FILE, 1, MEMBER_BUBBLE_SLOTS, MEMBER_BUBBLE_SLOTS};
    TableFile a, b;
    TableLoadOutcome out;
    out.note(sys_read_table(animations, &a) == TBL_OK ? nullptr : animations.name);
    out.note(sys_read_table(bubbles, &b) == TBL_OK ? nullptr : bubbles.name);
    if (out.first_failure) return out.first_failure;
    // Without this, a shorter table would leave old rows behind its last one.
    std::memset(g_member_script_animations, 0, sizeof g_member_script_animations);
    for (uint32_t i = 0; i < a.record_count; i++) {
        sys_table_record(a, i, &g_member_script_animations[i * MEMBER_ANIMATION_ROW], MEMBER_ANIMATION_ROW);
    }
    g_member_script_animation_count = a.record_count * MEMBER_ANIMATION_ROW;
    // No clearing here, as the shape's equal bounds demand exactly MEMBER_BUBBLE_SLOTS one-byte
    // records.
    sys_table_copy_records(b, g_member_bubble_heights);
    return nullptr;
}
