// The result panels (the fish's name, size and points, its portrait), the blinking gauge fill,
// and the fishing's text table at start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/program_tables.h"
#include "core/ui/text.h"
#include "extras/extras.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing_panels.h"
#include "extras/fishing/fishing_texts.h"
#include "platform/files.h"
#include "platform/frame_loop.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"
#include "support/kits/fishing_kit.h"

namespace {

// Draws the result panels and the gauge fill alone in a frame and checks the packets, then loads
// the fishing's texts from good and damaged table files. A panel test hands its drawing call to
// drawn, which runs it as the frame's queue hook, and picks lines out of the trace by substring.
// Those calls are plain function pointers that can capture nothing, so the values of a case travel
// through statics set just before. The text test needs no fixture: it points the global drive
// prefix at a temporary directory and rewrites one table there between loads.
class Panels : public ::testing::Test {
protected:
    void SetUp() override { fishing_kit_reset(); }
    void TearDown() override { fishing_kit_end(); }
};

// The packets of one frame in which `draw` runs alone (the fishing objects stay idle).
std::vector<std::string> drawn(void (*draw)()) {
    // Clearing the flags takes the effect objects out of the frame, so the trace holds what the
    // hook drew and not the HUD. They stay cleared until the next fishing_kit_reset.
    for (int n = 0; n < EFFECT_OBJECT_COUNT; n++) g_effect_objects[n].flags = 0;
    g_fx_kit.queue_hook = draw;
    std::vector<std::string> t = fx_kit_frame_trace();
    g_fx_kit.queue_hook = nullptr;
    return t;
}

// Keeps the matching lines in trace order. Calls can be nested to ask for two parts at once, as
// the gauge fill test does for sprites of one size.
std::vector<std::string> with(const std::vector<std::string>& trace, const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& l : trace)
        if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
}

uint8_t s_kind;
uint16_t s_size;

TEST_F(Panels, TheNamePanelShowsANameSizeAndPointsOrQuestionMarks) {
    struct Case {
        uint8_t kind;
        uint16_t size;
        int name_glyphs;
        const char* size_text;  // as the panel prints them, null none
        const char* points_text;
    } cases[] = {
        {FISH_KIND_UNKNOWN, 0, 8, nullptr, nullptr},
        {FISH_KIND_TRADE, 120, 4, "120", "300"},  // the fixed name "Rare"; 6 x 500 / 10
        {3, 50, 0, " 50", "175"},                 // 7 x 250 / 10; the item's name is empty here
    };
    for (const Case& c : cases) {
        s_kind = c.kind;
        s_size = c.size;
        const std::vector<std::string> t = drawn([] { mini_draw_item_name_count(s_kind, s_size, 0); });
        const std::vector<std::string> name = with(t, "glyph_quad");
        EXPECT_EQ(static_cast<int>(name.size()), c.name_glyphs) << int(c.kind);
        for (const std::string& g : name) EXPECT_NE(g.find(",70 uv=0,0)"), std::string::npos) << "at y 69: " << g;
        if (!name.empty()) {
            EXPECT_NE(name[0].find("(112,70 "), std::string::npos) << name[0];
        }
        if (c.kind == FISH_KIND_UNKNOWN) {
            for (const std::string& g : name) EXPECT_NE(g.find("glyph=25 "), std::string::npos) << "'?' " << g;
        }
        if (c.kind == FISH_KIND_TRADE) {
            std::vector<std::string> want;
            // A character may take more than one byte, so the walk asks for the length of each and
            // ends at the zero byte. The space after the number keeps glyph=2 from matching
            // glyph=25.
            for (const uint8_t* p = g_fish_kind22_name; *p; p = sys_text_skip(p, sys_text_char_bytes(p)))
                want.push_back("glyph=" + std::to_string(sys_text_glyph(p)) + " ");
            // An assertion rather than an expectation, because the loop below indexes name with
            // the positions of want.
            ASSERT_EQ(want.size(), name.size());
            for (size_t i = 0; i < want.size(); i++) EXPECT_NE(name[i].find(want[i]), std::string::npos) << name[i];
        }
        // The numbers: large-font sprites matching the same strings drawn where the panel puts them.
        static const char* s_numbers[2];
        s_numbers[0] = c.size_text;
        s_numbers[1] = c.points_text;
        const std::vector<std::string> digits = with(t, "size=12,12");
        // For the unknown kind the hook returns without drawing, so the expected list is empty and
        // the panel must print no numbers at all. The lists are compared in order, so the size at
        // x 39 has to be drawn before the points at x 231.
        const std::vector<std::string> want = with(drawn([] {
                                                       if (!s_numbers[0]) return;
                                                       sys_draw_ascii_large(39, 115, 0, s_numbers[0]);
                                                       sys_draw_ascii_large(231, 115, 0, s_numbers[1]);
                                                   }),
                                                   "size=12,12");
        EXPECT_EQ(digits, want) << int(c.kind);
    }
}

TEST_F(Panels, APortraitShowsTheKindsPictureOrItsOwnForAnUnknownKind) {
    // The pictures are 64 x 40, four to a row: kind 18 is column 2 of row 4, hence uv 128,160.
    // Palettes go sixteen to a row, with 0x40 between rows, so 18 = 16 + 2 gives 0x7AC0 + 0x40 + 2
    // = 0x7B02. The unknown kind uses the picture at position 23 by the same sums.
    struct Case {
        uint8_t kind;
        const char* sprite;
    } cases[] = {
        {5, "(100,50,0.01) uv=64,40 clut=0x7AC5 size=64,40"},
        {18, "(100,50,0.01) uv=128,160 clut=0x7B02 size=64,40"},
        {FISH_KIND_UNKNOWN, "(100,50,0.01) uv=192,200 clut=0x7B07 size=64,40"},
    };
    for (const Case& c : cases) {
        s_kind = c.kind;
        const std::vector<std::string> t = drawn([] { mini_draw_fish_portrait(100, 50, s_kind); });
        EXPECT_EQ(with(t, " sprite ").size(), 1u);
        EXPECT_EQ(with(t, c.sprite).size(), 1u) << int(c.kind);
    }
}

TEST_F(Panels, TheGaugeFillBlinksRedOnFramesWithBitThreeClear) {
    // Frames 0 to 7 have bit three clear and are red, frame 8 has it set, and 16 is clear again.
    // The last case has the frame of a red one but no blink, so the flag alone must keep the red
    // tile away.
    struct Case {
        bool blink;
        uint32_t frame;
        bool red;
    } cases[] = {{true, 0, true}, {true, 7, true}, {true, 8, false}, {true, 16, true}, {false, 0, false}};
    static bool s_blink;
    for (const Case& c : cases) {
        s_blink = c.blink;
        g_frame_counter = c.frame;
        const std::vector<std::string> t = drawn([] { mini_draw_gauge_fill(30, 40, 20, 8, 3, s_blink); });
        EXPECT_EQ(with(t, "L3 sprite rgb=128,128,128 (30,40,0.01) uv=168,104 ").size(), 1u) << "width 20, u + 8";
        EXPECT_EQ(with(with(t, " sprite "), "size=20,8").size(), 1u) << "the sprite's width changed";
        EXPECT_EQ(with(t, "L3 tile semi rgb=255,0,0 (30,40,0.01) size=20,8").size(), c.red ? 1u : 0u) << c.frame;
    }
}

TEST(FishingTexts, LoadAndADamagedTableIsRefusedByName) {
    TempDir dir;
    // A full set of sample tables goes in first, so that the fishing texts are the one table whose
    // content decides whether the load passes.
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    g_drive_prefix = dir.path() + "/";
    const std::string path = dir.path() + "/TABLES/FISHTXT.TBL";
    TableBuilder good(FISHING_TEXT_SIZE);
    for (int i = 0; i < FISHING_TEXT_COUNT; i++) {
        const std::vector<uint8_t> t = glyph_text(i == FISHING_TEXT_KIND22_NAME ? "Odd one" : "Line " + std::to_string(i));
        std::memcpy(good.add_record(), t.data(), t.size());
    }
    ASSERT_TRUE(good.write(path));
    ASSERT_EQ(app_load_program_tables(), nullptr);
    EXPECT_EQ(std::memcmp(g_fish_kind22_name, glyph_text("Odd one").data(), 7), 0);
    EXPECT_EQ(g_fishing_texts[3][0], glyph_text("Line 3")[0]);
    // Three ways to be wrong: one record too few, records two bytes too wide, and a count 50
    // higher than the records really present. The last is a copy of the good table, so nothing but
    // its count differs.
    TableBuilder short_list(FISHING_TEXT_SIZE);
    for (int i = 0; i < FISHING_TEXT_COUNT - 1; i++) short_list.add_record();
    TableBuilder wide(FISHING_TEXT_SIZE + 2);
    for (int i = 0; i < FISHING_TEXT_COUNT; i++) wide.add_record();
    TableBuilder overrun = good;
    overrun.count_override = FISHING_TEXT_COUNT + 50;
    for (const TableBuilder* t : {&short_list, &wide, &overrun}) {
        ASSERT_TRUE(t->write(path));
        EXPECT_STREQ(app_load_program_tables(), FISHING_TEXT_TABLE_FILE);
        EXPECT_EQ(std::memcmp(g_fish_kind22_name, glyph_text("Odd one").data(), 7), 0) << "the loaded texts stay";
    }
    // The sample set is written afresh and the one file then removed, which leaves its absence as
    // the only reason for the load to fail.
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    std::remove(path.c_str());
    EXPECT_STREQ(app_load_program_tables(), FISHING_TEXT_TABLE_FILE) << "missing";
    // The prefix is a global and would go on pointing at the temporary directory after this test.
    g_drive_prefix.clear();
}

}  // namespace
