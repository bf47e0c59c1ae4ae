/*
 * Loads the shops' stock lists from a table file and hands out pointers into them by shop number.
 * The loader checks a local copy in full before it overwrites the global one, so a refused file
 * leaves the earlier lists as they were.
 */
#include "menus/services/shop_stock.h"

#include <cstring>

#include "core/data/table_file.h"

ShopStockList g_shop_stock_lists[SHOP_STOCK_LIST_COUNT];

const char* menu_load_shop_stock_table() {
    static const TableShape shape{SHOP_STOCK_TABLE_FILE, sizeof(ShopStockList), SHOP_STOCK_LIST_COUNT,
                                  SHOP_STOCK_LIST_COUNT};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return SHOP_STOCK_TABLE_FILE;
    ShopStockList lists[SHOP_STOCK_LIST_COUNT];
    sys_table_copy_records(t, lists);
    for (const ShopStockList& list : lists) {
        if (list.count > SHOP_STOCK_ENTRIES) return SHOP_STOCK_TABLE_FILE;
        // All 11 entries are checked, not just the first count of them, because a raised count can
        // bring the later ones on offer.
        for (const ShopStockEntry& e : list.entries) {
            if (e.category >= SHOP_STOCK_CATEGORIES) return SHOP_STOCK_TABLE_FILE;
        }
    }
    std::memcpy(g_shop_stock_lists, lists, sizeof lists);
    return nullptr;
}

ShopStockList* menu_shop_stock_list(uint8_t shop_number) {
    // A number past the table offers nothing; the list is rewritten empty each time, since a
    // screen may have touched it.
    static ShopStockList none;
    if (shop_number >= SHOP_STOCK_LIST_COUNT) {
        none = ShopStockList{};
        return &none;
    }
    return &g_shop_stock_lists[shop_number];
}
