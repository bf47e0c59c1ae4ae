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

// One frame of the screen; it sets g_game_submode back to 1 when it ends.
void menu_run_trade_screen();
