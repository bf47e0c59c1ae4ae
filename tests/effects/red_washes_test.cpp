// The red washes of story scenes, read from the packets they commit: rising bands, the glow from
// the bottom edge, the middle band flashes and the full-screen pulse.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "effects/effects.h"
#include "field/field.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "support/kits/effects_kit.h"

namespace {

constexpr uint8_t KIND_BANDS = 168;
constexpr uint8_t KIND_GLOW = 169;
constexpr uint8_t KIND_FLASH = 170;
constexpr uint8_t KIND_FLASH_SHORT = 172;
constexpr uint8_t KIND_PULSE = 175;
constexpr uint8_t KIND_BANDS_B = 176;

const char* const WASH_PAGE = "L7 draw_mode tpage=0x003E draw_on_display=0 dither=1 window=none";

class RedWashes : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        std::memset(g_script_scratch, 0, sizeof g_script_scratch);
        g_frame_counter = 0;
        plat_rand_reset();
    }
};

// The centre rows of the bands drawn in a trace: the bottom row of each band's upper quad.
std::vector<int> band_rows(const std::vector<std::string>& t) {
    std::vector<int> rows;
    for (size_t i = 0; i + 1 < t.size(); i++) {
        float x0, y0, r, g, b, x3, y3;
        if (std::sscanf(t[i].c_str(), "L7 gouraud_quad rgb=0,0,0 (%f,%f,0.01) (320,%*f,0.01 rgb=0,0,0) (0,%*f,0.01 "
                                      "rgb=%f,%f,%f) (%f,%f,",
                        &x0, &y0, &r, &g, &b, &x3, &y3) == 7 &&
            r == 128)
            rows.push_back(static_cast<int>(y3));
    }
    return rows;
}

TEST_F(RedWashes, ABandRisesFromTheBottomAndLeavesTheTopAfter30Frames) {
    const EffectObject* o = fx_kit_spawn(KIND_BANDS);
    fx_kit_frame();
    EXPECT_EQ(o->screen_x, 300);
    const std::vector<std::string> t = fx_kit_frame_trace();  // the first band: shown at row 240
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], WASH_PAGE);
    // Its edges breathe a row on odd frames.
    const int f = static_cast<int>(g_frame_counter & 1);
    char upper[160], lower[160];
    std::snprintf(upper, sizeof upper,
                  "L7 gouraud_quad rgb=0,0,0 (0,%d,0.01) (320,%d,0.01 rgb=0,0,0) (0,240,0.01 rgb=128,0,0) "
                  "(320,240,0.01 rgb=128,0,0)",
                  236 - f, 236 - f);
    std::snprintf(lower, sizeof lower,
                  "L7 gouraud_quad rgb=128,0,0 (0,240,0.01) (320,240,0.01 rgb=128,0,0) (0,%d,0.01 rgb=0,0,0) "
                  "(320,%d,0.01 rgb=0,0,0)",
                  244 + f, 244 + f);
    EXPECT_EQ(t[1], upper);
    EXPECT_EQ(t[2], lower);

    // The first band's rows while it is the only one.
    std::vector<int> rows = {240};
    for (int i = 0; i < 20; i++) rows.push_back(band_rows(fx_kit_frame_trace()).front());
    EXPECT_EQ(rows[1], 240);  // shown, then rising 8 rows a frame
    for (int i = 2; i < 21; i++) EXPECT_EQ(rows[i], 240 - 8 * (i - 1)) << i;

    // Cue 14: no new bands; the kind ends after the last has left.
    g_script_scratch[0] = 14;
    int frames = 0;
    while (o->flags && frames < 100) {
        fx_kit_frame();
        frames++;
    }
    EXPECT_LT(frames, 32);
    EXPECT_EQ(o->flags, 0);
}

// A slot whose state byte says "dying out" without the start having run: the bands are read from
// the scratch area, reserved then, and with none active the kind just ends.
TEST_F(RedWashes, BandsFoundDyingOutBeforeAnyClaimEndQuietly) {
    EffectObject* o = fx_kit_spawn(KIND_BANDS);
    o->mode = 2;
    fx_kit_frame();
    EXPECT_NE(fx_effect_scratch(), nullptr);
    EXPECT_EQ(o->flags, 0);
}

// Kind 176's own band records: one band alone starts at row 240, is shown, then rises 30 times to
// row 0; the 31st takes it below the top and it goes, drawn a last time at row -8. Without the
// field the kind draws nothing more and ends.
TEST_F(RedWashes, KindsWithOwnBandsEndWhenTheFieldIsNoLongerDrawn) {
    g_field_draw_flags = 0x1F;
    const EffectObject* o = fx_kit_spawn(KIND_BANDS_B);
    fx_kit_frame();
    std::vector<int> rows;
    for (int i = 0; i < 33; i++) {
        const std::vector<int> r = band_rows(fx_kit_frame_trace());
        rows.push_back(r.empty() ? 999 : r.back());
    }
    EXPECT_EQ(rows[0], 240);
    EXPECT_EQ(rows[1], 240);
    EXPECT_EQ(rows[31], 0);   // 30 rises
    EXPECT_EQ(rows[32], -8);  // the 31st: gone after this frame
    g_field_draw_flags = 0;
    EXPECT_TRUE(fx_kit_frame_trace().empty());
    fx_kit_frame();
    EXPECT_EQ(o->flags, 0);
}

// The level of the band flash: the red of the top quad's bottom corners.
int flash_level(const std::vector<std::string>& t) {
    if (t.size() != 3 || t[0] != WASH_PAGE) return -1;
    int level = -1;
    std::sscanf(t[1].c_str() + t[1].find("(0,120,0.01 rgb="), "(0,120,0.01 rgb=%d", &level);
    return level;
}

TEST_F(RedWashes, TheMiddleBandFlashesBrightenThenFade) {
    struct Case {
        uint8_t kind;
        std::vector<int> levels;
    };
    const Case cases[] = {
        {KIND_FLASH, {0,   16,  32,  48,  64,  80,  96,  112, 128, 144, 160, 176, 192, 208, 224, 240,
                      255, 240, 224, 208, 192, 176, 160, 144, 128, 112, 96,  80,  64,  48,  32,  16}},
        {KIND_FLASH_SHORT, {0, 32, 64, 96, 128, 160, 192, 224, 255, 224, 192, 160, 128, 96, 64, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUp();
        const EffectObject* o = fx_kit_spawn(c.kind);
        EXPECT_TRUE(fx_kit_frame_trace().empty());
        std::vector<int> levels;
        while (o->flags && levels.size() < 40) levels.push_back(flash_level(fx_kit_frame_trace()));
        EXPECT_EQ(levels, c.levels);
    }
}

TEST_F(RedWashes, TheGlowSwellsHoldsUntilCue9AndSinksBack) {
    const EffectObject* o = fx_kit_spawn(KIND_GLOW);
    std::vector<std::string> t = fx_kit_frame_trace();
    ASSERT_EQ(t.size(), 33u);  // drawn from the first frame: the page, then 32 triangles
    EXPECT_EQ(t[0], WASH_PAGE);
    for (int i = 0; i < 10; i++) t = fx_kit_frame_trace();
    EXPECT_EQ(o->screen_x, 210);
    EXPECT_EQ(o->screen_y, 90);
    // Even frame: no shake. The fan's first rim point is at angle 2048 (the left end), the last
    // at 4096 (the right), the top of the arc at 3072, 90 rows up.
    ASSERT_EQ(g_frame_counter & 1, 0u);
    EXPECT_EQ(t[1], "L7 gouraud_triangle semi rgb=128,32,32 (160,240,0.01) (-50,240,0.01 rgb=0,0,0) "
                    "(-49,231,0.01 rgb=0,0,0)");  // 210 cos, 90 sin of 2112, rounded down
    EXPECT_NE(t[16].find("(160,150,0.01 rgb=0,0,0)"), std::string::npos) << t[16];
    EXPECT_NE(t[32].find("(370,240,0.01 rgb=0,0,0)"), std::string::npos) << t[32];
    for (int i = 0; i < 5; i++) fx_kit_frame();
    EXPECT_EQ(o->screen_x, 210);
    g_script_scratch[0] = 9;
    int frames = 0;
    while (o->flags && frames < 100) {
        fx_kit_frame();
        frames++;
    }
    EXPECT_EQ(frames, 31);  // the frame that sees the cue, then 30 frames of sinking
    EXPECT_EQ(o->screen_x, 0);
}

int screen_red(const std::vector<std::string>& t) {
    if (t.size() != 1) return -1;
    int r = -1;
    std::sscanf(t[0].c_str(), "L1 tile semi rgb=%d,0,0 (0,0,0.01) size=320,240", &r);
    return r;
}

TEST_F(RedWashes, ThePulseRepeatsWhileTheFieldIsDrawnAndEndsFadedWithoutIt) {
    g_field_draw_flags = 0x1F;
    const EffectObject* o = fx_kit_spawn(KIND_PULSE);
    fx_kit_frame();
    std::vector<int> levels;
    for (int i = 0; i < 64; i++) levels.push_back(screen_red(fx_kit_frame_trace()));
    std::vector<int> pulse;
    for (int v = 16; v <= 240; v += 16) pulse.push_back(v);
    pulse.push_back(255);
    for (int v = 240; v >= 0; v -= 16) pulse.push_back(v);
    EXPECT_EQ(std::vector<int>(levels.begin(), levels.begin() + 32), pulse);
    EXPECT_EQ(std::vector<int>(levels.begin() + 32, levels.end()), pulse);  // every 32 frames

    // Cleared on the way down or up: nothing more is drawn, and it ends when the level reaches 0.
    struct Case {
        int frames_in;  // into the pulse when the field is blanked
        int frames_left;
    };
    for (const Case& c : {Case{20, 12}, Case{5, 11 + 16}}) {
        SCOPED_TRACE(c.frames_in);
        g_field_draw_flags = 0x1F;
        fx_kit_reset();
        o = fx_kit_spawn(KIND_PULSE);
        for (int i = 0; i < 1 + 64 + c.frames_in; i++) fx_kit_frame();
        g_field_draw_flags = 0;
        int frames = 0;
        while (o->flags && frames < 40) {
            EXPECT_TRUE(fx_kit_frame_trace().empty());
            frames++;
        }
        EXPECT_EQ(frames, c.frames_left);
    }
}

}  // namespace
