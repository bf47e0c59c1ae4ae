// Rising dark motes (kind 129) and the rising sparks (kind 171) that share their table: how a
// mote rises and blinks, what reaches the map rows, the stop cue, and the two kinds together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "effects/effects.h"
#include "effects/motes.h"
#include "field/field.h"
#include "platform/random.h"
#include "support/kits/effects_kit.h"

namespace {

constexpr uint8_t KIND_DARK_MOTES = 129;
constexpr uint8_t KIND_SPARKS = 171;

class Motes : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        std::memset(g_script_scratch, 0, sizeof g_script_scratch);
        plat_rand_reset();
    }
};

int active_motes() {
    int n = 0;
    for (int i = 0; i < FX_MOTE_COUNT; i++) n += fx_mote_table()[i].active;
    return n;
}

int count_lines(const std::vector<std::string>& lines, const char* kind) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(kind) != std::string::npos;
    return n;
}

TEST_F(Motes, AMoteRisesFasterEachFrameAndIsDrawnEveryOtherFrame) {
    fx_kit_spawn(KIND_DARK_MOTES);
    fx_kit_frame();
    int first = -1;
    for (int f = 0; f < 40 && first < 0; f++) {
        fx_kit_frame();
        for (int i = 0; i < FX_MOTE_COUNT; i++)
            if (fx_mote_table()[i].active) {
                first = i;
                break;
            }
    }
    ASSERT_GE(first, 0);
    const FxMote& m = fx_mote_table()[first];
    EXPECT_GE(m.life + 1, 32);
    EXPECT_LE(m.life + 1, 63);
    std::vector<int> rises;
    int32_t height = m.point[2];
    int frames = 1;
    while (m.active && frames < 100) {
        bool was_active[FX_MOTE_COUNT];
        for (int i = 0; i < FX_MOTE_COUNT; i++) was_active[i] = fx_mote_table()[i].active;
        fx_kit_frame();
        // Every mote that ran this frame is drawn when its blink turned to 1, in its last frame too.
        int shown = 0;
        for (int i = 0; i < FX_MOTE_COUNT; i++) {
            const FxMote& o = fx_mote_table()[i];
            shown += (o.active || was_active[i]) && o.blink == 1;
        }
        EXPECT_EQ(count_lines(g_fx_kit.last_rows, " tile1 "), shown);
        rises.push_back((m.point[2] - height) >> 16);
        height = m.point[2];
        frames++;
    }
    ASSERT_GE(rises.size(), 30u);
    for (size_t i = 0; i < rises.size(); i++) EXPECT_EQ(rises[i], 2 * static_cast<int>(i + 2)) << i;
}

// Each shown mote: a black pixel, the subtractive page, then a 3 x 3 grey-8 square from one pixel
// up and left, in its map row.
TEST_F(Motes, AShownMoteLinksItsThreePacketsIntoItsMapRow) {
    fx_kit_spawn(KIND_DARK_MOTES);
    for (int f = 0; f < 40 && count_lines(g_fx_kit.last_rows, " tile1 ") == 0; f++) fx_kit_frame();
    const std::vector<std::string>& rows = g_fx_kit.last_rows;
    ASSERT_GE(rows.size(), 3u);
    int row = -1, row2 = -1, row3 = -1;
    float x = 0, y = 0, tx = 0, ty = 0;
    ASSERT_EQ(std::sscanf(rows[0].c_str(), "R%d tile1 rgb=0,0,0 (%f,%f,", &row, &x, &y), 3) << rows[0];
    EXPECT_EQ(std::sscanf(rows[1].c_str(), "R%d draw_mode tpage=0x004F draw_on_display=0 dither=0 window=none", &row2),
              1)
        << rows[1];
    ASSERT_EQ(std::sscanf(rows[2].c_str(), "R%d tile semi rgb=8,8,8 (%f,%f,", &row3, &tx, &ty), 3) << rows[2];
    EXPECT_EQ(rows[2].substr(rows[2].find(") size=")), ") size=3,3");
    EXPECT_EQ(row2, row);
    EXPECT_EQ(row3, row);
    EXPECT_FLOAT_EQ(tx, x - 1);
    EXPECT_FLOAT_EQ(ty, y - 1);
    // The rows of the cells before the emitters' corners: 43 for (14, 29) to 55 for (19, 36).
    EXPECT_GE(row, 42);
    EXPECT_LE(row, 55);
}

TEST_F(Motes, Cue12StopsTheEmittersAndTheKindEndsWithItsLastMote) {
    const EffectObject* o = fx_kit_spawn(KIND_DARK_MOTES);
    for (int f = 0; f < 60; f++) fx_kit_frame();
    EXPECT_GT(active_motes(), 20);
    g_script_scratch[0] = 12;
    fx_kit_frame();  // this frame still runs in full
    int before = active_motes();
    int frames = 0;
    while (o->flags && frames < 100) {
        fx_kit_frame();
        EXPECT_LE(active_motes(), before);  // nothing new starts
        before = active_motes();
        frames++;
    }
    EXPECT_LE(frames, 64);
    EXPECT_EQ(active_motes(), 0);
}

TEST_F(Motes, WithTheCueAlreadySetTheEmittersRunOnceAndTheKindEndsAbout63FramesLater) {
    // 37 numbers on, two emitters start with no delay (the others never run).
    for (int i = 0; i < 37; i++) plat_rand();
    const EffectObject* o = fx_kit_spawn(KIND_DARK_MOTES);
    fx_kit_frame();
    g_script_scratch[0] = 12;
    fx_kit_frame();
    const int started = active_motes();
    EXPECT_EQ(started, 4);
    int longest = 0;
    for (int i = 0; i < FX_MOTE_COUNT; i++)
        if (fx_mote_table()[i].active) longest = std::max<int>(longest, fx_mote_table()[i].life);
    int frames = 0;
    while (o->flags && frames < 100) {
        fx_kit_frame();
        frames++;
    }
    EXPECT_EQ(frames, longest + 1);  // the last mote's frames, then the frame that sees none
    EXPECT_LE(frames, 63);
}

bool from_cells(const FxMote& m, int x0, int z0, int x1, int z1) {
    const int cx = m.point[0] >> 16, cz = m.point[1] >> 16;
    return cx >= x0 - 1 && cx < x1 && cz >= z0 - 1 && cz < z1;
}

TEST_F(Motes, SparksMixIntoTheSameTableAndBothKindsKeepTheirOwnEmitters) {
    g_field_draw_flags = 0x1F;
    fx_kit_spawn(KIND_DARK_MOTES);
    const EffectObject* sparks = fx_kit_spawn(KIND_SPARKS);
    int dark = 0, spark = 0, strays = 0;
    std::vector<std::string> spark_rows;
    for (int f = 0; f < 300; f++) {
        fx_kit_frame();
        for (const std::string& l : g_fx_kit.last_rows)
            if (l.find("rgb=128,0,0") != std::string::npos || l.find("rgb=128,128,128") != std::string::npos)
                spark_rows.push_back(l);
    }
    for (int i = 0; i < FX_MOTE_COUNT; i++) {
        const FxMote& m = fx_mote_table()[i];
        if (!m.active) continue;
        if (from_cells(m, 12, 29, 19, 39)) dark++;
        else if (from_cells(m, 21, 17, 25, 20)) spark++;
        else strays++;
    }
    EXPECT_GT(dark, 0);
    EXPECT_GT(spark, 0);
    EXPECT_EQ(strays, 0);
    EXPECT_EQ(g_effect_scratch_owner, FX_SCRATCH_MOTES);
    ASSERT_FALSE(spark_rows.empty());

    // Without the field the sparks end.
    g_field_draw_flags = 0;
    fx_kit_frame();
    fx_kit_frame();
    EXPECT_EQ(sparks->flags, 0);
}

// A shown spark: the additive page, a red or grey pixel and a faint square, in its map row.
TEST_F(Motes, ASparkDrawsItsPageAPixelAndASquareByItsBlink) {
    g_field_draw_flags = 0x1F;
    fx_kit_spawn(KIND_SPARKS);
    int f = 0;
    while (g_fx_kit.last_rows.empty() && f++ < 300) fx_kit_frame();
    const std::vector<std::string>& rows = g_fx_kit.last_rows;
    ASSERT_GE(rows.size(), 3u);
    int row = -1;
    ASSERT_EQ(std::sscanf(rows[0].c_str(), "R%d draw_mode tpage=0x002F draw_on_display=0 dither=0 window=none", &row),
              1)
        << rows[0];
    const bool grey = rows[1].find("tile1 semi rgb=128,128,128") != std::string::npos;
    EXPECT_TRUE(grey || rows[1].find("tile1 semi rgb=128,0,0") != std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find(grey ? "tile semi rgb=32,32,32" : "tile semi rgb=32,0,0"), std::string::npos) << rows[2];
    EXPECT_EQ(rows[2].substr(rows[2].find(") size=")), ") size=3,3");
    EXPECT_GT(f, 240);  // the emitters' first countdown is 240 to 255 frames
}

}  // namespace
