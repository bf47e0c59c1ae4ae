/*
 * Gives the menus their shared list and party logic. An exchange of members starts with
 * menu_build_reserve_list, whose count then bounds menu_move_exchange_cursor; menu_take_first_pick
 * keeps the first choice, and menu_exchange_with_reserve swaps two rows in place. The cursor, the
 * mark and the timer are globals shared between these calls, while sorting works on the caller's
 * arrays and moves ids and counts as pairs.
 */
#include "menus/menu_helpers.h"

#include <algorithm>

#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/window_toolkit.h"
#include "core/media/sound_driver.h"
#include "menus/menu_input.h"
#include "menus/subscreen_state.h"

uint8_t g_reserve_list[RESERVE_ROOM];
uint8_t g_reserve_count;

// Counts down once per call and stays true at 0: a timer of 3 is done on the third call.
bool menu_timer_done() {
    if (g_subscreen_timer != 0) --g_subscreen_timer;
    return g_subscreen_timer == 0;
}

uint8_t menu_wrap(int value, int step, int count) {
    if (count <= 0) return 0;
    // The remainder of a negative number is negative, hence the added count: value 0, step -1 and
    // count 3 give -1, then 2.
    return static_cast<uint8_t>(((value + step) % count + count) % count);
}

// Up and down move only the row and ask for a slide through scroll, leaving first as it is; paging
// moves both at once. A null first_byte means the whole list is shown. The result is also true
// when only the clamp changed the row.
bool menu_move_list_cursor(uint8_t* row_byte, uint8_t* first_byte, uint16_t* scroll, uint16_t keys, int entries,
                           int shown) {
    if (entries <= 0) return false;
    if (!first_byte) shown = entries;
    int row = std::min<int>(*row_byte, entries - 1);
    int first = first_byte ? *first_byte : 0;
    const int before = *row_byte;
    const int last_first = std::max(entries - shown, 0);
    auto scroll_to = [&](uint16_t step) {
        if (scroll && first_byte) *scroll = step;
    };
    if (keys & MENU_KEY_UP) {
        if (row > 0) {
            --row;
            if (row < first) scroll_to(LIST_SCROLL_UP);
        }
    } else if (keys & MENU_KEY_DOWN) {
        if (row < entries - 1) {
            ++row;
            if (row == first + shown) scroll_to(LIST_SCROLL_DOWN);
        }
    } else if (keys & MENU_KEY_PAGE_UP) {
        if (first >= shown) {
            row -= shown;
            first -= shown;
        } else if (first >= 1) {
            row -= first;
            first = 0;
        } else {
            row = 0;
        }
    } else if (keys & MENU_KEY_PAGE_DOWN) {
        // The full jump is taken only if a whole page still fits. With 20 entries and 9 shown the
        // last first row is 11: paging from 0 goes to 9, then by 2 to 11, and then puts the row on
        // 19.
        if (first < last_first - (shown - 1)) {
            row += shown;
            first += shown;
        } else if (first < last_first) {
            row += last_first - first;
            first = last_first;
        } else {
            row = entries - 1;
        }
    }
    *row_byte = static_cast<uint8_t>(std::clamp(row, 0, entries - 1));
    if (first_byte) *first_byte = static_cast<uint8_t>(first);
    return *row_byte != before;
}

ListScrollStep menu_step_list_scroll(uint8_t* first, uint8_t* scroll) {
    ListScrollStep step{};
    uint16_t state = *scroll;
    step.first = sys_step_list_scroll(first, &step.offset, &step.extra, &state);
    *scroll = static_cast<uint8_t>(state);
    return step;
}

void menu_swap_bytes(uint8_t* a, uint8_t* b) {
    const uint8_t t = *a;
    *a = *b;
    *b = t;
}

static void swap_entries(const SortableList& list, int i, int j) {
    menu_swap_bytes(&list.ids[i], &list.ids[j]);
    if (list.counts) menu_swap_bytes(&list.counts[i], &list.counts[j]);
}

// Swaps neighbours until the empty ids are last, keeping the order of the rest: 0, 5, 0, 7 becomes
// 5, 7, 0, 0.
void menu_compact_list(const SortableList& list) {
    for (int bound = list.size - 1; bound >= 1; --bound)
        for (int i = 0; i < bound; ++i)
            if (list.ids[i] == 0 && list.ids[i + 1] != 0) swap_entries(list, i, i + 1);
}

// Compacts first, because pairs with an empty entry are not compared and a gap would split the
// list. A true later_first(a, b) moves b ahead; it must be false for equal entries so that they
// keep their order.
void menu_sort_list(const SortableList& list, SortKeyFn later_first, int context) {
    menu_compact_list(list);
    for (int bound = list.size - 1; bound >= 1; --bound)
        for (int i = 0; i < bound; ++i) {
            const uint8_t a = list.ids[i], b = list.ids[i + 1];
            if (a != 0 && b != 0 && later_first(a, b, context)) swap_entries(list, i, i + 1);
        }
}

// Lists the present characters in record order and fills the rest with 255. Only g_party_members
// is consulted, not the battle group.
uint8_t menu_build_reserve_list() {
    g_reserve_count = 0;
    std::fill(g_reserve_list, g_reserve_list + RESERVE_ROOM, uint8_t{255});
    for (const CharacterRecord& r : g_character_records) {
        if (g_reserve_count == RESERVE_ROOM) break;
        if (!(r.roster & ROSTER_PRESENT) || r.character_id >= CHARACTER_ID_COUNT) continue;
        if (std::find(g_party_members, g_party_members + 3, r.character_id) != g_party_members + 3) continue;
        g_reserve_list[g_reserve_count++] = r.character_id;
    }
    return g_reserve_count;
}

// Left and right both switch the column, unless the reserve is empty. The row is clamped to the
// new column before up or down wraps it, so row 4 of the reserve lands on row 2 of a party of
// three.
bool menu_move_exchange_cursor(uint16_t keys, int party_count) {
    const uint8_t column = g_subscreen_column & 1;
    const int row = g_subscreen_row;
    uint8_t new_column = column;
    if ((keys & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) && g_reserve_count > 0) new_column = column ? 0 : 1;
    const int count = new_column == 0 ? party_count : g_reserve_count;
    int new_row = std::clamp(row, 0, std::max(count - 1, 0));
    if (keys & MENU_KEY_UP) new_row = menu_wrap(new_row, -1, count);
    else if (keys & MENU_KEY_DOWN) new_row = menu_wrap(new_row, 1, count);
    g_subscreen_column = new_column;
    g_subscreen_row = static_cast<int8_t>(new_row);
    return new_column != column || new_row != row;
}

static bool fixed_member(uint8_t id) {
    const CharacterRecord* r = sys_record_of_id(id);
    return r && (r->roster & ROSTER_KEPT);
}

// Returns the id of the kept character that blocks the exchange, the leaver being checked first.
// Rows out of range change nothing and also return MENU_EXCHANGED.
int menu_exchange_with_reserve(int party_row, int reserve_row) {
    if (party_row < 0 || party_row >= 3 || reserve_row < 0 || reserve_row >= RESERVE_ROOM) return MENU_EXCHANGED;
    const uint8_t leaver = g_party_members[party_row], newcomer = g_reserve_list[reserve_row];
    if (fixed_member(leaver)) return leaver;
    if (fixed_member(newcomer)) return newcomer;
    sys_play_sound_effect(MENU_SOUND_PICK);
    // Every place: after a battle-order change the leaver may stand elsewhere in the battle group.
    for (int i = 0; i < 3; ++i) {
        if (g_party_members[i] == leaver) g_party_members[i] = newcomer;
        if (g_battle_members[i] == leaver) g_battle_members[i] = newcomer;
    }
    // The leaver takes the newcomer's row, so g_reserve_count stays right without a rebuild.
    g_reserve_list[reserve_row] = leaver;
    return MENU_EXCHANGED;
}

bool menu_take_first_pick() {
    if (g_subscreen_mark_column != MENU_NO_PICK) return false;
    sys_play_sound_effect(MENU_SOUND_PICK);
    g_subscreen_mark_column = g_subscreen_column;
    g_subscreen_mark_row = static_cast<uint8_t>(g_subscreen_row);
    return true;
}

// Slots 1..3 map to armour 0..2, slot 4 to accessory 0, and 5 upward to accessory 1. The pointer
// leads into r, so writing through it changes the record.
uint8_t* menu_equipment_slot(CharacterRecord& r, int slot) {
    if (slot <= 0) return &r.weapon;
    if (slot <= 3) return &r.armour[slot - 1];
    return &r.accessories[slot >= 5 ? 1 : 0];
}

int menu_slot_category(int slot) { return slot <= 0 ? 1 : slot <= 3 ? 2 : 3; }

// Id 0 is an empty slot and counts as success. Room is asked for first, so a full inventory gives
// false before anything is added.
bool menu_put_back_worn_piece(int category, uint8_t id) {
    if (id == 0) return true;
    if (sys_item_room(category, id) == 0) return false;
    return sys_add_item(category, id, 1);
}
