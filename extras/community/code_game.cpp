// The game house's code game: a fee of 500 buys eight tries at a code of three different digits
// 1..9; each try is answered with its hits and blows, and breaking the code wins an item that is
// better the fewer tries it took.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "effects/fx_draw.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/game_house.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"
#include "platform/packets.h"
#include "platform/random.h"

namespace {

// Runs a digit-guessing game through tables of routines picked by state, step and substep.
// Starting takes the fee and draws a code; each try then goes through prompt, entry, judging and a
// step to the next row, until the code is matched or the tries run out. Code, guesses and scores
// share the play bytes of the common work record, with the count as the current row, and the
// drawing routines read them from there. The closing question leads either back to the start, with
// a new fee, or to the slide-out and the outro.
constexpr uint8_t k_game_music = 148;
constexpr uint32_t k_fee = 500;
constexpr int16_t k_board_x = 16, k_board_y = 24, k_panel_x = 204, k_code_x = 104, k_code_y = 64, k_guess_y = 120;

enum : uint16_t {
    k_say_too_poor = 124,
    k_say_opening = 127,
    k_say_enter = 128,
    k_say_result = 129,
    k_say_broken = 130,
    k_say_bag_full = 131,
    k_say_spent = 133,
    k_say_again = 134,
};

using Prize = CodePrize;
constexpr uint8_t I = 0, A = 3;
// Rows follow the number of tries used, from one to eight, and columns the tier drawn when the
// code is broken.
constexpr Prize k_prizes[CODE_TRIES][3] = {
    {{26, A}, {22, A}, {25, A}}, {{15, I}, {8, I}, {3, A}},  {{1, A}, {5, A}, {33, I}}, {{7, I}, {2, A}, {6, I}},
    {{23, I}, {5, I}, {6, I}},   {{5, I}, {13, I}, {14, I}}, {{4, I}, {13, I}, {3, I}}, {{3, I}, {2, I}, {55, I}},
};

CommuGameWork& w() { return g_commu_game_work; }
int16_t at(int v) { return static_cast<int16_t>(v); }
void to_step(uint8_t step, uint8_t sub = 0) {
    g_commu_screen_step = step;
    g_commu_screen_substep = sub;
}
// The count reaches 8 when the tries are spent; the clamp then keeps the last row, 7, in use for
// the closing pictures.
int row() { return std::clamp<int>(w().count, 0, CODE_TRIES - 1); }
void set_number(int slot, int value) {
    std::snprintf(reinterpret_cast<char*>(g_name_strings[slot]), NAME_STRING_SIZE, "%d", value);
}

void draw_panels(int16_t x) {
    mini_game_draw_money_panel(x, 16);
    mini_game_draw_stake_panel(x, 60, 0);
}
// The board and panels at rest, the code cards and the current row's guess cards.
void draw_table(int reveal, int code_face, bool raise = false) {
    mini_code_draw_board(k_board_x, k_board_y, reveal);
    draw_panels(k_panel_x);
    mini_code_draw_code_cards(k_code_x, k_code_y, code_face);
    mini_code_draw_guess_cards(k_code_x, k_guess_y, row(), raise);
}

// ---- intro

void mini_code_save_music() {
    w().kept_music = g_current_music;
    sys_fade_out_music(10);
    ++g_commu_screen_step;
}

void mini_code_start_music() {
    if (!sys_poll_load_done()) return;
    sys_play_music(k_game_music, 8);
    mini_commu_say(k_say_opening);
    ++g_commu_screen_step;
}

void mini_code_wait_intro() {
    if (mini_commu_message_open()) return;
    sys_play_se(MENU_SOUND_WINDOW);
    w().timer = 4;
    w().amount = 0;
    ++g_commu_screen_step;
}

void draw_sliding(int t) {
    mini_code_draw_board(at(k_board_x - 30 * t), k_board_y, 0);
    draw_panels(at(k_panel_x + 30 * t));
    mini_game_draw_card(k_code_x, at(k_code_y - 30 * t), CARD_NONE);
}

void mini_code_slide_in() {
    const int t = --w().timer;
    draw_sliding(t);
    if (t) return;
    g_commu_screen_state = 1;
    to_step(0);
}

// ---- play

void mini_code_pay_and_set() {
    // The fee is never taken from less than it: the game does not start.
    if (g_money < k_fee) {
        mini_commu_say(k_say_too_poor);
        w().timer = 0;
        // Enters the last part of the step that ends a game, which waits for this message and then
        // slides the table out. That part counts the timer up, so it must start at 0.
        to_step(8, 2);
        return;
    }
    g_money -= k_fee;
    w().amount = k_fee;
    uint8_t* code = mini_code_digits();
    for (int i = 0; i < 3; ++i) {
        bool taken;
        // Redraws a digit until it differs from those before it. With no repeats in the code a
        // guess digit can match one code digit at most, so hits and blows never add up to more
        // than 3.
        do {
            code[i] = static_cast<uint8_t>(mini_random_upto(9));
            taken = false;
            for (int j = 0; j < i; ++j) taken |= code[j] == code[i];
        } while (taken);
    }
    // Guess digits start at 1, the lowest the entry allows. The score bytes are filled too, but
    // judging overwrites them before the board shows the row.
    std::fill_n(mini_code_row(0), CODE_TRIES * CODE_ROW_BYTES, 1);
    w().count = 0;
    mini_code_draw_board(k_board_x, k_board_y, 0);
    mini_game_draw_card(k_code_x, k_code_y, CARD_NONE);
    draw_panels(k_panel_x);
    w().timer = 4;
    sys_play_se(MENU_SOUND_WINDOW);
    g_commu_screen_substep = 1;
}

void mini_code_spread_cards() {
    const int t = --w().timer;
    mini_code_draw_board(k_board_x, k_board_y, 0);
    draw_panels(k_panel_x);
    // At t = 0 the cards stand at 104, 136 and 168, the same 32-pixel spacing the later steps
    // draw, so the picture does not jump.
    const int16_t xs[3] = {k_code_x, at((17 - t) * 8), at((21 - t) * 8)};
    for (int i = 0; i < 3; ++i) {
        mini_game_draw_card(xs[i], at(k_guess_y - 14 * t), 1);
        mini_game_draw_card(xs[i], k_code_y, CARD_NONE);
    }
    if (t == 0) to_step(1);
}

const EventRoutineFn k_start_steps[] = {mini_code_pay_and_set, mini_code_spread_cards};
void mini_code_start() { dispatch(k_start_steps, g_commu_screen_substep); }

void mini_code_prompt() {
    draw_table(0, 0);
    mini_commu_say(k_say_enter);
    to_step(2);
}

void mini_code_wait_prompt() {
    draw_table(0, 0);
    if (mini_commu_message_open()) return;
    w().selection = 0;
    to_step(3);
}

void mini_code_enter_guess() {
    int8_t& cursor = w().selection;
    cursor = static_cast<int8_t>(std::clamp<int>(cursor, 0, 2));
    uint8_t& d = mini_code_row(row())[cursor];
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_LEFT | MENU_KEY_RIGHT);
    if (keys) {
        sys_play_se(MENU_SOUND_CURSOR);
        if (keys & MENU_KEY_DOWN) d = static_cast<uint8_t>(d <= 1 ? 9 : d - 1);
        else if (keys & MENU_KEY_UP) d = static_cast<uint8_t>(d >= 9 ? 1 : d + 1);
        else if (keys & MENU_KEY_RIGHT) cursor = static_cast<int8_t>(cursor >= 2 ? 0 : cursor + 1);
        else cursor = static_cast<int8_t>(cursor <= 0 ? 2 : cursor - 1);
    } else if (menu_confirm_pressed()) {
        sys_play_se(MENU_SOUND_ACCEPT);
        to_step(4);
    }
    draw_table(0, 0, true);
}

void mini_code_judge() {
    uint8_t* r = mini_code_row(row());
    const CodeScore s = mini_code_score(mini_code_digits(), r);
    r[3] = s.hits;
    r[4] = s.blows;
    if (s.hits < 3) {
        set_number(0, s.hits);
        set_number(1, s.blows);
        mini_commu_say(k_say_result);
        to_step(5);
    } else {
        set_number(0, row() + 1);
        // A draw of 3 is replaced by 3 minus a second draw, and a result of 3 is held to 2. With
        // evenly spread random bits, tiers 0, 1 and 2 come up in 5, 5 and 6 of 16 cases.
        int tier = plat_rand() & 3;
        if (tier == 3) tier = 3 - (plat_rand() & 3);
        w().selection = static_cast<int8_t>(std::clamp(tier, 0, 2));
        const Prize p = mini_code_prize(row() + 1, w().selection);
        sys_set_name_string(1, 16, sys_item_record(p.category, p.id));
        mini_commu_say(k_say_broken);
        to_step(7);
    }
    draw_table(1, 0);
}

void mini_code_next_try() {
    draw_table(1, 0);
    if (mini_commu_message_open()) return;
    if (++w().count >= CODE_TRIES) {
        mini_commu_say(k_say_spent);
        to_step(6);
        return;
    }
    // The new row starts from the last guess, so the player alters that one. Only the three digits
    // are copied, not the scores.
    std::copy_n(mini_code_row(row() - 1), 3, mini_code_row(row()));
    to_step(1);
}

void mini_code_closing_question() {
    draw_table(1, 1);
    if (mini_commu_message_open()) return;
    mini_commu_say(k_say_again);
    to_step(8);
}

void mini_code_give_prize() {
    draw_table(1, 1);
    if (mini_commu_message_open()) return;
    // Looks the prize up again from the row and tier that judging used for its message, so neither
    // count nor selection may change in between.
    const Prize p = mini_code_prize(row() + 1, w().selection);
    // A bag that refuses it loses the prize.
    if (!sys_add_item(p.category, p.id, 1)) mini_commu_say(k_say_bag_full);
    to_step(6);
}

// Works in three parts once the message has closed: reset the timer, gather the cards, then slide
// out. After the gathering a zero flag goes back to step 0 for another game; otherwise the
// slide-out clears the flag and moves to state 2.
void mini_code_again() {
    if (mini_commu_message_open()) {
        draw_table(1, 1);
        return;
    }
    switch (g_commu_screen_substep) {
    case 0:
        w().timer = 0;
        g_commu_screen_substep = 1;
        break;
    case 1: {
        const int t = ++w().timer;
        mini_code_draw_board(k_board_x, k_board_y, 1);
        draw_panels(k_panel_x);
        // At t = 4 all three x values are 104 and the guess cards' y is 120 - 56 = 64, so the
        // cards end in one pile at the code's place.
        const int16_t xs[3] = {k_code_x, at((17 - t) * 8), at(168 - 16 * t)};
        for (int i = 0; i < 3; ++i) {
            mini_game_draw_card(xs[i], at(k_guess_y - 14 * t), mini_code_row(row())[i]);
            mini_game_draw_card(xs[i], k_code_y, mini_code_digits()[i]);
        }
        if (t < 4) break;
        if (g_commu_screen_flag == 0) {
            to_step(0);
        } else {
            sys_play_se(MENU_SOUND_WINDOW);
            w().timer = 0;
            g_commu_screen_substep = 2;
        }
        break;
    }
    case 2: {
        const int t = ++w().timer;
        draw_sliding(t);
        if (t < 5) break;
        to_step(0);
        g_commu_screen_flag = 0;
        g_commu_screen_state = 2;
        break;
    }
    default: break;
    }
}

const EventRoutineFn k_intro[] = {mini_code_save_music, mini_code_start_music, mini_code_wait_intro, mini_code_slide_in};
const EventRoutineFn k_play[] = {
    mini_code_start, mini_code_prompt,  mini_code_wait_prompt,      mini_code_enter_guess, mini_code_judge,
    mini_code_next_try, mini_code_closing_question, mini_code_give_prize, mini_code_again,
};

// Palette 7 gives the whole row one colour; with another palette the hits and blows get colours of
// their own.
void draw_row_text(int16_t x, int16_t y, int palette, const char* digits, const char* hits, const char* blows) {
    sys_draw_ascii_large(at(x + 6), at(y + 7), static_cast<uint8_t>(palette), digits);
    sys_draw_ascii_large(at(x + 47), at(y + 7), static_cast<uint8_t>(palette == 7 ? 7 : 2), hits);
    sys_draw_ascii_small(at(x + 59), at(y + 9), static_cast<uint8_t>(palette), "-");
    sys_draw_ascii_large(at(x + 67), at(y + 7), static_cast<uint8_t>(palette == 7 ? 7 : 1), blows);
}

}  // namespace

uint8_t* mini_code_digits() { return g_commu_game_work.play; }
// The code takes the first three play bytes and the rows follow, each with three digits, then
// hits, then blows. The clamp keeps the row number within 0 to 7.
uint8_t* mini_code_row(int r) { return g_commu_game_work.play + 3 + CODE_ROW_BYTES * std::clamp(r, 0, CODE_TRIES - 1); }

// Compares each guess digit with each code digit: the same place is a hit, another place a blow.
// For code 1 2 3 a guess of 3 2 5 gives one hit and one blow, and 1 1 1 gives one hit and two
// blows, because a repeated digit counts each time.
CodeScore mini_code_score(const uint8_t* code, const uint8_t* guess) {
    CodeScore s{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (guess[i] == code[j]) ++(i == j ? s.hits : s.blows);
    return s;
}

CodePrize mini_code_prize(int tries, int tier) { return k_prizes[std::clamp(tries, 1, CODE_TRIES) - 1][std::clamp(tier, 0, 2)]; }

void mini_code_draw_board_frame(int16_t x, int16_t y) {
    fx_draw_mode_page(fx_to_layer(1), plat_texture_page_word(0, 0, (29 % 16) * 64, (29 / 16) * 256), 0);
    mini_game_draw_piece(x, y, 11);
    // Nine pieces in 8-pixel steps run from x + 8 to x + 72 between the corners. The side pieces
    // below go down to y + 112, which puts the bottom edge at y + 120.
    for (int i = 0; i < 9; ++i) mini_game_draw_piece(at(x + 8 + 8 * i), at(y - 1), 13);
    mini_game_draw_piece(at(x + 79), y, 12);
    for (int i = 0; i < 14; ++i) {
        mini_game_draw_piece(x, at(y + 8 + 8 * i), 14);
        mini_game_draw_piece(at(x + 80), at(y + 8 + 8 * i), 15);
    }
    mini_game_draw_piece(x, at(y + 120), 16);
    for (int i = 0; i < 9; ++i) mini_game_draw_piece(at(x + 8 + 8 * i), at(y + 120), 13);
    mini_game_draw_piece(at(x + 80), at(y + 120), 17);
}

void mini_code_draw_board(int16_t x, int16_t y, int reveal) {
    sys_draw_window_box(x, y, 82, 122, 0, g_window_colour);
    mini_code_draw_board_frame(x, y);
    for (int r = 0; r < CODE_TRIES; ++r) {
        const int16_t line = at(y + 14 * r);
        const uint8_t* row_bytes = mini_code_row(r);
        // Rows before the count show their digits and scores. The current row does so only with
        // reveal set; until then it has question marks in palette 0, and later rows have them in
        // palette 7.
        if (r < g_commu_game_work.count || (r == g_commu_game_work.count && reveal)) {
            char digits[8], hits[4], blows[4];
            std::snprintf(digits, sizeof digits, "%d%d%d", row_bytes[0] % 10, row_bytes[1] % 10, row_bytes[2] % 10);
            std::snprintf(hits, sizeof hits, "%d", row_bytes[3] % 10);
            std::snprintf(blows, sizeof blows, "%d", row_bytes[4] % 10);
            draw_row_text(x, line, 0, digits, hits, blows);
        } else {
            draw_row_text(x, line, r == g_commu_game_work.count ? 0 : 7, "???", "?", "?");
        }
    }
}

void mini_code_draw_guess_cards(int16_t x, int16_t y, int r, bool raise) {
    const uint8_t* digits = mini_code_row(r);
    for (int i = 0; i < 3; ++i) {
        // The selection is the entry cursor only during a guess; after a win it holds the prize
        // tier, so raise must be off then.
        const bool up = raise && i == g_commu_game_work.selection;
        mini_game_draw_card(at(x + 32 * i), at(up ? y - 8 : y), digits[i]);
    }
}

void mini_code_draw_code_cards(int16_t x, int16_t y, int face) {
    for (int i = 0; i < 3; ++i) mini_game_draw_card(at(x + 32 * i), y, face ? mini_code_digits()[i] : CARD_NONE);
}

namespace {
void mini_code_intro() { dispatch(k_intro, g_commu_screen_step); }
void mini_code_play() { dispatch(k_play, g_commu_screen_step); }
// The card game's closing steps.
void mini_code_outro() { mini_card_outro(); }
const EventRoutineFn k_phases[] = {mini_code_intro, mini_code_play, mini_code_outro};
}  // namespace

void mini_code_game() { dispatch(k_phases, g_commu_screen_state); }
