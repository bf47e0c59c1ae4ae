/*
 * Runs the inn one frame per call as a machine of two levels: g_subscreen_state picks the part and
 * g_subscreen_substate the step within it. The price question leads to the rest, the saving or the
 * close by the chosen row; the rest can lead on to saving, and saving goes back to the question or
 * on to the close. The steps share g_subscreen_timer both as a delay and as the position of
 * sliding boxes, so a step must leave it at the value the next one starts from. Rest effects and
 * the dark tile are also offered to the free rest.
 */
#include "menus/services/inn.h"

#include <cstdio>

#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/media/commit.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"  // g_area_number
#include "core/ui/message_window.h"
#include "core/ui/pad_repeat.h"
#include "core/ui/panel_painters.h"
#include "core/data/save_file.h"
#include "core/flow/save_load.h"
#include "core/media/sound_driver.h"
#include "core/ui/text.h"
#include "core/flow/transitions.h"
#include "core/ui/window_toolkit.h"
#include "menus/menu_input.h"
#include "menus/services/save_writer.h"
#include "menus/services/service_mode.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/packets.h"

// Besides placing the cursor, the row decides where price_box_out goes next and whether save_after
// returns to the question.
uint8_t g_inn_cursor;
// Tells price_box_out to close the inn whatever row the cursor is on.
uint8_t g_inn_cancelled;
// Set by save_done; save_after gives its reminder about leaving unsaved only while this is 0.
uint8_t g_save_done;

// System texts.
enum : uint16_t {
    TEXT_NOT_ENOUGH_MONEY = 162,
    TEXT_PRICE = 161,
    TEXT_RESTING = 164,
    TEXT_SAVE_QUESTION = 29,
    TEXT_SAVE_SAVING = 153,
    TEXT_SAVE_CHOOSE = 157,
    TEXT_SAVE_CONFIRM = 159,
    TEXT_SAVE_DONE = 143,
    TEXT_CHOICE_FIRST = 210,  // rest, save, leave
    MESSAGE_LEAVE_UNSAVED = 208,
    MESSAGE_GREETING = 209,
    MESSAGE_ASK_SAVE = 213,
};

constexpr int16_t BANNER_X = 20;
constexpr int16_t BANNER_Y = 18;
constexpr int16_t BANNER_TEXT_X = 28;
constexpr int16_t BANNER_TEXT_Y = 22;
constexpr int16_t MONEY_X = 98;
constexpr int16_t MONEY_Y = 40;
constexpr int16_t SLOT_LIST_X = 32;
constexpr int16_t SLOT_LIST_Y = 48;
constexpr int16_t CHOICE_BOX_X = 110;
constexpr uint8_t REST_BANNER_FRAMES = 45;
constexpr uint8_t REST_JINGLE_FRAMES = 150;
constexpr uint8_t SAVE_DONE_FRAMES = 30;
constexpr uint8_t FADE_DARKEN = 0;
constexpr uint8_t FADE_BRIGHTEN = 1;
constexpr uint32_t STREAM_REST_JINGLE = 0;
constexpr uint8_t AREA_FLAGS_SAVE_ONLY = 0x40;
constexpr uint16_t SAVE_ONLY_AREAS[] = {188, 133, 193};
constexpr uint8_t TEACHER_4 = 4;
constexpr uint8_t TEACHER4_BATTLES = 30;
constexpr uint16_t REST_CLEARED_CONDITIONS = 0xA0;

// ---------------------------------------------------------------------------------------------
// Drawing

static void draw_banner(int16_t y) { sys_draw_menu_frame(BANNER_X, y, 280, 19, g_window_colour); }

static void draw_banner_text(uint16_t text) {
    draw_banner(BANNER_Y);
    sys_draw_text(BANNER_TEXT_X, BANNER_TEXT_Y, 0, 255, sys_system_text(text));
}

static void draw_money() { sys_draw_money_panel(MONEY_X, MONEY_Y, 0, g_money); }

// The x is a parameter so that the box can slide. Rows are 20 pixels apart: the third has its text
// at y 127 and its cursor at y 129.
static void draw_choice_box(int16_t x) {
    sys_draw_window_box(static_cast<int16_t>(x + 4), 80, 82, 72, 0, g_window_colour);
    sys_draw_glyph_frame(x, 76, 9, 8);
    for (int row = 0; row < 3; ++row) {
        sys_draw_text(static_cast<uint16_t>(x + 12), static_cast<uint16_t>(87 + 20 * row), 0, 255,
                      sys_system_text(static_cast<uint16_t>(TEXT_CHOICE_FIRST + row)));
    }
    sys_draw_menu_cursor(static_cast<int16_t>(x + 12), static_cast<int16_t>(89 + 20 * g_inn_cursor));
}

static void draw_price_question() {
    draw_banner_text(TEXT_PRICE);
    draw_money();
}

// Builds an opaque black tile over the 320 x 240 screen directly at the primitive cursor, so it is
// filled in completely before the commit. It covers one frame only, which is why each dark step
// calls it again.
void menu_draw_rest_dark_tile() {
    auto* tile = reinterpret_cast<PrimTile*>(g_prim_cursor);
    plat_init_tile(tile);
    tile->head.r = tile->head.g = tile->head.b = 0;
    tile->x = 0;
    tile->y = 0;
    tile->w = 320;
    tile->h = 240;
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimTile));
}

static void draw_slot_list(int16_t x, uint8_t choosing) { sys_draw_save_slot_list(x, SLOT_LIST_Y, choosing); }

static bool message_finished() { return (g_message_flags & MSG_FINISHED) != 0; }

// Forgets the key repeat in progress, so that a key still held does not run on into the next
// question.
static void clear_key_repeat() {
    g_pad_repeat_latch = 0;
    g_pad_repeat_delay = 0;
}

// The area flags must equal 0x40 exactly; a value such as 0x41 does not count. The opening and the
// close both ask this, and they have to get the same answer for the service object to be restored.
static bool save_only_area() {
    if (g_area_flags == AREA_FLAGS_SAVE_ONLY) return true;
    for (uint16_t a : SAVE_ONLY_AREAS) {
        if (g_area_number == a) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// State 0: begin

static void menu_inn_begin() {
    g_inn_cursor = INN_ROW_REST;
    g_subscreen_timer = 4;
    g_subscreen_substate = 0;
    g_subscreen_state = 1;
    if (save_only_area()) {
        // The innkeeper is kept aside so that the close can give it its pose back.
        g_subscreen_result = static_cast<uint8_t>(g_service_object);
        // Acting as an event keeps save_after from going back to the price question. The real
        // object waits in g_subscreen_result, which must stay untouched until inn_close; a -1 is
        // held there as 255 and cast back to -1.
        g_service_object = SERVICE_OBJECT_EVENT;
        g_subscreen_state = 3;
    } else if (g_service_object == SERVICE_OBJECT_EVENT) {
        g_subscreen_state = 3;
    }
}

// ---------------------------------------------------------------------------------------------
// State 1: the price question

static uint32_t inn_price() { return menu_inn_price(g_shop_number); }

// The banner comes down from above the screen: timer 4 puts it at y -62, and each frame adds 20
// until it rests at 18.
static void price_slide_in() {
    draw_banner(static_cast<int16_t>(BANNER_Y - 20 * g_subscreen_timer));
    if (g_subscreen_timer > 0) {
        --g_subscreen_timer;
        return;
    }
    g_subscreen_choice = 1;
    g_subscreen_substate = 1;
    sys_show_system_message(MESSAGE_GREETING);
}

// The price goes into name string 0 before the banner is drawn. The buffer takes seven digits and
// the terminator, and snprintf cuts off anything longer.
static void price_greeting() {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(inn_price()));
    sys_set_name_string(0, 8, reinterpret_cast<const uint8_t*>(digits));
    draw_price_question();
    if (message_finished()) {
        g_subscreen_timer = 6;
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        g_subscreen_substate = 2;
    }
}

// Slides in from the left, from x -178 at timer 6 to 110 at timer 0.
static void price_box_in() {
    draw_choice_box(static_cast<int16_t>(CHOICE_BOX_X - 48 * g_subscreen_timer));
    draw_price_question();
    if (g_subscreen_timer > 0) {
        --g_subscreen_timer;
        return;
    }
    g_subscreen_substate = 3;
}

// Cancel is looked at before confirm, so it wins when both are pressed in one frame. Either way
// out sets the timer to 0, because price_box_out counts upward from there.
static void price_choose() {
    draw_choice_box(CHOICE_BOX_X);
    draw_price_question();
    const uint16_t pressed = menu_pressed();
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        g_subscreen_timer = 0;
        g_inn_cancelled = 1;
        g_subscreen_substate = 5;
        return;
    }
    if (menu_confirm_pressed()) {
        g_subscreen_timer = 0;
        g_inn_cancelled = 0;
        if (g_inn_cursor == INN_ROW_REST) {
            // The test comes before the subtraction so that the money cannot drop below zero;
            // having exactly the price is enough and leaves 0.
            if (g_money < inn_price()) {
                sys_play_sound_effect(MENU_SOUND_REFUSE);
                g_subscreen_substate = 4;
                return;
            }
            g_money -= inn_price();
        }
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        g_subscreen_substate = 5;
        return;
    }
    // Up and down pressed together undo each other, so the row ends where it was and no sound
    // plays.
    const uint8_t before = g_inn_cursor;
    if (pressed & MENU_KEY_UP) g_inn_cursor = g_inn_cursor == 0 ? 2 : g_inn_cursor - 1;
    if (pressed & MENU_KEY_DOWN) g_inn_cursor = g_inn_cursor == 2 ? 0 : g_inn_cursor + 1;
    if (g_inn_cursor != before) sys_play_sound_effect(MENU_SOUND_MOVE);
}

static void price_not_enough() {
    draw_choice_box(CHOICE_BOX_X);
    draw_banner_text(TEXT_NOT_ENOUGH_MONEY);
    draw_money();
    // Any newly pressed key leads back to the choice, which reads the keys only from the next
    // frame on.
    if (menu_pressed()) g_subscreen_substate = 3;
}

// Slides on to the right, from x 110 at timer 0 to 398 at timer 6.
static void price_box_out() {
    draw_choice_box(static_cast<int16_t>(CHOICE_BOX_X + 48 * g_subscreen_timer));
    draw_price_question();
    if (g_subscreen_timer < 6) {
        ++g_subscreen_timer;
        return;
    }
    if (g_inn_cancelled) {
        g_subscreen_state = 4;
        g_subscreen_timer = 0;
        return;
    }
    g_subscreen_substate = 0;
    // The rest starts with a countdown of 45 frames, while the close counts up and needs 0; saving
    // sets its own timer.
    g_subscreen_timer = g_inn_cursor == INN_ROW_REST ? REST_BANNER_FRAMES : 0;
    // The rows stand in the order of the states: row 0 gives state 2, row 1 state 3 and row 2
    // state 4.
    g_subscreen_state = static_cast<uint8_t>(2 + g_inn_cursor);
}

static const ServiceScreenFn k_price_steps[] = {
    price_slide_in,    // 0
    price_greeting,    // 1
    price_box_in,      // 2
    price_choose,      // 3
    price_not_enough,  // 4
    price_box_out,     // 5
};

static void inn_price_question() { dispatch(k_price_steps, g_subscreen_substate); }

// ---------------------------------------------------------------------------------------------
// State 2: the rest

static void rest_banner() {
    draw_banner_text(TEXT_RESTING);
    if (g_subscreen_timer > 0) {
        --g_subscreen_timer;
        return;
    }
    sys_start_fade(FADE_DARKEN);
    g_subscreen_substate = 1;
}

// Nothing is drawn here until the fade is over; from that frame on the tile keeps the screen dark.
static void rest_wait_dark() {
    if (g_fade_busy) return;
    menu_draw_rest_dark_tile();
    g_subscreen_substate = 2;
}

static void rest_start_jingle() {
    menu_draw_rest_dark_tile();
    sys_play_sound_stream(STREAM_REST_JINGLE);
    g_subscreen_timer = REST_JINGLE_FRAMES;
    g_subscreen_substate = 3;
}

static void rest_sleep() {
    menu_draw_rest_dark_tile();
    if (g_subscreen_timer > 0) --g_subscreen_timer;
    // The timer sets the shortest sleep and the stream can lengthen it, so the jingle is not cut
    // off by the brightening.
    if (g_subscreen_timer == 0 && sys_sound_stream_done()) {
        sys_start_fade(FADE_BRIGHTEN);
        g_subscreen_substate = 4;
    }
}

// After the rest the banner names the question in both forms: with an innkeeper the message
// window asks it too, and a bare banner over that message looked like a missing text.
static void rest_wake() {
    draw_banner_text(TEXT_SAVE_QUESTION);
    if (g_fade_busy) return;
    // Happens once, since the step moves on in the same frame.
    menu_rest_party(1);
    g_subscreen_choice = 1;
    clear_key_repeat();
    if (g_service_object != SERVICE_OBJECT_NONE) sys_show_system_message(MESSAGE_ASK_SAVE);
    g_subscreen_substate = 5;
}

// Without a service object no message was opened, so the confirm prompt is run here; otherwise the
// message window takes the answer and only its end is awaited.
static void rest_ask_save() {
    draw_banner_text(TEXT_SAVE_QUESTION);
    if (g_service_object == SERVICE_OBJECT_NONE) {
        if (sys_run_confirm_choice()) g_subscreen_substate = 6;
    } else if (message_finished()) {
        g_subscreen_substate = 6;
    }
}

// Choice 1 goes to saving, anything else to the close, which needs the timer at 0. The cursor
// still stands on the rest row, so cancelling the slot list afterwards leads back to the price
// question unless an event runs the inn.
static void rest_done() {
    g_subscreen_timer = 0;
    g_subscreen_substate = 0;
    g_subscreen_state = g_subscreen_choice == 1 ? 3 : 4;
}

static const ServiceScreenFn k_rest_steps[] = {
    rest_banner,        // 0
    rest_wait_dark,     // 1
    rest_start_jingle,  // 2
    rest_sleep,         // 3
    rest_wake,          // 4
    rest_ask_save,      // 5
    rest_done,          // 6
};

static void inn_rest() { dispatch(k_rest_steps, g_subscreen_substate); }

// ---------------------------------------------------------------------------------------------
// State 3: saving

static void save_scan() {
    sys_list_save_files();
    sys_scan_save_slots();
    g_subscreen_timer = 4;
    g_save_slot = 0;
    g_first_visible_slot = 0;
    g_subscreen_substate = 1;
}

static void save_list_in() {
    // The timer is 4 on the first frame only, so the sound plays once while the list comes in from
    // x -288.
    if (g_subscreen_timer == 4) sys_play_sound_effect(MENU_SOUND_WINDOW);
    draw_banner(BANNER_Y);
    draw_slot_list(static_cast<int16_t>(SLOT_LIST_X - 80 * g_subscreen_timer), 0);
    if (g_subscreen_timer > 0) {
        --g_subscreen_timer;
        return;
    }
    g_subscreen_substate = 2;
}

// Three slots are visible and the ends do not wrap. Moving down from slot 2 to 3 with slot 0 on
// top makes slot 1 the first visible one; moving up pulls the top along once the cursor passes it.
static void save_choose_slot() {
    draw_banner_text(TEXT_SAVE_CHOOSE);
    draw_slot_list(SLOT_LIST_X, 1);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        g_subscreen_substate = 6;
        return;
    }
    if (menu_confirm_pressed()) {
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        // The confirm prompt starts on the answer that does not save.
        g_subscreen_choice = 0;
        g_subscreen_substate = 3;
        return;
    }
    const uint16_t keys = sys_pad_repeat(menu_pressed() & (MENU_KEY_UP | MENU_KEY_DOWN));
    const uint32_t before = g_save_slot;
    if ((keys & MENU_KEY_UP) && g_save_slot > 0) {
        --g_save_slot;
        if (g_first_visible_slot > g_save_slot) g_first_visible_slot = g_save_slot;
    } else if ((keys & MENU_KEY_DOWN) && g_save_slot < SAVE_SLOT_COUNT - 1) {
        ++g_save_slot;
        if (g_save_slot > g_first_visible_slot + 2) g_first_visible_slot = g_save_slot - 2;
    }
    if (g_save_slot != before) sys_play_sound_effect(MENU_SOUND_MOVE);
}

static void save_confirm() {
    draw_banner_text(TEXT_SAVE_CONFIRM);
    draw_slot_list(SLOT_LIST_X, 0);
    // The prompt plays the answer's sound itself.
    if (!sys_run_confirm_choice()) return;
    // Only choice 1 writes; the other answer returns to the slot list with the same slot selected.
    g_subscreen_substate = g_subscreen_choice == 1 ? 4 : 2;
}

void menu_save_game_to_slot() {
    draw_banner_text(TEXT_SAVE_SAVING);
    draw_slot_list(SLOT_LIST_X, 0);
    if (!menu_write_save_slot(g_save_slot)) {
        // Retrying a write that cannot succeed would hold the player here for good: say so and
        // give the slot list back, from where another slot or cancel leads on.
        sys_play_sound_effect(MENU_SOUND_REFUSE);
        g_timed_message = {"Save failed", PLAT_TIMED_MESSAGE_FRAMES};
        g_subscreen_substate = 2;
        return;
    }
    g_subscreen_timer = SAVE_DONE_FRAMES;
    g_subscreen_substate = 5;
    // After a successful save the inn is to be left, so save_after must not go back to the price
    // question.
    g_inn_cursor = INN_ROW_LEAVE;
}

// Shown for 30 frames or until a key is pressed. The timer is put to 0 in both cases because
// save_list_out counts up from there.
static void save_done() {
    draw_banner_text(TEXT_SAVE_DONE);
    draw_slot_list(SLOT_LIST_X, 0);
    g_save_done = 1;
    if (g_subscreen_timer > 0) --g_subscreen_timer;
    if (g_subscreen_timer == 0 || menu_pressed()) {
        g_subscreen_timer = 0;
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        g_subscreen_substate = 6;
    }
}

// Relies on a timer of 0 at entry, which save_list_in leaves behind for the cancel path and
// save_done sets after a save. The list moves from x 32 to 352, past the right edge.
static void save_list_out() {
    draw_banner(BANNER_Y);
    draw_slot_list(static_cast<int16_t>(SLOT_LIST_X + 80 * g_subscreen_timer), 0);
    if (g_subscreen_timer < 4) {
        ++g_subscreen_timer;
        return;
    }
    g_subscreen_substate = 7;
}

// Decides what follows the slot list. A visitor who cancelled returns to the question at step 1,
// as the banner is already in place; after a save, or for an event, the way leads to the close,
// with the reminder in between if it is wanted and nothing was saved.
static void save_after() {
    g_subscreen_substate = 0;
    if (g_inn_cursor != INN_ROW_LEAVE && g_service_object != SERVICE_OBJECT_EVENT) {
        g_subscreen_state = 1;
        g_subscreen_substate = 1;
        return;
    }
    if (g_save_reminder && !g_save_done) {
        clear_key_repeat();
        g_subscreen_choice = 0;
        g_subscreen_substate = 8;
        sys_show_system_message(MESSAGE_LEAVE_UNSAVED);
        return;
    }
    g_subscreen_timer = 0;
    g_subscreen_state = 4;
}

// Choice 0 leaves without saving; any other answer starts the saving part over at its scan.
static void save_reminder_answer() {
    if (!message_finished()) return;
    g_subscreen_substate = 0;
    if (g_subscreen_choice == 0) {
        g_subscreen_timer = 0;
        g_subscreen_state = 4;
    } else {
        g_subscreen_state = 3;
    }
}

static const ServiceScreenFn k_save_steps[] = {
    save_scan,               // 0
    save_list_in,            // 1
    save_choose_slot,        // 2
    save_confirm,            // 3
    menu_save_game_to_slot,  // 4
    save_done,               // 5
    save_list_out,           // 6
    save_after,              // 7
    save_reminder_answer,    // 8
};

static void inn_save() { dispatch(k_save_steps, g_subscreen_substate); }

// ---------------------------------------------------------------------------------------------
// State 4: close

static void inn_close() {
    draw_banner(static_cast<int16_t>(BANNER_Y - 20 * g_subscreen_timer));
    if (g_subscreen_timer < 5) {
        ++g_subscreen_timer;
        return;
    }
    g_subscreen_mode = SERVICE_SCREEN_LEAVE;
    g_subscreen_state = 0;
    if (save_only_area()) g_service_object = static_cast<int8_t>(g_subscreen_result);
}

static const ServiceScreenFn k_inn_states[] = {
    menu_inn_begin,           // 0
    inn_price_question,  // 1
    inn_rest,            // 2
    inn_save,            // 3
    inn_close,           // 4
};

void menu_run_inn() { dispatch(k_inn_states, g_subscreen_state); }

// ---------------------------------------------------------------------------------------------
// The rest itself

void menu_rest_party(uint8_t full) {
    for (int i = 0; i < CHARACTER_RECORD_COUNT; ++i) {
        CharacterRecord& r = g_character_records[i];
        if (full) {
            r.knockout_count = 0;
            sys_clear_status_bits(i, REST_CLEARED_CONDITIONS, false);
            r.margin = r.current.gauge_max;
        }
        r.boost_bits = 0;
        sys_recalc_character_stats(&r);
        r.hp = r.current.max_hp;
        r.ap = r.current.max_ap;
        r.status &= static_cast<uint16_t>(~CHAR_STATUS_LOW_HP);
    }
    // While teacher 4 has been seen but not met, a rest throws away an unfinished battle count: 29
    // goes back to 0, whereas 30 is kept.
    if (sys_test_flag(g_teachers_seen, TEACHER_4) && !sys_test_flag(g_teachers_met, TEACHER_4) &&
        g_teacher4_battle_count < TEACHER4_BATTLES) {
        g_teacher4_battle_count = 0;
    }
}
