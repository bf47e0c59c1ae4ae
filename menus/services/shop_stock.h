// The shops' stock lists: one per shop number, program data read from a table file. The copy is
// writable: the community simulation raises a count to offer an entry that lies beyond it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int SHOP_STOCK_LIST_COUNT = 50;
constexpr int SHOP_STOCK_ENTRIES = 11;
constexpr uint8_t SHOP_STOCK_CATEGORIES = 4;  // items, weapons, armour, accessories

struct ShopStockEntry {
    uint8_t category;
    uint8_t id;
};

struct ShopStockList {
    uint8_t count;  // entries offered, 0..11
    ShopStockEntry entries[SHOP_STOCK_ENTRIES];
};
static_assert(sizeof(ShopStockList) == 23);
static_assert(offsetof(ShopStockList, entries) == 1);

constexpr const char* SHOP_STOCK_TABLE_FILE = "TABLES\\SHOPSTK.TBL";

extern ShopStockList g_shop_stock_lists[SHOP_STOCK_LIST_COUNT];

// Reads the 50 stock lists; null, or the file's name when it is missing or damaged (a count
// above 11 or a category above 3 in any entry refuses it).
const char* menu_load_shop_stock_table();

// The stock list of a shop number; an empty list for a number of 50 or more.
ShopStockList* menu_shop_stock_list(uint8_t shop_number);
