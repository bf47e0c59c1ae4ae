// The NOTE service (service kind 5): abilities move between a character's fourth ability list
// and the shared list of 128 (g_note_list), and the shared list is arranged or sorted. Writing
// into it needs key item 15, or one item 88 per visit to the writing step.
#pragma once

#include <cstdint>

#include "core/party/character_record.h"

extern uint8_t g_note_members[CHARACTER_RECORD_COUNT];  // record indexes of the present characters
extern uint8_t g_note_member_count;
extern uint8_t g_note_member_cursor;
extern uint8_t g_note_button;  // 0 view the shared list, 1 write into it

enum : uint8_t {
    NOTE_SORT_COMPACT = 0,     // empty entries to the end, the others in their order
    NOTE_SORT_COST_HIGH = 1,   // and then by AP cost, highest first
    NOTE_SORT_COST_LOW = 2,    // lowest first
};
// Equal costs keep their order.
void menu_sort_note_list(uint8_t kind);
