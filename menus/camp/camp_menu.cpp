/*
 * Runs the camp menu one frame at a time: g_subscreen_mode picks a screen from g_camp_screens, and
 * g_subscreen_state picks the step within the main list or the status view. The code here draws
 * little itself; it writes positions, sub-states and parameter bytes into fixed slots of
 * g_menu_windows, which persist between frames. Opening takes a snapshot of the party and sets up
 * the windows, the main list turns its cursor into the next mode after a short delay, and leaving
 * compares the party with that snapshot. The helpers in between give the screens common handling
 * for pointers, command rows, questions and choice boxes, and the status view at the end is built
 * on the same slots.
 */
#include "menus/camp/camp_menu.h"

#include <cstring>

#include "core/party/characters.h"
#include "core/data/mode_state.h"
#include "core/ui/pad_repeat.h"
#include "core/ui/panel_painters.h"
#include "core/media/sound_driver.h"
#include "field/objects/object_head.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"

uint8_t g_camp_party_snapshot[6];
CampMenuMemory g_camp_menu_memory;
uint8_t g_camp_ability_member;

// Indexed by g_subscreen_mode, so the order must match the CAMP_SCREEN_ values. The main list
// reaches a screen as cursor + 2, which ties the order to that of the list entries as well.
const CampScreenFn g_camp_screens[CAMP_SCREEN_COUNT] = {
    menu_camp_open,           // 0
    [] {                      // 1 main list
        // The third state only keeps the background drawn. Cancelling the main list ends there, so
        // no more input is read while the menu goes away.
        static const CampScreenFn states[] = {menu_camp_main_list, menu_camp_open_delay,
                                              [] { sys_draw_menu_background(g_window_background); }};
        dispatch(states, g_subscreen_state);
    },
    menu_run_camp_items,      // 2, entry 0
    menu_run_camp_abilities,  // 3
    menu_run_camp_equipment,  // 4
    menu_run_camp_formation,  // 5
    menu_run_camp_status,     // 6
    menu_run_camp_settings,   // 7
    menu_run_camp_visit,      // 8, entry 6
};

// The title text of each main-list entry.
static const uint16_t k_entry_titles[CAMP_ENTRY_COUNT] = {9, 11, 10, 12, 8, 13, 14};

constexpr uint8_t FORMATION_FROM_EVENT = 1;
constexpr uint8_t FORMATION_EVENT_STATE = 5;
constexpr uint8_t CAMP_OPEN_DELAY = 5;
constexpr uint8_t STATUS_DELAY = 8;
constexpr uint16_t TEXT_STATUS_MEMBER = 18;

void menu_run_camp_menu() { dispatch(g_camp_screens, g_subscreen_mode); }

static void background() { menu_camp_background(); }
static MenuWindow& slot(int s) { return g_menu_windows[s]; }
static int field_count() { return fld_count_group_members(0); }

// ---------------------------------------------------------------------------------------------
// What the camp screens share

MenuWindow& menu_camp_window(int s) { return g_menu_windows[s]; }

// The whole window is zeroed, so parameter bytes and words must be written through the returned
// reference after this call; anything stored in the slot earlier is lost, apart from the layer.
MenuWindow& menu_open_camp_window(uint8_t s, uint8_t state, int x, int y, uint8_t sub_state) {
    MenuWindow& w = slot(s);
    const uint8_t layer = w.layer;
    std::memset(&w, 0, sizeof w);
    w.active = 1;
    w.type = MENU_WINDOW_CAMP;
    w.state = state;
    w.sub_state = sub_state;
    w.x = static_cast<int16_t>(x);
    w.y = static_cast<int16_t>(y);
    w.layer = layer;
    return w;
}

void menu_camp_close_window(int s) { slot(s).active = 0; }

void menu_camp_background() { sys_draw_menu_background(g_window_background); }

void menu_camp_text(uint16_t text) { slot(CAMP_SLOT_TEXT).word[0] = text; }

void menu_camp_point(int x, int y) {
    MenuWindow& c = slot(CAMP_SLOT_CURSOR);
    // The slot is opened anew only if it doesn't already hold a cursor window. Otherwise the
    // window just moves, and its other fields survive from frame to frame.
    if (!c.active || c.type != MENU_WINDOW_CAMP || c.state != CW_CURSOR)
        menu_open_camp_window(CAMP_SLOT_CURSOR, CW_CURSOR, x, y, 0);
    c.x = static_cast<int16_t>(x);
    c.y = static_cast<int16_t>(y);
}

void menu_camp_highlight(int s, int x, int y, uint8_t size, bool blink) {
    MenuWindow& f = slot(s);
    if (!f.active || f.type != MENU_WINDOW_CAMP || f.state != CW_HIGHLIGHT)
        menu_open_camp_window(static_cast<uint8_t>(s), CW_HIGHLIGHT, x, y, 0);
    f.x = static_cast<int16_t>(x);
    f.y = static_cast<int16_t>(y);
    // Written after the possible opening above, which would clear both bytes.
    f.bytes[CW_P2] = size;
    f.bytes[CW_P3] = blink ? 1 : 0;
}

int menu_camp_member_count() {
    const int n = field_count();
    // Clamped at both ends: 0 gives 1, so that a wrap never divides by zero, and 5 gives 3, the
    // number of member slots.
    return n < 1 ? 1 : n > 3 ? 3 : n;
}

CharacterRecord& menu_camp_member_record(uint8_t position) {
    return g_character_records[sys_record_of_party_position(position)];
}

constexpr uint8_t SCREEN_DELAY = 5;
constexpr uint8_t NO_BUTTON = 255;  // none marked, picked or under the cursor

void menu_camp_screen_opened() {
    sys_play_sound_effect(MENU_SOUND_WINDOW);
    g_subscreen_timer = SCREEN_DELAY;
    g_subscreen_state = 1;
}

void menu_camp_screen_delay() {
    if (menu_timer_done()) g_subscreen_state = 2;
}

void menu_camp_command_row(int s, uint8_t* choice, int count) {
    MenuWindow& row = slot(s);
    row.bytes[CW_P3] = NO_BUTTON;
    // Buttons are 48 apart, so choice 2 puts the pointer at row.x + 96. In any other sub-state the
    // pointer is left where it was.
    if (row.sub_state == 0) menu_camp_point(row.x + 48 * *choice, row.y + 4);
    const uint16_t keys = menu_repeat_keys(MENU_KEY_LEFT | MENU_KEY_RIGHT);
    if (!keys) return;
    *choice = menu_wrap(*choice, keys & MENU_KEY_LEFT ? -1 : 1, count);
    sys_play_sound_effect(MENU_SOUND_MOVE);
}

int menu_camp_yes_no() {
    const MenuWindow& t = slot(CAMP_SLOT_TEXT);
    // Choice 1, yes, lies at t.x + 196 and choice 0, no, 36 further right at t.x + 232.
    menu_camp_point(t.x + 232 - 36 * g_subscreen_choice, t.y + 5);
    if (menu_repeat_keys(MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        g_subscreen_choice = g_subscreen_choice ? 0 : 1;
        sys_play_sound_effect(MENU_SOUND_MOVE);
    }
    const bool cancel = menu_cancel_pressed();
    if (!cancel && !menu_confirm_pressed()) return 0;
    // Cancel is tested first, so pressing both buttons counts as no. A confirmed yes plays no
    // sound here.
    if (!cancel && g_subscreen_choice == 1) return 1;
    sys_play_sound_effect(MENU_SOUND_CANCEL);
    return -1;
}

bool menu_camp_arrange_cancel(int list_slot, int box_slot) {
    if (!menu_cancel_pressed()) return false;
    sys_play_sound_effect(MENU_SOUND_CANCEL);
    MenuWindow& list = slot(list_slot);
    // A pick is given up before the arranging itself: the first cancel only drops the pick and
    // keeps the cursor, and a second one goes back to choosing a rule.
    if (list.bytes[CW_P5] != NO_BUTTON) {
        list.bytes[CW_P5] = NO_BUTTON;
        return true;
    }
    list.bytes[CW_P4] = NO_BUTTON;
    slot(box_slot).bytes[CW_P3] = NO_BUTTON;
    g_subscreen_substate = 1;
    return true;
}

uint8_t menu_camp_choice_box(int s, int count) {
    MenuWindow& box = slot(s);
    // A reference into the window, so the chosen row is kept there between frames and starts at 0
    // when the box is opened.
    uint8_t& choice = box.bytes[CW_P4];
    if (choice >= count) choice = 0;
    // Rows are 16 high below a 26 offset: row 2 points at box.y + 58. A move made below shows in
    // the pointer from the next call, while the answer already holds the new row.
    menu_camp_point(box.x + 5, box.y + 26 + 16 * choice);
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN);
    if (keys) {
        choice = menu_wrap(choice, keys & MENU_KEY_UP ? -1 : 1, count);
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    }
    return choice;
}

void menu_camp_open() {
    g_subscreen_cursor = 0;
    g_camp_ability_member = 0;
    for (int i = 0; i < g_party_count && i < 3; ++i)
        sys_recalc_character_stats(&g_character_records[sys_record_of_party_position(static_cast<uint8_t>(i))]);
    const int n = field_count();
    for (int i = 0; i < 3; ++i) {
        // Positions past the field count are stored as 255, which menu_camp_note_party_change
        // skips or never matches to a member.
        g_camp_party_snapshot[i] = i < n ? g_party_members[i] : CAMP_NO_MEMBER;
        g_camp_party_snapshot[3 + i] = i < n ? g_battle_members[i] : CAMP_NO_MEMBER;
    }
    g_subscreen_party_changed = 0;
    for (CharacterRecord& r : g_character_records) {
        // The flag is refreshed for every character record, not just the party. The quarter is
        // rounded down: with max_hp 103 the limit is 25, so 24 hp sets the flag and 25 clears it.
        if ((r.current.max_hp >> 2) > r.hp) r.status |= CHAR_STATUS_LOW_HP;
        else r.status &= static_cast<uint16_t>(~CHAR_STATUS_LOW_HP);
    }
    std::memset(&g_camp_menu_memory, 0, sizeof g_camp_menu_memory);
    // This variant goes straight to the formation screen at state 5. It returns before the
    // standing windows are opened, but after the snapshot and the cleared memory, which both
    // routes get.
    if (g_subscreen_camp_variant == FORMATION_FROM_EVENT) {
        g_subscreen_mode = CAMP_SCREEN_FORMATION;
        g_subscreen_state = FORMATION_EVENT_STATE;
        return;
    }
    menu_camp_set_up_windows();
    g_subscreen_state = CAMP_MAIN_LIST;
    g_subscreen_mode = CAMP_SCREEN_MAIN;
}

void menu_camp_set_up_windows() {
    const int n = field_count();
    for (int i = 0; i < n && i < 3; ++i) {
        // The panels stand 54 apart, at y 62, 116 and 170. The status view later takes its own
        // rows from these windows.
        MenuWindow& w = menu_open_camp_window(static_cast<uint8_t>(CAMP_SLOT_MEMBERS + i), CW_MEMBER, 98, 62 + 54 * i, 0);
        w.bytes[CW_P2] = static_cast<uint8_t>(i);
    }
    menu_open_camp_window(CAMP_SLOT_MONEY, CW_MONEY, 200, 16, 0);
    menu_open_camp_window(CAMP_SLOT_PLAY_TIME, CW_PLAY_TIME, 16, 16, 0);
    menu_open_camp_window(CAMP_SLOT_ICONS, CW_ICONS, 104, 42, 0);
    // The main list names its entry only from its first frame on, and the windows are drawn in
    // the frame they open: without its title the box would show system text 0.
    menu_open_camp_window(CAMP_SLOT_TITLE, CW_TITLE, 115, 16, 0).word[0] =
        k_entry_titles[g_subscreen_cursor < CAMP_ENTRY_COUNT ? g_subscreen_cursor : 0];
}

void menu_camp_set_top_windows(uint8_t sub_state) {
    for (int s = CAMP_SLOT_MONEY; s <= CAMP_SLOT_TITLE; ++s) slot(s).sub_state = sub_state;
}

void menu_camp_set_member_panels(uint8_t sub_state) {
    for (int i = 0; i < 3; ++i) {
        MenuWindow& w = slot(CAMP_SLOT_MEMBERS + i);
        // Closed slots are skipped, so a party of fewer than three leaves the spare ones
        // untouched.
        if (w.active) w.sub_state = sub_state;
    }
}


// The leader's actor is the object the camp visit rule looks at.
static bool visit_allowed() {
    ObjectHead* before = g_current_object;
    // The rule reads g_current_object, so the leader is put there just for the call and the former
    // object is restored before anything else can use it.
    g_current_object = &g_party_actors[0].head;
    const bool allowed = menu_camp_visit_allowed();
    g_current_object = before;
    return allowed;
}

// Both ways out of the main list, cancel and the visit, pass through here and then change the
// state, so it runs once. A second run would shuffle the already reordered ability memory again.
static void leave_menu() {
    menu_camp_note_party_change();
    ++g_game_submode;
}

void menu_camp_main_list() {
    background();
    MenuWindow& icons = slot(CAMP_SLOT_ICONS);
    // Keeps the cursor inside k_entry_titles before it is used as an index.
    if (g_subscreen_cursor >= CAMP_ENTRY_COUNT) g_subscreen_cursor = 0;
    icons.bytes[CW_P2] = g_subscreen_cursor;
    slot(CAMP_SLOT_TITLE).word[0] = k_entry_titles[g_subscreen_cursor];
    const bool allowed = visit_allowed();
    icons.bytes[CW_P4] = allowed ? 0 : 1;

    const uint16_t keys = sys_pad_repeat(menu_pressed() & (MENU_KEY_LEFT | MENU_KEY_RIGHT));
    if (keys & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        // Left adds 6 modulo 7, which steps back without going below zero: 3 becomes 2, and 0
        // becomes 6.
        const int step = keys & MENU_KEY_LEFT ? CAMP_ENTRY_COUNT - 1 : 1;
        g_subscreen_cursor = static_cast<uint8_t>((g_subscreen_cursor + step) % CAMP_ENTRY_COUNT);
        sys_play_sound_effect(MENU_SOUND_MOVE);
        g_subscreen_timer = 0;
    }
    if (menu_cancel_pressed()) {
        leave_menu();
        g_subscreen_state = static_cast<uint8_t>(g_subscreen_state + 2);
        return;
    }
    if (!menu_confirm_pressed()) return;
    if (g_subscreen_cursor == 6) {
        // A refused visit leaves the state alone, so the list simply carries on in the next frame.
        if (!allowed) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            return;
        }
        leave_menu();
        g_camp_visit_request = 1;
        ++g_subscreen_state;
        return;
    }
    sys_play_sound_effect(MENU_SOUND_ACCEPT);
    g_subscreen_timer = CAMP_OPEN_DELAY;
    menu_camp_set_top_windows(1);
    // Entry 0 (items) and entry 5 (settings) have sub-states of their own for the member panels;
    // the other entries share 2.
    menu_camp_set_member_panels(g_subscreen_cursor == 0 ? 1 : g_subscreen_cursor == 5 ? 7 : 2);
    ++g_subscreen_state;
}

void menu_camp_open_delay() {
    background();
    // The test uses the value before the decrement: a timer of 5 passes 5, 4, 3, 2 and changes the
    // screen on the fifth frame.
    const uint8_t before = g_subscreen_timer--;
    if (before != 1) return;
    g_subscreen_timer = CAMP_OPEN_DELAY;
    // Entry 4 becomes mode 6, the status view. The state is zeroed with it, so the new screen
    // begins at its set-up step.
    g_subscreen_mode = static_cast<uint8_t>(g_subscreen_cursor + 2);
    g_subscreen_state = g_subscreen_substate = g_subscreen_step3 = 0;
}

void menu_camp_note_party_change() {
    for (int i = 0; i < 3; ++i) {
        const uint8_t id = g_camp_party_snapshot[i];
        if (id == CAMP_NO_MEMBER) continue;
        bool present = false;
        for (uint8_t m : g_party_members) present |= m == id;
        // Only a departure sets the flag: someone in the snapshot is gone from the party. A
        // newcomer or a changed order alone doesn't.
        if (!present) g_subscreen_party_changed = 1;
    }
    ListMemory old[3];
    // Copied first because the loop overwrites positions whose old contents a later position may
    // still need.
    std::memcpy(old, g_battle_menu_memory, sizeof old);
    for (int p = 0; p < 3; ++p) {
        const uint8_t id = g_battle_members[p];
        if (id == CAMP_NO_MEMBER) continue;
        // Memory follows the character, not the position. If the battle group was 4, 7, 2 and is
        // now 7, 4, 2, position 0 receives old[1] and position 1 old[0]. A member who wasn't in
        // the group starts with zeros.
        ListMemory kept{};
        for (int q = 0; q < 3; ++q)
            if (g_camp_party_snapshot[3 + q] == id) kept = old[q];
        g_battle_menu_memory[p] = kept;
    }
}

void menu_camp_return_to_main(uint8_t member_sub_state) {
    menu_camp_set_member_panels(member_sub_state);
    menu_camp_set_top_windows(2);
    for (int s = CAMP_SLOT_PANELS; s <= CAMP_SLOT_PANELS + 6; ++s) slot(s).active = 0;
    g_subscreen_mode = CAMP_SCREEN_MAIN;
    g_subscreen_state = CAMP_MAIN_LIST;
}

// Mode 8: the menu is closing toward the camp visit; nothing is left to decide.
void menu_run_camp_visit() { background(); }

// ---------------------------------------------------------------------------------------------
// Status view


void menu_camp_status_set_up() {
    const int n = field_count();
    for (int i = 0; i < n && i < 3; ++i) {
        // Each stats panel takes its height from the member window beside it, so
        // menu_camp_set_up_windows must have run before.
        MenuWindow& w = menu_open_camp_window(static_cast<uint8_t>(CAMP_SLOT_PANELS + i), CW_STATS, 320,
                                         slot(CAMP_SLOT_MEMBERS + i).y, 2);
        w.bytes[CW_P2] = static_cast<uint8_t>(i);
    }
    menu_open_camp_window(CAMP_SLOT_TEXT, CW_TEXT_LINE, 20, -20, 2);
    MenuWindow& frame = menu_open_camp_window(CAMP_SLOT_HIGHLIGHT, CW_HIGHLIGHT, 0, 0, 0);
    // The frame is prepared but kept hidden. status_choose later switches it on and sets only its
    // position, relying on the size and blink bytes stored here.
    frame.active = 0;
    frame.bytes[CW_P2] = 0;
    frame.bytes[CW_P3] = 1;
}

static void set_status_panels(uint8_t selected_member, uint8_t selected_stats, uint8_t other_member,
                              uint8_t other_stats) {
    const int n = field_count();
    for (int i = 0; i < n && i < 3; ++i) {
        const bool selected = i == g_subscreen_member;
        slot(CAMP_SLOT_MEMBERS + i).sub_state = selected ? selected_member : other_member;
        slot(CAMP_SLOT_PANELS + i).sub_state = selected ? selected_stats : other_stats;
    }
}

void menu_camp_status_detail_open() {
    // Each closing sub-state in menu_camp_status_detail_close is one above its opening partner
    // here: 5 and 6, 3 and 4, 7 and 8, 5 and 6. Both calls need the same g_subscreen_member, which
    // doesn't change while the detail is shown.
    set_status_panels(5, 3, 7, 5);
    menu_open_camp_window(CAMP_SLOT_PANELS + 3, CW_EQUIPMENT, 320, 116, 2).bytes[CW_P2] = g_subscreen_member;
    menu_open_camp_window(CAMP_SLOT_PANELS + 4, CW_EXP, -100, 120, 2).bytes[CW_P2] = g_subscreen_member;
    menu_open_camp_window(CAMP_SLOT_PANELS + 5, CW_NEXT, -100, 168, 2).bytes[CW_P2] = g_subscreen_member;
}

void menu_camp_status_detail_close() {
    set_status_panels(6, 4, 8, 6);
    // The three detail windows are only given sub-state 1 and stay active; status_close switches
    // them off, or the next detail opening overwrites them.
    for (int s = CAMP_SLOT_PANELS + 3; s <= CAMP_SLOT_PANELS + 5; ++s) slot(s).sub_state = 1;
}


static void show_member_name() {
    sys_set_name_string(0, 8, menu_camp_member_record(g_subscreen_member).name);
    slot(CAMP_SLOT_TEXT).word[0] = TEXT_STATUS_MEMBER;
}

static void status_choose() {
    // At least 1, since it is the divisor of the wrap below.
    const int n = field_count() > 0 ? field_count() : 1;
    MenuWindow& frame = slot(CAMP_SLOT_HIGHLIGHT);
    const MenuWindow& panel = slot(CAMP_SLOT_MEMBERS + (g_subscreen_member < 3 ? g_subscreen_member : 0));
    frame.active = 1;
    frame.type = MENU_WINDOW_CAMP;
    frame.state = CW_HIGHLIGHT;
    frame.x = panel.x;
    frame.y = panel.y;
    const uint16_t keys = sys_pad_repeat(menu_pressed() & (MENU_KEY_UP | MENU_KEY_DOWN));
    if (keys & (MENU_KEY_UP | MENU_KEY_DOWN)) {
        const uint8_t before = g_subscreen_member;
        const int step = keys & MENU_KEY_UP ? n - 1 : 1;
        g_subscreen_member = static_cast<uint8_t>((g_subscreen_member + step) % n);
        // With a single member the wrap lands on the same one, and no sound is played.
        if (g_subscreen_member != before) sys_play_sound_effect(MENU_SOUND_CURSOR);
    }
    // Confirm is tested before cancel, so pressing both opens the detail.
    if (menu_confirm_pressed()) {
        sys_play_sound_effect(MENU_SOUND_PICK);
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        menu_camp_status_detail_open();
        frame.active = 0;
        g_subscreen_timer = STATUS_DELAY;
        g_subscreen_state = 3;
    } else if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        for (int i = 0; i < 3; ++i) {
            MenuWindow& w = slot(CAMP_SLOT_PANELS + i);
            // The panels stay active through the delay; status_close makes them inactive when the
            // timer has run out.
            if (w.active) w.sub_state = 1;
        }
        slot(CAMP_SLOT_TEXT).sub_state = 1;
        frame.active = 0;
        g_subscreen_timer = STATUS_DELAY;
        g_subscreen_state = 4;
    }
}

static void status_detail() {
    show_member_name();
    // Cancel is ignored until the opening delay has counted down, so the detail can't be closed
    // halfway through it.
    if (g_subscreen_timer != 0) {
        --g_subscreen_timer;
        return;
    }
    if (!menu_cancel_pressed()) return;
    sys_play_sound_effect(MENU_SOUND_CANCEL);
    sys_play_sound_effect(MENU_SOUND_WINDOW);
    menu_camp_status_detail_close();
    g_subscreen_timer = STATUS_DELAY;
    // Back to state 1 rather than 2, so the closing delay passes before a member can be chosen
    // again.
    g_subscreen_state = 1;
}

static void status_close() {
    if (!menu_timer_done()) return;
    // Much like menu_camp_return_to_main(4), but it closes slots 12 to 17, the panels this view
    // opens.
    for (int s = CAMP_SLOT_PANELS; s <= CAMP_SLOT_PANELS + 5; ++s) slot(s).active = 0;
    menu_camp_set_member_panels(4);
    menu_camp_set_top_windows(2);
    g_subscreen_mode = CAMP_SCREEN_MAIN;
    g_subscreen_state = CAMP_MAIN_LIST;
}

// Set up, opening delay, choose, detail, close. Detail returns to the delay step, and choose leads
// either to detail or to close, which hands over to the main list.
static const CampScreenFn k_status_states[] = {
    [] {
        menu_camp_status_set_up();
        g_subscreen_member = 0;
        g_subscreen_timer = STATUS_DELAY;
        g_subscreen_state = 1;
        sys_play_sound_effect(MENU_SOUND_WINDOW);
    },
    [] {
        show_member_name();
        if (menu_timer_done()) g_subscreen_state = 2;
    },
    status_choose,
    status_detail,
    status_close,
};

void menu_run_camp_status() {
    background();
    dispatch(k_status_states, g_subscreen_state);
}
