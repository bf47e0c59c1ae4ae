// The light rings with falling sparks (kinds 28, 29, 43) and the light column with its rings
// (61), through the real pool on dirty slots.
#include "scene_fixture.h"

#include <algorithm>

#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "support/builders/sound_bank_builder.h"

namespace {

using LightRings = SceneVisuals;

// The brightest first corner of the quads in `lines` (the ring's brightest edge, segment 4's
// start at 96 x the intensity / 256), or -1 when there is none.
int brightest_quad_grey(const std::vector<std::string>& lines) {
    // Starts at -1, so that a trace without quads can be told from one whose quads are black (0).
    int most = -1;
    for (const std::string& l : lines) {
        const size_t at = l.find("gouraud_quad");
        if (at == std::string::npos) continue;
        // The search begins at the first vertex group after the packet's name, so it finds the
        // first corner's colour. stoi then stops at the comma and takes the red part, which is
        // enough for a grey.
        const size_t rgb = l.find("rgb=", l.find(" (", at));
        if (rgb != std::string::npos) most = std::max(most, std::stoi(l.substr(rgb + 4)));
    }
    return most;
}

TEST_F(LightRings, TheLightRingFadesInHoldsFadesOutAndEndsOnlyWhenItsLastSparkHasFallen) {
    // The map is 128 cells wide to include x 96, and the window starts at 88, which puts the ring
    // 8 cells inside it.
    fx_kit_load_map(FieldMapBuilder(128, 32));
    g_window_origin_x = 88;  // the ring stands at (96, 17) cells
    SoundEffectProbe sound(514);
    EffectObject* o = fx_kit_spawn(28);
    o->mode = 0;
    light_kit_frame();
    EXPECT_TRUE(sound.played());
    int frames[5] = {};
    int grey_at_128 = -1, held_grey = -1;
    for (int f = 0; f < 600 && o->flags; f++) {
        // Taken before the frame, which may change both: a frame counts for the state it began in.
        const uint8_t state = o->mode, timer = o->step_frames;
        light_kit_frame();
        if (state < 5) frames[state]++;
        // Only frames with an even counter are compared, because the ring is drawn a little
        // brighter on odd ones. If no frame fits, the value stays -1 and the check below fails.
        if (state == 1 && timer == 128 && (g_frame_counter & 1) == 0) grey_at_128 = brightest_quad_grey(rows());
        if (state == 2 && (g_frame_counter & 1) == 0) held_grey = brightest_quad_grey(rows());
    }
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(frames[1], 64);
    EXPECT_EQ(frames[2], 32);
    EXPECT_EQ(frames[3], 63);
    EXPECT_GT(frames[4], 0);  // the sparks still falling
    // Half intensity gives 96 x 128 / 256 = 48; the held ring gives 96 x 255 / 256, cut down to
    // 95.
    EXPECT_EQ(grey_at_128, 96 * 128 / 256);
    EXPECT_EQ(held_grey, 96 * 255 / 256);
}

TEST_F(LightRings, TheWideRingHoldsOnlyUntilTheScriptSays31AndDrawsItsFrontArcOnLayer1) {
    EffectObject* o = fx_kit_spawn(29);
    o->mode = 0;
    o->x = o->z = 16 * CELL;
    o->height = 0;
    // One frame to start and 64 to fade in, after which the ring is in its holding mode.
    for (int f = 0; f < 65; f++) light_kit_frame();
    ASSERT_EQ(o->mode, 2);
    // The neighbours 30 and 32 show that the cue is compared for equality and not as a threshold;
    // 41 is the cue of the rising ring.
    for (const uint8_t other : {0, 30, 32, 41}) {
        g_script_scratch[0] = other;
        for (int f = 0; f < 100; f++) light_kit_frame();
        EXPECT_EQ(o->mode, 2);
    }
    const std::vector<std::string> t = g_fx_kit.last_trace;
    // Segments 0 to 10 and 28 to 31, each between its dithered and its plain draw-mode packet.
    EXPECT_EQ(lines_with(t, "L1 gouraud_quad semi").size(), 15u);
    EXPECT_EQ(lines_with(t, "L1 draw_mode tpage=0x002F draw_on_display=0 dither=1").size(), 15u);
    EXPECT_EQ(lines_with(t, "L1 draw_mode tpage=0x002F draw_on_display=0 dither=0").size(), 15u);
    EXPECT_GT(lines_with(t, "L1 tile ").size(), 20u);  // the sparks
    g_script_scratch[0] = 31;
    light_kit_frame();
    EXPECT_EQ(o->mode, 3);
    EXPECT_EQ(o->step_frames, 252);
    EXPECT_LE(frames_until_freed(o, 300), 300);
}

TEST_F(LightRings, TheRisingRingSparksUntil41ThenWaitsForTheLastAndShrinksAwayIn16Frames) {
    EffectObject* o = fx_kit_spawn(43);
    o->mode = 0;
    o->x = o->z = 16 * CELL;
    o->height = 0;
    // One frame to start and 24 to rise by 128 each, which gives the 24 x 128 = 3072 checked in
    // screen_y.
    for (int f = 0; f < 25; f++) light_kit_frame();
    ASSERT_EQ(o->mode, 2);
    EXPECT_EQ(o->screen_y, 24 * 128);
    for (int f = 0; f < 200; f++) light_kit_frame();
    EXPECT_EQ(o->mode, 2);
    // Full strength whatever the timer: from 32 (36 on odd frames) up by 4 a segment to 48 (52).
    EXPECT_EQ(brightest_quad_grey(rows()), (g_frame_counter & 1) ? 52 : 48);
    EXPECT_EQ(trace_count(rows(), "gouraud_quad"), 16);
    g_script_scratch[0] = 41;
    light_kit_frame();
    ASSERT_EQ(o->mode, 3);
    // Counted after the cue's own frame, so that from here on each frame can have at most as many
    // sparks as the one before.
    int sparks_before = static_cast<int>(lines_with(rows(), " tile ").size());
    int waited = 0;
    while (o->mode == 3 && waited < 300) {
        light_kit_frame();
        waited++;
        const int sparks = static_cast<int>(lines_with(rows(), " tile ").size());
        EXPECT_LE(sparks, sparks_before);  // none spawned
        sparks_before = sparks;
    }
    // The loop stops when mode 3 is left, so no spark may remain by the time the ring begins to
    // shrink.
    EXPECT_EQ(sparks_before, 0);
    EXPECT_EQ(frames_until_freed(o, 40), 16);
    EXPECT_EQ(o->screen_x, 0);
}

TEST_F(LightRings, TheColumnStarts70RingsOver560FramesFourDrawnAtATime) {
    ObjectHead& leader = g_party_actors[0].head;
    leader.x = leader.z = 16 * CELL;
    EffectObject* o = fx_kit_spawn(61);
    o->mode = 0;
    // One frame to start and 60 before the rings begin.
    for (int f = 0; f < 61; f++) light_kit_frame();
    ASSERT_EQ(o->mode, 2);
    int ring_frames = 0, most = 0, glow_frames = 0;
    for (int f = 0; f < 2000 && o->flags; f++) {
        light_kit_frame();
        const int quads = trace_count(g_fx_kit.last_trace, "gouraud_quad");
        // A ring is 64 quads, so a remainder would mean a ring drawn in part.
        EXPECT_EQ(quads % 64, 0);
        ring_frames += quads / 64;
        most = std::max(most, quads / 64);
        // The glow is told from the rings by its 32 triangles; the comparison adds 1 for each
        // frame that has it.
        glow_frames += trace_count(g_fx_kit.last_trace, "gouraud_triangle") == 32;
    }
    EXPECT_EQ(o->flags, 0);
    // Each of the 70 rings is drawn for 32 frames. With a start every 560 / 70 = 8 frames, 32 / 8
    // = 4 of them overlap, the most checked next.
    EXPECT_EQ(ring_frames, 70 * 32);
    EXPECT_EQ(most, 4);
    EXPECT_GE(glow_frames, 560);
}

}  // namespace
