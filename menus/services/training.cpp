/*
 * Runs the service screen that sells a party member one attribute boost. Each frame calls one
 * state function, which draws the screen, reads the keys and may set the state for the next frame.
 * The path goes from member to attribute to confirmation, then through a sequence of messages back
 * to the member choice. The g_subscreen fields are shared and change meaning with the state:
 * g_subscreen_choice is first the prompt's answer and then a message step, and g_subscreen_timer
 * counts either slide steps or text frames.
 */
#include "menus/services/training.h"

#include <cstdio>

#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "field/party/party.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "menus/services/service_mode.h"
#include "platform/dispatch.h"

namespace {

// These values index k_states, so the two must keep the same order.
enum : uint8_t {
    STATE_OPEN = 0,
    STATE_MEMBER = 1,
    STATE_ATTRIBUTE = 2,
    STATE_CONFIRM = 3,
    STATE_CLOSE = 4,
    STATE_BOUGHT = 5,
    STATE_GOODBYE = 6,
    STATE_REFUSED = 7,
};

constexpr uint16_t TEXT_SEQUENCE = 99;  // + step
constexpr uint16_t TEXT_CHOOSE_MEMBER = 99;
constexpr uint16_t TEXT_ATTRIBUTE = 101;  // + row
constexpr uint16_t TEXT_CONFIRM = 109;
constexpr uint16_t TEXT_ATTRIBUTE_LABELS = 222;  // + row
// Steps of the sequences (text 99 + step) and where each ends.
constexpr uint8_t STEP_HOLDS_A_BOOST = 1, END_HOLDS_A_BOOST = 2;
constexpr uint8_t STEP_TOO_LITTLE_MONEY = 11, END_TOO_LITTLE_MONEY = 12;
// An end step is not shown itself: steps 12 to 14 show texts 111 to 113, and reaching 15 ends the
// sequence.
constexpr uint8_t STEP_BOUGHT = 12, END_BOUGHT = 15;
constexpr uint8_t STEP_GOODBYE = 15, END_GOODBYE = 16;
constexpr uint8_t SEQUENCE_FRAMES = 60;
constexpr uint8_t OPEN_FRAMES = 6, CLOSE_FRAMES = 7;
constexpr int ATTRIBUTE_ROWS = 8;
constexpr uint8_t NO_ROW = 255;
constexpr uint8_t HIGHLIGHT_CHANNELS = 6;

// Held within 1..3, so the wrapping cursor always has at least one position to land on.
int party_count() {
    const int n = fld_count_group_members(0);
    return n < 1 ? 1 : n > 3 ? 3 : n;
}

CharacterRecord& member_record(uint8_t position) { return g_character_records[sys_record_of_party_position(position)]; }

// A level 12 member pays 120.
uint32_t price_of(const CharacterRecord& r) { return 10u * r.level; }

// The chosen row lives in the shared mark row and must survive from the attribute choice until
// bought reads it.
uint8_t& attribute_row() { return g_subscreen_mark_row; }

// Everything on screen, slid out by `t` steps.
void draw(uint8_t t, uint16_t title, bool blink, uint8_t highlighted) {
    // Each step of t moves the banner up by 10 pixels, the party left by 32 and the money and
    // attribute panels right by 32. At t = 6 the attribute panel stands at x = 344.
    sys_draw_menu_frame(20, static_cast<int16_t>(16 - 10 * t), 280, 19, g_window_colour);
    if (title != 0) sys_draw_text(28, 20, TEXT_NORMAL, 255, sys_system_text(title));
    menu_draw_training_party(t);
    sys_draw_money_panel(static_cast<int16_t>(180 + 32 * t), 38, 0, g_money);
    const CharacterRecord& r = member_record(g_subscreen_member);
    // This only picks the colour. The refusals themselves are made in choose_member and
    // choose_attribute.
    const bool can_buy = g_money >= price_of(r) && r.boost_bits == 0;
    menu_draw_training_panel(g_subscreen_member, static_cast<int16_t>(152 + 32 * t), 63, can_buy ? TEXT_NORMAL : TEXT_GREYED,
                             highlighted);
    sys_draw_selection_highlight(static_cast<int16_t>(17 - 32 * t), static_cast<int16_t>(62 + 54 * g_subscreen_member), 128, 52,
                                 blink ? 1 : 0, HIGHLIGHT_CHANNELS);
}

// Takes over g_subscreen_choice as the step counter, so the prompt's answer must have been read
// before this call.
void start_sequence(uint8_t step, uint8_t end, uint8_t state) {
    g_subscreen_choice = step;
    g_subscreen_result = end;
    g_subscreen_timer = SEQUENCE_FRAMES;
    g_subscreen_state = state;
}

// Expects the timer to start at OPEN_FRAMES: the window sound plays on that value alone, and the
// count down to 0 slides everything in.
void open() {
    if (g_subscreen_timer == OPEN_FRAMES) sys_play_sound_effect(MENU_SOUND_WINDOW);
    draw(g_subscreen_timer, 0, false, NO_ROW);
    if (g_subscreen_timer > 0) {
        --g_subscreen_timer;
        return;
    }
    g_subscreen_cursor = 0;
    g_subscreen_member = 0;
    g_subscreen_result = 0;
    g_subscreen_state = STATE_MEMBER;
}

void choose_member() {
    // Brought back into range first, because draw reads the record at this position.
    if (g_subscreen_member >= party_count()) g_subscreen_member = 0;
    draw(0, TEXT_CHOOSE_MEMBER, true, NO_ROW);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        start_sequence(STEP_GOODBYE, END_GOODBYE, STATE_GOODBYE);
        return;
    }
    if (menu_confirm_pressed()) {
        // One boost at a time: a member holding one is refused, and nothing is charged.
        if (member_record(g_subscreen_member).boost_bits != 0) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            start_sequence(STEP_HOLDS_A_BOOST, END_HOLDS_A_BOOST, STATE_REFUSED);
            return;
        }
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        attribute_row() = 0;
        g_subscreen_state = STATE_ATTRIBUTE;
        return;
    }
    if (const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN)) {
        g_subscreen_member = menu_wrap(g_subscreen_member, (keys & MENU_KEY_UP) ? -1 : 1, party_count());
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    }
}

void choose_attribute() {
    if (attribute_row() >= ATTRIBUTE_ROWS) attribute_row() = 0;
    draw(0, static_cast<uint16_t>(TEXT_ATTRIBUTE + attribute_row()), false, NO_ROW);
    sys_draw_menu_cursor(155, static_cast<int16_t>(68 + 13 * attribute_row()));
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        g_subscreen_state = STATE_MEMBER;
        return;
    }
    if (menu_confirm_pressed()) {
        // Checked before the prompt is shown, so confirm can subtract the price without a second
        // test.
        if (g_money < price_of(member_record(g_subscreen_member))) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            start_sequence(STEP_TOO_LITTLE_MONEY, END_TOO_LITTLE_MONEY, STATE_REFUSED);
            return;
        }
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        // 0 is the declining answer, so the prompt starts on it.
        g_subscreen_choice = 0;
        g_subscreen_state = STATE_CONFIRM;
        return;
    }
    if (const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN)) {
        attribute_row() = menu_wrap(attribute_row(), (keys & MENU_KEY_UP) ? -1 : 1, ATTRIBUTE_ROWS);
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    }
}

// The prompt plays the answer's sound itself.
void confirm() {
    draw(0, TEXT_CONFIRM, false, attribute_row());
    if (!sys_run_confirm_choice()) return;
    if (g_subscreen_choice == 0) {
        g_subscreen_state = STATE_MEMBER;
        return;
    }
    // The money goes now, while the boost is set only when bought has played its messages.
    g_money -= price_of(member_record(g_subscreen_member));
    start_sequence(STEP_BOUGHT, END_BOUGHT, STATE_BOUGHT);
}

void bought() {
    draw(0, 0, false, attribute_row());
    if (!menu_run_message_sequence(&g_subscreen_choice, END_BOUGHT)) return;
    CharacterRecord& r = member_record(g_subscreen_member);
    // Row 3 gives the value 8. The assignment replaces the whole byte, which keeps a single boost
    // per member, and the stats are worked out again after it.
    r.boost_bits = static_cast<uint8_t>(1 << (attribute_row() & 7));
    sys_recalc_character_stats(&r);
    g_subscreen_state = STATE_MEMBER;
}

void goodbye() {
    draw(0, 0, false, NO_ROW);
    if (!menu_run_message_sequence(&g_subscreen_choice, END_GOODBYE)) return;
    // The sequence leaves the timer at 60, and close counts up from 0. Without this reset the
    // screen would leave without sliding out.
    g_subscreen_timer = 0;
    g_subscreen_state = STATE_CLOSE;
}

void refused() {
    draw(0, 0, false, NO_ROW);
    // g_subscreen_result holds the end step given to start_sequence, which lets this one state
    // serve both refusals.
    if (menu_run_message_sequence(&g_subscreen_choice, g_subscreen_result)) g_subscreen_state = STATE_MEMBER;
}

void close() {
    draw(g_subscreen_timer, 0, false, NO_ROW);
    if (g_subscreen_timer < CLOSE_FRAMES) {
        ++g_subscreen_timer;
        return;
    }
    g_subscreen_mode = SERVICE_SCREEN_LEAVE;
}

const ServiceScreenFn k_states[] = {
    open,              // 0
    choose_member,     // 1
    choose_attribute,  // 2
    confirm,           // 3
    close,             // 4
    bought,            // 5
    goodbye,           // 6
    refused,           // 7
};

}  // namespace

// Draws the text before it advances, so each step is seen for at least one frame. The timer must
// be set to 60 before the first call, as start_sequence does; at 0 the first text would be passed
// at once.
bool menu_run_message_sequence(uint8_t* step, uint8_t end) {
    sys_draw_text(28, 20, TEXT_NORMAL, 255, sys_system_text(static_cast<uint16_t>(TEXT_SEQUENCE + *step)));
    if (g_subscreen_timer > 0) --g_subscreen_timer;
    if (g_subscreen_timer == 0 || menu_pressed() != 0) {
        ++*step;
        g_subscreen_timer = SEQUENCE_FRAMES;
    }
    return *step >= end;
}

void menu_draw_training_panel(uint8_t member, int16_t x, int16_t y, uint8_t colour, uint8_t highlighted) {
    const CharacterRecord& r = member_record(member);
    sys_draw_window_box(static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 3), 158, 112, colour == TEXT_GREYED ? BOX_DIMMED : 0,
                        g_window_colour);
    sys_draw_glyph_frame(x, y, 18, 13);
    // Twelve bytes hold the longest 32-bit price: ten digits, the Z and the terminator.
    char price[12];
    std::snprintf(price, sizeof price, "%3uZ", static_cast<unsigned>(price_of(r)));
    for (int row = 0; row < ATTRIBUTE_ROWS; ++row) {
        // Bit n of boost_bits belongs to row n, so a value of 8 marks row 3.
        const bool marked = ((r.boost_bits >> row) & 1) || row == highlighted;
        const uint8_t attribute = marked ? static_cast<uint8_t>(TEXT_HIGHLIGHT) : colour;
        const int ry = y + 6 + 13 * row;
        sys_draw_text(static_cast<uint16_t>(x + 8), static_cast<uint16_t>(ry), attribute, 255,
                      sys_system_text(static_cast<uint16_t>(TEXT_ATTRIBUTE_LABELS + row)));
        sys_draw_ascii_large(static_cast<int16_t>(x + 104), static_cast<int16_t>(ry), attribute, price);
    }
}

void menu_draw_training_party(uint8_t slide) {
    for (int p = 0; p < party_count(); ++p) {
        const uint8_t record = sys_record_of_party_position(static_cast<uint8_t>(p));
        sys_draw_character_panel(static_cast<int16_t>(17 - 32 * slide), static_cast<int16_t>(62 + 54 * p), record,
                                 g_character_records[record].boost_bits != 0);
    }
}

void menu_run_service_kind3() { dispatch(k_states, g_subscreen_state); }
