// The hopping blot (kind 95) on its three paths and the light streak (96), through the real
// pool on dirty slots.
#include "effects/scene_visuals/scene_fixture.h"

#include "effects/beams/beams.h"
#include "field/map/map_window.h"
#include "support/builders/sound_bank_builder.h"

namespace {

using Blot = SceneVisuals;

// Runs the blot from `first_state` until it is freed: per frame, whether it drew (its draw mode
// was linked) and the map row of that draw mode.
struct BlotRun {
    std::vector<bool> drawn;
    std::vector<int> rows;
};
BlotRun run_blot(uint8_t first_state) {
    EffectObject* o = fx_kit_spawn(95);
    o->mode = first_state;
    BlotRun run;
    for (int f = 0; f < 400 && o->flags; f++) {
        light_kit_frame();
        const std::vector<std::string> modes = trace_only(g_fx_kit.last_rows, "draw_mode");
        run.drawn.push_back(!modes.empty());
        run.rows.push_back(modes.empty() ? -1 : std::stoi(modes[0].substr(1)));
    }
    return run;
}

// The lengths of the runs of drawn and undrawn frames, drawn ones positive.
std::vector<int> spans(const std::vector<bool>& drawn) {
    std::vector<int> out;
    for (size_t i = 0; i < drawn.size();) {
        size_t j = i;
        while (j < drawn.size() && drawn[j] == drawn[i]) j++;
        out.push_back(drawn[i] ? static_cast<int>(j - i) : -static_cast<int>(j - i));
        i = j;
    }
    return out;
}

TEST_F(Blot, PathAWaitsThenHopsFor8_9And21FramesWithAHiddenWaitBetween) {
    g_window_origin_x = 50;
    g_window_origin_z = 50;
    SoundEffectProbe hop(514);
    const BlotRun run = run_blot(0);
    // State 0, then 60 frames of waiting (the last one sets the flight up), the hop and the leap
    // back to back, 60 frames hidden, the last flight.
    EXPECT_EQ(spans(run.drawn), (std::vector<int>{-61, 8 + 9, -60, 21}));
    EXPECT_TRUE(hop.played());
}

TEST_F(Blot, PathsBAndCFallFor7And10FramesCLinkedFourRowsFurther) {
    g_window_origin_x = 10;
    g_window_origin_z = 0;
    const BlotRun b = run_blot(6);
    EXPECT_EQ(spans(b.drawn), (std::vector<int>{-1, 7}));
    SetUp();
    g_window_origin_x = 10;
    g_window_origin_z = 0;
    const BlotRun c = run_blot(8);
    EXPECT_EQ(spans(c.drawn), (std::vector<int>{-1, 10}));
    // Both move one cell of z a frame: C's first row is its point's plus four.
    EXPECT_EQ(c.rows[2] - c.rows[1], b.rows[2] - b.rows[1]);
    const int c_point_row = fld_map_row_at(0x190000, 0xF0000 + CELL, 0);
    EXPECT_EQ(c.rows[1], c_point_row + 4);
}

int32_t g_blot_height = 0;
void draw_blot_at_height() {
    const int32_t p[3] = {16 * CELL, 16 * CELL, g_blot_height};
    fx_draw_blot(p, 8, 0);
}

TEST_F(Blot, NearTheCameraTheBlotIsHeldToTheScreenAndBehindItOnlyItsDrawModeIsLinked) {
    g_fx_kit.queue_hook = draw_blot_at_height;
    int most = 0;
    bool behind_seen = false;
    int far_lines = 0;
    for (int32_t h = 0; h < 12000; h += 37) {
        g_blot_height = h * CELL;
        light_kit_frame();
        const int lines = trace_count(g_fx_kit.last_rows, "flat_line");
        EXPECT_EQ(trace_count(g_fx_kit.last_rows, "draw_mode"), 1);
        if (h == 0) far_lines = lines;
        most = std::max(most, lines);
        if (lines == 0) behind_seen = true;
        ASSERT_LE(lines, 641) << h;
    }
    g_fx_kit.queue_hook = nullptr;
    EXPECT_EQ(most, 641);
    EXPECT_TRUE(behind_seen);
    // From 4500 units up, 80 scales to 17: 35 lines.
    EXPECT_EQ(far_lines, 2 * (80 * 1000 / 4500) + 1);
}

TEST_F(Blot, TheStreakShootsTenFramesThenDrawsNothingInItsLastThree) {
    EffectObject* o = fx_kit_spawn(96);
    o->mode = 0;
    std::vector<int> lines;
    for (int f = 0; f < 40 && o->flags; f++) lines.push_back(trace_count(light_kit_frame(), "gouraud_line"));
    const std::vector<int> want = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
    EXPECT_EQ(lines, want);
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(o->x, 0x98000);
    EXPECT_EQ(o->velocity_x, 0x98000);
}

}  // namespace
