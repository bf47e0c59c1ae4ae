// The item showcase (kind 93) and the gift menu (kind 94), read from the packets their frames
// commit, the inventory and the gift counts, driven by pad scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/program_tables.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/message_frame.h"
#include "core/ui/text.h"
#include "effects/effects.h"
#include "effects/games/games.h"
#include "platform/files.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"
#include "support/builders/sound_bank_builder.h"
#include "support/doubles/text_doubles.h"
#include "support/kits/effects_kit.h"
#include "support/kits/pad_kit.h"

namespace {

constexpr uint16_t UP = 0x1000, DOWN = 0x4000, PICTURE = 0x10, GIVE = 0x20, LEAVE = 0x40;

class GiftWindows : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        std::memset(&g_inventory, 0, sizeof g_inventory);
        std::memset(g_story_work_bytes, 0, sizeof g_story_work_bytes);
        kit_hold_pad(0);
        kit_hold_pad(0);
    }
    static std::vector<std::string> frame(uint16_t pad = 0) {
        kit_hold_pad(pad);
        return fx_kit_frame_trace();
    }
    static bool shows(const std::vector<std::string>& trace, void (*draw)(int16_t, int16_t, int16_t, int16_t),
                      int16_t x, int16_t y, int16_t w, int16_t h) {
        return trace_contains_run(trace, text_trace_of([=] { draw(x, y, w, h); }));
    }
    static int icons(const std::vector<std::string>& trace, int16_t x, int16_t y) {
        int n = 0;
        const std::vector<std::string> icon = text_trace_of([=] { fx_draw_gift_icon(x, y); });
        for (size_t i = 0; i < trace.size(); ++i)
            if (trace[i] == icon.back()) ++n;
        return n;
    }
};

// The boxes grow by 16 a frame and the opening lasts until all three are full size (10 frames),
// also when options 3 hide the first two; only the shown boxes are drawn.
TEST_F(GiftWindows, TheShowcaseOpensOverTenFramesAndHidesTheBoxesOptionsName) {
    for (const uint8_t options : {0, 3}) {
        SetUp();
        EffectObject* o = fx_kit_spawn(93);
        o->kind = 80;
        o->behaviour_flags = options;
        int opening = 0;
        bool small_shown = false;
        frame();  // the start
        while (o->mode == 1 && opening < 20) {
            const std::vector<std::string> t = frame();
            // At step 3 the picture box's outline is 48 x 48; the sprite box is full at step 2.
            if (opening == 3) {
                EXPECT_TRUE(shows(t, sys_draw_box_outline, 100, 100, 48, 48));
                small_shown = shows(t, sys_draw_box_outline, 80, 50, 32, 32) || shows(t, sys_draw_box_outline, 180, 50, 48, 16);
            }
            ++opening;
        }
        EXPECT_EQ(opening, 10) << int(options);
        EXPECT_EQ(small_shown, options == 0);
        const std::vector<std::string> t = frame();
        EXPECT_TRUE(shows(t, sys_draw_message_box, 100, 100, 130, 105));
        EXPECT_EQ(shows(t, sys_draw_message_box, 80, 50, 32, 32), options == 0);
        EXPECT_EQ(shows(t, sys_draw_message_box, 180, 50, 96, 16), options == 0);
        EXPECT_TRUE(trace_contains_run(t, text_trace_of([] { fx_draw_gift_picture(101, 101, 128, 104); })));
    }
}

// Shown, it waits 30 frames before a held button closes it; the closing takes ten frames too.
TEST_F(GiftWindows, TheShowcaseStaysThirtyFramesAndClosesOnAHeldButton) {
    EffectObject* o = fx_kit_spawn(93);
    o->kind = 78;
    o->behaviour_flags = 0;
    while (o->mode != 2) frame();
    int shown = 0;
    while (o->mode == 2 && shown < 100) {
        frame(0x80);
        ++shown;
    }
    EXPECT_EQ(shown, 31);  // the 30 frames counted down, then the button taken
    int closing = 0;
    while (o->flags && closing < 20) {
        frame();
        ++closing;
    }
    EXPECT_EQ(closing, 11);  // ten frames of outlines, then the end
}

// Up and down wrap the cursor in 0..7 with sound 518; both at once move up; a direction and an
// action in one frame move first and act on the new item.
TEST_F(GiftWindows, TheCursorWrapsAndMovesBeforeTheAction) {
    EffectObject* o = fx_kit_spawn(94);
    frame();
    ASSERT_EQ(o->mode, 1);
    struct Step {
        uint16_t pad;
        uint8_t cursor;
    };
    {
        SoundEffectProbe move(518);
        for (const Step s : {Step{UP, 7}, Step{DOWN, 0}, Step{UP | DOWN, 7}, Step{DOWN, 0}, Step{DOWN, 1}}) {
            move.clear();
            frame(s.pad);
            frame();
            EXPECT_EQ(o->state, s.cursor) << s.pad;
            EXPECT_EQ(o->kind, 78 + s.cursor);
            EXPECT_TRUE(move.played());
        }
    }
    sys_add_item(0, 80, 5);
    SoundEffectProbe given(522);
    frame(DOWN | GIVE);
    EXPECT_EQ(o->state, 2);
    EXPECT_EQ(g_story_work_bytes[2], 1);
    EXPECT_EQ(sys_count_item(0, 80, false), 4);
    EXPECT_TRUE(given.played());
}

// Giving what is not held plays 525 and changes nothing; at 100 the count stops while the item
// still leaves with 522.
TEST_F(GiftWindows, GivingCountsToAHundredAndRefusesWhatIsNotHeld) {
    EffectObject* o = fx_kit_spawn(94);
    frame();
    {
        SoundEffectProbe refused(525);
        frame(GIVE);
        EXPECT_TRUE(refused.played());
        EXPECT_EQ(g_story_work_bytes[0], 0);
    }
    sys_add_item(0, 78, 2);
    g_story_work_bytes[0] = 100;
    SoundEffectProbe given(522);
    frame();
    frame(GIVE);
    EXPECT_EQ(g_story_work_bytes[0], 100);
    EXPECT_EQ(sys_count_item(0, 78, false), 1);
    EXPECT_TRUE(given.played());
    frame(LEAVE);
    frame();
    EXPECT_EQ(o->flags, 0);
}

// The picture view: five of item 80 fill its three places; items 79, 82 and 84 add no icon.
TEST_F(GiftWindows, ThePictureShowsTheIconsOfTheCounts) {
    EffectObject* o = fx_kit_spawn(94);
    frame();
    g_story_work_bytes[80 - 78] = 5;
    for (const int id : {79, 82, 84}) g_story_work_bytes[id - 78] = 9;
    frame(PICTURE);
    ASSERT_EQ(o->mode, 2);
    const std::vector<std::string> t = frame();
    EXPECT_TRUE(shows(t, sys_draw_message_box, 100, 100, 130, 105));
    int all = 0;
    for (const auto& [x, y] : {std::pair{103, 4}, std::pair{103, 48}, std::pair{15, 36}}) {
        EXPECT_EQ(icons(t, static_cast<int16_t>(101 + x), static_cast<int16_t>(101 + y)), 1) << x << "," << y;
        ++all;
    }
    int quads = 0;
    for (const std::string& line : t)
        if (line.find("uv=176,80") != std::string::npos) ++quads;
    EXPECT_EQ(quads, all);
    // The view waits 20 frames, then any new press goes back to the menu.
    for (int i = 0; i < 20; ++i) frame(i % 2 ? 0 : 0x80);
    EXPECT_EQ(o->mode, 2);
    frame(0x80);
    EXPECT_EQ(o->mode, 1);
}

// The menu's title comes from the games' text table; a damaged or missing table is refused by
// name and the texts loaded before stay.
TEST_F(GiftWindows, TheTitleComesFromTheTextTableAndADamagedOneIsRefused) {
    TempDir dir;
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    g_drive_prefix = dir.path() + "/";
    const std::string path = dir.path() + "/TABLES/FXTEXT.TBL";
    TableBuilder good(FX_TEXT_SIZE);
    for (const char* text : {"u", "Presents"}) {
        const std::vector<uint8_t> t = glyph_text(text);
        std::memcpy(good.add_record(), t.data(), t.size());
    }
    ASSERT_TRUE(good.write(path));
    ASSERT_EQ(app_load_program_tables(), nullptr);
    fx_kit_spawn(94);
    frame();
    const std::vector<uint8_t> title = glyph_text("Presents");
    EXPECT_TRUE(trace_contains_run(frame(), text_trace_of([&] { sys_draw_text(28, 34, 0, 15, title.data()); })));
    TableBuilder short_list(FX_TEXT_SIZE);
    short_list.add_record();
    TableBuilder wide(FX_TEXT_SIZE + 1);
    for (int i = 0; i < FX_TEXT_COUNT; ++i) wide.add_record();
    for (const TableBuilder* t : {&short_list, &wide}) {
        ASSERT_TRUE(t->write(path));
        EXPECT_STREQ(app_load_program_tables(), FX_TEXT_TABLE_FILE);
        EXPECT_EQ(0, std::memcmp(g_fx_texts[FX_TEXT_GIFT_TITLE], title.data(), title.size()));
    }
    std::remove(path.c_str());
    EXPECT_STREQ(app_load_program_tables(), FX_TEXT_TABLE_FILE) << "missing";
    g_drive_prefix.clear();
}

}  // namespace
