// Routine 23: the game house loads its data file, runs the program of its parameter and ends as
// every member's screen ends. The drawing pieces here are shared by its games.
#include "extras/community/game_house.h"

#include <cstdio>
#include <iterator>

#include "core/data/game_state.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "effects/fx_draw.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/extras.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/packets.h"
#include "platform/random.h"

// Runs the game house as a chain of routine states and supplies the drawing and random helpers its
// programs share. Each call runs the state in g_event_routine_state: load a data file, wait for
// it, run the program picked by g_event_routine_param, restore the sounds, finish. The program
// state repeats until the program itself moves the routine on. The programs keep their progress in
// this one work record, whose play bytes each lays out in its own way, so its contents mean
// nothing to another program. The drawing helpers only read state and send their primitives to
// layer 1.
CommuGameWork g_commu_game_work;

namespace {

constexpr int k_game_file = 300, k_naming_file = 301;  // "COMMU02.DAT", "COMMU02B.DAT"
constexpr int k_card_page = 30, k_piece_page = 29;
constexpr FxColour k_plain = {128, 128, 128};

struct Piece {
    uint8_t u, v, w, h;
};
constexpr Piece k_pieces[] = {
    {88, 128, 32, 24}, {32, 128, 8, 24}, {64, 128, 24, 24}, {56, 128, 8, 24}, {0, 152, 8, 8},  {16, 152, 8, 8},
    {24, 160, 8, 8},   {32, 160, 8, 8},  {40, 160, 8, 8},   {40, 168, 48, 24}, {88, 168, 48, 24}, {40, 168, 8, 8},
    {80, 168, 8, 8},   {8, 160, 8, 8},   {0, 152, 8, 8},    {16, 152, 8, 8},  {0, 160, 8, 8},   {16, 160, 8, 8},
};

FxTarget layer1() { return fx_to_layer(1); }
// Pages lie 16 to a row, each 64 across and 256 down: page 30 is at (14 * 64, 1 * 256) = (896,
// 256).
uint16_t page_word(int page) { return plat_texture_page_word(0, 0, (page % 16) * 64, (page / 16) * 256); }
int16_t at(int v) { return static_cast<int16_t>(v); }

// The 3 is the naming office's place in k_programs, so the two must change together.
void mini_commu_game_load() { mini_commu_screen_load(g_event_routine_param == 3 ? k_naming_file : k_game_file); }

const EventRoutineFn k_programs[] = {mini_card_game, mini_code_game, mini_headline_sheet, mini_naming_office};

void mini_commu_game_run() { dispatch(k_programs, g_event_routine_param); }

// The order is the routine's state numbering; a program ends by stepping to the entry after
// mini_commu_game_run.
const EventRoutineFn k_routine_states[] = {
    mini_commu_game_load, mini_commu_screen_wait_load, mini_commu_game_run, mini_commu_screen_restore_sounds,
    mini_commu_game_finish,
};

// Both panels share the box, the frame and the amount's place.
void draw_panel_base(int16_t x, int16_t y, int title) {
    sys_draw_window_box(at(x + 1), at(y + 1), 106, 40, 128, g_window_colour);
    mini_game_draw_panel_frame(x, y);
    sys_draw_text(static_cast<uint16_t>(x + 36), static_cast<uint16_t>(y + 7), TEXT_NORMAL, 3, g_game_texts[title]);
    sys_draw_ascii_large(at(x + 90), at(y + 24), 0, "s");
}

}  // namespace

void mini_commu_game_routine() { dispatch(k_routine_states, static_cast<uint8_t>(g_event_routine_state)); }

// Redrawing instead of taking a remainder keeps the values 1..n equally likely: for n = 9, the
// draws 0 and 10..15 are thrown away. n must be at least 1 or the loop cannot end, and results
// never pass 15.
int mini_random_upto(int n) {
    int r;
    do r = plat_rand() & 15;
    while (r == 0 || r > n);
    return r;
}

// Draws each card again until it differs from those before it, giving a random order of 1..9. It
// ends because there are as many values as cards, so one is still free for the last card. Only
// cards below i are compared; later ones may hold old values.
void mini_card_shuffle_values() {
    uint8_t* cards = mini_card_values();
    for (int i = 0; i < CARD_COUNT; ++i) {
        bool taken;
        do {
            cards[i] = static_cast<uint8_t>(mini_random_upto(CARD_COUNT));
            taken = false;
            for (int j = 0; j < i; ++j) taken |= cards[j] == cards[i];
        } while (taken);
    }
}

void mini_game_draw_card(int16_t x, int16_t y, uint8_t value) {
    fx_draw_mode_page(layer1(), page_word(k_card_page), 0);
    // Any other value, CARD_NONE included, shows the cell at (0, 0) with its own palette. Faces
    // sit eight to a row of 32 by 40 cells, so 9 is at u = 32, v = 40.
    const bool face = value >= 1 && value <= 9;
    const uint8_t u = face ? static_cast<uint8_t>((value & 7) * 32) : 0;
    const uint8_t v = face ? static_cast<uint8_t>((value >> 3) * 40) : 0;
    fx_draw_sprite(layer1(), x, y, 32, 40, u, v, plat_clut_word(face ? 144 : 128, 495), k_plain, false);
}

// Sets no texture page, so the caller must send k_piece_page first, as the panel frame and the
// button do. A number outside the table draws nothing.
void mini_game_draw_piece(int16_t x, int16_t y, int piece) {
    if (piece < 0 || piece >= static_cast<int>(std::size(k_pieces))) return;
    const Piece& p = k_pieces[piece];
    fx_draw_sprite(layer1(), x, y, p.w, p.h, p.u, p.v, plat_clut_word(112, 482), k_plain, false);
}

// The pieces make a frame 112 wide and 43 high. The top is 32 + 6 * 8 + 24 + 8 = 112; the second
// side piece, at y + 30, reaches y + 38 and so overlaps the bottom edge starting at y + 35.
void mini_game_draw_panel_frame(int16_t x, int16_t y) {
    fx_draw_mode_page(layer1(), page_word(k_piece_page), 0);
    mini_game_draw_piece(x, y, 0);
    for (int i = 0; i < 6; ++i) mini_game_draw_piece(at(x + 32 + 8 * i), y, 1);
    mini_game_draw_piece(at(x + 80), y, 2);
    mini_game_draw_piece(at(x + 104), y, 3);
    for (int i = 0; i < 2; ++i) {
        mini_game_draw_piece(x, at(y + 24 + 6 * i), 4);
        mini_game_draw_piece(at(x + 104), at(y + 24 + 6 * i), 5);
    }
    mini_game_draw_piece(x, at(y + 35), 6);
    for (int i = 0; i < 12; ++i) mini_game_draw_piece(at(x + 8 + 8 * i), at(y + 35), 7);
    mini_game_draw_piece(at(x + 104), at(y + 35), 8);
}

void mini_game_draw_money_panel(int16_t x, int16_t y) {
    draw_panel_base(x, y, GAME_TEXT_MONEY_TITLE);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%7u", static_cast<unsigned>(g_money));
    sys_draw_ascii_large(at(x + 6), at(y + 24), 0, digits);
}

// The amount ends just before the "s" at x + 90, at 12 pixels a character: seven start at 6, two
// at 6 + 5 * 12 = 66, three at 54. In mode 2 an amount of 7 becomes "07", in mode 3 42 becomes
// "042"; larger or negative amounts use the plain seven-wide form, whose longest 32-bit result, 11
// characters, still fits the text with its zero.
CardAmountText mini_card_amount_text(int32_t amount, int mode) {
    CardAmountText t{};
    if (mode == 2 && amount >= 0 && amount < 10) {
        std::snprintf(t.text, sizeof t.text, "%02d", static_cast<int>(amount));
        t.dx = 66;
    } else if (mode == 3 && amount >= 0 && amount < 100) {
        std::snprintf(t.text, sizeof t.text, "%03d", static_cast<int>(amount));
        t.dx = 54;
    } else {
        std::snprintf(t.text, sizeof t.text, "%7d", static_cast<int>(amount));
        t.dx = 6;
    }
    return t;
}

void mini_game_draw_stake_panel(int16_t x, int16_t y, int mode) {
    draw_panel_base(x, y, GAME_TEXT_STAKE_TITLE);
    const CardAmountText t = mini_card_amount_text(g_commu_game_work.amount, mode);
    sys_draw_ascii_large(at(x + t.dx), at(y + 24), 0, t.text);
}

void mini_game_draw_button(int16_t x, int16_t y, int label, int look) {
    sys_draw_window_box(x, y, 42, 20, 0, g_window_colour);
    fx_draw_mode_page(layer1(), page_word(k_piece_page), 0);
    mini_game_draw_piece(x, y, look == 1 ? 9 : 10);
    // A label outside the three button texts leaves a blank button, with the box and frame already
    // drawn.
    if (label < 0 || label > GAME_TEXT_DONE) return;
    sys_draw_text(static_cast<uint16_t>(x + 11), static_cast<uint16_t>(y + 3), look == 2 ? TEXT_GREYED : TEXT_NORMAL, 2,
                  g_game_texts[label]);
}

void mini_card_draw_buttons(int16_t x, int16_t y, int mode) {
    for (int b = 0; b < 3; ++b) {
        // Mode 2 greys done, mode 3 greys higher and lower, and other modes leave all three lit. b
        // serves as both position and label, so it relies on the order of the first three game
        // texts.
        const bool greyed = (mode == 2 && b == 2) || (mode == 3 && b < 2);
        mini_game_draw_button(at(x + 48 * b), y, b, greyed ? 2 : 1);
    }
}

void mini_card_draw_row(int n, int face_up, int guesses) {
    const uint8_t* cards = mini_card_values();
    const uint8_t* guess = mini_card_guesses();
    for (int i = 0; i < n && i < CARD_COUNT; ++i) {
        int y = 108;
        // Guess i - 1 belongs to card i, as the first card is never guessed. Higher lifts the card
        // 8 pixels, lower drops it 8, and any other value keeps it in line.
        if (i >= 1 && i <= guesses && i - 1 < CARD_GUESSES) y = guess[i - 1] == 0 ? 100 : guess[i - 1] == 1 ? 116 : 108;
        mini_game_draw_card(at(32 * i + 16), at(y), i < face_up ? cards[i] : CARD_NONE);
    }
}

uint8_t mini_game_pulse() {
    uint32_t step = (g_frame_counter >> 1) & 3;
    // Reversing the step in every other run of eight frames makes a smooth 16-frame wave: 255,
    // 191, 127, 63, then 63, 127, 191, 255, two frames each.
    if (!(g_frame_counter & 8)) step = 3 - step;
    return static_cast<uint8_t>(63 + 64 * step);
}

void mini_game_draw_marker(int16_t x, int16_t y, int half, uint8_t green) {
    // The triangle is built in place at the primitive cursor, so it must be complete before
    // fx_commit hands over its size.
    auto* t = reinterpret_cast<PrimFlatTriangle*>(g_prim_cursor);
    plat_init_flat_triangle(t);
    t->head.r = 0;
    t->head.g = green;
    t->head.b = 0;
    // For half = 6 the flat edge runs from x - 6 to x + 6 at y - 6, with the tip below it at (x,
    // y).
    const int16_t pts[3][2] = {{x, y}, {at(x - half), at(y - half)}, {at(x + half), at(y - half)}};
    for (int i = 0; i < 3; ++i) {
        t->v[i].x = pts[i][0];
        t->v[i].y = pts[i][1];
    }
    fx_commit(layer1(), sizeof(PrimFlatTriangle));
}

void mini_card_draw_marker(int16_t x, int16_t y) { mini_game_draw_marker(x, y, 6, mini_game_pulse()); }

// The 12-pixel length matches the width of one digit in the amount panels.
void mini_card_draw_digit_cursor(int16_t x, int16_t y) { fx_draw_line(layer1(), x, y, x + 12, y, k_plain, false); }
