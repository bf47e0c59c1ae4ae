/*
 * Exercises start-up loading of the shop stock table and the lookup by shop number, on real files
 * in a temporary folder. The fixture writes a set of sample tables and points the drive prefix
 * there; a test then replaces SHOPSTK.TBL and calls app_load_program_tables, which returns nullptr
 * or the name of the refused table. The loaded lists are global, so a load must come before they
 * are read.
 */
#include "menus/shop_stock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/program_tables.h"
#include "core/data/table_file.h"
#include "platform/files.h"
#include "support/builders/table_builder.h"

namespace {

class ShopStockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        root_ = std::filesystem::temp_directory_path() / ("tarn_shopstk_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        ASSERT_TRUE(tbl_write_sample_tables(root_.string()));
        g_drive_prefix = root_.string() + "/";
    }
    void TearDown() override {
        plat_close_all_files();
        g_drive_prefix.clear();
        std::filesystem::remove_all(root_);
    }
    void write(const TableBuilder& t) { ASSERT_TRUE(t.write(root_.string() + "/TABLES/SHOPSTK.TBL")); }
    // Only list 7 varies. Entry 10 is filled whatever the count, so lists(1, 4) puts its bad
    // category past the count of 1, and the load must still refuse it.
    static TableBuilder lists(uint8_t count_of_7, uint8_t category_of_7, int records = SHOP_STOCK_LIST_COUNT) {
        TableBuilder t(sizeof(ShopStockList));
        for (int n = 0; n < records; n++) {
            ShopStockList l{};
            l.count = n == 7 ? count_of_7 : 1;
            l.entries[0] = ShopStockEntry{1, static_cast<uint8_t>(n + 1)};
            l.entries[10] = ShopStockEntry{static_cast<uint8_t>(n == 7 ? category_of_7 : 3), 44};
            t.add(l);
        }
        return t;
    }

    std::filesystem::path root_;
};

TEST_F(ShopStockTest, ListsLoadWithEntriesBeyondTheirCount) {
    write(lists(11, 3));
    ASSERT_EQ(app_load_program_tables(), nullptr);
    EXPECT_EQ(g_shop_stock_lists[7].count, 11);
    EXPECT_EQ(g_shop_stock_lists[5].count, 1);
    EXPECT_EQ(g_shop_stock_lists[5].entries[10].id, 44);  // stored past the count
    EXPECT_EQ(menu_shop_stock_list(49), &g_shop_stock_lists[49]);
}

TEST_F(ShopStockTest, DamagedTableIsRefusedByNameAtStartUp) {
    struct Case {
        const char* what;
        TableBuilder table;
    };
    const Case cases[] = {
        {"count 12", lists(12, 3)},
        {"category 4", lists(1, 4)},
        {"49 lists", lists(1, 3, 49)},
        {"51 lists", lists(1, 3, 51)},
    };
    for (const Case& c : cases) {
        // A good load first gives list 7 the count 1, so a refused table with count 12 would show
        // if it had been copied in.
        write(lists(1, 3));
        ASSERT_EQ(app_load_program_tables(), nullptr);
        write(c.table);
        EXPECT_STREQ(app_load_program_tables(), SHOP_STOCK_TABLE_FILE) << c.what;
        EXPECT_EQ(g_shop_stock_lists[7].count, 1) << c.what;  // the loaded lists stay
    }
    std::filesystem::remove(root_ / "TABLES" / "SHOPSTK.TBL");
    EXPECT_STREQ(app_load_program_tables(), SHOP_STOCK_TABLE_FILE);
}

TEST_F(ShopStockTest, ShopNumberPastTheTableOffersAnEmptyList) {
    write(lists(1, 3));
    ASSERT_EQ(app_load_program_tables(), nullptr);
    // 49 is the last valid number, so 50 is the first past the table and 255 the largest a uint8_t
    // holds.
    for (uint8_t n : {50, 51, 200, 255}) {
        const ShopStockList* l = menu_shop_stock_list(n);
        EXPECT_EQ(l->count, 0) << int(n);
        EXPECT_EQ(l->entries[0].id, 0) << int(n);
    }
}

}  // namespace
