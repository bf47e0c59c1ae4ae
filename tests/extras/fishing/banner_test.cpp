// The info banner (kind 15) in slot 3 and its tickers, on the fishing fixture's objects, run by
// the effect runner alone (the angler stays out of it).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_hud.h"
#include "support/kits/fishing_kit.h"

namespace {

constexpr uint8_t KIND_BANNER = 15;

class Banner : public ::testing::Test {
protected:
    void SetUp() override { fishing_kit_reset(); }
    void TearDown() override { fishing_kit_end(); }
    static EffectObject& box() { return mini_fishing_object(FISHING_SLOT_BANNER); }
};

// The tickers in the pool: slot and object.
std::vector<int> tickers() {
    std::vector<int> out;
    for (int n = FISHING_FIXED_SLOTS; n < EFFECT_OBJECT_COUNT; n++)
        if ((g_effect_objects[n].flags & OBJ_ACTIVE) && g_effect_objects[n].slot == KIND_BANNER) out.push_back(n);
    return out;
}

// The glyph quads of a trace as "glyph@x,y" at their top-left corner.
std::vector<std::string> glyphs(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    for (const std::string& l : trace) {
        const size_t g = l.find("glyph=");
        if (l.find("glyph_quad") == std::string::npos || g == std::string::npos) continue;
        const size_t p = l.find('(', g);
        out.push_back(l.substr(g + 6, l.find(' ', g) - g - 6) + "@" + l.substr(p + 1, l.find(' ', p) - p - 1));
    }
    return out;
}

TEST_F(Banner, AStaticMessageSlidesInAndOutAndInAgainForANewOne) {
    mini_show_banner(BANNER_MESSAGE_SNAG);
    EXPECT_EQ(box().mode, BANNER_START);
    std::vector<int> ys;
    for (int i = 0; i < 8; i++) {
        fx_kit_frame();
        ys.push_back(mini_banner_y());
    }
    EXPECT_EQ(ys, (std::vector<int>{-25, -17, -9, -1, 7, 15, 18, 18}));
    EXPECT_EQ(box().mode, BANNER_STATIC);
    // Its one text ("T8": glyphs 46 and 18) at (29, 20), drawn one pixel down by the text layer.
    EXPECT_EQ(glyphs(fx_kit_frame_trace()), (std::vector<std::string>{"46@29,21", "18@41,21"}));
    EXPECT_TRUE(tickers().empty()) << "a static message has no ticker";

    // A new message: out with the text following the box (the message byte is already the new
    // one: "T9"), then in again.
    mini_show_banner(BANNER_MESSAGE_LINE_BROKEN);
    EXPECT_EQ(box().mode, BANNER_SLIDE_OUT_TEXT);
    const std::vector<std::string> first = glyphs(fx_kit_frame_trace());
    EXPECT_EQ(mini_banner_y(), 10);
    EXPECT_EQ(first, (std::vector<std::string>{"46@29,13", "19@41,13"}));
    ys.clear();
    for (int i = 0; i < 14; i++) {
        fx_kit_frame();
        ys.push_back(mini_banner_y());
    }
    EXPECT_EQ(ys, (std::vector<int>{2, -6, -14, -22, -30, -25, -17, -9, -1, 7, 15, 18, 18, 18}));
    EXPECT_EQ(box().mode, BANNER_STATIC);
    EXPECT_EQ(glyphs(fx_kit_frame_trace()), (std::vector<std::string>{"46@29,21", "19@41,21"}));
}

// Message 0 loops its texts 0, 2 and 1 ("T0", "T2", "T1"): each typed in at the right edge glyph by
// glyph, held, and scrolled out at the left at 2 pixels a frame, the next one starting when the
// hold ends.
TEST_F(Banner, AnAnimatedMessageTypesHoldsAndScrollsItsTextsInTurn) {
    mini_show_banner(BANNER_MESSAGE_READY);
    std::vector<int> entries;          // the text of each ticker, as it started
    std::vector<int> first_x;          // the first ticker's x while it types and holds
    std::vector<int> first_modes;
    int first = -1;
    bool first_done = false;
    bool seen[EFFECT_OBJECT_COUNT] = {};
    for (int f = 0; f < 200; f++) {
        fx_kit_frame();
        if (first >= 0 && !first_done && !(g_effect_objects[first].flags & OBJ_ACTIVE)) {
            first_done = true;
            first_modes.push_back(0);
        }
        for (int n : tickers()) {
            EffectObject& t = g_effect_objects[n];
            if (t.mode == TICKER_TYPE_IN && !seen[n]) {
                seen[n] = true;
                entries.push_back(t.parameter);
                if (first < 0) first = n;
            }
            if (t.mode != TICKER_TYPE_IN) seen[n] = false;
            if (n != first || first_done) continue;
            if (!first_modes.empty() && t.mode < first_modes.back()) {  // freed, and the slot taken again
                first_done = true;
                first_modes.push_back(0);
                continue;
            }
            if (t.mode == TICKER_TYPE_IN || t.mode == TICKER_HOLD) first_x.push_back(t.screen_x);
            if (first_modes.empty() || first_modes.back() != t.mode) first_modes.push_back(t.mode);
        }
    }
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(std::vector<int>(entries.begin(), entries.begin() + 4), (std::vector<int>{0, 2, 1, 0}));
    ASSERT_GE(first_x.size(), 2u);
    EXPECT_EQ(first_x[0], 293);  // started in the box's pass
    for (size_t i = 1; i < first_x.size(); i++) EXPECT_EQ(first_x[i], first_x[i - 1] - 2) << i;
    // Two glyphs of 6 frames each, the symbol's 6 frames and the hold of 12.
    EXPECT_EQ(first_x.size(), 12u + 6u + 12u);
    EXPECT_EQ(first_modes, (std::vector<int>{TICKER_TYPE_IN, TICKER_HOLD, TICKER_SCROLL_OUT, TICKER_SYMBOL_OUT, 0}))
        << "text 0 has an extra symbol, wiped out last";
    EXPECT_EQ(box().mode, BANNER_SHOWN);
}

// The glyph being typed is wiped in from the right edge: 2 pixels of it at x 291, then 4 at 289.
TEST_F(Banner, TheTypedGlyphIsWipedInAtTheRightEdge) {
    mini_show_banner(BANNER_MESSAGE_READY);
    while (tickers().empty()) fx_kit_frame();  // the box is in, the ticker started
    std::vector<std::string> wipes;
    for (int i = 0; i < 2; i++)
        for (const std::string& l : fx_kit_frame_trace())
            if (l.find("glyph_quad") != std::string::npos) wipes.push_back(l.substr(l.find("glyph=")));
    EXPECT_EQ(wipes, (std::vector<std::string>{"glyph=46 (291,21 uv=0,0) (293,21 uv=2,0) (291,33 uv=0,12) (293,33 uv=2,12)",
                                               "glyph=46 (289,21 uv=0,0) (293,21 uv=4,0) (289,33 uv=0,12) (293,33 uv=4,12)"}));
}

// A slot found mid-ticker keeps what another object left in its offset and count words: the
// ticker reads no further than its own text, and a count past the text's length stops there.
// What reaches the screen: the box every frame, and on the banner's text row only glyphs of text
// 0 ("T0": glyphs 46 and 10) and its symbol (glyph 4), never more of them than the text and the
// symbol hold; a text counted past its end is drawn whole once.
TEST_F(Banner, ATickerFoundWithLeftoverOffsetsReadsOnlyItsText) {
    struct Case {
        uint8_t mode;
        int32_t offset, shown, dropped;
        std::vector<std::string> first_frame;  // the glyphs of the first frame
    };
    const Case cases[] = {
        {TICKER_TYPE_IN, 0, INT32_MAX, 0, {"46@16,21", "10@28,21"}},
        {TICKER_HOLD, -100000000, 3, 0, {"4@52,21"}},
        {TICKER_SCROLL_OUT, 1 << 30, 2, -(1 << 30), {"4@49,21"}},
        {TICKER_SCROLL_OUT, 2, 1, INT32_MIN, {"4@37,21"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " offset " << c.offset << " shown " << c.shown);
        fishing_kit_reset();
        mini_show_banner(BANNER_MESSAGE_READY);
        while (tickers().empty()) fx_kit_frame();
        EffectObject& t = g_effect_objects[tickers()[0]];
        t.mode = c.mode;
        t.velocity_x = c.offset, t.velocity_z = c.shown, t.vertical_velocity = c.dropped;
        t.screen_x = 20;
        t.step_frames = 3;
        for (int f = 0; f < 4; f++) {
            fx_kit_frame();
            const std::vector<std::string> trace = fx_kit_frame_trace();
            EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                                    [](const std::string& l) { return l.find("tile semi rgb=0,0,0 (20,20") != std::string::npos; }))
                << "the box, frame " << f;
            const std::vector<std::string> drawn = glyphs(trace);
            if (f == 0) EXPECT_EQ(drawn, c.first_frame);
            EXPECT_FALSE(drawn.empty()) << "frame " << f;
            // A ticker's text and symbol, and the next ticker's first glyph typing in.
            EXPECT_LE(drawn.size(), 3u) << "frame " << f;
            for (const std::string& g : drawn) {
                const std::string glyph = g.substr(0, g.find('@'));
                const int x = std::stoi(g.substr(g.find('@') + 1));
                EXPECT_TRUE(glyph == "46" || glyph == "10" || glyph == "4") << g;
                EXPECT_EQ(g.substr(g.find(',') + 1), "21") << g;
                EXPECT_TRUE(x >= 0 && x < 320) << g;
            }
        }
    }
}

TEST_F(Banner, HidingTheBannerRemovesItsTickers) {
    mini_show_banner(BANNER_MESSAGE_READY);
    for (int i = 0; i < 40; i++) fx_kit_frame();
    ASSERT_FALSE(tickers().empty());
    box().mode = BANNER_HIDE;
    int frames = 0;
    while (box().mode != BANNER_IDLE && frames < 20) {
        fx_kit_frame();
        frames++;
        if (box().mode != BANNER_IDLE) {
            EXPECT_FALSE(tickers().empty()) << "the tickers stay while the box slides out";
        }
    }
    EXPECT_EQ(frames, 6);
    EXPECT_TRUE(tickers().empty());
    for (int i = 0; i < 30; i++) fx_kit_frame();
    EXPECT_TRUE(tickers().empty());
}

TEST_F(Banner, WithTheShortLivedSlotsFullTheTickersGiveUp) {
    for (int n = FISHING_FIXED_SLOTS; n < EFFECT_OBJECT_COUNT; n++) ASSERT_NE(fx_kit_place(12), nullptr);
    mini_show_banner(BANNER_MESSAGE_READY);
    for (int i = 0; i < 100; i++) fx_kit_frame();
    EXPECT_TRUE(tickers().empty());
    EXPECT_EQ(box().mode, BANNER_SHOWN);
    const uint8_t fixed[FISHING_FIXED_SLOTS] = {5, 2, 3, 15, 13, 12, 26};
    for (int n = 0; n < FISHING_FIXED_SLOTS; n++) EXPECT_EQ(g_effect_objects[n].slot, fixed[n]) << n;
}

}  // namespace
