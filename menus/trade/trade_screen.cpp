// The fish trade: the screen's modes and steps, the offer rules and its painters.
#include "menus/trade_screen.h"

#include <cstdio>

#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "core/ui/text_report.h"
#include "extras/fishing/fishing_panels.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "menus/trade/trade_tables.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/gfx/vram.h"

// Carries the screen from frame to frame. The step functions change it first and the painters then
// read it, so a key press shows in the same frame.
TradeState g_trade_state;

namespace {

constexpr uint8_t FADE_KIND_OUT = 0;
constexpr uint8_t FADE_KIND_IN = 1;
// Limits both the quantity of one trade and the number of pieces held, worn ones included.
constexpr uint8_t TRADE_QUANTITY_MAX = 99;

// Area messages of the fishing spot.
enum : uint16_t {
    MSG_LEAVE = 69,
    MSG_TRADE = 70,
    MSG_OFFERS = 71,
    MSG_PER_TRADE = 72,
    MSG_IN_STOCK = 73,
    MSG_ANSWERS = 74,
    MSG_COUNT_STOCK = 75,
    MSG_COUNT_WORN = 76,
    MSG_FULL = 77,
    MSG_HOW_MANY = 78,
};

int16_t i16(int v) { return static_cast<int16_t>(v); }
uint16_t u16(int v) { return static_cast<uint16_t>(v); }

TradeState& s() { return g_trade_state; }
// offer_cursor packs the row together with the CHOSEN and INACTIVE flags, so the row must be
// masked out before it is used as an index.
uint8_t row() { return s().offer_cursor & TRADE_CURSOR_ROW; }

// The offer at `row` of the current exchange; null for an exchange past the lists, a row past
// its list or an empty entry.
const TradeOffer* offer_at(uint8_t r) {
    // The list index is tested before the lists are read, and callers rely on the null result
    // instead of testing it themselves.
    if (g_area_entry_index >= TRADE_LIST_COUNT || r >= TRADE_LIST_SIZE) return nullptr;
    const uint8_t e = g_trade_offer_lists[g_area_entry_index].offers[r];
    return e < TRADE_OFFER_COUNT ? &g_trade_offers[e] : nullptr;
}

// Fish kinds count from 0 and map to consecutive item ids in category 0.
uint8_t fish_item(uint8_t kind) { return static_cast<uint8_t>(TRADE_FISH_ITEM_FIRST + kind); }
uint8_t fish_in_stock(uint8_t kind) { return sys_count_item(0, fish_item(kind), false); }
const uint8_t* item_name(const TradeOffer& o) { return sys_item_record(o.category, o.item); }

// Inventory and worn pieces of the offered item.
int owned(const TradeOffer& o) { return sys_count_item(o.category, o.item, false) + sys_count_item(o.category, o.item, true); }

constexpr uint8_t NAME_LIMIT = 16;  // a name that fills its 16 bytes has no terminator

// A null text draws nothing, so callers can pass on a lookup's result directly.
void text(int x, int y, uint8_t attribute, const uint8_t* t, uint8_t limit = 255) {
    if (t) sys_draw_text(u16(x), u16(y), attribute, limit, t);
}
void name(int x, int y, uint8_t attribute, const uint8_t* t) { text(x, y, attribute, t, NAME_LIMIT); }
void area_text(int x, int y, uint8_t attribute, uint16_t n) { text(x, y, attribute, sys_area_text(n)); }
void count(int x, int y, uint8_t palette, int value) {
    char digits[8];
    // The remainder keeps the number to three digits, which fits the buffer: 5 becomes "* 5" and
    // 1234 becomes "*234".
    std::snprintf(digits, sizeof digits, "*%2d", value % 1000);
    sys_draw_ascii_small(i16(x), i16(y), palette, digits);
}

// Message 0 draws the empty box, which the opening uses while the screen fades in.
void banner(uint16_t message) {
    mini_draw_framed_box(20, 18, 280, 19, 0);
    if (message) area_text(24, 20, TEXT_NORMAL, message);
}

// The banner while an offer is picked: the offered item's description.
void description_banner() {
    mini_draw_framed_box(20, 18, 280, 19, 0);
    const TradeOffer* o = offer_at(row());
    // Either flag leaves the box empty, since the list cursor is then out of use.
    if (o && !(s().offer_cursor & (TRADE_CURSOR_CHOSEN | TRADE_CURSOR_INACTIVE)))
        text(24, 20, TEXT_NORMAL, sys_system_text(sys_checked_item_description(o->category, o->item)));
}

void sound(uint16_t id) { sys_play_sound_effect(id); }

// The quantity rule, in its order: within 1..99, then down while the fish lack, then down while
// the holding would pass 99.
uint8_t allowed_quantity(int q, const TradeOffer& o) {
    // With 10 fish in stock and 3 needed per trade, a wish for 12 falls to 3. If 97 pieces are
    // held as well, it falls on to 2. The fish are looked up through row(), so o must be the offer
    // at the current row.
    q = q < 1 ? 1 : q > TRADE_QUANTITY_MAX ? TRADE_QUANTITY_MAX : q;
    while (q > 1 && menu_trade_offer_lacking(row(), static_cast<uint8_t>(q))) q--;
    // The holding includes worn pieces. The loop stops at 1 even with 99 held, which is why
    // pick_offer turns that case away beforehand.
    const int held = owned(o);
    while (q > 1 && q + held > TRADE_QUANTITY_MAX) q--;
    return static_cast<uint8_t>(q);
}

// ---------------------------------------------------------------------------------------------
// Mode 0: opening

}  // namespace

// The first frame starts the fade and resets the cursor, quantity and offer count before the
// painters read them. From the next frame on it waits for the fade to end and then hands over to
// trading at step 0.
void menu_trade_screen_frame() {
    if (s().step == 0) {
        sys_start_fade(FADE_KIND_IN);
        s().offer_cursor = 0;
        s().quantity = 1;
        s().offer_count = menu_count_trade_offers();
        s().step = 1;
    } else if (!g_fade_busy) {
        s().mode = 1;
        s().step = 0;
    }
    banner(0);
    menu_draw_trade_offers(false);
    menu_draw_trade_requirements();
    menu_draw_trade_background();
}

namespace {

// ---------------------------------------------------------------------------------------------
// Mode 1: trading

void pick_offer() {
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN);
    if (keys & (MENU_KEY_UP | MENU_KEY_DOWN)) {
        const uint8_t r = menu_wrap(row(), keys & MENU_KEY_UP ? -1 : 1, s().offer_count);
        // Only the row bits are replaced, so the flags survive a cursor move.
        s().offer_cursor = static_cast<uint8_t>((s().offer_cursor & ~TRADE_CURSOR_ROW) | r);
        sound(MENU_SOUND_CURSOR);
    }
    if (menu_confirm_pressed()) {
        const TradeOffer* o = offer_at(row());
        // Enough fish for a single trade is all that is asked here; pick_quantity limits larger
        // amounts.
        if (!o || menu_trade_offer_lacking(row(), 1)) {
            sound(MENU_SOUND_REFUSE);
        } else if (owned(*o) < TRADE_QUANTITY_MAX) {
            // The flag hides the list cursor until the quantity is cancelled or the trade is
            // settled.
            s().offer_cursor |= TRADE_CURSOR_CHOSEN;
            sound(MENU_SOUND_ACCEPT);
            s().step = 1;
        } else {
            s().offer_cursor |= TRADE_CURSOR_INACTIVE;
            sound(MENU_SOUND_ACCEPT);
            // The holding has already reached 99, so the panel under the refusal shows a quantity
            // of 0. cannot_carry sets it back to 1.
            s().quantity = 0;
            s().step = 3;
        }
    } else if (menu_cancel_pressed()) {
        s().offer_cursor |= TRADE_CURSOR_INACTIVE;
        // The question about leaving starts on answer 1, which stays.
        s().answer = 1;
        sound(MENU_SOUND_CANCEL);
        s().mode = 2;
        s().step = 0;
    }
    // Drawn after the keys are handled, so the description belongs to the row just reached.
    description_banner();
    menu_draw_trade_offers(false);
}

// Step 1: changes the quantity by ones or tens, then goes on to the question or back to the list.
// The chosen flag stays set on the way forward and is cleared on the way back.
void pick_quantity() {
    const TradeOffer* o = offer_at(row());
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_LEFT | MENU_KEY_RIGHT);
    int step = 0;
    // One key counts per frame, and Up comes first. Down from 5 asks for -5, which
    // allowed_quantity raises to 1.
    if (keys & MENU_KEY_UP) step = 10;
    else if (keys & MENU_KEY_RIGHT) step = 1;
    else if (keys & MENU_KEY_DOWN) step = -10;
    else if (keys & MENU_KEY_LEFT) step = -1;
    if (step && o) {
        const uint8_t q = allowed_quantity(s().quantity + step, *o);
        // At a limit the quantity stays the same and no sound is played.
        if (q != s().quantity) sound(MENU_SOUND_CURSOR);
        s().quantity = q;
    }
    if (menu_confirm_pressed()) {
        // Answer 0 accepts the trade, so the question starts on it.
        s().answer = 0;
        sound(MENU_SOUND_ACCEPT);
        s().step = 2;
    } else if (menu_cancel_pressed()) {
        s().offer_cursor &= static_cast<uint8_t>(~TRADE_CURSOR_CHOSEN);
        s().quantity = 1;
        sound(MENU_SOUND_CANCEL);
        s().step = 0;
    }
    banner(MSG_HOW_MANY);
    menu_draw_trade_offers(true);
    menu_draw_trade_quantity();
    sys_draw_menu_cursor(26, 107);
}

// Step 2: asks whether to trade. Declining returns to the quantity, while accepting either
// completes the trade or shows that there is no room.
void confirm_trade() {
    const TradeOffer* o = offer_at(row());
    if (menu_pressed() & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        // With only two answers, left and right do the same: the lowest bit flips between 0 and 1.
        s().answer ^= 1;
        sound(MENU_SOUND_CURSOR);
    }
    if (o) sys_set_name_string(0, 16, item_name(*o));
    // The quantity and the chosen flag are left alone, so the player returns to the same amount.
    if (menu_cancel_pressed() || (menu_confirm_pressed() && s().answer == 1)) {
        sound(MENU_SOUND_CANCEL);
        s().step = 1;
    } else if (menu_confirm_pressed() && o) {
        if (sys_item_room(o->category, o->item) < s().quantity) {
            // No room for all of it: nothing is taken, and the screen says so.
            sound(MENU_SOUND_REFUSE);
            // The flags are swapped: cannot_carry clears only INACTIVE, so CHOSEN has to go here
            // or the list cursor would stay hidden.
            s().offer_cursor = static_cast<uint8_t>((s().offer_cursor & ~TRADE_CURSOR_CHOSEN) | TRADE_CURSOR_INACTIVE);
            s().step = 3;
        } else {
            sound(MENU_SOUND_TRADE);
            s().offer_cursor &= static_cast<uint8_t>(~TRADE_CURSOR_CHOSEN);
            // The item is added and the fish are paid in the same frame, after the room test. Both
            // calls read the quantity, so it is reset only afterwards.
            sys_add_item(o->category, o->item, s().quantity);
            menu_pay_trade(row(), s().quantity);
            s().quantity = 1;
            s().step = 0;
        }
    }
    mini_draw_framed_box(20, 18, 280, 19, 0);
    area_text(24, 20, TEXT_NORMAL, MSG_TRADE);
    area_text(222, 20, TEXT_NORMAL, MSG_ANSWERS);
    sys_draw_menu_cursor(i16(220 + 36 * s().answer), 22);
    menu_draw_trade_offers(true);
    menu_draw_trade_quantity();
}

// Step 3: any confirm or cancel returns to the list. Clearing INACTIVE brings back the cursor, the
// description and the requirements.
void cannot_carry() {
    if (menu_confirm_pressed() || menu_cancel_pressed()) {
        s().quantity = 1;
        sound(MENU_SOUND_CANCEL);
        s().step = 0;
        s().offer_cursor &= static_cast<uint8_t>(~TRADE_CURSOR_INACTIVE);
    }
    banner(MSG_FULL);
    menu_draw_trade_offers(true);
    menu_draw_trade_quantity();
}

// Indexed by s().step, so the order is fixed: 0 offer, 1 quantity, 2 question, 3 refusal.
void (*const k_trading_steps[])() = {pick_offer, pick_quantity, confirm_trade, cannot_carry};

// Runs the step first and then draws the parts that the steps have in common, with the flags as
// the step left them. Row 3 puts the hand at y = 120.
void trading() {
    dispatch(k_trading_steps, s().step);
    menu_draw_trade_background();
    menu_draw_trade_requirements();
    if (!(s().offer_cursor & (TRADE_CURSOR_CHOSEN | TRADE_CURSOR_INACTIVE)))
        sys_draw_menu_cursor(26, i16(81 + 13 * row()));
}

// ---------------------------------------------------------------------------------------------
// Mode 2: leaving

void leave_question_frame() {
    banner(MSG_LEAVE);
    sys_draw_menu_cursor(i16(224 + 36 * s().answer), 22);
    menu_draw_trade_offers(false);
    menu_draw_trade_requirements();
    menu_draw_trade_background();
}

// Step 0 asks the question and step 1 waits for the fade out. The question is drawn in both, so
// the picture stays up while it fades.
void leaving() {
    if (s().step == 0) {
        if (menu_pressed() & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
            s().answer ^= 1;
            sound(MENU_SOUND_CURSOR);
        }
        if (menu_cancel_pressed()) {
            s().answer = 1;
            sound(MENU_SOUND_CANCEL);
            // Without this the list would come back with no cursor, as pick_offer set the flag on
            // its way here. The step is still 0, so trading resumes at the offer choice.
            s().offer_cursor &= static_cast<uint8_t>(~TRADE_CURSOR_INACTIVE);
            s().mode = 1;
        } else if (menu_confirm_pressed() && s().answer == 1) {
            sound(MENU_SOUND_ACCEPT);
            s().offer_cursor &= static_cast<uint8_t>(~TRADE_CURSOR_INACTIVE);
            s().mode = 1;
        } else if (menu_confirm_pressed()) {
            sys_start_fade(FADE_KIND_OUT);
            s().step = 1;
        }
    } else if (!g_fade_busy) {
        // Set only once the fade has ended, which hands control back to the game's submode.
        g_game_submode = 1;
    }
    leave_question_frame();
}

}  // namespace

// Runs one frame of the current mode: 0 opening, 1 trading, 2 leaving.
void menu_run_trade_screen() {
    static void (*const k_modes[])() = {menu_trade_screen_frame, trading, leaving};
    dispatch(k_modes, g_trade_mode);
}

// ---------------------------------------------------------------------------------------------
// Offers

bool menu_trade_offer_lacking(uint8_t r, uint8_t quantity) {
    // A missing offer counts as lacking, so an empty row can't be accepted. The product is
    // compared as an int and doesn't wrap: 99 trades of 5 fish ask for 495.
    const TradeOffer* o = offer_at(r);
    if (!o) return true;
    for (int i = 0; i < TRADE_REQUIREMENTS; i++)
        if (o->fish[i] != TRADE_NONE && fish_in_stock(o->fish[i]) < quantity * o->counts[i]) return true;
    return false;
}

// Counts up to the first TRADE_NONE, so a list must have no gaps: with entries 4, 7, TRADE_NONE, 9
// the count is 2 and the last one is out of reach.
uint8_t menu_count_trade_offers() {
    if (g_area_entry_index >= TRADE_LIST_COUNT) return 0;
    uint8_t n = 0;
    while (n < TRADE_LIST_SIZE && g_trade_offer_lists[g_area_entry_index].offers[n] != TRADE_NONE) n++;
    return n;
}

// Doesn't test the stock itself; the caller must have limited the quantity first. The stock is a
// byte, so a product that passed that test also fits the byte used here.
void menu_pay_trade(uint8_t r, uint8_t quantity) {
    const TradeOffer* o = offer_at(r);
    if (!o) return;
    for (int i = 0; i < TRADE_REQUIREMENTS; i++)
        if (o->fish[i] != TRADE_NONE)
            sys_remove_item(0, fish_item(o->fish[i]), static_cast<uint8_t>(quantity * o->counts[i]));
}

// ---------------------------------------------------------------------------------------------
// Painters

void menu_draw_item_icon(int16_t x, int16_t y, uint8_t id, uint8_t category, bool grey) {
    // Id 0 stands for no item and has no icon.
    if (id == 0) return;
    sys_draw_item_icon(x, y, sys_item_kind_icon(sys_item_icon(category, id)), grey);
}

namespace {

// A panel frame: the dark window box, a top row and a bottom row of panel sprites (first, a run
// of middles every 8 pixels, last) and the two side pieces.
struct PanelFrame {
    // Positions are offsets from the panel's corner, and the counts are numbers of 8-pixel
    // sprites.
    int16_t box_w, box_h;
    uint8_t draw_mode;
    uint8_t top_first, top_middle, top_count, top_middle_x;
    uint8_t top_extra;  // a sprite before the last one (0 none), at extra_x
    int16_t extra_x;
    uint8_t top_last;
    int16_t last_x;
    int16_t piece_y, piece_h;
    uint8_t piece_left, piece_right;
    int16_t bottom_y;
    uint8_t bottom_first, bottom_middle, bottom_count, bottom_last;
};

// The numbers of a frame have to close up. In the offer frame ten middles from 32 end at 112,
// where the extra sprite stands; sixteen bottom middles from 8 end at 136, the place of the last
// one; and side pieces of 132 from 24 meet the bottom row at 156.
void draw_frame(int x, int y, const PanelFrame& f) {
    sys_draw_window_box(i16(x), i16(y), f.box_w, f.box_h, BOX_DIMMED, g_window_colour);
    mini_add_panel_draw_mode(f.draw_mode, PANEL_LAYER);
    mini_add_panel_sprite(f.top_first, PANEL_LAYER, i16(x), i16(y));
    for (int i = 0; i < f.top_count; i++)
        mini_add_panel_sprite(f.top_middle, PANEL_LAYER, i16(x + f.top_middle_x + 8 * i), i16(y));
    if (f.top_extra) mini_add_panel_sprite(f.top_extra, PANEL_LAYER, i16(x + f.extra_x), i16(y));
    mini_add_panel_sprite(f.top_last, PANEL_LAYER, i16(x + f.last_x), i16(y));
    mini_draw_box_piece(i16(x), i16(y + f.piece_y), f.piece_h, f.piece_left);
    mini_draw_box_piece(i16(x + f.last_x), i16(y + f.piece_y), f.piece_h, f.piece_right);
    mini_add_panel_sprite(f.bottom_first, PANEL_LAYER, i16(x), i16(y + f.bottom_y));
    for (int i = 0; i < f.bottom_count; i++)
        mini_add_panel_sprite(f.bottom_middle, PANEL_LAYER, i16(x + 8 + 8 * i), i16(y + f.bottom_y));
    mini_add_panel_sprite(f.bottom_last, PANEL_LAYER, i16(x + f.last_x), i16(y + f.bottom_y));
}

constexpr PanelFrame k_offer_frame{140, 160, 9, 37, 38, 10, 32, 39, 112, 40, 136, 24, 132, 0, 1, 156, 48, 49, 16, 50};
constexpr PanelFrame k_requirement_frame{132, 66, 9, 37, 38, 9, 32, 39, 104, 40, 128, 24, 40, 0, 1, 64, 48, 49, 15, 50};
constexpr PanelFrame k_quantity_frame{136, 54, 8, 51, 52, 16, 8, 0, 0, 53, 136, 8, 44, 2, 3, 52, 54, 55, 16, 56};

}  // namespace

// Draws the list in one of two ways: all grey while another panel has the input, or with the
// cursor's row raised and unaffordable offers in grey.
void menu_draw_trade_offers(bool greyed) {
    constexpr int x = 20, y = 56;
    draw_frame(x, y, k_offer_frame);
    area_text(54, 62, greyed ? TEXT_GREYED : TEXT_NORMAL, MSG_OFFERS);
    for (int i = 0; i < s().offer_count && i < TRADE_LIST_SIZE; i++) {
        const TradeOffer* o = offer_at(static_cast<uint8_t>(i));
        // A row without a valid offer is left blank, and the rows below it keep their places.
        if (!o) continue;
        const uint8_t* n = item_name(*o);
        const bool lacking = menu_trade_offer_lacking(static_cast<uint8_t>(i), 1);
        const int ty = 81 + 13 * i, iy = 84 + 13 * i;
        if (greyed) {
            name(37, ty, TEXT_GREYED, n);
            menu_draw_item_icon(28, i16(iy), o->item, o->category, true);
        } else if (i == row()) {
            // An affordable row under the cursor is drawn twice, a grey copy in its place and a
            // normal one 2 pixels higher. A lacking row gets only the raised copy.
            if (!lacking) {
                name(37, ty, TEXT_GREYED, n);
                menu_draw_item_icon(28, i16(iy), o->item, o->category, true);
            }
            name(37, ty - 2, lacking ? TEXT_GREYED : TEXT_NORMAL, n);
            menu_draw_item_icon(28, i16(iy - 2), o->item, o->category, false);
        } else {
            name(37, ty, lacking ? TEXT_GREYED : TEXT_NORMAL, n);
            menu_draw_item_icon(28, i16(iy), o->item, o->category, false);
        }
    }
}

// The upper panel shows the fish needed and the lower one the fish in stock. The frames and
// headings are drawn even when INACTIVE is set or there is no offer, but the rows stay empty.
void menu_draw_trade_requirements() {
    draw_frame(168, 64, k_requirement_frame);
    draw_frame(168, 140, k_requirement_frame);
    area_text(218, 71, TEXT_NORMAL, MSG_PER_TRADE);
    area_text(218, 147, TEXT_NORMAL, MSG_IN_STOCK);
    if (s().offer_cursor & TRADE_CURSOR_INACTIVE) return;
    const TradeOffer* o = offer_at(row());
    if (!o) return;
    for (int i = 0; i < TRADE_REQUIREMENTS; i++) {
        if (o->fish[i] == TRADE_NONE) continue;
        const uint8_t* fish_name = sys_item_record(0, fish_item(o->fish[i]));
        name(173, 88 + 13 * i, TEXT_NORMAL, fish_name);
        // Scaled by the quantity being picked: 3 fish per trade and a quantity of 4 show 12.
        count(272, 92 + 13 * i, TEXT_NORMAL, s().quantity * o->counts[i]);
        const int stock = fish_in_stock(o->fish[i]);
        // Grey means too few for a single trade; the chosen quantity plays no part.
        const uint8_t attribute = stock >= o->counts[i] ? TEXT_NORMAL : TEXT_GREYED;
        name(173, 164 + 13 * i, attribute, fish_name);
        count(272, 168 + 13 * i, attribute, stock);
    }
}

// Shows the quantity above the pieces in the inventory and those worn, the two numbers that owned
// adds together. Without an offer only the frame is drawn.
void menu_draw_trade_quantity() {
    draw_frame(20, 100, k_quantity_frame);
    const TradeOffer* o = offer_at(row());
    if (!o) return;
    name(33, 104, TEXT_NORMAL, item_name(*o));
    menu_draw_item_icon(24, 108, o->item, o->category, false);
    count(132, 108, TEXT_NORMAL, s().quantity);
    area_text(33, 124, TEXT_NORMAL, MSG_COUNT_STOCK);
    count(132, 128, TEXT_NORMAL, sys_count_item(o->category, o->item, false));
    area_text(33, 136, TEXT_NORMAL, MSG_COUNT_WORN);
    count(132, 140, TEXT_NORMAL, sys_count_item(o->category, o->item, true));
}

void menu_draw_trade_background() {
    constexpr uint8_t BACK_LAYER = 7;
    constexpr uint16_t BACK_PAGE = 149, BACK_CLUT = 31360;
    constexpr uint8_t BACK_GREY = 64;
    // The offset changes every 16 frames through 0, 32, 64 and 96 and starts over after 64 frames.
    // It is used for both x and y, so the 32 by 32 rect moves diagonally.
    const int16_t offset = i16(((g_frame_counter >> 4) & 3) * 32);
    const RectI16 cycling{offset, offset, 32, 32};
    sys_commit_draw_mode(BACK_LAYER, BACK_PAGE, 0, &cycling);
    // Two halves of 160 by 240, both taken from the same corner of the page, cover 320 by 240.
    for (int half = 0; half < 2; half++)
        sys_commit_textured_rect(BACK_LAYER, 160 * half, 0, 160 * half + 160, 240, 0, 0, 160, 240, BACK_GREY, BACK_CLUT,
                                 BACK_PAGE, false);
    // The two draw modes enclose the halves, one with the small rect and one with the whole page,
    // so that the small rect is confined to the background.
    const RectI16 whole{0, 0, 256, 256};
    sys_commit_draw_mode(BACK_LAYER, BACK_PAGE, 0, &whole);
}
