// The light gate (kind 41), spiral trails (47), dark fan (51), flash disc (57), falling ribbons
// (59), electric fence (62), flash beam (63), vortex (64) and the fixed light pillar (66, 90),
// through the real pool on dirty slots.
#include "effects/scene_visuals/scene_fixture.h"

#include <cmath>
#include <map>

#include "core/data/mode_state.h"
#include "areas/a046_079/area_075_079.h"
#include "effects/beams/beams.h"
#include "field/map/map.h"
#include "support/builders/sound_bank_builder.h"

namespace {

using Beams = SceneVisuals;

EffectObject* spawn_at(uint8_t kind, int32_t x = 16 * CELL, int32_t z = 16 * CELL, int32_t height = 0) {
    EffectObject* o = fx_kit_spawn(kind);
    o->mode = 0;
    o->x = x;
    o->z = z;
    o->height = height;
    return o;
}

// Frames spent in each state byte (as the frame began) until the object is freed.
std::map<int, int> frames_per_state(const EffectObject* o, int limit) {
    std::map<int, int> frames;
    for (int f = 0; f < limit && o->flags; f++) {
        frames[o->mode]++;
        light_kit_frame();
    }
    return frames;
}

TEST_F(Beams, TheLightGateRunsItsFourStatesFor8_64_4And32FramesAndFreesItself) {
    EffectObject* o = spawn_at(41);
    light_kit_frame();
    EXPECT_EQ(fx_gate_far_square(*o).x, 86 * CELL + CELL / 2);
    // Opening: the far square slides a cell a frame and its edge lines grow.
    light_kit_frame();
    EXPECT_EQ(fx_gate_far_square(*o).x, 87 * CELL + CELL / 2);
    EXPECT_EQ(o->x, 0x6000);  // half width in the x word
    EXPECT_EQ(trace_count(g_fx_kit.last_trace, "gouraud_line"), GATE_LINE_COUNT);
    EXPECT_EQ(trace_count(g_fx_kit.last_trace, "gouraud_quad"), 5);
    const std::map<int, int> frames = frames_per_state(o, 200);
    EXPECT_EQ(frames, (std::map<int, int>{{1, 7}, {2, 64}, {3, 4}, {4, 32}}));
    EXPECT_EQ(o->flags, 0);
    // The last state draws the box alone.
    EXPECT_EQ(trace_count(g_fx_kit.last_trace, "gouraud_line"), 0);
    EXPECT_EQ(trace_count(g_fx_kit.last_trace, "gouraud_quad"), 5);
}

TEST_F(Beams, TheSpiralTrailsShrinkToTheirCentreInTheLastOfTheir64FramesSinking16UnitsAFrame) {
    SoundEffectProbe whirl(518);
    EffectObject* o = spawn_at(47);
    light_kit_frame();
    EXPECT_TRUE(whirl.played());
    const FxTrail* t = reinterpret_cast<const FxTrail*>(fx_effect_scratch());
    EXPECT_EQ(t[0].radius, 0x20000);
    for (int f = 1; f <= 64; f++) {
        light_kit_frame();
        for (int i = 0; i < TRAIL_COUNT; i++) {
            ASSERT_EQ(t[i].radius, 0x20000 - 2048 * f);
            ASSERT_EQ(t[i].height / 256, 0xB0000 / 256 - 16 * f);
        }
        if (f < 64) {
            ASSERT_NE(o->flags, 0);
        }
    }
    EXPECT_EQ(t[0].radius, 0);
    EXPECT_EQ(o->flags, 0);
    // Three trails of 31 lines, each after its draw mode; the newest end in full red.
    const std::vector<std::string> lines = trace_only(g_fx_kit.last_trace, "gouraud_line");
    EXPECT_EQ(lines.size(), 93u);
    EXPECT_EQ(trace_count(g_fx_kit.last_trace, "draw_mode"), 3);
    EXPECT_NE(lines[0].find("rgb=255,0,0"), std::string::npos) << lines[0];
}

TEST_F(Beams, TheDarkFanSpreadsForTenFramesAndEndsWithItsSound) {
    SoundEffectProbe end(525);
    EffectObject* o = spawn_at(51);
    const int frames = frames_until_freed(o, 40);
    EXPECT_EQ(frames, 11);
    EXPECT_TRUE(end.played());
    // 16 subtracted triangles by map row, each after its own draw mode.
    EXPECT_EQ(trace_count(rows(), "flat_triangle"), 16);
    EXPECT_EQ(trace_count(rows(), "draw_mode"), 16);
}

// The radius of the flash disc in the last frame: the first rim vertex's distance from the centre.
float disc_radius(const std::vector<std::string>& trace) {
    const std::vector<std::string> t = trace_only(trace, "gouraud_triangle");
    if (t.empty()) return -1;
    const std::vector<TracedVertex> v = traced_vertices(t[0]);
    return std::hypot(v[1].x - v[0].x, v[1].y - v[0].y);
}

TEST_F(Beams, TheFlashDiscGrowsTo30AndBackAtItsScreenPoint) {
    SoundEffectProbe flash(526);
    EffectObject* o = spawn_at(57);
    o->screen_x = 100;
    o->screen_y = 80;
    std::vector<float> radii;
    for (int f = 0; f < 100 && o->flags; f++) {
        light_kit_frame();
        radii.push_back(disc_radius(g_fx_kit.last_trace));
    }
    EXPECT_TRUE(flash.played());
    ASSERT_EQ(radii.size(), 1u + 30 + 31);
    EXPECT_EQ(radii[0], -1);
    for (int r = 0; r < 30; r++) EXPECT_NEAR(radii[1 + r], r, 0.01) << r;
    for (int r = 30; r >= 0; r--) EXPECT_NEAR(radii[31 + 30 - r], r, 0.01) << r;
    const std::vector<TracedVertex> v = traced_vertices(trace_only(g_fx_kit.last_trace, "gouraud_triangle")[0]);
    EXPECT_EQ(v[0].x, 100);
    EXPECT_EQ(v[0].y, 80);
}

// The first ribbon quad's brightness at its head (its first vertex's grey).
int ribbon_head_level(const std::vector<std::string>& trace) {
    const std::vector<std::string> q = trace_only(trace, "gouraud_quad");
    if (q.empty()) return -1;
    unsigned r = 0, g = 0, b = 0;
    std::sscanf(q[0].c_str() + q[0].find("rgb="), "rgb=%u,%u,%u", &r, &g, &b);
    return static_cast<int>(r);
}

TEST_F(Beams, TheFallingRibbonsShineFor128FramesThenFadeOver32) {
    EffectObject* o = spawn_at(59);
    light_kit_frame();
    std::vector<int> levels;
    for (int f = 0; f < 200 && o->flags; f++) {
        light_kit_frame();
        levels.push_back(ribbon_head_level(g_fx_kit.last_trace));
    }
    ASSERT_EQ(levels.size(), 128u + 32);
    EXPECT_EQ(levels[0], 0);
    EXPECT_EQ(levels[127], 128);
    for (int f = 0; f < 32; f++) EXPECT_EQ(levels[128 + f], std::max(128 - 8 * f, 0)) << f;
    // Each ribbon is 32 quads; a ribbon widens from a point at its head.
    EXPECT_EQ(trace_count(g_fx_kit.last_trace, "gouraud_quad"), 3 * 32);
    const std::vector<TracedVertex> head = traced_vertices(trace_only(g_fx_kit.last_trace, "gouraud_quad")[0]);
    EXPECT_EQ(head[0].x, head[1].x);
    EXPECT_EQ(head[0].y, head[1].y);
    EXPECT_NE(head[2].x, head[3].x);
}

// Left-over bytes can put a ribbon at the edge of the 32-bit range, where one segment's ends
// lie a whole word apart once wrapped; its length must still be measured without overflow.
TEST_F(Beams, ARibbonAtTheEdgeOfTheWordRangeIsDrawnWhole) {
    EffectObject* o = spawn_at(59);
    light_kit_frame();
    ASSERT_TRUE(o->flags);
    auto* ribbon = reinterpret_cast<FxFallingRibbon*>(fx_effect_scratch());
    ribbon->x = INT32_MAX - 3000, ribbon->z = INT32_MIN + 3000;
    ribbon->angle = 0, ribbon->radius = 0;
    light_kit_frame();
    EXPECT_EQ(trace_count(g_fx_kit.last_trace, "gouraud_quad"), 3 * 32);
}

TEST_F(Beams, TheFencePlaysItsSoundInEveryFrameOfAPendingAreaChangeAfterOneFrameWithout) {
    SoundEffectProbe buzz(521);
    EffectObject* o = spawn_at(62);
    // A change already pending as it starts is not the fence's to sound.
    const auto frames_buzzing = [&](uint8_t request, int frames) {
        g_mode_request = request;
        int buzzing = 0;
        for (int f = 0; f < frames; f++) {
            buzz.clear();
            light_kit_frame();
            buzzing += buzz.played();
        }
        return buzzing;
    };
    EXPECT_EQ(frames_buzzing(REQUEST_AREA_CHANGE, 3), 0);
    EXPECT_EQ(o->x, 49 * CELL + CELL / 2);
    // Four jagged lines of 16 segments, each a line and two glow quads.
    EXPECT_EQ(trace_count(g_fx_kit.last_trace, "flat_line"), 64);
    EXPECT_EQ(trace_count(g_fx_kit.last_trace, "gouraud_quad"), 128);
    EXPECT_EQ(frames_buzzing(0, 1), 0);
    EXPECT_EQ(frames_buzzing(REQUEST_AREA_CHANGE, 3), 3);
    g_mode_request = 0;
}

TEST_F(Beams, TheFlashBeamDrawsItsFansAndGlowInYellowWithoutACoreLineForOneFrame) {
    EffectObject* o = spawn_at(63);
    o->velocity_x = 14 * CELL, o->velocity_z = 16 * CELL, o->vertical_velocity = 0;
    o->carrier = 18 * CELL, o->carrier_offset = 16 * CELL, o->work_word = 0;
    light_kit_frame();
    const std::vector<std::string> t = g_fx_kit.last_trace;
    EXPECT_EQ(trace_count(t, "flat_line"), 0);
    EXPECT_EQ(trace_count(t, "gouraud_triangle"), 16);
    EXPECT_EQ(trace_count(t, "gouraud_quad"), 2);
    EXPECT_NE(trace_only(t, "gouraud_quad")[0].find("L1 gouraud_quad semi rgb=128,128,0"), std::string::npos);
    light_kit_frame();
    EXPECT_EQ(o->flags, 0);
}

TEST_F(Beams, TheVortexStopsAtOnceWithSparksStillFlyingWhenTheScriptSays25) {
    EffectObject* o = spawn_at(64);
    for (int f = 0; f < 10; f++) light_kit_frame();
    EXPECT_EQ(o->screen_x, 9 * 64);
    for (int f = 0; f < 10; f++) light_kit_frame();
    EXPECT_EQ(o->screen_x, 1024);
    EXPECT_EQ(trace_count(g_fx_kit.last_trace, "gouraud_triangle"), 32);
    // Sparks stream from the centre; the ones seen lie inside the disc.
    const std::vector<std::string> tiles = trace_only(g_fx_kit.last_trace, "tile1");
    EXPECT_FALSE(tiles.empty());
    const FxVortexSpark* s = reinterpret_cast<const FxVortexSpark*>(fx_effect_scratch());
    int flying = 0;
    for (int i = 0; i < VORTEX_SPARKS; i++) flying += s[i].active;
    EXPECT_GT(flying, 0);
    g_script_scratch[0] = 25;
    light_kit_frame();
    EXPECT_TRUE(g_fx_kit.last_trace.empty());
    light_kit_frame();
    EXPECT_EQ(o->flags, 0);
}

TEST_F(Beams, TheFixedPillarStandsOnTheGroundOfCell10_99WhereverItWasPlaced) {
    FieldMapBuilder map(16, 104);
    map.flat(10, 99, 24);
    fx_kit_load_map(map);
    const int16_t ground = fld_ground_height(10 * CELL, 99 * CELL);
    ASSERT_NE(ground, 0);
    for (const uint8_t kind : {66, 90}) {
        SCOPED_TRACE(kind);
        EffectObject* o = fx_kit_place(kind);
        o->x = 3 * CELL, o->z = 7 * CELL, o->height = 0x7777;
        light_kit_frame();
        light_kit_frame();
        EXPECT_EQ(o->x, 10 * CELL);
        EXPECT_EQ(o->z, 99 * CELL);
        EXPECT_EQ(o->height >> 16, ground);
        EXPECT_NE(o->flags, 0);
        fld_clear_effect(static_cast<uint8_t>(o - g_effect_objects));
    }
}

}  // namespace

namespace {

using Strip = SceneVisuals;

// The band's u at vertex 0 in the last frame's map rows.
int strip_u(const std::vector<std::string>& rows) {
    const std::vector<std::string> q = trace_only(rows, "textured_quad");
    if (q.empty()) return -1;
    return static_cast<int>(traced_vertices(q[0])[0].u);
}

TEST_F(Strip, VelXMovesThePatternByItsLowByteAndIsClearedEitherWay) {
    EffectObject* o = fx_kit_place(91, 1);
    o->x = 20 * CELL, o->z = 16 * CELL, o->height = 0;
    light_kit_frame();
    EXPECT_EQ(g_contest_state.gauge_slots[1], o - g_effect_objects);
    light_kit_frame();
    EXPECT_EQ(strip_u(rows()), 0);  // 128 & 7
    // Window, band, whole page again, all in the object's row plus one.
    const std::vector<std::string> r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NE(r[0].find("texture_window"), std::string::npos) << r[0];
    EXPECT_NE(r[1].find("textured_quad rgb=128,128,128"), std::string::npos) << r[1];
    EXPECT_NE(r[2].find("texture_window"), std::string::npos) << r[2];
    struct Case {
        int32_t vel_x;
        int u;
    };
    for (const Case c : {Case{-1, 7}, Case{-256, 7}, Case{-1, 6}, Case{0x102, 0}}) {
        SCOPED_TRACE(c.vel_x);
        o->velocity_x = c.vel_x;
        light_kit_frame();
        EXPECT_EQ(strip_u(rows()), c.u);
        EXPECT_EQ(o->velocity_x, 0);
    }
    fld_clear_effect(static_cast<uint8_t>(o - g_effect_objects));
    g_contest_state.gauge_slots[1] = 255;
}

TEST_F(Strip, AFadingStripReachesZeroIn64FramesAt34HalfCellsAndEmptiesItsRegistryEntry) {
    EffectObject* o = fx_kit_place(91, 0);
    o->x = 26 * CELL + CELL / 2, o->z = 16 * CELL, o->height = 0;
    light_kit_frame();
    const auto slot = static_cast<uint8_t>(o - g_effect_objects);
    ASSERT_EQ(g_contest_state.gauge_slots[0], slot);
    o->mode = 2;
    int frames = 0;
    while (o->flags && frames < 100) {
        light_kit_frame();
        frames++;
    }
    EXPECT_EQ(frames, 64);
    EXPECT_EQ(o->kind, 34);
    const std::vector<std::string> q = trace_only(rows(), "textured_quad");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NE(q[0].find("textured_quad semi rgb=0,0,0"), std::string::npos) << q[0];
    EXPECT_EQ(g_contest_state.gauge_slots[0], 255);
}

}  // namespace
