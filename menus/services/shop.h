// The shop (service kind 0): buying the shop's stock at its price rate, with the offer to equip
// a bought piece at once, and selling the inventory at half price. The selling states serve the
// collector too. Every exchange asks the inventory's room before money or items change hands.
#pragma once

#include <cstdint>

enum : uint8_t {
    SHOP_MODE_BUY = 0,
    SHOP_MODE_SELL = 1,
};

extern uint8_t g_shop_has_equipment;  // the stock holds wearable equipment
extern uint16_t g_shop_rate;          // percent
extern int8_t g_shop_buy_row;         // buy list cursor; the inventory row being sold
extern uint8_t g_shop_item_category;
extern uint8_t g_shop_item_id;
extern uint32_t g_shop_unit_price;
extern uint32_t g_shop_max_quantity;
extern uint8_t g_shop_quantity;
extern uint8_t g_shop_mode;
extern uint8_t g_shop_sell_special;   // 1 in the collector service
extern uint8_t g_shop_accessory_slot;

// One frame of the selling sub-states (g_subscreen_substate 0 list in, 1 choose, 2 quantity,
// 3 confirm, 4 list out), which the collector runs too; the last sets g_subscreen_state 1.
void menu_run_shop_sell();

// 100, 80 while a field-party member wears accessory 27, 70 with key item 1 in shops 6 and 7.
void menu_shop_price_rate(uint16_t* rate);
// price x rate / 100, at least 1.
uint32_t menu_apply_price_rate(uint32_t price, uint16_t rate);
// Half the price; in the collector, items 43 to 54 of category 0 fetch 50 times it.
uint32_t menu_sell_price(uint8_t category, uint8_t id, uint8_t special);
// Puts a bought piece (one of `id` from the inventory) on character record `record` in slot
// 0..5 (weapon, armour 1..3, accessory 1..2); the piece worn there goes back to the inventory.
// Answers whether the old piece went back (true with nothing worn there). When the inventory has
// no room for the old piece, nothing changes and the answer is false.
bool menu_equip_bought_item(uint8_t record, uint8_t slot, uint8_t id);
