// The trade screen of the fishing spots (the fishing mode's sub-mode 3): caught fish for items,
// by the exchange of number g_area_entry_index.
#pragma once

#include <cstdint>

// The screen's state; the fishing zeroes it before the screen starts.
struct TradeState {
    uint8_t mode;          // 0 opening, 1 trading, 2 leaving
    uint8_t step;
    uint8_t offer_cursor;  // bits 0..3 the row; bit 6 an offer chosen; bit 7 no offer active
    uint8_t offer_count;
    uint8_t quantity;      // 1..99
    uint8_t answer;        // 0 yes, 1 no
};
extern TradeState g_trade_state;
inline uint8_t& g_trade_mode = g_trade_state.mode;
inline uint8_t& g_trade_step = g_trade_state.step;

constexpr uint8_t TRADE_CURSOR_ROW = 0x0F;
constexpr uint8_t TRADE_CURSOR_CHOSEN = 0x40;
constexpr uint8_t TRADE_CURSOR_INACTIVE = 0x80;

// One frame of the screen; it sets g_game_submode back to 1 when it ends.
void menu_run_trade_screen();
// Mode 0: the opening fade, the cursor, quantity and offer count set up.
void menu_trade_screen_frame();

// True when, for any requirement of the offer at `row` of the current exchange, the inventory
// holds fewer than quantity x its number of that fish; a row without an offer is lacking too.
bool menu_trade_offer_lacking(uint8_t row, uint8_t quantity);
// The current exchange's offers: the entries before its list's first 255 (0 for an exchange
// number past the lists).
uint8_t menu_count_trade_offers();
// Takes quantity x number of each fish the offer at `row` asks for.
void menu_pay_trade(uint8_t row, uint8_t quantity);

// Painters.
void menu_draw_trade_background();
void menu_draw_trade_offers(bool greyed);
void menu_draw_trade_requirements();
void menu_draw_trade_quantity();
// The icon of an item's icon kind at (x, y); nothing for id 0. The tackle panel uses it too.
void menu_draw_item_icon(int16_t x, int16_t y, uint8_t id, uint8_t category, bool grey);
