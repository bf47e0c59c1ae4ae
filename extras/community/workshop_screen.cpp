// Routine 25: a workshop member takes an item from the inventory to process it over the next
// battles, and hands back the result when talked to again.
#include <algorithm>

#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "core/ui/text_report.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/extras.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"

// Help bar position in steps of 12 pixels: 0 is in place, and k_help_frames, 48 pixels up, is out
// of sight.
uint8_t g_commu_list_counter;

namespace {

constexpr int k_list_dat_file = 303;  // "COMMU04.DAT"
constexpr uint8_t k_slot_list = 0, k_slot_cursor = 1;
constexpr uint8_t k_categories = 4;
constexpr uint8_t k_rows = 128, k_visible = 9, k_top_last = k_rows - k_visible;
constexpr uint16_t k_flash_right = 49, k_flash_left = 50;
constexpr uint16_t k_scroll_up = 240, k_scroll_down = 16;
constexpr uint8_t k_help_frames = 4;

struct Result {
    uint16_t message, message_full;
    uint8_t count;
};
// Indexed by the state in the upper nibble of work, so the rows must keep the order of the WORK_
// values. A count of 0 means nothing is handed over.
constexpr Result k_results[] = {{94, 0, 0}, {100, 0, 0}, {101, 102, 2}, {103, 214, 1}, {104, 215, 1}};

void set_state(uint8_t s) { g_event_routine_state = static_cast<int8_t>(s); }
// Null when the routine's parameter names no member; callers must check before use.
CommuMember* member() {
    return g_event_routine_param < COMMU_MEMBER_COUNT ? &g_commu_members[g_event_routine_param] : nullptr;
}
MenuWindow& list() { return g_menu_windows[k_slot_list]; }
MenuWindow& cursor_window() { return g_menu_windows[k_slot_cursor]; }
// An out-of-range tab or row reads as 0, so the inventory lookup in id_at_cursor stays within a
// category's list.
uint8_t tab() { return list().bytes[MW_LIST_CATEGORY] < k_categories ? list().bytes[MW_LIST_CATEGORY] : 0; }
uint8_t row() { return list().bytes[MW_LIST_CURSOR] < k_rows ? list().bytes[MW_LIST_CURSOR] : 0; }
uint8_t id_at_cursor() { return sys_inventory_ids(tab())[row()]; }

void draw_help_bar() {
    const int lift = 12 * g_commu_list_counter;
    sys_draw_window_box(20, static_cast<int16_t>(18 - lift), 280, 19, 0, g_window_colour);
    sys_draw_cut_window_border(22, static_cast<int16_t>(20 - lift), 275, 15, 0);
}

void mini_commu_list_init_windows() {
    sys_close_all_menu_windows();
    sys_open_menu_window(k_slot_list, 2);
    MenuWindow& w = list();
    w.state = 0;
    w.sub_state = 2;  // sliding in
    // Starts left of the screen; sub_state tells the slide, and the other steps wait for it to
    // return to 0.
    w.x = -170;
    w.y = 62;
    w.bytes[MW_LIST_CATEGORY] = 0;
    w.bytes[MW_LIST_FIRST] = 0;
    w.bytes[MW_LIST_CURSOR] = 0;
    sys_open_menu_window(k_slot_cursor, 2);
    cursor_window().state = 1;
    cursor_window().active = 0;
}

void slide_list_out() {
    cursor_window().active = 0;
    list().sub_state = 1;
}

// The help bar slides up; true once the list has slid away.
bool list_gone() {
    if (g_commu_list_counter < k_help_frames) ++g_commu_list_counter;
    draw_help_bar();
    return list().sub_state == 0;
}

void mini_commu_list_ask() {
    if (mini_commu_message_open()) return;
    mini_commu_say(96);
    g_commu_screen_step = 1;
}

void mini_commu_list_open() {
    if (mini_commu_message_open()) return;
    mini_commu_list_init_windows();
    g_commu_list_counter = k_help_frames;
    g_commu_screen_step = 2;
}

// Keeps the cursor within the nine visible rows by moving the top. From cursor 8 with top 0, one
// step down gives cursor 9, which forces top to 1; a page down from cursor 5 gives cursor 14 and
// top 9.
void move_cursor(int cursor, int top) {
    MenuWindow& w = list();
    cursor = std::clamp(cursor, 0, k_rows - 1);
    top = std::clamp(top, 0, static_cast<int>(k_top_last));
    if (cursor < top) top = cursor;
    if (cursor >= top + k_visible) top = cursor - k_visible + 1;
    // At either end of the list the clamped cursor stays put, so there is no scroll and no sound.
    if (cursor == w.bytes[MW_LIST_CURSOR]) return;
    if (top < w.bytes[MW_LIST_FIRST]) w.word[MW_SCROLL] = k_scroll_up;
    else if (top > w.bytes[MW_LIST_FIRST]) w.word[MW_SCROLL] = k_scroll_down;
    w.bytes[MW_LIST_CURSOR] = static_cast<uint8_t>(cursor);
    w.bytes[MW_LIST_FIRST] = static_cast<uint8_t>(top);
    sys_play_sound_effect(MENU_SOUND_CURSOR);
}

void mini_commu_list_pick() {
    if (g_commu_list_counter > 0) --g_commu_list_counter;
    draw_help_bar();
    MenuWindow& w = list();
    // Keys are not read until the list has finished sliding in.
    if (w.sub_state != 0) return;
    cursor_window().active = 1;
    cursor_window().x = static_cast<int16_t>(w.x + 7);
    cursor_window().y = static_cast<int16_t>(w.y + 13 * (row() - w.bytes[MW_LIST_FIRST] + 2));
    const uint8_t id = id_at_cursor();
    if (id != 0)
        sys_draw_text(29, 21, TEXT_NORMAL, 255, sys_system_text(sys_checked_item_description(tab(), id)));

    const uint16_t keys = menu_repeat_keys(MENU_KEY_LEFT | MENU_KEY_RIGHT | MENU_KEY_UP | MENU_KEY_DOWN |
                                           MENU_KEY_PAGE_UP | MENU_KEY_PAGE_DOWN);
    if (keys & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        const bool right = keys & MENU_KEY_RIGHT;
        // Adding 3 steps left without going below 0: from tab 0, (0 + 3) % 4 = 3.
        w.bytes[MW_LIST_CATEGORY] = static_cast<uint8_t>((tab() + (right ? 1 : k_categories - 1)) % k_categories);
        w.word[MW_FLASH] = right ? k_flash_right : k_flash_left;
        sys_play_sound_effect(MENU_SOUND_MOVE);
        return;
    }
    const int cursor = row(), top = w.bytes[MW_LIST_FIRST];
    if (keys & MENU_KEY_UP) return move_cursor(cursor - 1, top);
    if (keys & MENU_KEY_DOWN) return move_cursor(cursor + 1, top);
    if (keys & MENU_KEY_PAGE_UP) return move_cursor(cursor - k_visible, top - k_visible);
    if (keys & MENU_KEY_PAGE_DOWN) return move_cursor(cursor + k_visible, top + k_visible);
    if (menu_cancel_pressed()) {
        slide_list_out();
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        g_commu_screen_step = 3;
        return;
    }
    if (!menu_confirm_pressed()) return;
    // An id of 0 is an empty row and cannot be chosen.
    if (id == 0) {
        sys_play_sound_effect(MENU_SOUND_REFUSE);
        return;
    }
    CommuMember* m = member();
    sys_play_sound_effect(MENU_SOUND_TRADE);
    slide_list_out();
    if (m) {
        // The choice is kept on the member for the next steps. The item is still in the inventory,
        // and work has 0 in its upper nibble until mini_commu_list_hand_over sets WORK_IN_PROCESS.
        m->trip_item = id;
        m->work = tab();
    }
    g_commu_screen_step = 4;
}

void mini_commu_list_cancelled() {
    if (!list_gone()) return;
    sys_close_all_menu_windows();
    mini_commu_say(95);
    g_commu_screen_state = 1;
}

void mini_commu_list_chosen() {
    if (!list_gone()) return;
    sys_close_all_menu_windows();
    const CommuMember* m = member();
    const uint8_t category = m ? m->work & 15 : 0, id = m ? m->trip_item : 0;
    if (sys_item_use_flags(category, id) & 0x08) {
        mini_commu_say(235);
        g_commu_screen_step = 6;
        return;
    }
    // The name is set before the message opens so that the text can show it.
    sys_set_name_string(0, 16, sys_item_record(category, id));
    mini_commu_say(97);
    g_commu_list_counter = 0;
    g_commu_screen_step = 5;
}

void mini_commu_list_hand_over() {
    // The item leaves the inventory only after the message has closed. The mark then starts the
    // battle count that mini_commu_advance_workshops measures.
    if (mini_commu_message_open()) return;
    CommuMember* m = member();
    if (m) {
        sys_remove_item(m->work & 15, m->trip_item, 1);
        m->work = static_cast<uint8_t>(WORK_IN_PROCESS << 4 | (m->work & 15));
        m->mark = g_battle_count;
    }
    g_commu_screen_state = 1;
}

void mini_commu_list_ask_again() {
    if (!mini_commu_message_open()) mini_commu_say(99);
}

// Indexed by g_commu_screen_step, which the steps set by number, so reordering this table means
// changing those numbers.
const EventRoutineFn k_list_steps[] = {mini_commu_list_ask, mini_commu_list_open, mini_commu_list_pick, mini_commu_list_cancelled, mini_commu_list_chosen, mini_commu_list_hand_over, mini_commu_list_ask_again};

void mini_commu_list_load() {
    if (!mini_commu_message_open()) mini_commu_screen_load(k_list_dat_file);
}

// mini_commu_workshop_talk picks the branch: state 1 ends the talk, state 2 starts the item list,
// whose steps then follow one another.
const EventRoutineFn k_routine_states[] = {
    mini_commu_workshop_talk, mini_commu_wait_and_finish, mini_commu_list_load, mini_commu_screen_wait_load,
    mini_commu_list_screen,   mini_commu_screen_restore_sounds, mini_commu_game_finish,
};

}  // namespace

void mini_commu_list_routine() { dispatch(k_routine_states, static_cast<uint8_t>(g_event_routine_state)); }

// One talk either takes an order, reports that the work goes on, or hands over a result. The
// member is cleared only after the items were added, so with a full inventory the result waits for
// another talk.
void mini_commu_workshop_talk() {
    CommuMember* m = member();
    if (!m) {
        set_state(1);
        return;
    }
    const uint8_t s = m->work >> 4;
    if (s == WORK_NONE) {
        mini_commu_say(k_results[WORK_NONE].message);
        set_state(2);
        return;
    }
    // A damaged state byte counts as an item in process: nothing is given or taken.
    if (s == WORK_IN_PROCESS || s > WORK_SPOILED) {
        mini_commu_say(k_results[WORK_IN_PROCESS].message);
        set_state(1);
        return;
    }
    const Result& r = k_results[s];
    const uint8_t category = m->work & 15, id = m->trip_item;
    sys_set_name_string(0, 16, sys_item_record(category, id));
    // The result is handed over whole or not at all: a part that does not fit would be lost.
    if (sys_item_room(category, id) >= r.count && sys_add_item(category, id, r.count)) {
        mini_commu_say(r.message);
        m->trip_item = 0;
        m->work = 0;
    } else {
        mini_commu_say(r.message_full);
    }
    set_state(1);
}

void mini_commu_list_screen() {
    // State 0 runs the list steps; any other state waits for the last message to close and moves
    // the routine on.
    if (g_commu_screen_state == 0) dispatch(k_list_steps, g_commu_screen_step);
    else mini_commu_screen_next_state();
    // The windows stand still while a message is open.
    if (!mini_commu_message_open()) sys_run_menu_windows();
}
