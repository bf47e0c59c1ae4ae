/*
 * Checks the drawing helpers behind the menus by comparing packet traces, whole or by kind, and
 * the rules that decide whether an item or ability may be used by running tables of cases. The
 * drawing tests begin a frame, make the call and read the trace back, so earlier packets don't
 * disturb them. The rule tests share a fixture that zeroes the item tables and fills in a few
 * records. The window colour, the countdowns and the battle formation are globals that outlive a
 * test, so the tests that change these set them back to 0.
 */
#include "core/ui/window_toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/flow/battle_state.h"
#include "core/party/characters.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/text_report.h"
#include "field/map/map.h"
#include "support/doubles/core_doubles.h"
#include "support/kits/field_kit.h"
#include "support/builders/glyph_encoder.h"
#include "support/doubles/text_doubles.h"

namespace {

using Lines = std::vector<std::string>;

// Matches on layer 1 only. The 3 is the length of "L1 ", and the test for a space after the name
// keeps "sprite" from also counting "sprite8" lines.
size_t count_kind(const Lines& lines, const std::string& kind) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.compare(0, kind.size() + 3, "L1 " + kind) == 0 && l[kind.size() + 3] == ' ';
    }));
}

TEST(WindowBox, ThreeQuadsOrFourFromWidth256) {
    for (const int w : {100, 255, 256, 300}) {
        text_frame_begin();
        sys_draw_window_box(10, 20, static_cast<int16_t>(w), 40, 0, 1);
        const Lines got = text_frame_trace();
        EXPECT_EQ(count_kind(got, "textured_quad"), w >= 256 ? 4u : 3u) << w;
        EXPECT_EQ(got.front(), "L1 draw_mode tpage=0x000F draw_on_display=0 dither=1 window=0,240,16,16") << w;
        // The closing draw mode sets the texture window back to the whole 256 x 256 page; without
        // it later textured packets in the frame would repeat the box's 16 x 16 tile.
        EXPECT_EQ(got.back(), "L1 draw_mode tpage=0x000F draw_on_display=0 dither=0 window=0,0,256,256") << w;
    }
}

TEST(WindowBox, StripsFollowTheScreenAndCornerCutsMoveThemIn) {
    text_frame_begin();
    sys_draw_window_box(250, 20, 30, 40, BOX_SEMI | BOX_CUT_TOP_LEFT | BOX_CUT_BOTTOM_RIGHT, 2);
    const Lines got = text_frame_trace();
    // The box spans 250 to 280 and 20 to 60, in strips 4, 22 and 4 wide. The cut corners start the
    // left strip at 24 and end the right one at 56, and the right edge at 280 has texel 280 - 256
    // = 24.
    ASSERT_EQ(got.size(), 5u);
    // Semi-transparent: colour table 32 x 2 + 16 of row 481; texels are the screen modulo 256.
    EXPECT_EQ(got[1], "L1 textured_quad semi rgb=172,172,172 clut=0x7845 tpage=0x000F (250,24,0.01 uv=250,24) "
                      "(254,24,0.01 uv=254,24) (250,60,0.01 uv=250,60) (254,60,0.01 uv=254,60)");
    EXPECT_EQ(got[2], "L1 textured_quad semi rgb=172,172,172 clut=0x7845 tpage=0x000F (254,20,0.01 uv=254,20) "
                      "(276,20,0.01 uv=20,20) (254,60,0.01 uv=254,60) (276,60,0.01 uv=20,60)");
    EXPECT_EQ(got[3], "L1 textured_quad semi rgb=172,172,172 clut=0x7845 tpage=0x000F (276,20,0.01 uv=20,20) "
                      "(280,20,0.01 uv=24,20) (276,56,0.01 uv=20,56) (280,56,0.01 uv=24,56)");
    text_frame_begin();
    sys_draw_window_box(0, 0, 20, 20, BOX_DIMMED, 0);
    EXPECT_EQ(text_frame_trace()[1].substr(0, 50), "L1 textured_quad rgb=72,72,72 clut=0x7840 tpage=0x");
}

TEST(WindowBorder, LitAndShadedEdgesInTheWindowColourOfTheDeliveredTables) {
    g_window_colour = 1;
    // Entries are two bytes wide, 256 to a row and 32 to a band, so 0x8000 is the start of row
    // 480.
    const uint32_t at = 0x8000 + 2 * (256 + 32 + 20);  // row 481, band 1, entry 20
    // Five bits a channel, red lowest, stored low byte first; times 8 they become the 24, 40, 56
    // of the lines.
    const uint16_t colour = 3 | (5 << 5) | (7 << 10);
    g_data_image[at] = colour & 255;
    g_data_image[at + 1] = colour >> 8;
    text_frame_begin();
    sys_draw_window_border(10, 20, 30, 40, false);
    // Each edge ends one pixel before the next one's corner, so a corner pixel belongs to one edge
    // and the semi-transparent lines blend there once. Left and top use page 0x003E, bottom and
    // right 0x005E.
    const Lines want = {
        "L1 draw_mode tpage=0x003E draw_on_display=0 dither=0 window=none",
        "L1 flat_line semi rgb=24,40,56 (10,20,0.01) (10,59,0.01)",
        "L1 draw_mode tpage=0x005E draw_on_display=0 dither=0 window=none",
        "L1 flat_line semi rgb=24,40,56 (10,60,0.01) (39,60,0.01)",
        "L1 draw_mode tpage=0x005E draw_on_display=0 dither=0 window=none",
        "L1 flat_line semi rgb=24,40,56 (40,60,0.01) (40,21,0.01)",
        "L1 draw_mode tpage=0x003E draw_on_display=0 dither=0 window=none",
        "L1 flat_line semi rgb=24,40,56 (40,20,0.01) (11,20,0.01)",
    };
    EXPECT_EQ(text_frame_trace(), want);
    text_frame_begin();
    sys_draw_window_border(10, 20, 30, 40, true);
    EXPECT_EQ(text_frame_trace()[0], "L1 draw_mode tpage=0x005E draw_on_display=0 dither=0 window=none");
    g_window_colour = 0;
}

TEST(ListScroll, DownAndUpSequences) {
    struct Frame {
        uint8_t result;
        int8_t offset;
        uint8_t extra;
    };
    struct Case {
        uint16_t start_state;
        uint8_t first;
        std::vector<Frame> frames;
        uint8_t first_after;
    };
    // Going down, the offset slides the rows up by 4 and 8 pixels before the result becomes 4.
    // Going up, the result is 3 at once and the offset shrinks from -8 to 0. Extra is 1 while the
    // rows are between positions. State 0x20 starts no movement.
    const Case cases[] = {
        {0x10, 3, {{3, -4, 1}, {3, -8, 1}, {4, 0, 0}, {4, 0, 0}}, 4},
        {0xF0, 4, {{3, -8, 1}, {3, -4, 1}, {3, 0, 0}, {3, 0, 0}}, 3},
        {0x20, 5, {{5, 0, 0}, {5, 0, 0}}, 5},
    };
    for (const Case& c : cases) {
        uint8_t first = c.first;
        uint16_t state = c.start_state;
        for (size_t f = 0; f < c.frames.size(); f++) {
            // The 99s show that each call writes both outputs, also when nothing moves.
            int8_t offset = 99;
            uint8_t extra = 99;
            const uint8_t result = sys_step_list_scroll(&first, &offset, &extra, &state);
            EXPECT_EQ(result, c.frames[f].result) << std::hex << c.start_state << " frame " << f;
            EXPECT_EQ(offset, c.frames[f].offset) << std::hex << c.start_state << " frame " << f;
            EXPECT_EQ(extra, c.frames[f].extra) << std::hex << c.start_state << " frame " << f;
        }
        EXPECT_EQ(first, c.first_after);
        EXPECT_EQ(state, c.start_state == 0x20 ? 0x20 : 0);
    }
}

TEST(NameChars, CountsCharactersInTheFirstSixteenBytes) {
    std::string ten;
    for (int i = 0; i < 10; i++) ten += "{g:" + std::to_string(300 + i) + "}";
    EXPECT_EQ(sys_count_name_chars(glyph_text(ten).data()), 8);
    EXPECT_EQ(sys_count_name_chars(glyph_text("ABC").data()), 3);
    EXPECT_EQ(sys_count_name_chars(glyph_text("").data()), 0);
    // A two-byte character that would take bytes 15 and 16 is not in the first 16.
    EXPECT_EQ(sys_count_name_chars(glyph_text("ABCDEFGHIJKLMNO{g:300}").data()), 15);
}

// The zeroed tables make each flag listed here the only one set in its record, so the outcome of a
// case can be traced to that flag.
class ItemTests : public ::testing::Test {
protected:
    void SetUp() override {
        text_doubles_reset();
        test_reset_core_doubles();
        std::memset(g_item_records, 0, sizeof g_item_records);
        std::memset(g_weapon_records, 0, sizeof g_weapon_records);
        std::memset(g_armour_records, 0, sizeof g_armour_records);
        g_item_records[1].use_flags = 0x01;  // field
        g_item_records[2].use_flags = 0x02;  // battle
        g_item_records[3].use_flags = 0x08;
        g_item_records[87].use_flags = 0x01;
        g_weapon_records[4].class_mask = 0x05;  // records 0 and 2
        g_armour_records[5].use_flags = 0x08;
    }
};

TEST_F(ItemTests, ItemAllowedByCheckKind) {
    struct Case {
        uint8_t kind, record, category, id;
        uint8_t attribute;  // under the leader
        bool want;
    };
    // Use flag bit 0 decides kind 1, bit 1 kind 2 and bit 3, inverted, kind 3. Kind 4 tests the
    // mask bit numbered by the record: 0x05 has bit 2 but not bit 1, so record 2 may use weapon 4
    // and record 1 may not.
    const Case cases[] = {
        {0, 0, 0, 0, 0, false},     // id 0 never
        {0, 0, 1, 40, 0, true},     // kind 0: any id
        {7, 0, 0, 9, 0, true},      // kinds above 4 as well
        {1, 0, 0, 1, 0, true},      // field use
        {1, 0, 0, 2, 0, false},
        {1, 0, 1, 4, 0, false},     // only category 0
        {1, 0, 0, 87, 0, false},    // item 87 only on an exit cell
        {1, 0, 0, 87, 174, true},
        {2, 0, 0, 2, 0, true},      // battle use
        {2, 0, 0, 1, 0, false},
        {3, 0, 0, 1, 0, true},      // bit 3 clear
        {3, 0, 0, 3, 0, false},
        {3, 0, 2, 5, 0, false},
        {4, 2, 1, 4, 0, true},      // the class mask has the record's bit
        {4, 1, 1, 4, 0, false},
        {4, 0, 0, 1, 0, false},     // items have no class mask
    };
    for (const Case& c : cases) {
        // The leader stands on cell (1, 1) of a small map whose attribute there is the case's.
        FieldMapBuilder m(3, 3);
        m.attribute(1, 1, c.attribute);
        // Clears the map area so that nothing of the previous case's map remains behind the new
        // bytes.
        std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
        const std::vector<uint8_t> b = m.bytes();
        std::memcpy(g_field_map, b.data(), b.size());
        ASSERT_TRUE(fld_open_field_map());
        g_test_party_actor_x[0] = 0x18000;
        g_test_party_actor_z[0] = 0x18000;
        EXPECT_EQ(sys_item_allowed(c.kind, c.record, c.category, c.id), c.want)
            << int(c.kind) << " " << int(c.record) << " " << int(c.category) << " " << int(c.id);
    }
}

TEST_F(ItemTests, AbilityUsableOnTheFieldAndInBattle) {
    for (int a : {1, 2, 20, 21, 62, 140, 151}) {
        g_test_ability_records[a].usage = 0x03;
        g_test_ability_records[a].ap_cost = 4;
    }
    // These overrides have to come after the loop, which sets both uses and a cost of 4 for the
    // same records.
    g_test_ability_records[2].usage = 0x02;          // battle only
    g_test_ability_records[2].element_flags = 0x0400;  // sealed by status 0x10
    g_test_ability_records[140].ap_cost = 0;
    g_party_members[0] = 2;  // character id 2: record 2
    // For the field the second argument is a party slot: slot 0 holds character 2, so record 2 is
    // filled. The other contexts are given 1, and their values go into battle record 1.
    CharacterRecord& field = g_character_records[2];
    CharacterRecord& battle = g_test_party_actor_records[1];
    std::memset(g_countdown_a, 0, 4);
    std::memset(g_countdown_b, 0, 4);

    struct Case {
        uint8_t context, ability;
        uint16_t ap, status;
        uint8_t knockouts, countdown_a, countdown_b, formation;
        bool want;
    };
    // Limits are tested on both sides: ability 20 passes with 4 knockouts and not with 5, and 151
    // passes in formation 36 and not in 37. Ability 21 passes while countdown A runs and is
    // refused while B runs; 62 is the reverse. Ability 140 costs nothing, but passes with 0 AP and
    // is refused with 1.
    const Case cases[] = {
        {1, 0, 10, 0, 0, 0, 0, 0, false},   // ability 0
        {1, 1, 4, 0, 0, 0, 0, 0, true},     // field: AP covers the cost
        {1, 1, 3, 0, 0, 0, 0, 0, false},
        {1, 2, 10, 0, 0, 0, 0, 0, false},   // not for the field
        {3, 1, 0, 0, 0, 0, 0, 0, true},     // a list that only shows them
        {3, 0, 10, 0, 0, 0, 0, 0, false},
        {2, 1, 4, 0, 0, 0, 0, 0, true},     // battle
        {2, 1, 3, 0, 0, 0, 0, 0, false},
        {2, 2, 10, 0, 0, 0, 0, 0, true},
        {2, 2, 10, 0x10, 0, 0, 0, 0, false},  // sealed
        {2, 1, 10, 0x10, 0, 0, 0, 0, true},   // not sealable
        {2, 20, 10, 0, 4, 0, 0, 0, true},
        {2, 20, 10, 0, 5, 0, 0, 0, false},
        {2, 21, 10, 0, 0, 1, 0, 0, true},
        {2, 21, 10, 0, 0, 0, 1, 0, false},
        {2, 62, 10, 0, 0, 0, 1, 0, true},
        {2, 62, 10, 0, 0, 1, 0, 0, false},
        {2, 140, 0, 0, 0, 0, 0, 0, true},
        {2, 140, 1, 0, 0, 0, 0, 0, false},
        {2, 151, 10, 0, 0, 0, 0, 36, true},
        {2, 151, 10, 0, 0, 0, 0, 37, false},
    };
    for (const Case& c : cases) {
        CharacterRecord& r = c.context == 1 ? field : battle;
        r.ap = c.ap;
        r.status = c.status;
        r.knockout_count = c.knockouts;
        g_countdown_a[3] = c.countdown_a;
        g_countdown_b[0] = c.countdown_b;
        g_battle_formation = c.formation;
        EXPECT_EQ(sys_ability_usable(c.context, c.context == 1 ? 0 : 1, c.ability), c.want)
            << int(c.context) << " ability " << int(c.ability) << " ap " << c.ap;
    }
    g_battle_formation = 0;
    std::memset(g_countdown_a, 0, 4);
    std::memset(g_countdown_b, 0, 4);
}

TEST_F(ItemTests, ItemLineShowsACountAboveOne) {
    const std::vector<uint8_t> name = glyph_text("AB");
    std::memcpy(g_weapon_records[4].name, name.data(), name.size());
    g_weapon_records[4].icon = 0x31;  // kind 1: icon 8
    for (const uint8_t count : {1, 12}) {
        text_frame_begin();
        sys_draw_item_line(10, 20, 2, 1, 4, count, true);
        const Lines got = text_frame_trace();
        ASSERT_GE(got.size(), 4u);
        EXPECT_EQ(got[1], "L1 sprite8 rgb=64,64,64 (10,22,0.01) uv=120,248 clut=0x780C");  // dim icon
        EXPECT_EQ(count_kind(got, "glyph_quad"), 2u);
        EXPECT_EQ(got[2].substr(0, 52), "L1 glyph_quad semi rgb=128,128,128 clut=0x7802 glyph");
        // "*12": three small sprites at x + 109.
        EXPECT_EQ(count_kind(got, "sprite8"), count == 1 ? 1u : 4u) << int(count);
        if (count == 12) {
            EXPECT_EQ(got.back(), "L1 sprite8 semi rgb=128,128,128 (135,22,0.01) uv=144,0 clut=0x7802");
        }
    }
}

// An item line whose record's name holds nothing, or whose id is past its category's table, names
// the item on standard error, once for the run.
TEST_F(ItemTests, ItemLineNamesAnItemWithoutAName) {
    std::memcpy(g_weapon_records[4].name, "\x27\x28", 3);
    struct Case {
        uint8_t category, id;
        const char* line;
    };
    // Weapon 4 has a name and causes no message; weapon 5's record is zeroed, hence empty; id 16
    // lies past category 4's table, hence undefined.
    const Case cases[] = {{1, 4, ""}, {1, 5, "tarn: item 1:5's name is empty\n"},
                          {4, 16, "tarn: item 4:16's name is undefined\n"}};
    // The report remembers what it has named, so it is cleared first for these cases to print, and
    // again at the end for later tests.
    sys_forget_missing_texts();
    text_frame_begin();  // the draws go into a frame of their own
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        for (int frame = 0; frame < 3; frame++) sys_draw_item_line(10, 20, 0, c.category, c.id, 1, false);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << int(c.category) << ":" << int(c.id);
    }
    sys_forget_missing_texts();
}

TEST(ListScrollbar, TicksForFilledEntriesAndAThumbForTheVisibleRows) {
    uint8_t ids[8] = {1, 0, 3, 0, 0, 0, 0, 9};
    text_frame_begin();
    sys_draw_list_scrollbar(ids, 2, 100, 50, 4, 8, 80);
    // A tick stands for each id that isn't 0, at 53 + 10 x index: entries 0, 2 and 7 give 53, 73
    // and 123.
    const Lines want = {
        "L1 tile rgb=128,0,0 (104,53,0.01) size=3,10",
        "L1 tile rgb=128,0,0 (104,73,0.01) size=3,10",
        "L1 tile rgb=128,0,0 (104,123,0.01) size=3,10",
        // top: 50 + 3 + (8 + 2 x 2 x 80) / 16 = 73; length 4 x 80 / 8 = 40
        "L1 textured_quad rgb=128,128,128 clut=0x784B tpage=0x001D (100,73,0.01 uv=88,152) "
        "(108,73,0.01 uv=96,152) (100,113,0.01 uv=88,159) (108,113,0.01 uv=96,159)",
    };
    EXPECT_EQ(text_frame_trace(), want);
    text_frame_begin();
    sys_draw_list_scrollbar(ids, 0, 100, 50, 4, 0, 80);  // an empty scale draws nothing
    EXPECT_TRUE(text_frame_trace().empty());
}

TEST(MenuCursor, DrawnOnLayerZeroOverEveryWindow) {
    text_frame_begin();
    // The sprite's corner lies 22 left of and 2 below the given point, so it spans x 28 to 52.
    sys_draw_menu_cursor(50, 60);
    const Lines want = {
        "L0 draw_mode tpage=0x000F draw_on_display=0 dither=0 window=none",
        "L0 sprite rgb=128,128,128 (28,62,0.01) uv=204,156 clut=0x7802 size=24,12",
    };
    EXPECT_EQ(text_frame_trace(), want);
}

TEST(FrameGlyphs, LayoutsDrawPiecesOfTheChosenSetUntilTheEndMark) {
    g_frame_glyphs_1[3] = {16, 24, 8, 8};
    g_frame_glyphs_1[4] = {24, 24, 16, 8};
    g_frame_glyph_1_count = 8;
    // Offsets count in steps of 8 pixels: (2, -1) from (10, 20) gives (26, 12). The entry after
    // the end mark names a valid piece, so reading on would show as another sprite.
    const FrameLayoutEntry layout[] = {{0, 0, 3}, {2, -1, 4}, {0, 0, FRAME_LAYOUT_END}, {5, 5, 3}};
    text_frame_begin();
    sys_draw_frame_layout(10, 20, layout, FRAME_SET_1 | FRAME_ALT_COLOUR);
    const Lines want = {
        "L1 draw_mode tpage=0x001D draw_on_display=0 dither=0 window=none",
        "L1 sprite rgb=128,128,128 (10,20,0.01) uv=16,24 clut=0x7888 size=8,8",
        "L1 sprite rgb=128,128,128 (26,12,0.01) uv=24,24 clut=0x7888 size=16,8",
    };
    EXPECT_EQ(text_frame_trace(), want);
    // Set 1 has 8 pieces, so 9 is past it; the answer is still a record that can be read, with
    // width 0.
    EXPECT_EQ(sys_frame_glyph_record(9, 1)->width, 0);  // past the set: an empty piece
    EXPECT_EQ(sys_frame_glyph_record(62, 0)->width, 0);
}

}  // namespace
