// What the camp screens and the service screens share: the frame countdown, the list cursor with
// its page keys, the bubble-pass sort that keeps equal entries in order, the reserve list of
// characters waiting outside the field party with the exchange between it and the party, and the
// step that puts a worn piece back into the inventory.
#pragma once

#include <cstdint>

#include "core/party/character_record.h"

// Counts g_subscreen_timer down; true once it has run out.
bool menu_timer_done();
// `value` moved by `step` and wrapped into 0..count-1 (0 for an empty range).
uint8_t menu_wrap(int value, int step, int count);

// ---------------------------------------------------------------------------------------------
// List cursor

constexpr int LIST_ROWS_SHOWN = 9;
constexpr uint16_t LIST_SCROLL_DOWN = 0x10;  // the scroll states the list painters play out
constexpr uint16_t LIST_SCROLL_UP = 0xF0;

// Moves a list cursor by the keys (up, down, page up, page down) over `entries` rows of which
// `shown` are visible from `first`. Up and down stop at the ends and start a one-row scroll in
// `scroll` when the row leaves the visible rows (the painter then moves `first`); the page keys
// move row and first by a page, then to the last (or first) page, then to the last (or first)
// row. A list without `first` shows all its rows. True when the row changed.
bool menu_move_list_cursor(uint8_t* row, uint8_t* first, uint16_t* scroll, uint16_t keys, int entries,
                           int shown = LIST_ROWS_SHOWN);

// One frame of the smooth scroll of a list whose scroll state is one byte of its window: the
// entry of the first row to draw, the rows' y offset and whether one extra row is drawn.
struct ListScrollStep {
    uint8_t first;
    int8_t offset;
    uint8_t extra;
};
ListScrollStep menu_step_list_scroll(uint8_t* first, uint8_t* scroll);

// ---------------------------------------------------------------------------------------------
// Sorting

void menu_swap_bytes(uint8_t* a, uint8_t* b);

// A list of ids (0 empty) with, when `counts` is set, a count beside each that moves with it.
struct SortableList {
    uint8_t* ids;
    uint8_t* counts;
    int size;
};

// True when the later of two neighbouring entries (both not empty) should come first.
using SortKeyFn = bool (*)(uint8_t earlier, uint8_t later, int context);

// Bubble passes (bound size - 1 down to 1) that move the empty entries behind the others; the
// others keep their order.
void menu_compact_list(const SortableList& list);
// Compaction, then bubble passes that exchange neighbours only where the key says so: entries
// the key finds equal keep their order.
void menu_sort_list(const SortableList& list, SortKeyFn later_first, int context);

// ---------------------------------------------------------------------------------------------
// Reserve list

constexpr int RESERVE_ROOM = 3;  // the screens have three rows and cards
extern uint8_t g_reserve_list[RESERVE_ROOM];  // 255 fills the empty places
extern uint8_t g_reserve_count;

// The characters present (roster bit 0) that are not in the field party, in record order; the
// first three of them. Answers the count.
uint8_t menu_build_reserve_list();

constexpr int MENU_EXCHANGED = -1;
constexpr uint8_t MENU_NO_PICK = 127;
// The two-column cursor of the exchange screens (g_subscreen_column and g_subscreen_row over the
// field party's `party_count` rows and the reserve): left and right change the column while the
// reserve has someone, the row is kept inside the column, up and down wrap. True on a change.
bool menu_move_exchange_cursor(uint16_t keys, int party_count);
// The member at field-party row `party_row` changes places with the reserve entry at
// `reserve_row`: every place of the leaver in the field party and in the battle group takes the
// newcomer (sound 259), and the reserve entry the leaver. A fixed member (roster bit 1) on either
// side refuses: the answer is that character's id and nothing moves; else MENU_EXCHANGED.
int menu_exchange_with_reserve(int party_row, int reserve_row);
// The first pick of an exchange (g_subscreen_mark_column and _row, 127 none): with none yet,
// the cursor's place becomes it with sound 259, and the answer is true.
bool menu_take_first_pick();

// ---------------------------------------------------------------------------------------------
// Equipment

// Equipment slots 0 weapon, 1..3 armour, 4 and 5 accessories, and the inventory category each
// draws from (1, 2, 3).
uint8_t* menu_equipment_slot(CharacterRecord& record, int slot);
int menu_slot_category(int slot);

// Puts a piece taken off back into the inventory. False, with nothing added, when its category
// has no room for it (full, or its stack at 99); an empty slot (id 0) gives nothing back and
// answers true.
bool menu_put_back_worn_piece(int category, uint8_t id);
