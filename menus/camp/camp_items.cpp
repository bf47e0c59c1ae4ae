// Camp screen 2 (main-list entry 0): using, discarding and arranging the inventory, and the key
// items.
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/text_report.h"
#include "core/ui/window_toolkit.h"
#include "menus/camp/camp_menu.h"
#include "menus/camp/camp_screens.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"

namespace {

// Runs the camp's item screen: a command row leads to using or discarding an entry, arranging a
// category, or reading the key items. g_subscreen_state selects the handler, and the arrangement
// has three steps of its own under g_subscreen_substate. The inventory list window doubles as the
// screen's state: its bytes hold the category, top row, cursor and picked row, and the helpers
// find the id and count arrays through them. That window must therefore be set up before the other
// states, or the compacting and sorting functions, run. Rows are remembered per category in
// g_camp_menu_memory.
enum : uint8_t { SLOT_COMMANDS = 12, SLOT_LIST = 13, SLOT_CHOICE = 14 };
// Bytes of the inventory list window.
enum : uint8_t { LIST_CHECK = CW_P0, LIST_GREYED = CW_P1, LIST_CATEGORY = CW_P2, LIST_FIRST = CW_P3,
                 LIST_CURSOR = CW_P4, LIST_PICK = CW_P5 };
// Bytes of the choice box.
enum : uint8_t { BOX_SET = CW_P2, BOX_MARK = CW_P3, BOX_CURSOR = CW_P4 };
// The values are also offsets from the first command text: discard shows 19 + 2 = 21.
enum : uint8_t { COMMAND_USE = 0, COMMAND_ARRANGE = 1, COMMAND_DISCARD = 2, COMMAND_KEY_ITEMS = 3 };
enum : uint8_t { ITEMS_SET_UP, ITEMS_DELAY, ITEMS_COMMANDS, ITEMS_LIST, ITEMS_CLOSE, ITEMS_ARRANGE, ITEMS_DISCARD,
                 ITEMS_TARGET };
constexpr uint8_t ITEMS_KEY_ITEMS = 9;

constexpr uint8_t NONE = 255;
constexpr uint8_t BUTTON_ROW_ITEMS = 0;
constexpr int KEY_ITEMS = 4;
constexpr int KEY_ITEM_ROWS = 32;
constexpr uint16_t TEXT_COMMANDS = 19;  // + choice
constexpr uint16_t TEXT_ARRANGE_CATEGORY = 23;
constexpr uint16_t TEXT_ARRANGE_RULE = 24;
constexpr uint16_t TEXT_TARGET = 25;
constexpr uint16_t TEXT_DISCARD = 26;
constexpr uint16_t FLASH_RIGHT = 49;
constexpr uint16_t FLASH_LEFT = 50;
// Bit of the item use flags; where it is set, items_list uses the item without asking for a
// target.
constexpr uint8_t USE_WHOLE_PARTY = 0x10;
constexpr uint8_t CLOSE_DELAY = 5;

// The rules each category offers, rule 0 (by hand) first.
struct ArrangeRules {
    uint8_t count;
    uint8_t rules[3];
};
// One row per category. The choice box gives a place in rules, not a rule: in category 2, choice 1
// means rule 4. Rules 3 and 4 compare weapon and armour records, so they are offered for
// categories 1 and 2 alone.
const ArrangeRules k_arrangement[5] = {{3, {0, 1, 2}}, {2, {0, 3}}, {3, {0, 4, 5}}, {2, {0, 5}}, {1, {0}}};

uint8_t s_command;  // kept while the screen runs

MenuWindow& list() { return menu_camp_window(SLOT_LIST); }
// A category byte above 4 reads as 0, so the array lookups below get a known category.
uint8_t category() { return list().bytes[LIST_CATEGORY] <= KEY_ITEMS ? list().bytes[LIST_CATEGORY] : 0; }
int rows_of(int c) { return c == KEY_ITEMS ? KEY_ITEM_ROWS : INVENTORY_ENTRIES; }
uint8_t* ids() { return sys_inventory_ids(category()); }
uint8_t* counts() { return sys_inventory_counts(category()); }

// A cursor past the end reads as row 0. With the 32 key item rows, a hidden cursor (NONE, 255)
// gives 0 and not an index beyond the array.
uint8_t row() { return list().bytes[LIST_CURSOR] < rows_of(category()) ? list().bytes[LIST_CURSOR] : 0; }
uint8_t id_at(uint8_t r) { return r < rows_of(category()) ? ids()[r] : 0; }
uint8_t pick() { return list().bytes[LIST_PICK]; }

// The list's rows as they stand go to the memory of its category.
void remember_rows() {
    const MenuWindow& w = list();
    const uint8_t c = category();
    // A hidden cursor must not overwrite the remembered row, or the category would reopen with 255
    // as its row.
    if (w.bytes[LIST_CURSOR] != NONE) g_camp_menu_memory.item_row[c] = w.bytes[LIST_CURSOR];
    g_camp_menu_memory.item_first[c] = w.bytes[LIST_FIRST];
}

void show_category(uint8_t c, bool with_row) {
    MenuWindow& w = list();
    w.bytes[LIST_CATEGORY] = c;
    w.bytes[LIST_FIRST] = g_camp_menu_memory.item_first[c];
    w.bytes[LIST_CURSOR] = with_row ? g_camp_menu_memory.item_row[c] : NONE;
    // Drops a scroll still under way; it belonged to the former category and would hold back
    // confirm and cancel.
    w.word[1] = 0;
}

// Left and right move among categories 0..3; true when they did.
bool change_category(uint16_t keys, bool with_row) {
    if (!(keys & (MENU_KEY_LEFT | MENU_KEY_RIGHT))) return false;
    // Has to come before show_category, which overwrites the bytes being saved.
    if (with_row) remember_rows();
    const bool right = keys & MENU_KEY_RIGHT;
    // The remainder turns key items (4) into 0. From category 0, left wraps to 3.
    show_category(menu_wrap(category() % 4, right ? 1 : -1, 4), with_row);
    list().word[0] = right ? FLASH_RIGHT : FLASH_LEFT;
    sys_play_sound_effect(MENU_SOUND_MOVE);
    return true;
}

void move_row(uint16_t keys) {
    MenuWindow& w = list();
    if (w.bytes[LIST_CURSOR] == NONE) w.bytes[LIST_CURSOR] = 0;
    // The helper gets pointers into the window, so it changes the cursor, the top row and the
    // scroll in word[1] directly.
    if (menu_move_list_cursor(&w.bytes[LIST_CURSOR], &w.bytes[LIST_FIRST], &w.word[1], keys, rows_of(category())))
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    remember_rows();
}

void point_at_row() {
    const MenuWindow& w = list();
    // Rows are 13 apart and the first sits two rows below the window's top: cursor 7 with top row
    // 5 gives an offset of 13 * 4 = 52.
    menu_camp_point(w.x + 7, w.y + 13 * (row() - w.bytes[LIST_FIRST] + 2));
}

// The description of the entry under the cursor; an empty row leaves the line blank.
void show_description() {
    const uint8_t id = id_at(row());
    menu_camp_text(id ? sys_checked_item_description(category(), id) : 0);
}

void name_picked_item() { sys_set_name_string(0, 16, sys_item_record(category(), id_at(pick()))); }

// One of the entry at `r` used up; true when the entry became empty.
bool use_up_one(uint8_t r) {
    // The count stops at 0 rather than wrapping to 255. At 0 the id is cleared too, which marks
    // the row empty but leaves the gap in the list.
    uint8_t& n = counts()[r];
    if (n > 0) --n;
    if (n == 0) ids()[r] = 0;
    return n == 0;
}

// Other results leave the stock as it was, and the callers answer them with the refusal sound.
bool consumed(uint8_t result) { return result == ITEM_USED || result == ITEM_USED_AT_CAP; }

constexpr uint16_t ROW_KEYS = MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_PAGE_UP | MENU_KEY_PAGE_DOWN;

// ---------------------------------------------------------------------------------------------
// States

void items_set_up() {
    menu_camp_items_set_up();
    s_command = COMMAND_USE;
    menu_camp_screen_opened();
}

void items_commands() {
    menu_camp_command_row(SLOT_COMMANDS, &s_command, 4);
    menu_camp_text(static_cast<uint16_t>(TEXT_COMMANDS + s_command));
    // The check and the hidden cursor are set afresh each frame, so states that return here need
    // not restore them.
    list().bytes[LIST_CHECK] = ITEM_CHECK_ANY;
    list().bytes[LIST_CURSOR] = NONE;
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        for (int s = CAMP_SLOT_TEXT; s <= SLOT_LIST; ++s) menu_camp_window(s).sub_state = 1;
        menu_camp_close_window(CAMP_SLOT_CURSOR);
        // Added to what is left on the timer instead of replacing it; items_close waits for the
        // sum.
        g_subscreen_timer = static_cast<uint8_t>(g_subscreen_timer + CLOSE_DELAY);
        g_subscreen_state = ITEMS_CLOSE;
        return;
    }
    if (!menu_confirm_pressed()) return;
    menu_camp_window(SLOT_COMMANDS).bytes[CW_P3] = s_command;
    sys_play_sound_effect(MENU_SOUND_ACCEPT);
    list().bytes[LIST_PICK] = NONE;
    switch (s_command) {
    case COMMAND_ARRANGE:
        g_subscreen_substate = 0;
        g_subscreen_state = ITEMS_ARRANGE;
        break;
    case COMMAND_KEY_ITEMS:
        show_category(KEY_ITEMS, true);
        g_subscreen_state = ITEMS_KEY_ITEMS;
        break;
    default:
        // Use and discard share items_list, which tells them apart by s_command. Key items are not
        // open to either, so category 4 falls back to 0.
        show_category(category() == KEY_ITEMS ? 0 : category(), true);
        g_subscreen_state = ITEMS_LIST;
        break;
    }
}

// The item acts on the party as a whole, so 0 is passed where items_target passes a member's
// record. The stock goes down after the use has succeeded, so a refusal costs nothing.
void use_on_party(uint8_t r) {
    if (!consumed(sys_use_item(0, id_at(r), false))) {
        sys_play_sound_effect(MENU_SOUND_REFUSE);
        return;
    }
    sys_play_sound_effect(MENU_SOUND_ACCEPT);
    use_up_one(r);
}

void items_list() {
    const bool discarding = s_command == COMMAND_DISCARD;
    list().bytes[LIST_CHECK] = discarding ? ITEM_CHECK_KIND_3 : ITEM_CHECK_FIELD_USE;
    show_description();
    point_at_row();
    const uint16_t keys = menu_repeat_keys(ROW_KEYS | MENU_KEY_LEFT | MENU_KEY_RIGHT);
    // A change of category takes the frame; up, down and the page keys count only when neither
    // left nor right came in.
    if (!change_category(keys, true) && (keys & ROW_KEYS)) move_row(keys);
    if (list().word[1] != 0) return;  // confirm and cancel wait for the scroll
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        g_subscreen_state = ITEMS_COMMANDS;
        return;
    }
    if (!menu_confirm_pressed()) return;
    const uint8_t r = row();
    const uint8_t id = id_at(r);
    if (id == 0) {
        sys_play_sound_effect(MENU_SOUND_REFUSE);
        return;
    }
    sys_play_sound_effect(MENU_SOUND_PICK);
    const uint8_t record = sys_record_of_party_position(g_subscreen_member);
    if (discarding) {
        // The same check that was written to LIST_CHECK above, so the list window and the confirm
        // go by one rule. The use check further down follows suit.
        if (!sys_item_allowed(ITEM_CHECK_KIND_3, record, category(), id)) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            return;
        }
        list().bytes[LIST_PICK] = r;
        g_subscreen_choice = 0;
        g_subscreen_state = ITEMS_DISCARD;
        return;
    }
    if (!sys_item_allowed(ITEM_CHECK_FIELD_USE, record, category(), id)) {
        sys_play_sound_effect(MENU_SOUND_REFUSE);
        return;
    }
    if (sys_item_use_flags(category(), id) & USE_WHOLE_PARTY) {
        use_on_party(r);
        return;
    }
    g_subscreen_member = 0;
    // The row is held in LIST_PICK, from which items_target reads the item on each frame;
    // back_to_list clears it.
    list().bytes[LIST_PICK] = r;
    menu_camp_close_window(CAMP_SLOT_CURSOR);
    g_subscreen_state = ITEMS_TARGET;
}

void back_to_list() {
    menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
    list().bytes[LIST_PICK] = NONE;
    g_subscreen_state = ITEMS_LIST;
}

// Stays open after a successful use while the stack lasts. A count of 3 allows three uses in a
// row, and the third empties the entry and goes back to the list.
void items_target() {
    name_picked_item();
    menu_camp_text(TEXT_TARGET);
    menu_camp_highlight(CAMP_SLOT_HIGHLIGHT, 182, 62 + 54 * g_subscreen_member, 1, true);
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN);
    if (keys) {
        const uint8_t before = g_subscreen_member;
        g_subscreen_member = menu_wrap(g_subscreen_member, keys & MENU_KEY_UP ? -1 : 1, menu_camp_member_count());
        if (g_subscreen_member != before) sys_play_sound_effect(MENU_SOUND_MOVE);
    }
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        back_to_list();
        return;
    }
    if (!menu_confirm_pressed()) return;
    const uint8_t r = pick();
    if (!consumed(sys_use_item(sys_record_of_party_position(g_subscreen_member), id_at(r), false))) {
        sys_play_sound_effect(MENU_SOUND_REFUSE);
        return;
    }
    sys_play_sound_effect(MENU_SOUND_ACCEPT);
    if (use_up_one(r)) back_to_list();
}

void items_discard() {
    name_picked_item();
    menu_camp_text(TEXT_DISCARD);
    const int answer = menu_camp_yes_no();
    // Zero means no answer yet, so the state repeats on the next frame; above zero is yes, below
    // zero is no.
    if (answer == 0) return;
    if (answer > 0) {
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        // The whole stack goes. Id and count are cleared together, as an id of 0 is what marks a
        // row empty.
        ids()[pick()] = 0;
        counts()[pick()] = 0;
    }
    list().bytes[LIST_PICK] = NONE;
    g_subscreen_state = ITEMS_LIST;
}

// Arrangement, sub-state 0: the category.
void arrange_category() {
    MenuWindow& w = list();
    menu_camp_text(TEXT_ARRANGE_CATEGORY);
    w.bytes[LIST_CURSOR] = NONE;
    // Key items cannot be arranged, so a list that stands on them is turned to category 0.
    if (category() == KEY_ITEMS) show_category(0, false);
    menu_camp_point(w.x + 42, w.y + 7);
    change_category(menu_repeat_keys(MENU_KEY_LEFT | MENU_KEY_RIGHT), false);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        g_subscreen_state = ITEMS_COMMANDS;
        return;
    }
    if (!menu_confirm_pressed()) return;
    sys_play_sound_effect(MENU_SOUND_PICK);
    MenuWindow& box = menu_open_camp_window(SLOT_CHOICE, CW_CHOICE_BOX, 180, 60, 0);
    // The box is told the category because the rules on offer differ; arrange_rule reads the
    // matching row of k_arrangement.
    box.bytes[BOX_SET] = category();
    box.bytes[BOX_CURSOR] = 0;
    box.bytes[BOX_MARK] = NONE;
    g_subscreen_substate = 1;
}

// Sub-state 1: the rule.
void arrange_rule() {
    const ArrangeRules& offered = k_arrangement[category()];
    menu_camp_text(TEXT_ARRANGE_RULE);
    const uint8_t choice = menu_camp_choice_box(SLOT_CHOICE, offered.count);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        menu_camp_close_window(SLOT_CHOICE);
        g_subscreen_substate = 0;
        return;
    }
    if (!menu_confirm_pressed()) return;
    sys_play_sound_effect(MENU_SOUND_PICK);
    const uint8_t rule = offered.rules[choice];
    // A sort is carried out at once and the box stays open, so another rule can be tried. Rule 0
    // goes on to the step by hand.
    if (rule != 0) {
        menu_sort_inventory(rule);
        return;
    }
    list().bytes[LIST_PICK] = NONE;
    // arrange_category hid the cursor, and the step by hand needs a row to start from.
    list().bytes[LIST_CURSOR] = g_camp_menu_memory.item_row[category()];
    g_subscreen_substate = 2;
}

// Sub-state 2: by hand.
void arrange_by_hand() {
    MenuWindow& w = list();
    // By hand is entry 0 in each row of k_arrangement, so this marks the right line whatever the
    // category.
    menu_camp_window(SLOT_CHOICE).bytes[BOX_MARK] = 0;
    show_description();
    point_at_row();
    const uint16_t keys = menu_repeat_keys(ROW_KEYS);
    if (keys) move_row(keys);
    if (w.word[1] != 0) return;
    if (menu_camp_arrange_cancel(SLOT_LIST, SLOT_CHOICE)) return;
    if (!menu_confirm_pressed()) return;
    sys_play_sound_effect(MENU_SOUND_PICK);
    const uint8_t r = row();
    // The first pick must hold an item, but the second place may be empty: picking row 2 and
    // confirming on an empty row 5 moves the item there and leaves row 2 empty.
    if (pick() == NONE) {
        if (id_at(r) == 0) sys_play_sound_effect(MENU_SOUND_REFUSE);
        else w.bytes[LIST_PICK] = r;
        return;
    }
    // Ids and counts are parallel arrays and have to move together, or an item would take on
    // another's number.
    menu_swap_bytes(&ids()[pick()], &ids()[r]);
    menu_swap_bytes(&counts()[pick()], &counts()[r]);
    w.bytes[LIST_PICK] = NONE;
}

const CampScreenFn k_arrange_steps[] = {arrange_category, arrange_rule, arrange_by_hand};

void items_arrange() { dispatch(k_arrange_steps, g_subscreen_substate); }

void items_key_items() {
    show_description();
    point_at_row();
    const uint16_t keys = menu_repeat_keys(ROW_KEYS);
    if (keys) move_row(keys);
    if (list().word[1] != 0 || !menu_cancel_pressed()) return;
    sys_play_sound_effect(MENU_SOUND_CANCEL);
    // The list goes back to category 0 because the other commands work on categories 0 to 3. The
    // key item rows need no saving here, as move_row does that with each move.
    show_category(0, false);
    list().bytes[LIST_PICK] = NONE;
    g_subscreen_state = ITEMS_COMMANDS;
}

void items_close() {
    if (!menu_timer_done()) return;
    menu_camp_close_window(CAMP_SLOT_CURSOR);
    menu_camp_return_to_main(3);
    g_subscreen_timer = 0;
}

// Indexed by g_subscreen_state, so the order must follow the ITEMS_ values; the empty entry at 8
// keeps the key items at 9.
const CampScreenFn k_item_states[] = {
    items_set_up,     // 0
    menu_camp_screen_delay,  // 1
    items_commands,   // 2
    items_list,       // 3
    items_close,      // 4
    items_arrange,    // 5
    items_discard,    // 6
    items_target,     // 7
    [] {},            // 8
    items_key_items,  // 9
    [] {},            // 10 background only
};

// ---------------------------------------------------------------------------------------------
// Sort keys: true when the later of two neighbours goes first.

bool later_has_flag(uint8_t a, uint8_t b, int category, uint8_t bit) {
    // Neighbours that rank the same give false and so keep their order. For bit 0x02, flags 0x01
    // before 0x03 give true, and 0x03 before 0x03 gives false.
    return (sys_item_use_flags(category, b) & bit) && !(sys_item_use_flags(category, a) & bit);
}
bool field_use_first(uint8_t a, uint8_t b, int category) { return later_has_flag(a, b, category, 0x01); }
bool battle_use_first(uint8_t a, uint8_t b, int category) { return later_has_flag(a, b, category, 0x02); }
bool higher_attack_first(uint8_t a, uint8_t b, int) { return sys_weapon_def(a)->attack < sys_weapon_def(b)->attack; }
bool higher_defence_first(uint8_t a, uint8_t b, int) { return sys_armour_def(a)->defence < sys_armour_def(b)->defence; }
// Runs the other way from attack and defence, as the smaller icon number leads: icon 5 before icon
// 3 gives true.
bool lower_icon_first(uint8_t a, uint8_t b, int category) { return sys_item_icon(category, a) > sys_item_icon(category, b); }

// Indexed by rule number. Rule 0 has no key because an order made by hand is not sorted, and
// menu_sort_inventory turns it away before the lookup.
const SortKeyFn k_sort_rules[6] = {nullptr, field_use_first, battle_use_first, higher_attack_first,
                                   higher_defence_first, lower_icon_first};

// Takes the length of the ordinary categories. Key items have their own row count, so both callers
// refuse category 4.
SortableList inventory_list() { return {ids(), counts(), INVENTORY_ENTRIES}; }

}  // namespace

// The list starts on category 0 at its remembered top row with the cursor hidden, because the
// command row has control first. s_command is not touched here; items_set_up resets it.
void menu_camp_items_set_up() {
    menu_open_camp_window(CAMP_SLOT_TEXT, CW_TEXT_LINE, 20, -20, 2);
    MenuWindow& commands = menu_open_camp_window(SLOT_COMMANDS, CW_COMMANDS, 64, -20, 2);
    commands.bytes[CW_P2] = BUTTON_ROW_ITEMS;
    commands.bytes[CW_P3] = NONE;
    MenuWindow& w = menu_open_camp_window(SLOT_LIST, CW_INVENTORY, -200, 62, 2);
    w.bytes[LIST_CATEGORY] = 0;
    w.bytes[LIST_FIRST] = g_camp_menu_memory.item_first[0];
    w.bytes[LIST_CURSOR] = NONE;
    w.bytes[LIST_PICK] = NONE;
    menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
    menu_camp_close_window(CAMP_SLOT_CURSOR);
}

void menu_compact_inventory() {
    // Works on the category that the list window holds at the time of the call.
    if (category() < KEY_ITEMS) menu_compact_list(inventory_list());
}

void menu_sort_inventory(uint8_t rule) {
    // Keeps the lookup within the six entries and off the null one. Whether a rule suits the
    // category is not tested here, so the caller has to choose it from k_arrangement.
    if (category() >= KEY_ITEMS || rule == 0 || rule > 5) return;
    menu_sort_list(inventory_list(), k_sort_rules[rule], category());
}

void menu_run_camp_items() {
    menu_camp_background();
    dispatch(k_item_states, g_subscreen_state);
}
