// Full-screen tint quads: their two packets, the cues that end them and the pulsing levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "effects/effects.h"
#include "support/kits/effects_kit.h"

namespace {

class TintQuads : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        std::memset(g_script_scratch, 0, sizeof g_script_scratch);
    }
};

std::string tint_page(int blend) {
    char line[80];
    std::snprintf(line, sizeof line, "L6 draw_mode tpage=0x%04X draw_on_display=0 dither=1 window=none",
                  0x115 | blend << 5);
    return line;
}

std::string tint_quad(int r, int g, int b) {
    char c[32];
    std::snprintf(c, sizeof c, "rgb=%d,%d,%d", r, g, b);
    return std::string("L2 gouraud_quad semi ") + c + " (0,0,0.01) (320,0,0.01 " + c + ") (0,320,0.01 " + c +
           ") (320,320,0.01 " + c + ")";
}

TEST_F(TintQuads, EachKindDrawsItsPageOnLayer6AndItsQuadOnLayer2UntilItsCue) {
    struct Case {
        uint8_t kind;
        int blend;
        uint8_t cue;  // 0: never ends
    };
    const Case cases[] = {{118, 2, 0}, {121, 2, 1}, {122, 0, 0}, {124, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUp();
        const EffectObject* o = fx_kit_spawn(c.kind);
        const int red = c.kind == 124 ? 15 : 0;
        for (int f = 0; f < 3; f++)
            EXPECT_EQ(fx_kit_frame_trace(), (std::vector<std::string>{tint_page(c.blend), tint_quad(red, 0, 0)}));
        for (uint8_t cue : {1, 4}) {
            const bool live = o->flags != 0;
            g_script_scratch[0] = cue;
            EXPECT_EQ(fx_kit_frame_trace().size(), live ? 2u : 0u);  // drawn in the frame it ends
            if (live) {
                EXPECT_EQ(o->flags == 0, cue == c.cue) << int(cue);
            }
        }
        EXPECT_EQ(o->flags == 0, c.cue != 0);
    }
}

// The red level of the quad each frame.
std::vector<int> red_levels(int frames) {
    std::vector<int> out;
    for (int f = 0; f < frames; f++) {
        const std::vector<std::string> t = fx_kit_frame_trace();
        int level = -1;
        for (const std::string& line : t)
            if (line.find("gouraud_quad") != std::string::npos) std::sscanf(line.c_str(), "L2 gouraud_quad semi rgb=%d", &level);
        out.push_back(level);
    }
    return out;
}

// How many frames each run of equal levels lasts, with its level.
std::vector<std::pair<int, int>> runs(const std::vector<int>& levels) {
    std::vector<std::pair<int, int>> out;
    for (int l : levels) {
        if (out.empty() || out.back().first != l) out.push_back({l, 0});
        out.back().second++;
    }
    return out;
}

TEST_F(TintQuads, TheRedPulseStartsAt15AndAlternates79And127Every17Frames) {
    fx_kit_spawn(123);
    const auto r = runs(red_levels(17 * 5 + 3));
    EXPECT_EQ(r, (std::vector<std::pair<int, int>>{{15, 17}, {79, 17}, {127, 17}, {79, 17}, {127, 17}, {79, 3}}));
}

// Kinds 123 and 124 share the level and its index: started apart, each moves it on in its own
// rhythm, so together they change it twice as often.
TEST_F(TintQuads, RedPulsesRunningTogetherDoubleThePace) {
    fx_kit_spawn(123);
    for (int f = 0; f < 9; f++) fx_kit_frame();
    fx_kit_spawn(124);  // its start sets the level back to 15
    const auto r = runs(red_levels(17 * 6));
    // After the restart's 15, the level changes every 8 or 9 frames (alone: every 17), and each
    // change shows (79 and 127 by turns).
    ASSERT_GE(r.size(), 10u);
    EXPECT_EQ(r[0].first, 15);
    for (size_t i = 1; i + 1 < r.size(); i++) {
        EXPECT_GE(r[i].second, 8) << i;
        EXPECT_LE(r[i].second, 9) << i;
        EXPECT_EQ(r[i].first, i % 2 ? 79 : 127) << i;
    }
}

TEST_F(TintQuads, TheMagentaPulseRunsItsEightLevelsOver136Frames) {
    fx_kit_spawn(150);
    std::vector<std::string> first = fx_kit_frame_trace();
    EXPECT_EQ(first, (std::vector<std::string>{tint_page(2), tint_quad(15, 0, 15)}));
    const auto r = runs(red_levels(16 + 136 + 17));
    EXPECT_EQ(r, (std::vector<std::pair<int, int>>{{15, 16},
                                                    {47, 17},
                                                    {63, 17},
                                                    {79, 17},
                                                    {95, 17},
                                                    {111, 17},
                                                    {95, 17},
                                                    {79, 17},
                                                    {63, 17},
                                                    {47, 17}}));
}

}  // namespace
