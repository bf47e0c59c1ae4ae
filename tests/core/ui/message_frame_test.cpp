#include "core/ui/message_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "support/builders/glyph_encoder.h"
#include "support/doubles/text_doubles.h"

namespace {

using Lines = std::vector<std::string>;

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
};

Rect box_of(const MenuWindow& w) {
    return {w.x / 16, w.y / 16, static_cast<int16_t>(w.word[MW_BOX_W]) / 16, static_cast<int16_t>(w.word[MW_BOX_H]) / 16};
}

void PrintTo(const Rect& r, std::ostream* os) { *os << "(" << r.x << "," << r.y << " " << r.w << "x" << r.h << ")"; }

class MessageFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        text_doubles_reset();
        std::memset(g_menu_windows, 0, sizeof g_menu_windows);
        sys_close_all_menu_windows();
        std::memset(&g_message_window, 0, sizeof g_message_window);
        static const std::vector<uint8_t> text = glyph_text("ABCDEFGHIJKLMNOPQRST");
        g_message_window.page_start = g_message_window.cursor = text.data();
        g_text_speed = 0;
        text_frame_begin();
    }
    MenuWindow& open_box(uint8_t slot, uint8_t state) {
        EXPECT_EQ(sys_open_menu_window(slot, 0), slot);
        g_menu_windows[slot].layer = 2;
        g_menu_windows[slot].state = state;
        return g_menu_windows[slot];
    }
    // Runs frames until the window leaves `sub_state`; answers how many ran.
    int frames_in(const MenuWindow& w, uint8_t sub_state) {
        int n = 0;
        while (w.sub_state == sub_state && w.active && n < 50) {
            text_frame_begin();
            sys_run_menu_windows();
            n++;
        }
        return n;
    }
};

TEST_F(MessageFrameTest, MessageBoxGrowsToItsStylesPlace) {
    struct Case {
        uint8_t style;
        Rect want;
        uint8_t flags;
    };
    for (const Case c : {Case{0x00, {60, 170, 200, 54}, 0}, Case{0x02, {60, 24, 200, 54}, 0},
                         Case{0x44, {184, 24, 120, 54}, BOX_FLAG_NARROW}, Case{0x41, {100, 93, 120, 54}, BOX_FLAG_NARROW},
                         Case{0x80, {60, 170, 200, 54}, BOX_FLAG_NO_BOX}, Case{0x3F, {60, 170, 200, 54}, 0}}) {
        SetUp();
        g_message_window.window_style = c.style;
        MenuWindow& w = open_box(0, BOX_MESSAGE);
        EXPECT_EQ(frames_in(w, BOX_SET_UP), 1);
        EXPECT_EQ(frames_in(w, BOX_GROWING), 6) << std::hex << int(c.style);
        EXPECT_EQ(w.sub_state, BOX_SHOWN);
        EXPECT_EQ(box_of(w), c.want) << std::hex << int(c.style);
        EXPECT_EQ(w.bytes[MW_BOX_FLAGS], c.flags);
        EXPECT_EQ(g_message_window.window_style, c.style & 0x3F);  // the box bits are taken out
    }
}

TEST_F(MessageFrameTest, GrowingStaysCentredAndDrawsTheOutline) {
    g_message_window.window_style = 0x44;
    MenuWindow& w = open_box(0, BOX_MESSAGE);
    sys_run_menu_windows();  // set-up
    std::vector<Rect> got;
    for (int f = 0; f < 3; f++) {
        text_frame_begin();
        sys_run_menu_windows();
        got.push_back(box_of(w));
        const Lines drawn = text_frame_trace();
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].substr(0, 33), "L1 flat_polyline4 rgb=120,120,120");
    }
    // Steps of 384 and 172 sixteenths of a pixel around the narrow box's centre (244, 51).
    EXPECT_EQ(got, (std::vector<Rect>{{232, 45, 24, 10}, {220, 40, 48, 21}, {208, 34, 72, 32}}));
    EXPECT_TRUE(g_text_double_calls.empty());  // the message logic runs only once the box is up
}

TEST_F(MessageFrameTest, ShortChoiceBoxStandsBesideTheMessage) {
    for (const auto& [style, want] : {std::pair<uint8_t, Rect>{0x44, {226, 86, 71, 32}}, {0x00, {188, 130, 71, 32}},
                                      {0x85, {145, 130, 71, 32}}}) {
        SetUp();
        g_message_window.window_style = style;
        MenuWindow& w = open_box(1, BOX_SHORT_CHOICE);
        frames_in(w, BOX_SET_UP);
        EXPECT_EQ(frames_in(w, BOX_GROWING), 6);
        EXPECT_EQ(box_of(w), want) << std::hex << int(style);
    }
}

TEST_F(MessageFrameTest, ListLayoutForThreeOneLineOptions) {
    const std::vector<uint8_t> options = {'A', 0, 'B', 0, 'C', 0};
    g_message_window.cursor = options.data();
    g_message_window.highest_choice = 2;
    MenuWindow& w = open_box(1, BOX_LIST_CHOICE);
    frames_in(w, BOX_SET_UP);
    EXPECT_EQ(w.bytes[MW_BOX_TARGET_H], 51);
    EXPECT_EQ(std::vector<int>(g_message_window.option_rows, g_message_window.option_rows + 3), (std::vector<int>{104, 119, 134}));
    EXPECT_EQ(frames_in(w, BOX_GROWING), 6);
    EXPECT_EQ(box_of(w), (Rect{48, 100, 220, 51}));

    // Shown: the box, each option at (58, its row), the cursor beside the chosen one.
    g_message_choice = 1;
    text_frame_begin();
    sys_run_menu_windows();
    const Lines drawn = text_frame_trace();
    auto has = [&](const std::string& part) {
        return std::any_of(drawn.begin(), drawn.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("glyph=27 (58,105 "));   // 'A', one pixel below its row
    EXPECT_TRUE(has("glyph=28 (58,120 "));
    EXPECT_TRUE(has("glyph=29 (58,135 "));
    EXPECT_TRUE(has("L0 sprite rgb=128,128,128 (30,121,"));  // cursor at (48 + 4 - 22, 119 + 2)
}

TEST_F(MessageFrameTest, ListLayoutCountsLinesAndTwoByteSteps) {
    // Option 0 on two lines with a name code and a two-byte glyph; option 1 on one line.
    const std::vector<uint8_t> options = glyph_text("A{n:0}\nB{g:300}{b:0}C");
    g_message_window.cursor = options.data();
    g_message_window.highest_choice = 1;
    MenuWindow& w = open_box(1, BOX_LIST_CHOICE);
    frames_in(w, BOX_SET_UP);
    // L = 3, m = 1: height 39 + 10; rows 124 - 40 / 2 = 104 and 104 + 26 + 2.
    EXPECT_EQ(w.bytes[MW_BOX_TARGET_H], 49);
    EXPECT_EQ(g_message_window.option_rows[0], 104);
    EXPECT_EQ(g_message_window.option_rows[1], 132);
    EXPECT_EQ(w.word[MW_BOX_FINAL_Y], 120 - 40 / 2);
}

TEST_F(MessageFrameTest, MessageBoxShrinksThenWaitsForTheMessageToFinish) {
    MenuWindow& w = open_box(0, BOX_MESSAGE);
    frames_in(w, BOX_SET_UP);
    frames_in(w, BOX_GROWING);
    EXPECT_EQ(g_message_window.revealed, 0);  // the text waits for the box
    text_frame_begin();
    sys_run_menu_windows();
    EXPECT_EQ(g_message_window.revealed, 1);

    w.sub_state = BOX_SHRINKING;  // the message logic closes the box
    g_message_flags |= MSG_TEXT_HIDDEN;
    EXPECT_EQ(frames_in(w, BOX_SHRINKING), 6);
    EXPECT_EQ(g_message_window.revealed, 6);  // the logic runs on while the box shrinks

    // Closed: nothing drawn, the logic runs until it reports the end.
    g_menu_start_layer = 1;
    for (int f = 0; f < 3; f++) {
        text_frame_begin();
        sys_run_menu_windows();
        EXPECT_TRUE(text_frame_trace().empty());
    }
    EXPECT_TRUE(w.active);
    g_message_flags |= MSG_FINISHED;
    sys_run_menu_windows();
    EXPECT_FALSE(w.active);
    EXPECT_EQ(g_menu_start_layer, 0);
}

TEST_F(MessageFrameTest, ClosedMessageBoxRegrowsToItsPlace) {
    g_message_window.window_style = 0x02;
    MenuWindow& w = open_box(0, BOX_MESSAGE);
    frames_in(w, BOX_SET_UP);
    frames_in(w, BOX_GROWING);
    w.sub_state = BOX_SHRINKING;
    frames_in(w, BOX_SHRINKING);
    ASSERT_EQ(w.sub_state, BOX_CLOSED);
    w.sub_state = BOX_GROWING;  // reopened after a list choice
    frames_in(w, BOX_GROWING);
    EXPECT_EQ(w.sub_state, BOX_SHOWN);
    EXPECT_EQ(box_of(w), (Rect{60, 24, 200, 54}));
}

TEST_F(MessageFrameTest, ChoiceBoxClosesAtOnceAfterShrinking) {
    const std::vector<uint8_t> options = {'A', 0, 'B', 0};
    g_message_window.cursor = options.data();
    g_message_window.highest_choice = 1;
    MenuWindow& w = open_box(1, BOX_SHORT_CHOICE);
    frames_in(w, BOX_SET_UP);
    frames_in(w, BOX_GROWING);
    w.sub_state = BOX_SHRINKING;
    EXPECT_EQ(frames_in(w, BOX_SHRINKING), 6);
    sys_run_menu_windows();
    EXPECT_FALSE(w.active);
    EXPECT_TRUE(g_text_double_calls.empty());
}

TEST_F(MessageFrameTest, BoxDrawing) {
    g_window_colour = 2;
    sys_draw_message_box(10, 20, 30, 40);
    const Lines want = {
        "L1 draw_mode tpage=0x000F draw_on_display=0 dither=0 window=none",
        "L1 tile semi rgb=0,0,0 (10,20,0.01) size=31,41",
        "L1 draw_mode tpage=0x000F draw_on_display=0 dither=0 window=0,240,16,16",
        // colour table (16 + 32 x 2, 481) for window colour 2; 4-bit page at (960, 0)
        "L1 gouraud_textured_quad semi rgb=255,255,255 clut=0x7845 tpage=0x000F (10,20,0.01 uv=0,0) "
        "(40,20,0.01 uv=30,0 rgb=255,255,255) (10,60,0.01 uv=0,40 rgb=255,255,255) (40,60,0.01 uv=30,40 rgb=255,255,255)",
        "L1 draw_mode tpage=0x0005 draw_on_display=0 dither=0 window=0,0,256,256",
        "L1 flat_polyline4 rgb=200,200,200 (9,19,0.01) (41,19,0.01) (41,61,0.01) (9,61,0.01)",
        "L1 flat_line rgb=200,200,200 (9,61,0.01) (9,19,0.01)",
        "L1 flat_line rgb=140,140,140 (8,20,0.01) (8,60,0.01)",
        "L1 flat_line rgb=140,140,140 (42,20,0.01) (42,60,0.01)",
        "L1 flat_line rgb=140,140,140 (10,18,0.01) (40,18,0.01)",
        "L1 flat_line rgb=140,140,140 (10,62,0.01) (40,62,0.01)",
    };
    EXPECT_EQ(text_frame_trace(), want);
    g_window_colour = 0;
}

TEST_F(MessageFrameTest, OptionTextDrawsGlyphByGlyphWithColoursLinesAndNames) {
    const std::vector<uint8_t> name = glyph_text("XY");
    std::memcpy(g_name_strings[2], name.data(), name.size());
    const std::vector<uint8_t> option = glyph_text("A{c:4}B{n:2}\nC{/c}D");
    const uint8_t* end = sys_draw_option_text(100, 50, option.data());
    EXPECT_EQ(end, option.data() + option.size());
    std::vector<std::string> got;
    for (const std::string& l : text_frame_trace()) got.push_back(l.substr(35, l.find(" uv") - 35));
    const Lines want = {
        "clut=0x7800 glyph=27 (100,51", "clut=0x7804 glyph=28 (112,51", "clut=0x7804 glyph=50 (124,51",
        "clut=0x7804 glyph=51 (136,51", "clut=0x7804 glyph=29 (100,64", "clut=0x7800 glyph=30 (112,64",
    };
    EXPECT_EQ(got, want);
}

}  // namespace
