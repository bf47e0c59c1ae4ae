// The fish trade's tables: the offers (item for fish) and, per exchange, the offers it lists.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int TRADE_OFFER_COUNT = 55;
constexpr int TRADE_LIST_COUNT = 17;  // exchanges 0..16, by g_area_entry_index
constexpr int TRADE_LIST_SIZE = 10;
constexpr int TRADE_REQUIREMENTS = 3;
constexpr uint8_t TRADE_NONE = 255;        // ends a list; no further requirement
constexpr uint8_t TRADE_FISH_LAST = 22;    // the highest fish kind a requirement may name
constexpr uint8_t TRADE_FISH_ITEM_FIRST = 56;  // fish item (category 0) = 56 + kind

struct TradeOffer {
    uint8_t item;
    uint8_t category;  // 0 items, 1 weapons, 2 armour, 3 accessories
    uint8_t fish[TRADE_REQUIREMENTS];
    uint8_t counts[TRADE_REQUIREMENTS];
};
static_assert(sizeof(TradeOffer) == 8);
static_assert(offsetof(TradeOffer, counts) == 5);

struct TradeOfferList {
    uint8_t offers[TRADE_LIST_SIZE];
};
static_assert(sizeof(TradeOfferList) == 10);

constexpr const char* TRADE_OFFER_TABLE_FILE = "TABLES\\TRADEOFR.TBL";
constexpr const char* TRADE_LIST_TABLE_FILE = "TABLES\\TRADELST.TBL";
extern TradeOffer g_trade_offers[TRADE_OFFER_COUNT];
extern TradeOfferList g_trade_offer_lists[TRADE_LIST_COUNT];

// Both tables; null, or the name of the first that failed (a category past 3, a required fish
// past kind 22 or a list entry past offer 54, other than 255, refuse their table).
const char* menu_load_trade_tables();
