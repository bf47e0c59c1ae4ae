/*
 * Runs the NOTE screen as a two-level state machine: menu_run_note_service picks a handler by
 * g_subscreen_state, and the writing and viewing states pick a step by g_subscreen_substate. A
 * handler that changes either number only stores it, so the new step runs on the next call. Cursor
 * rows, marks and scroll counts live in the bytes of the service windows, so a step can rely on
 * them only after an earlier step has opened its window. Abilities move by exchanging bytes
 * between the chosen character's list and g_note_list, where 0 is an empty place.
 */
#include "menus/services/note_service.h"

#include "battle/rules/ability_record.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "menus/services/service_mode.h"
#include "menus/services/service_windows.h"
#include "platform/dispatch.h"

uint8_t g_note_members[CHARACTER_RECORD_COUNT];
uint8_t g_note_member_count;
uint8_t g_note_member_cursor;
uint8_t g_note_button;

namespace {

enum : uint8_t {
    SLOT_BUTTONS = 1,
    SLOT_STATUS = 2,
    SLOT_SKILLS = 3,
    SLOT_LIST = 4,
    SLOT_CHOICE = 5,
    SLOT_COUNTER = 6,
};
// These numbers index k_states, so both must keep the same order.
enum : uint8_t { STATE_OPEN = 0, STATE_BUTTONS = 1, STATE_WRITE = 2, STATE_VIEW = 3, STATE_CLOSE = 4 };
enum : uint8_t { BUTTON_VIEW = 0, BUTTON_WRITE = 1 };
// Slides: 1 out, 2 in; the lists also 3 (the NOTE list in from the left, the slots back left) and
// 4 (the NOTE list out to the far left, the slots back right).
enum : uint8_t { SLIDE_OUT = 1, SLIDE_IN = 2, SLIDE_THIRD = 3, SLIDE_FOURTH = 4 };
constexpr uint8_t BUTTON_ROW_NOTE = 4;
constexpr uint8_t KEY_ITEM_NOTE = 15;
constexpr uint8_t NOTE_ITEM = 88;
constexpr uint16_t TEXT_BUTTONS = 115;  // + button
constexpr uint16_t TEXT_USE_ITEM = 54;
constexpr uint16_t TEXT_CHARACTER = 117;
constexpr uint16_t TEXT_ARRANGE = 24;
constexpr uint16_t KEY_TO_SHARED_LIST = 0x0010;
// Means "nothing marked" in the windows' mark bytes. It cannot be mistaken for a row of the shared
// list, whose last row is 127.
constexpr uint8_t NONE = 255;
constexpr uint8_t DELAY = 5;
constexpr int NOTE_ENTRIES = INVENTORY_ENTRIES;
constexpr int SKILL_SLOTS = ABILITY_LIST_SIZE;
constexpr int NOTE_LIST_KIND = 3;
constexpr int CHOICE_ROWS = 3;
enum : uint8_t { CHOICE_ARRANGE = 0, CHOICE_COST_HIGH = 1, CHOICE_COST_LOW = 2 };

MenuWindow& window(uint8_t slot) { return menu_service_window(slot); }

// Turns the cursor position into a record index. An empty member list, or a cursor past its end,
// gives record 0, so callers can index g_character_records without a check of their own.
uint8_t member_record() {
    return g_note_member_cursor < g_note_member_count ? g_note_members[g_note_member_cursor] : 0;
}

// The index 3 counts from zero, hence the fourth list. The pointer leads into the character record
// itself, so a write through it changes the character at once.
uint8_t* skill_list() { return g_character_records[member_record()].abilities[NOTE_LIST_KIND]; }

// Ability 0 is an empty place: it is not looked up and gives text number 0.
uint16_t description_of(uint8_t ability) { return ability ? sys_checked_ability_description(ability) : 0; }

bool holds_note_item() { return sys_count_item(0, NOTE_ITEM, false) > 0; }

// Both windows take the record index, not the position in g_note_members: with records 0, 2 and 5
// present, cursor 1 stores 2. Call it after each change of g_note_member_cursor, or the windows
// keep showing the previous character.
void show_member() {
    window(SLOT_STATUS).bytes[SW_P2] = member_record();
    window(SLOT_SKILLS).bytes[SW_P2] = member_record();
}

// Starts a writing visit at the first present character with no slot marked. show_member comes
// last because it writes into the two windows opened just before it.
void open_member_windows() {
    g_note_member_cursor = 0;
    menu_open_service_window(SLOT_STATUS, SW_STATUS, -150, 116, SLIDE_IN);
    MenuWindow* slots = menu_open_service_window(SLOT_SKILLS, SW_SKILL_SLOTS, 320, 62, SLIDE_IN);
    slots->bytes[SW_P4] = NONE;
    show_member();
}

void open_note_list(int16_t x, uint8_t slide) {
    menu_open_service_window(SLOT_LIST, SW_NOTE_LIST, x, 62, slide)->bytes[SW_P4] = NONE;
}

// The shared list's cursor keys, with the shop's sell-list rules. True while the list stands
// still, which confirm and cancel wait for.
bool move_in_note_list() {
    MenuWindow& l = window(SLOT_LIST);
    const uint8_t row = l.bytes[SW_P3], first = l.bytes[SW_P2];
    // A non-zero sub_state is a slide and a non-zero SW_P5 a scroll in progress. Keys are not read
    // during either, so the cursor row cannot change under a moving list.
    if (l.sub_state != 0 || l.bytes[SW_P5] != 0) return false;
    // Rows are 13 high and start two rows below the window's top: row 5 with first visible row 3
    // points at l.y + 13 * 4, or l.y + 52.
    menu_service_point(l.x + 7, l.y + 13 * (row - first + 2));
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_PAGE_UP | MENU_KEY_PAGE_DOWN);
    uint16_t scroll = 0;
    if (keys && menu_move_list_cursor(&l.bytes[SW_P3], &l.bytes[SW_P2], &scroll, keys, NOTE_ENTRIES)) {
        l.bytes[SW_P5] = static_cast<uint8_t>(scroll);
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    }
    // A key that starts a scroll makes this false in the same call, so a confirm pressed along
    // with it is not applied to a moving list. A step within the visible rows leaves the scroll at
    // 0 and answers true, with SW_P3 already on the new row.
    return l.bytes[SW_P5] == 0;
}

// ---------------------------------------------------------------------------------------------
// State 0: open

void open() {
    // The member list is rebuilt on each opening, in record order, so it follows the present
    // roster.
    g_note_member_count = 0;
    for (uint8_t i = 0; i < CHARACTER_RECORD_COUNT; ++i)
        if (g_character_records[i].roster & ROSTER_PRESENT) g_note_members[g_note_member_count++] = i;
    menu_open_service_window(SW_SLOT_TITLE, SW_TITLE, 20, -20, SLIDE_IN);
    MenuWindow* buttons = menu_open_service_window(SLOT_BUTTONS, SW_BUTTONS, 112, -20, SLIDE_IN);
    buttons->bytes[SW_P2] = BUTTON_ROW_NOTE;
    buttons->bytes[SW_P3] = NONE;
    menu_open_service_window(SW_SLOT_CURSOR, SW_CURSOR, 0, 0, 0)->active = 0;
    // The count of item 88 matters only when writing has to be paid for, so holders of key item 15
    // get no counter. The cancel branch of buttons() therefore checks whether this window is
    // active before sliding it out.
    if (!sys_has_key_item(KEY_ITEM_NOTE)) menu_open_service_window(SLOT_COUNTER, SW_ITEM88_COUNTER, 320, 38, SLIDE_IN);
    g_note_button = BUTTON_VIEW;
    g_subscreen_state = STATE_BUTTONS;
}

// ---------------------------------------------------------------------------------------------
// State 1: buttons

void buttons() {
    MenuWindow& row = window(SLOT_BUTTONS);
    // Clears the pressed mark that a confirm left here, since both the writing and the viewing
    // state come back to this handler.
    row.bytes[SW_P3] = NONE;
    menu_service_title(static_cast<uint16_t>(TEXT_BUTTONS + g_note_button));
    // The buttons are 48 apart: the pointer goes to row.x + 4 for view and row.x + 52 for write.
    if (row.sub_state == 0) menu_service_point(row.x + 48 * g_note_button + 4, row.y + 4);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        window(SW_SLOT_TITLE).sub_state = SLIDE_OUT;
        row.sub_state = SLIDE_OUT;
        if (window(SLOT_COUNTER).active) window(SLOT_COUNTER).sub_state = SLIDE_OUT;
        menu_service_cursor_off();
        // close() waits for this delay before it removes the windows, which gives the slides
        // started above time to run.
        g_subscreen_timer = DELAY;
        g_subscreen_state = STATE_CLOSE;
        return;
    }
    if (menu_confirm_pressed()) {
        if (g_note_button == BUTTON_WRITE) {
            if (sys_has_key_item(KEY_ITEM_NOTE)) {
                sys_play_sound_effect(MENU_SOUND_WINDOW);
                open_member_windows();
                // Step 1 passes over write_pay, so the windows which that step would open are
                // opened here.
                g_subscreen_substate = 1;
            } else if (holds_note_item()) {
                // Choice 1 is yes, so the question starts on yes. Nothing is taken yet; the item
                // goes when write_pay gets its answer.
                g_subscreen_choice = 1;
                g_subscreen_substate = 0;
            } else {
                sys_play_sound_effect(MENU_SOUND_REFUSE);
                // Leaves before the state changes, so the screen stays on the buttons.
                return;
            }
            g_subscreen_state = STATE_WRITE;
        } else {
            sys_play_sound_effect(MENU_SOUND_ACCEPT);
            sys_play_sound_effect(MENU_SOUND_WINDOW);
            open_note_list(-170, SLIDE_THIRD);
            g_subscreen_substate = 0;
            g_subscreen_state = STATE_VIEW;
        }
        row.bytes[SW_P3] = g_note_button;
        sys_play_sound_effect(MENU_SOUND_PICK);
        menu_service_cursor_off();
        g_subscreen_timer = DELAY;
        return;
    }
    if (menu_pressed() & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        // There are two buttons, 0 and 1, so left and right both just flip between them.
        g_note_button ^= 1;
        sys_play_sound_effect(MENU_SOUND_MOVE);
    }
}

// ---------------------------------------------------------------------------------------------
// State 2: write

void back_to_buttons() {
    g_subscreen_substate = 0;
    g_subscreen_state = STATE_BUTTONS;
}

// Without key item 15 every visit to the writing step costs one item 88.
void write_pay() {
    menu_service_title(TEXT_USE_ITEM);
    menu_service_point_yes_no();
    // Cancel is tested before yes takes effect, so pressing cancel and confirm together costs
    // nothing.
    const bool yes = menu_confirm_pressed() && g_subscreen_choice == 1;
    if (menu_cancel_pressed() || (menu_confirm_pressed() && !yes)) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        menu_service_cursor_off();
        back_to_buttons();
        return;
    }
    if (yes) {
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        // The item is spent here and not given back if the visit ends without a change. That at
        // least one is held was checked in buttons() before this step could start.
        sys_remove_item(0, NOTE_ITEM, 1);
        menu_service_cursor_off();
        open_member_windows();
        g_subscreen_timer = DELAY;
        g_subscreen_substate = 1;
        return;
    }
    menu_service_toggle_yes_no(MENU_SOUND_MOVE);
}

void write_wait() {
    if (menu_timer_done()) g_subscreen_substate = 2;
}

void write_choose_member() {
    MenuWindow& slots = window(SLOT_SKILLS);
    // The name is put into string 0 before the title is set, so that the title's text can use the
    // name of the character now shown.
    sys_set_name_string(0, CHARACTER_NAME_SIZE, g_character_records[member_record()].name);
    menu_service_title(TEXT_CHARACTER);
    if (slots.sub_state == 0) menu_service_point(slots.x + 42, slots.y + 7);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        window(SLOT_STATUS).sub_state = SLIDE_OUT;
        slots.sub_state = SLIDE_OUT;
        menu_service_cursor_off();
        back_to_buttons();
        return;
    }
    if (menu_confirm_pressed()) {
        sys_play_sound_effect(MENU_SOUND_PICK);
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        open_note_list(320, SLIDE_IN);
        window(SLOT_STATUS).sub_state = SLIDE_OUT;
        // The slots move left to make room for the shared list coming in from the right. Cancel in
        // write_choose_slot undoes this with SLIDE_FOURTH.
        slots.sub_state = SLIDE_THIRD;
        g_subscreen_substate = 3;
        return;
    }
    // The count is tested first so that menu_wrap is not asked to wrap within an empty list.
    if (g_note_member_count > 0 && (menu_pressed() & (MENU_KEY_LEFT | MENU_KEY_RIGHT))) {
        g_note_member_cursor = menu_wrap(g_note_member_cursor, (menu_pressed() & MENU_KEY_LEFT) ? -1 : 1, g_note_member_count);
        show_member();
        sys_play_sound_effect(MENU_SOUND_MOVE);
    }
}

void write_choose_slot() {
    MenuWindow& slots = window(SLOT_SKILLS);
    uint8_t& slot = slots.bytes[SW_P3];
    // The row is kept in the window and outlives a change of character, so it is brought into
    // range before it indexes the ability list.
    if (slot >= SKILL_SLOTS) slot = 0;
    uint8_t* list = skill_list();
    menu_service_title(description_of(list[slot]));
    if (slots.sub_state == 0) menu_service_point(slots.x + 7, slots.y + 13 * (slot + 2));
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        window(SLOT_STATUS).sub_state = SLIDE_IN;
        slots.sub_state = SLIDE_FOURTH;
        slots.bytes[SW_P4] = NONE;
        window(SLOT_LIST).sub_state = SLIDE_OUT;
        g_subscreen_substate = 2;
        return;
    }
    if (menu_confirm_pressed()) {
        sys_play_sound_effect(MENU_SOUND_PICK);
        // Marks the slot for write_choose_entry, which reads this byte back as one side of the
        // exchange. The mark has to stay until that step ends.
        slots.bytes[SW_P4] = slot;
        g_subscreen_substate = 4;
        return;
    }
    // Sends the ability to the shared list without choosing a row there. The slot is emptied only
    // once sys_learn_ability has answered true.
    if (menu_pressed() & KEY_TO_SHARED_LIST) {
        if (list[slot] == 0) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            return;
        }
        sys_play_sound_effect(MENU_SOUND_PICK);
        // A full shared list takes nothing: the slot keeps its ability.
        if (sys_learn_ability(list[slot], member_record(), true, false)) list[slot] = 0;
        return;
    }
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN);
    const int moved = (keys & MENU_KEY_UP) ? -1 : (keys & MENU_KEY_DOWN) ? 1 : 0;
    // The cursor stops at both ends instead of wrapping: up on slot 0 gives -1 and is ignored.
    if (moved && slot + moved >= 0 && slot + moved < SKILL_SLOTS) {
        slot = static_cast<uint8_t>(slot + moved);
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    }
}

// Exchanges the marked slot with the entry under the cursor, which serves three cases: two
// abilities trade places, an ability goes to an empty slot, or it goes to an empty entry. With
// entry 12 and slot 0, the entry becomes 0 and the slot 12, so nothing is lost or doubled. Two
// empty places are refused and the step goes on; otherwise confirm and cancel both drop the mark
// and return to the slot choice.
void write_choose_entry() {
    MenuWindow& l = window(SLOT_LIST);
    MenuWindow& slots = window(SLOT_SKILLS);
    menu_service_title(description_of(g_note_list[l.bytes[SW_P3] % NOTE_ENTRIES]));
    if (!move_in_note_list()) return;
    const bool confirm = menu_confirm_pressed();
    if (!confirm && !menu_cancel_pressed()) return;
    if (confirm) {
        uint8_t& entry = g_note_list[l.bytes[SW_P3] % NOTE_ENTRIES];
        uint8_t& slot = skill_list()[slots.bytes[SW_P4] % SKILL_SLOTS];
        if (entry == 0 && slot == 0) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            return;
        }
        menu_swap_bytes(&entry, &slot);
        sys_play_sound_effect(MENU_SOUND_PICK);
    } else {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
    }
    slots.bytes[SW_P4] = NONE;
    g_subscreen_substate = 3;
}

// The index is g_subscreen_substate. Entry 0 is the payment, and buttons() enters at 1 when key
// item 15 is held.
const ServiceScreenFn k_write_steps[] = {write_pay, write_wait, write_choose_member, write_choose_slot,
                                         write_choose_entry};

// ---------------------------------------------------------------------------------------------
// State 3: view, arrange and sort

void view_open() {
    // Holds the choice box back until the delay set in buttons() has passed, while the list slides
    // in.
    if (!menu_timer_done()) return;
    MenuWindow* box = menu_open_service_window(SLOT_CHOICE, SW_CHOICE_BOX, 200, 63, 0);
    box->bytes[SW_P3] = NONE;
    g_subscreen_substate = 1;
}

void view_choose() {
    MenuWindow& box = window(SLOT_CHOICE);
    uint8_t& row = box.bytes[SW_P2];
    if (row >= CHOICE_ROWS) row = 0;
    menu_service_title(TEXT_ARRANGE);
    menu_service_point(box.x + 5, box.y + 26 + 16 * row);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        box.active = 0;
        window(SLOT_LIST).sub_state = SLIDE_FOURTH;
        back_to_buttons();
        return;
    }
    if (menu_confirm_pressed()) {
        sys_play_sound_effect(MENU_SOUND_PICK);
        // Sorting happens at once and stays on this step, so another order can be chosen straight
        // away. Only arranging moves on to a step of its own.
        if (row == CHOICE_COST_HIGH) menu_sort_note_list(NOTE_SORT_COST_HIGH);
        else if (row == CHOICE_COST_LOW) menu_sort_note_list(NOTE_SORT_COST_LOW);
        else {
            box.bytes[SW_P3] = CHOICE_ARRANGE;
            g_subscreen_substate = 2;
        }
        return;
    }
    if (const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN)) {
        row = menu_wrap(row, (keys & MENU_KEY_UP) ? -1 : 1, CHOICE_ROWS);
        sys_play_sound_effect(MENU_SOUND_MOVE);
    }
}

// Exchanges two rows of the shared list with two confirms. The first pick must hold an ability,
// but the second may be empty, so an ability can be moved into a gap. Cancel first drops a pending
// pick, and only without one returns to the choice box.
void view_arrange() {
    MenuWindow& l = window(SLOT_LIST);
    uint8_t& pick = l.bytes[SW_P4];
    if (!move_in_note_list()) return;
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        if (pick != NONE) {
            pick = NONE;
        } else {
            window(SLOT_CHOICE).bytes[SW_P3] = NONE;
            g_subscreen_substate = 1;
        }
        return;
    }
    if (!menu_confirm_pressed()) return;
    const uint8_t row = l.bytes[SW_P3] % NOTE_ENTRIES;
    if (pick != NONE) {
        menu_swap_bytes(&g_note_list[pick % NOTE_ENTRIES], &g_note_list[row]);
        sys_play_sound_effect(MENU_SOUND_PICK);
        pick = NONE;
    } else if (g_note_list[row] == 0) {
        sys_play_sound_effect(MENU_SOUND_REFUSE);
    } else {
        sys_play_sound_effect(MENU_SOUND_PICK);
        pick = row;
    }
}

const ServiceScreenFn k_view_steps[] = {view_open, view_choose, view_arrange};

// ---------------------------------------------------------------------------------------------
// State 4: close

void close() {
    if (!menu_timer_done()) return;
    // Ends the screen: the windows go first, then the mode tells the service code to leave.
    sys_close_all_menu_windows();
    g_subscreen_mode = SERVICE_SCREEN_LEAVE;
}

void write() { dispatch(k_write_steps, g_subscreen_substate); }
void view() { dispatch(k_view_steps, g_subscreen_substate); }

const ServiceScreenFn k_states[] = {
    open,     // 0
    buttons,  // 1
    write,    // 2
    view,     // 3
    close,    // 4
};

// Answers true when the pair stands in the wrong order for highest first: costs 3 then 8 are out
// of order, 8 then 3 are not. Equal costs answer false, which keeps them in their order.
bool costs_less(uint8_t earlier, uint8_t later, int) {
    return btl_ability_record(earlier)->ap_cost < btl_ability_record(later)->ap_cost;
}

// The mirror of costs_less for lowest first: costs 8 then 3 are out of order.
bool costs_more(uint8_t earlier, uint8_t later, int) {
    return btl_ability_record(earlier)->ap_cost > btl_ability_record(later)->ap_cost;
}

}  // namespace

void menu_sort_note_list(uint8_t kind) {
    const SortableList list{g_note_list, nullptr, NOTE_ENTRIES};
    // The names look crossed because a comparator reports a pair to be exchanged: highest first
    // must move the cheaper of two abilities down. A kind other than the two cost orders just
    // closes the gaps.
    if (kind == NOTE_SORT_COST_HIGH) menu_sort_list(list, costs_less, 0);
    else if (kind == NOTE_SORT_COST_LOW) menu_sort_list(list, costs_more, 0);
    else menu_compact_list(list);
}

void menu_run_note_service() { dispatch(k_states, g_subscreen_state); }
