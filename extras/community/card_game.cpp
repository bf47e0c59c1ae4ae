// The game house's card game: a stake of up to 100, nine cards dealt, up to eight guesses of
// higher or lower, and a pot that grows with every run of right guesses until it is cashed in,
// lost, or reaches 10000 and is paid out.
#include <algorithm>
#include <cstdint>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/window_toolkit.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/game_house.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"
#include "platform/random.h"

namespace {

// Runs a betting game as a state machine: the screen state picks intro, play or outro, the step
// picks a routine within it, and some steps are split further by the substep. A routine that
// changes these takes effect at the next dispatch. The stake leaves the money when it is confirmed
// and then lives in the amount of the shared work record, where a run of right guesses multiplies
// it and a miss clears it. Many steps wait for an open message to close before they go on.
constexpr uint8_t k_game_music = 148;
constexpr int32_t k_stake_limit = 100, k_pay_out_at = 10000;
// Values are hundredths, indexed by the number of guesses made: three guesses give 325, so the
// amount grows 3.25 times.
constexpr uint16_t k_multiplier[CARD_GUESSES + 1] = {100, 120, 180, 325, 700, 1815, 3600, 7200, 14400};
constexpr int16_t k_rest_x = 110, k_money_y = 72, k_stake_y = 116;
constexpr int16_t k_deal_money_x = 38, k_deal_stake_x = 168, k_deal_y = 16;
constexpr uint8_t k_slide = 4;

enum : uint16_t {
    k_say_stake = 113,
    k_say_leaving = 114,
    k_say_dealt = 115,
    k_say_lost = 116,
    k_say_paid = 117,
    k_say_won = 118,
    k_say_next_deal = 120,
    k_say_pay_out = 121,
};

// One record serves all steps, so its fields change meaning on the way. The count is the stake's
// digit cursor, then the cards dealt, then the guesses made; the selection is first the hint mask
// and then the chosen button. A step that starts a new use must reset them.
CommuGameWork& w() { return g_commu_game_work; }
int16_t at(int v) { return static_cast<int16_t>(v); }
void sound(uint16_t n) { sys_play_se(n); }
void next_step() { ++g_commu_screen_step; }
void to_step(uint8_t step, uint8_t sub = 0) {
    g_commu_screen_step = step;
    g_commu_screen_substep = sub;
}

void draw_panels(int16_t money_x, int16_t money_y, int16_t stake_x, int16_t stake_y, int mode) {
    mini_game_draw_money_panel(money_x, money_y);
    mini_game_draw_stake_panel(stake_x, stake_y, mode);
}
void draw_rest_panels(int mode) { draw_panels(k_rest_x, k_money_y, k_rest_x, k_stake_y, mode); }
void draw_deal_panels() { draw_panels(k_deal_money_x, k_deal_y, k_deal_stake_x, k_deal_y, 0); }
int16_t slot_x(int i) { return at(32 * i + 16); }

// ---- intro

void mini_card_save_music() {
    w().kept_music = g_current_music;
    std::fill_n(mini_card_values(), CARD_COUNT + 1, CARD_NONE);
    sys_fade_out_music(10);
    next_step();
}

void mini_card_start_music() {
    if (!sys_poll_load_done()) return;
    sys_play_music(k_game_music, 8);
    g_commu_screen_state = 1;
    to_step(0);
}

// ---- the stake

void mini_card_open_panels() {
    if (g_commu_screen_substep == 0) {
        sound(MENU_SOUND_WINDOW);
        w().timer = k_slide;
        g_commu_screen_substep = 1;
    } else {
        --w().timer;
    }
    const int16_t x = at(k_rest_x - 40 * w().timer);
    draw_panels(x, k_money_y, x, k_stake_y, 1);
    if (w().timer) return;
    mini_commu_say(k_say_stake);
    w().amount = 0;
    w().count = 0;
    to_step(1);
}

void mini_card_wait_stake_prompt() {
    draw_rest_panels(1);
    if (!mini_commu_message_open()) to_step(2);
}

void mini_card_enter_stake() {
    int8_t& cursor = w().count;
    int digits[3] = {w().amount % 10, w().amount / 10 % 10, w().amount / 100 % 10};  // ones, tens, hundreds
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_LEFT | MENU_KEY_RIGHT);
    if (keys) {
        sound(MENU_SOUND_CURSOR);
        int& d = digits[std::clamp<int>(cursor, 0, 2)];
        if (keys & MENU_KEY_LEFT) cursor = static_cast<int8_t>(cursor >= 2 ? 0 : cursor + 1);
        else if (keys & MENU_KEY_RIGHT) cursor = static_cast<int8_t>(cursor <= 0 ? 2 : cursor - 1);
        else if (keys & MENU_KEY_DOWN) d = d == 0 ? 9 : d - 1;
        else if (keys & MENU_KEY_UP) d = d == 9 ? 0 : d + 1;
        int32_t amount = 100 * digits[2] + 10 * digits[1] + digits[0];
        // The digits are taken anew from the amount at each call, so a limit shows at once:
        // raising the hundreds of 50 makes 150, which is held to 100, or to 60 if the money is 60.
        // Clamping to 0 first keeps the unsigned comparison below valid.
        amount = std::clamp<int32_t>(amount, 0, k_stake_limit);
        if (static_cast<uint32_t>(amount) > g_money) amount = static_cast<int32_t>(g_money);
        w().amount = amount;
    } else if (menu_confirm_pressed()) {
        sound(MENU_SOUND_WINDOW);
        if (w().amount > 0) {
            sound(MENU_SOUND_ACCEPT);
            w().timer = k_slide;
            g_money -= static_cast<uint32_t>(w().amount);
            g_commu_screen_substep = 1;
        } else {
            // Leaving counts the timer up from 0, while the move to the deal counts it down from
            // 4.
            w().timer = 0;
            g_commu_screen_substep = 2;
        }
    } else if (menu_cancel_pressed()) {
        sound(MENU_SOUND_WINDOW);
        w().timer = 0;
        g_commu_screen_substep = 2;
    }
    draw_rest_panels(cursor + 1);
    mini_card_draw_digit_cursor(at(186 - 12 * cursor), 153);
}

void mini_card_panels_up() {
    const int t = --w().timer;
    // At t = 0 the money panel is at 38, 16 and the stake panel at 14 * 12 = 168, 16, which are
    // the deal positions, so the deal draws them there without a jump.
    draw_panels(at(38 + 18 * t), at(16 + 14 * t), at(14 * (12 - t)), at(16 + 25 * t), 0);
    if (t == 0) to_step(3);
}

void mini_card_leave() {
    sound(MENU_SOUND_CANCEL);
    mini_commu_say(k_say_leaving);
    g_commu_screen_state = 2;
    to_step(0);
}

void mini_card_panels_out() {
    const int t = ++w().timer;
    const int16_t x = at(k_rest_x - 40 * t);
    draw_panels(x, k_money_y, x, k_stake_y, 1);
    if (t >= k_slide) mini_card_leave();
}

const EventRoutineFn k_stake_steps[] = {mini_card_enter_stake, mini_card_panels_up, mini_card_panels_out};
void mini_card_stake() { dispatch(k_stake_steps, g_commu_screen_substep); }

// ---- the deal

void mini_card_shuffle() {
    draw_deal_panels();
    if (mini_commu_message_open()) return;
    std::fill_n(mini_card_guesses(), CARD_GUESSES + 2, 0);
    mini_card_shuffle_values();
    sound(MENU_SOUND_WINDOW);
    // The first card gets one extra call to slide in: its timer runs 2, 1, 0, and that of each
    // later card 1, 0.
    w().timer = 3;
    w().count = 0;
    ++g_commu_screen_substep;
}

// With evenly spread random bits one deal in four gets hints: of 16 draws, 8 give one card, 6 give
// two and 2 give three. Bit b stands for card b + 1, so the first card is never marked. The redraw
// loop can end because at most two of the eight bits are taken when it looks for another.
void roll_hints() {
    uint8_t mask = 0;
    if ((plat_rand() & 3) == 0) {
        const int r = plat_rand() & 15;
        const int k = r < 8 ? 1 : r < 14 ? 2 : 3;
        for (int n = 0; n < k; ++n) {
            int bit;
            do bit = plat_rand() & 7;
            while (mask & (1 << bit));
            mask = static_cast<uint8_t>(mask | 1 << bit);
        }
    }
    w().selection = static_cast<int8_t>(mask);
}

void mini_card_deal_one() {
    draw_deal_panels();
    const int t = --w().timer;
    for (int i = 0; i < w().count && i < CARD_COUNT; ++i) mini_game_draw_card(slot_x(i), 108, CARD_NONE);
    // Each timer step is 16 pixels, half a slot. At t = 0 the x equals slot_x(count), so the card
    // lands in its place.
    mini_game_draw_card(at(16 * (2 * w().count - t + 1)), 108, CARD_NONE);
    if (t) return;
    if (++w().count >= CARD_COUNT) {
        roll_hints();
        ++g_commu_screen_substep;
    } else {
        sound(MENU_SOUND_WINDOW);
        w().timer = 2;
    }
}

void draw_hinted_row() {
    draw_deal_panels();
    mini_card_draw_row(CARD_COUNT, 1, 0);
    // Bit 7 makes the stored selection negative, so it is turned back into an unsigned byte before
    // the bits are tested.
    const uint8_t mask = static_cast<uint8_t>(w().selection);
    for (int b = 0; b < CARD_GUESSES; ++b)
        if (mask & (1 << b)) mini_game_draw_card(slot_x(b + 1), 108, mini_card_values()[b + 1]);
}

void mini_card_show_hints() {
    draw_hinted_row();
    mini_commu_say(k_say_dealt);
    ++g_commu_screen_substep;
}

void mini_card_wait_hints() {
    draw_hinted_row();
    if (mini_commu_message_open()) return;
    sound(MENU_SOUND_WINDOW);
    w().timer = k_slide;
    ++g_commu_screen_substep;
}

void mini_card_buttons_in() {
    draw_deal_panels();
    mini_card_draw_row(CARD_COUNT, 1, 0);
    const int t = --w().timer;
    for (int b = 0; b < 3; ++b) mini_game_draw_button(at(88 + 48 * b), at(68 - 30 * t), b, 0);
    if (t) return;
    w().count = 0;
    w().selection = 0;
    to_step(4);
}

const EventRoutineFn k_deal_steps[] = {mini_card_shuffle, mini_card_deal_one, mini_card_show_hints, mini_card_wait_hints,
                                       mini_card_buttons_in};
void mini_card_deal() { dispatch(k_deal_steps, g_commu_screen_substep); }

// ---- guessing and the reveal

void mini_card_guess() {
    int8_t& count = w().count;
    int8_t& sel = w().selection;
    // Once all guesses are made the direction keys are ignored and the selection stays on 2, so
    // confirm ends the guessing and cancel takes one back.
    const uint16_t keys = count < CARD_GUESSES ? menu_repeat_keys(MENU_KEY_LEFT | MENU_KEY_RIGHT) : 0;
    if (keys) {
        sound(MENU_SOUND_CURSOR);
        if (count == 0) sel = static_cast<int8_t>(sel == 0 ? 1 : 0);  // done is not offered yet
        else if (keys & MENU_KEY_LEFT) sel = static_cast<int8_t>(sel <= 0 ? 2 : sel - 1);
        else sel = static_cast<int8_t>(sel >= 2 ? 0 : sel + 1);
    } else if (menu_confirm_pressed()) {
        // Selection 2 cannot be reached with no guesses made, so the reveal has at least one to
        // judge. The timer is set to 0 because the next step counts up.
        if (sel == 2) {
            sound(MENU_SOUND_ACCEPT);
            sound(MENU_SOUND_WINDOW);
            w().timer = 0;
            to_step(5);
        } else if (count < CARD_GUESSES) {
            mini_card_guesses()[count] = static_cast<uint8_t>(sel);
            ++count;
            sound(MENU_SOUND_PICK);
            if (count == CARD_GUESSES) sel = 2;
        }
    } else if (menu_cancel_pressed() && count > 0) {
        sound(MENU_SOUND_CANCEL);
        --count;
        if (count == 0 && sel == 2) sel = 0;
    }
    mini_card_draw_buttons(88, 68, count == 0 ? 2 : count == CARD_GUESSES ? 3 : 255);
    draw_deal_panels();
    mini_card_draw_row(CARD_COUNT, 1, count);
    if (count < CARD_GUESSES) mini_card_draw_marker(at(32 * (count + 2)), 110);
    sys_draw_menu_cursor(at(94 + 48 * sel), 74);
}

// Cards in play are the first one plus one for each guess, so three guesses use four cards. One
// less than this is the multiplier index.
int played() { return std::clamp<int>(w().count, 0, CARD_GUESSES) + 1; }

void mini_card_reveal_start() {
    const int t = ++w().timer;
    draw_deal_panels();
    mini_card_draw_row(played(), 1, w().count);
    for (int i = played(); i < CARD_COUNT; ++i) mini_game_draw_card(slot_x(i), at(108 + 40 * t), CARD_NONE);
    mini_card_draw_buttons(88, at(68 - 40 * t), 2);
    if (t < k_slide) return;
    w().timer = 30;
    w().reveal_index = 1;
    to_step(6);
}

// A guess of lower (1) is right when the card turned is below the one before it.
bool guess_right(int i) {
    const uint8_t* cards = mini_card_values();
    return (mini_card_guesses()[i - 1] == 1) == (cards[i - 1] >= cards[i]);
}

// Judges one guess each time the timer runs out, so three right guesses are judged at calls 30, 60
// and 90. The index moves on until it passes the count; the first wrong guess stops it at that
// card and sets the miss, and later guesses are not judged. Both endings load 60 for the step that
// shows all cards.
void mini_card_reveal() {
    int8_t& i = w().reveal_index;
    if (--w().timer == 0) {
        i = static_cast<int8_t>(std::clamp<int>(i, 1, CARD_GUESSES));
        if (guess_right(i)) {
            sound(MENU_SOUND_ACCEPT);
            if (++i > w().count) {
                i = w().count;
                w().miss = 0;
                w().timer = 60;
                to_step(7);
            } else {
                w().timer = 30;
            }
        } else {
            sound(MENU_SOUND_REFUSE);
            w().miss = 1;
            w().timer = 60;
            to_step(7);
        }
    }
    draw_deal_panels();
    mini_card_draw_row(played(), i, w().count);
}

void mini_card_show_all() {
    draw_deal_panels();
    mini_card_draw_row(played(), played(), w().count);
    // The timer is left at 0 here, and settling counts up from it.
    if (--w().timer) return;
    sound(MENU_SOUND_WINDOW);
    to_step(8);
}

void mini_card_settle() {
    const int t = ++w().timer;
    draw_deal_panels();
    for (int i = 0; i < played(); ++i) mini_game_draw_card(slot_x(i), at(108 + 40 * t), mini_card_values()[i]);
    if (t < k_slide) return;
    if (w().miss) {
        w().amount = 0;
        mini_commu_say(k_say_lost);
    } else {
        // Adding 50 before the division rounds to the nearest whole: an amount of 50 with three
        // right guesses gives (325 * 50 + 50) / 100 = 163. The 64-bit result is capped before it
        // goes back into 32 bits.
        const int64_t pot = (int64_t{k_multiplier[played() - 1]} * w().amount + 50) / 100;
        w().amount = static_cast<int32_t>(std::min<int64_t>(pot, INT32_MAX));
        mini_commu_say(k_say_won);
    }
    to_step(9);
}

// ---- after a deal

void mini_card_next_deal() {
    draw_deal_panels();
    if (mini_commu_message_open()) return;
    // An amount under the limit stays as the pot for the next deal, so runs build on each other:
    // 100 becomes 325 after three right guesses and 1056 after three more.
    if (w().amount >= k_pay_out_at) {
        mini_commu_say(k_say_pay_out);
        to_step(10);
    } else {
        mini_commu_say(k_say_next_deal);
        to_step(3);
    }
}

void mini_card_pay_out() {
    draw_deal_panels();
    if (mini_commu_message_open()) return;
    sys_add_money(static_cast<uint32_t>(std::max<int32_t>(w().amount, 0)), false);
    mini_commu_say(k_say_paid);
    // This routine does not move the step on, so the amount must be cleared or a further call
    // would pay it again.
    w().amount = 0;
}

void mini_card_restake() {
    if (g_commu_screen_substep == 0) {
        draw_deal_panels();
        if (mini_commu_message_open()) return;
        sound(MENU_SOUND_WINDOW);
        w().timer = k_slide;
        g_commu_screen_substep = 1;
    }
    const int t = --w().timer;
    // The reverse of the slide before the deal: t = 0 puts both panels back at their rest
    // positions. The first move is drawn in the same call that finds the message closed.
    draw_panels(at(k_rest_x - 18 * t), at(k_money_y - 14 * t), at(k_rest_x + 15 * t), at(k_stake_y - 25 * t), 0);
    if (t) return;
    mini_commu_say(k_say_stake);
    w().amount = 0;
    w().count = 0;
    to_step(1);
}

void mini_card_quit() {
    if (g_commu_screen_substep == 0) {
        draw_deal_panels();
        if (mini_commu_message_open()) return;
        sound(MENU_SOUND_WINDOW);
        w().timer = 0;
        g_commu_screen_substep = 1;
        return;
    }
    const int t = ++w().timer;
    draw_panels(k_deal_money_x, at(k_deal_y - 20 * t), k_deal_stake_x, at(k_deal_y - 20 * t), 0);
    if (t < k_slide) return;
    // The step must go back to 0 along with the state change, because the outro takes another
    // value to mean that its fade has already begun.
    g_commu_screen_state = 2;
    to_step(0);
}

const EventRoutineFn k_intro[] = {mini_card_save_music, mini_card_start_music};
// The position in this table is the step number passed to to_step: 3 is the deal, 7 shows all
// cards and 10 pays out. Inserting a routine shifts the numbers after it.
const EventRoutineFn k_play[] = {
    mini_card_open_panels, mini_card_wait_stake_prompt, mini_card_stake,   mini_card_deal,
    mini_card_guess,       mini_card_reveal_start,      mini_card_reveal,  mini_card_show_all,
    mini_card_settle,      mini_card_next_deal,         mini_card_pay_out, mini_card_restake,
    mini_card_quit,
};

}  // namespace

// Closes both house games: it waits for the last message, fades the music, and once loading is
// done starts the kept music and moves the outer routine state on. The game's intro must have
// stored the kept music.
void mini_card_outro() {
    if (g_commu_screen_step == 0) {
        if (mini_commu_message_open()) return;
        sys_fade_out_music(10);
        g_commu_screen_step = 1;
    } else if (sys_poll_load_done()) {
        sys_play_music(g_commu_game_work.kept_music, 8);
        ++g_event_routine_state;
    }
}

namespace {
void mini_card_intro() { dispatch(k_intro, g_commu_screen_step); }
void mini_card_play() { dispatch(k_play, g_commu_screen_step); }
const EventRoutineFn k_phases[] = {mini_card_intro, mini_card_play, mini_card_outro};
}  // namespace

void mini_card_game() { dispatch(k_phases, g_commu_screen_state); }
