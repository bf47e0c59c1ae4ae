#include "core/ui/menu_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/party/characters.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/panel_painters.h"
#include "support/builders/glyph_encoder.h"
#include "support/doubles/text_doubles.h"

namespace {

using Lines = std::vector<std::string>;

class MenuWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        text_doubles_reset();
        // Closing keeps a window's position and type bytes; tests start from clean records.
        std::memset(g_menu_windows, 0, sizeof g_menu_windows);
        sys_close_all_menu_windows();
        // Labels and titles left by a test that loaded the sample tables would add glyphs.
        std::memset(g_button_labels, 0, sizeof g_button_labels);
        std::memset(g_panel_labels, 0, sizeof g_panel_labels);
        std::memset(g_panel_titles, 0, sizeof g_panel_titles);
        std::memset(g_list_titles, 0, sizeof g_list_titles);
        text_frame_begin();
    }
    MenuWindow& open(uint8_t slot, uint8_t type, uint8_t layer, uint8_t state = 0) {
        EXPECT_EQ(sys_open_menu_window(slot, type), slot);
        MenuWindow& w = g_menu_windows[slot];
        w.layer = layer;
        w.state = state;
        return w;
    }
};

TEST_F(MenuWindowsTest, OpeningABusySlotIsRefusedAndChangesNothing) {
    MenuWindow& w = open(4, 6, 1, 3);
    w.sub_state = 2;
    EXPECT_EQ(sys_open_menu_window(4, 7), 255u);
    EXPECT_EQ(w.type, 6);
    EXPECT_EQ(w.state, 3);
    EXPECT_EQ(w.sub_state, 2);
    EXPECT_EQ(sys_open_menu_window(MENU_WINDOW_COUNT, 1), 255u);  // no such slot
}

TEST_F(MenuWindowsTest, WindowsRunByLayerThenSlotFromTheStartLayer) {
    open(9, 6, 2);
    open(2, 3, 1);
    open(7, 7, 1);
    open(1, 4, 0);
    open(3, 5, 0);
    open(5, 12, 1);  // a type past the table is passed over
    sys_run_menu_windows();
    const Lines all = {
        "btl_window_item_detail(1)", "btl_window_member_rows(3)", "btl_window_party_panel(2)",
        "menu_window_type7(7)", "menu_window_type6(9)",
    };
    EXPECT_EQ(g_text_double_calls, all);

    g_text_double_calls.clear();
    g_menu_start_layer = 1;
    sys_run_menu_windows();
    EXPECT_EQ(g_text_double_calls, (Lines{"btl_window_party_panel(2)", "menu_window_type7(7)", "menu_window_type6(9)"}));
    g_text_double_calls.clear();
    g_menu_start_layer = 3;
    sys_run_menu_windows();
    EXPECT_TRUE(g_text_double_calls.empty());

    sys_close_all_menu_windows();
    EXPECT_EQ(g_menu_start_layer, 0);
    for (const MenuWindow& w : g_menu_windows) EXPECT_EQ(w.active | w.type | w.state | w.layer, 0);
}

TEST_F(MenuWindowsTest, ALayerBelowTheStartIsNotAnimated) {
    MenuWindow& w = open(6, 2, 0, 1);
    w.x = 0;
    w.sub_state = 2;
    g_menu_start_layer = 1;
    sys_run_menu_windows();
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.sub_state, 2);
}

TEST_F(MenuWindowsTest, SlidesStopExactlyAtTheirEnd) {
    struct Case {
        uint8_t type, state, sub;
        int16_t from;
        bool vertical;
        int16_t end;
        int frames;
    };
    const Case cases[] = {
        {2, 0, 2, -170, false, 80, 8},   // inventory list in
        {2, 0, 1, 80, false, -170, 8},
        {2, 2, 1, 152, false, 320, 6},   // equipment choice out to the right
        {2, 3, 2, -170, false, 17, 6},
        {2, 4, 3, 0, true, 40, 3},       // title bar, second slide in
        {1, 1, 1, 16, true, -20, 3},
        {1, 2, 2, -20, true, 38, 4},
        {1, 3, 1, 17, false, -200, 7},
    };
    for (const Case& c : cases) {
        SetUp();
        MenuWindow& w = open(10, c.type, 1, c.state);
        int16_t& pos = c.vertical ? w.y : w.x;
        pos = c.from;
        w.sub_state = c.sub;
        int frames = 0;
        while (w.sub_state != 0 && frames < 20) {
            text_frame_begin();
            sys_run_menu_windows();
            frames++;
        }
        EXPECT_EQ(frames, c.frames) << int(c.type) << "/" << int(c.state) << "/" << int(c.sub);
        EXPECT_EQ(pos, c.end) << int(c.type) << "/" << int(c.state) << "/" << int(c.sub);
    }
}

TEST_F(MenuWindowsTest, TitleBarsAndPanelsOfTypesOneAndTwo) {
    // Area message 3 of the area text.
    const std::vector<uint8_t> title = glyph_text("&");
    g_data_image[6] = 0x00;
    g_data_image[7] = 0x01;
    std::memcpy(g_data_image + 0x100, title.data(), title.size());
    g_window_colour = 2;
    MenuWindow& a = open(3, 1, 1, 1);
    a.x = 20;
    a.y = 16;
    a.word[MW_TITLE] = 3;
    MenuWindow& b = open(4, 1, 1, 2);
    b.x = 30;
    b.y = 38;
    b.bytes[MW_BUTTON_ROW] = 5;
    b.bytes[MW_BUTTON_CURSOR] = 1;
    uint8_t ids[6] = {9, 1, 2, 3, 4, 5};
    MenuWindow& c = open(5, 2, 1, 3);
    c.x = 17;
    c.y = 40;
    c.list = ids;
    c.bytes[MW_COMPARE_NO_PREVIEW] = 1;
    MenuWindow& d = open(6, 2, 1, 4);
    d.x = 50;
    d.y = 16;
    d.word[MW_TITLE_WIDTH] = 100;
    d.word[MW_TITLE] = 0x4005;
    MenuWindow& e = open(7, 2, 1, 2);
    e.bytes[1] = 4;  // an accessory slot
    sys_run_menu_windows();
    EXPECT_EQ(e.bytes[0], 3);  // the equipment choice list ran and named its category
    // The frames and the button row draw too; the area title is its one glyph at (x + 7, y + 3).
    const Lines drawn = text_frame_trace();
    int glyphs = 0;
    for (const std::string& l : drawn) {
        if (l.find("glyph=") == std::string::npos) continue;
        glyphs++;
        EXPECT_NE(l.find("glyph=0 (27,20 "), std::string::npos) << l;
    }
    EXPECT_EQ(glyphs, 1);
    g_window_colour = 0;
}

// The y of the glyph quad of `glyph` in the trace, or -1.
int glyph_y(const Lines& lines, int glyph) {
    const std::string key = "glyph=" + std::to_string(glyph) + " (";
    for (const std::string& l : lines) {
        const size_t at = l.find(key);
        if (at != std::string::npos) return std::stoi(l.substr(l.find(',', at) + 1));
    }
    return -1;
}

bool has_sprite8_at(const Lines& lines, int x, int y) {
    const std::string key = "sprite8 semi rgb=128,128,128 (" + std::to_string(x) + "," + std::to_string(y) + ",";
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(key) != std::string::npos; });
}

class InventoryListTest : public MenuWindowsTest {
protected:
    void SetUp() override {
        MenuWindowsTest::SetUp();
        std::memset(&g_game_state, 0, sizeof g_game_state);
        std::memset(g_key_item_records, 0, sizeof g_key_item_records);
        std::memset(g_item_records, 0, sizeof g_item_records);
        g_party_members[0] = 0;
        // Key items 1..12, each named by one glyph 100 + id.
        for (uint8_t id = 1; id <= 12; id++) {
            const std::vector<uint8_t> name = glyph_code(100 + id);
            std::memcpy(g_key_item_records[id].name, name.data(), name.size());
            ASSERT_TRUE(sys_add_key_item(id));
        }
    }
};

TEST_F(InventoryListTest, KeyItemsCountOneEachAndShowUsedOverThirtyTwo) {
    MenuWindow& w = open(8, 2, 1, 0);
    w.x = 80;
    w.y = 30;
    w.bytes[MW_LIST_CATEGORY] = 4;
    w.bytes[MW_LIST_CURSOR] = 255;
    w.bytes[MW_LIST_MARK] = 255;
    sys_run_menu_windows();
    const Lines got = text_frame_trace();
    // Rows 13 apart from y + 26 (text one pixel lower), nine of them.
    for (int e = 0; e < 9; e++) EXPECT_EQ(glyph_y(got, 101 + e), 30 + 26 + 13 * e + 1) << e;
    EXPECT_EQ(glyph_y(got, 110), -1);
    // No "*" counts; " 12/ 32" in the 8x8 font at (x + 85, y + 146): '1' is the 2nd character.
    EXPECT_FALSE(std::any_of(got.begin(), got.end(), [](const std::string& l) {
        return l.find("sprite8") != std::string::npos && l.find("uv=80,0 ") != std::string::npos;
    })) << testing::PrintToString(got);
    EXPECT_TRUE(has_sprite8_at(got, 80 + 85 + 8, 30 + 146));
    EXPECT_TRUE(has_sprite8_at(got, 80 + 85 + 5 * 8, 30 + 146));  // the '3' of 32
    EXPECT_FALSE(has_sprite8_at(got, 80 + 85, 30 + 146));         // leading blank
}

TEST_F(InventoryListTest, ScrollsSmoothlyOneRowDown) {
    MenuWindow& w = open(8, 2, 1, 0);
    w.x = 80;
    w.y = 30;
    w.bytes[MW_LIST_CATEGORY] = 4;
    w.bytes[MW_LIST_FIRST] = 1;
    w.bytes[MW_LIST_CURSOR] = 3;
    w.bytes[MW_LIST_MARK] = 255;
    w.word[MW_SCROLL] = 0x10;
    // Per frame: the y of entry 1 (key item 2) and of entry 10 (item 11).
    struct Frame {
        int entry1, entry10;
    };
    const Frame frames[] = {{30 + 22 + 1, 30 + 22 + 117 + 1}, {30 + 18 + 1, 30 + 18 + 117 + 1}, {-1, 30 + 26 + 104 + 1}};
    for (const Frame& f : frames) {
        text_frame_begin();
        sys_run_menu_windows();
        const Lines got = text_frame_trace();
        EXPECT_EQ(glyph_y(got, 102), f.entry1);
        EXPECT_EQ(glyph_y(got, 111), f.entry10);
    }
    EXPECT_EQ(w.bytes[MW_LIST_FIRST], 2);
    EXPECT_EQ(w.word[MW_SCROLL], 0);
}

TEST_F(InventoryListTest, CursorEntryIsRaisedInHighlightAboveAGreyCopy) {
    MenuWindow& w = open(8, 2, 1, 0);
    w.x = 0;
    w.y = 0;
    w.bytes[MW_LIST_CATEGORY] = 4;
    w.bytes[MW_LIST_CURSOR] = 1;
    w.bytes[MW_LIST_MARK] = 255;
    sys_run_menu_windows();
    const Lines got = text_frame_trace();
    Lines key2;
    for (const std::string& l : got)
        if (l.find("glyph=102 ") != std::string::npos) key2.push_back(l.substr(0, 48));
    EXPECT_EQ(key2, (Lines{"L1 glyph_quad semi rgb=128,128,128 clut=0x7807 g",
                           "L1 glyph_quad semi rgb=128,128,128 clut=0x7802 g"}));
    EXPECT_EQ(glyph_y(got, 102), 26 + 13 + 1);  // the grey copy comes first, in place
}

}  // namespace
