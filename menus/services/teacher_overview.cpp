// The teacher overview (service kind 7): the teachers met so far, each with its name and the
// characters apprenticed to it.
#include "core/media/sound_driver.h"
#include "core/ui/menu_windows.h"
#include "menus/apprentice/teachers.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "menus/services/service_mode.h"
#include "menus/services/service_windows.h"
#include "platform/dispatch.h"

namespace {

// The list, name and pupil windows sit beside the shared title and cursor slots, so these numbers
// must differ from those two.
enum : uint8_t { SLOT_LIST = 1, SLOT_NAME = 2, SLOT_PUPILS = 3 };
enum : uint8_t { STATE_OPEN = 0, STATE_LIST = 1, STATE_CLOSE = 2 };
// Slides of the windows' states.
enum : uint8_t { SLIDE_OUT = 1, SLIDE_IN = 2, SLIDE_LIST_LEFT = 3 };
constexpr uint16_t TEXT_LIST = 50;
constexpr uint16_t TEXT_TEACHER = 290;  // + teacher
// NO_MARK in the list window's SW_P4 means that no row has its details open.
constexpr uint8_t NO_MARK = 127;
constexpr uint8_t NO_TEACHER = 255;
constexpr uint8_t OPEN_FRAMES = 6, DETAIL_FRAMES = 8, CLOSE_FRAMES = 10;

// The list window's bytes carry the screen's state: SW_P3 is the cursor row, SW_P2 the first
// visible row, SW_P0 a running scroll, SW_P4 the marked row and SW_P5 the teacher under the
// cursor.
MenuWindow& list() { return menu_service_window(SLOT_LIST); }

void open_windows() {
    menu_open_service_window(SW_SLOT_TITLE, SW_TITLE, 20, -20, SLIDE_IN);
    menu_open_service_window(SW_SLOT_CURSOR, SW_CURSOR, 0, 0, 0)->active = 0;
    MenuWindow* l = menu_open_service_window(SLOT_LIST, SW_TEACHER_LIST, -100, 62, SLIDE_IN);
    l->bytes[SW_P4] = NO_MARK;
    g_subscreen_timer = OPEN_FRAMES;
    sys_play_sound_effect(MENU_SOUND_WINDOW);
    g_subscreen_substate = 1;
}

void open_wait() {
    if (!menu_timer_done()) return;
    // The substate is shared by all states. Left at 1, it would make the list state start in
    // detail, before the name window has been opened.
    g_subscreen_substate = 0;
    g_subscreen_state = STATE_LIST;
}

void choose() {
    MenuWindow& l = list();
    const uint8_t row = l.bytes[SW_P3], first = l.bytes[SW_P2];
    menu_service_title(TEXT_LIST);
    // The hand is placed only once the list's slide has ended. Row 5 with first row 3 gives y + 13
    // * 4, as the rows begin two line heights down.
    if (l.sub_state == 0) menu_service_point(l.x + 4, l.y + 13 * (row - first + 2));
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_PAGE_UP | MENU_KEY_PAGE_DOWN);
    uint16_t scroll = l.bytes[SW_P0];
    if (scroll == 0 && keys && menu_move_list_cursor(&l.bytes[SW_P3], &l.bytes[SW_P2], &scroll, keys, TEACHER_COUNT)) {
        l.bytes[SW_P0] = static_cast<uint8_t>(scroll);
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    }
    if (l.bytes[SW_P0] != 0) return;  // confirm and cancel wait for the scroll
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        menu_service_cursor_off();
        menu_service_window(SW_SLOT_TITLE).sub_state = SLIDE_OUT;
        l.sub_state = SLIDE_OUT;
        g_subscreen_timer = CLOSE_FRAMES;
        g_subscreen_state = STATE_CLOSE;
        return;
    }
    if (!menu_confirm_pressed()) return;
    // The window wrote the teacher under the cursor when it drew this frame.
    const uint8_t teacher = l.bytes[SW_P5];
    if (teacher == NO_TEACHER) {
        sys_play_sound_effect(MENU_SOUND_REFUSE);
        return;
    }
    sys_play_sound_effect(MENU_SOUND_PICK);
    sys_play_sound_effect(MENU_SOUND_WINDOW);
    // The name window keeps the chosen teacher in SW_P2, and detail reads it from there to pick
    // the title text.
    menu_open_service_window(SLOT_NAME, SW_TEACHER_NAME, 320, 63, SLIDE_IN)->bytes[SW_P2] = teacher;
    menu_open_service_window(SLOT_PUPILS, SW_TEACHER_PUPILS, 180, 240, SLIDE_IN);
    menu_service_cursor_off();
    l.sub_state = SLIDE_LIST_LEFT;
    l.bytes[SW_P4] = row;
    g_subscreen_timer = DETAIL_FRAMES;
    g_subscreen_substate = 1;
}

// Cancel counts only after the slide's 8 frames are over, so the windows are never sent back
// halfway in.
void detail() {
    MenuWindow& l = list();
    menu_service_title(static_cast<uint16_t>(TEXT_TEACHER + menu_service_window(SLOT_NAME).bytes[SW_P2]));
    if (!menu_timer_done() || !menu_cancel_pressed()) return;
    sys_play_sound_effect(MENU_SOUND_CANCEL);
    sys_play_sound_effect(MENU_SOUND_WINDOW);
    menu_service_window(SLOT_NAME).sub_state = SLIDE_OUT;
    menu_service_window(SLOT_PUPILS).sub_state = SLIDE_OUT;
    l.sub_state = SLIDE_IN;
    l.bytes[SW_P4] = NO_MARK;
    g_subscreen_timer = DETAIL_FRAMES;
    g_subscreen_substate = 2;
}

// Holds input off until the list is back in place, then returns to choose with the cursor row
// unchanged.
void detail_back() {
    if (menu_timer_done()) g_subscreen_substate = 0;
}

// Counts the slide out itself: from 10, ten frames pass and the next one leaves the screen.
void close() {
    if (g_subscreen_timer > 0) {
        --g_subscreen_timer;
        return;
    }
    g_subscreen_mode = SERVICE_SCREEN_LEAVE;
}

const ServiceScreenFn k_open_steps[] = {open_windows, open_wait};
const ServiceScreenFn k_list_steps[] = {choose, detail, detail_back};

void open() { dispatch(k_open_steps, g_subscreen_substate); }
void list_state() { dispatch(k_list_steps, g_subscreen_substate); }

const ServiceScreenFn k_states[] = {
    open,        // 0
    list_state,  // 1
    close,       // 2
};

}  // namespace

// Dispatches twice, first by state and then, for opening and the list, by substate.
void menu_run_teacher_service() { dispatch(k_states, g_subscreen_state); }
