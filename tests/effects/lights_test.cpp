// The light helpers and the scene-light kinds (73, 82, 128): the ribbon's directions and what it
// draws, the orbs' life and sounds, rays feeding the light column, the ring trail and the dome,
// and the story scene's schedule run through the real pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "core/media/palettes.h"
#include "effects/effects.h"
#include "effects/fx_draw_lights.h"
#include "effects/lights/lights.h"
#include "field/actors/view.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "support/builders/sound_bank_builder.h"
#include "support/doubles/area_code_doubles.h"
#include "support/kits/effects_kit.h"
#include "support/kits/light_kit.h"
#include "support/kits/packet_trace.h"

namespace {

constexpr uint8_t KIND_SCENE_LIGHTS = 73;
constexpr uint8_t KIND_ORB_RIBBON = 82;
constexpr uint8_t KIND_RIBBON_FLIGHT = 128;
constexpr int32_t CELL = 0x10000;

class Lights : public ::testing::Test {
protected:
    void SetUp() override {
        light_kit_reset();
        fx_kit_load_map(FieldMapBuilder(64, 80));
        g_fx_ring_trail_current = nullptr;
        g_fx_light_column_current = nullptr;
    }
    std::vector<std::string> frame() { return light_kit_frame(); }
};

// The packets `draw` commits, traced from a cleared table.
std::vector<std::string> trace_of(const std::function<void()>& draw) {
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    draw();
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}

EffectObject* scene_light(uint8_t sub_kind, int32_t x, int32_t z) {
    EffectObject* o = fx_kit_spawn(KIND_SCENE_LIGHTS);
    o->mode = sub_kind;
    o->state = 0;
    o->x = x;
    o->z = z;
    return o;
}

// The corners of a traced Gouraud quad: the head's grey, then (x, y, depth, grey) of each.
struct TracedQuad {
    float x[4], y[4], z[4];
    int grey[4];
};
TracedQuad parse_quad(const std::string& line) {
    TracedQuad q{};
    int g = 0, b = 0;
    const int n = std::sscanf(line.c_str(),
                              "L%*d gouraud_quad semi rgb=%d,%*d,%*d (%f,%f,%f) (%f,%f,%f rgb=%d,%d,%d) "
                              "(%f,%f,%f rgb=%d,%*d,%*d) (%f,%f,%f rgb=%d,%*d,%*d)",
                              &q.grey[0], &q.x[0], &q.y[0], &q.z[0], &q.x[1], &q.y[1], &q.z[1], &q.grey[1], &g, &b,
                              &q.x[2], &q.y[2], &q.z[2], &q.grey[2], &q.x[3], &q.y[3], &q.z[3], &q.grey[3]);
    EXPECT_EQ(n, 18) << line;
    return q;
}

// ---------------------------------------------------------------------------------------------
// Ribbon

TEST(LightHelpers, TheMidAngleGoesTheShortWayRound) {
    struct Case {
        uint16_t a, b, mid;
    };
    for (const Case& c : {Case{4000, 100, 4098}, Case{100, 4000, 4098}, Case{100, 300, 200}, Case{300, 100, 200},
                          Case{0, 2048, 3072}, Case{0, 2047, 1023}, Case{4096 + 100, 300, 200}})
        EXPECT_EQ(fx_mid_angle(c.a, c.b), c.mid) << c.a << " " << c.b;
}

// The head at each point in turn, the last one the head's.
void fly_ribbon(FxRibbon& r, EffectObject& o, const std::vector<std::pair<int32_t, int32_t>>& points) {
    g_current_object = &o;
    for (const auto& [x, z] : points) {
        o.x = x;
        o.z = z;
        fx_update_ribbon(r);
    }
}

TEST_F(Lights, ARibbonOnOnePointHasDirectionZeroAndDrawsOnlyItsCaps) {
    EffectObject& o = *fx_kit_spawn(KIND_SCENE_LIGHTS);
    o.height = 0;
    FxRibbon r{};
    r.width = 192;
    // Nodes left elsewhere by a last use are all overtaken after 32 updates.
    fly_ribbon(r, o, std::vector<std::pair<int32_t, int32_t>>(FX_RIBBON_NODES, {8 * CELL, 9 * CELL}));
    fly_ribbon(r, o, std::vector<std::pair<int32_t, int32_t>>(FX_RIBBON_NODES, {16 * CELL, 16 * CELL}));
    for (int i = 0; i < FX_RIBBON_NODES - 1; i++) EXPECT_EQ(r.segment_directions[i], 0) << i;
    for (const FxRibbonNode& n : r.nodes) EXPECT_EQ(n.direction, 0);
    sys_load_camera_view();
    const std::vector<std::string> t = trace_of([&] { fx_draw_ribbon(r); });
    EXPECT_EQ(trace_count(t, "gouraud_quad"), 0);
    EXPECT_EQ(trace_count(t, "gouraud_triangle"), 16);  // two half discs
    EXPECT_EQ(trace_count(t, "draw_mode"), 1);
}

TEST_F(Lights, ASegmentWithoutDirectionBorrowsTheNextAndTheBandDimsBy4PerDrawnSegment) {
    EffectObject& o = *fx_kit_spawn(KIND_SCENE_LIGHTS);
    o.height = 0;
    FxRibbon r{};
    r.width = 192;
    // Tail to head: 29 nodes on C, one on B, the head and node 1 both on A; B lies a cell from A
    // along x, C a cell from B along z.
    const std::pair<int32_t, int32_t> a = {16 * CELL, 16 * CELL}, b = {15 * CELL, 16 * CELL}, c = {15 * CELL, 15 * CELL};
    std::vector<std::pair<int32_t, int32_t>> path(29, c);
    path.push_back(b);
    path.push_back(a);
    path.push_back(a);
    fly_ribbon(r, o, path);
    const uint16_t* seg = r.segment_directions;
    EXPECT_NE(seg[1], seg[2]);
    EXPECT_EQ(seg[0], seg[1]);  // borrowed from the next
    for (int i = 3; i < FX_RIBBON_NODES - 1; i++) EXPECT_EQ(seg[i], seg[0]) << i;  // none later: the first
    EXPECT_EQ(r.nodes[0].direction, seg[0]);
    EXPECT_EQ(r.nodes[2].direction, fx_mid_angle(seg[1], seg[2]));
    EXPECT_EQ(r.nodes[31].direction, seg[30]);
    EXPECT_GT(r.nodes[0].half_width, 0);

    sys_load_camera_view();
    for (const bool depths : {false, true}) {
        SCOPED_TRACE(depths);
        const std::vector<std::string> t = trace_of([&] { depths ? fx_draw_ribbon_depth(r) : fx_draw_ribbon(r); });
        const std::vector<std::string> quads = trace_only(t, "gouraud_quad");
        ASSERT_EQ(quads.size(), 4u);  // two drawn segments, each on both sides of the centre line
        const int greys[4][2] = {{128, 124}, {128, 124}, {124, 120}, {124, 120}};
        for (int k = 0; k < 4; k++) {
            const TracedQuad q = parse_quad(quads[k]);
            EXPECT_EQ(q.grey[0], greys[k][0]);
            EXPECT_EQ(q.grey[1], 0);
            EXPECT_EQ(q.grey[2], greys[k][1]);
            EXPECT_EQ(q.grey[3], 0);
            const FxRibbonNode& n0 = r.nodes[k < 2 ? 1 : 2];
            const FxRibbonNode& n1 = r.nodes[k < 2 ? 2 : 3];
            EXPECT_NEAR(q.x[0], n0.screen_x, 0.01f);
            EXPECT_NEAR(q.y[2], n1.screen_y, 0.01f);
            EXPECT_NEAR(q.z[0], depths ? n0.depth : PRIM_DEFAULT_Z, 1e-4f);
            EXPECT_NEAR(q.z[3], depths ? n1.depth : PRIM_DEFAULT_Z, 1e-4f);
            if (k % 2 == 1) {
                // The copy's outer corners lie on the other side of the centre line.
                const TracedQuad p = parse_quad(quads[k - 1]);
                EXPECT_NEAR(p.x[1] + q.x[1], 2 * q.x[0], 1.5f);
                EXPECT_NEAR(p.y[1] + q.y[1], 2 * q.y[0], 1.5f);
            }
        }
        // The tail cap in the last grey.
        const std::vector<std::string> tris = trace_only(t, "gouraud_triangle");
        ASSERT_EQ(tris.size(), 16u);
        EXPECT_NE(tris[0].find("rgb=128,128,128"), std::string::npos) << tris[0];
        EXPECT_NE(tris[15].find("rgb=120,120,120"), std::string::npos) << tris[15];
    }
}

// ---------------------------------------------------------------------------------------------
// Orbs

// Sub-kind 0 to its end; orb 0's brightness in each frame it was in use and the frames run.
struct OrbRun {
    std::vector<int> brightness;
    std::vector<int32_t> height;
    int frames = 0;
    int sounds = 0;
    int last_orb_frame = 0;  // the last frame in which an orb was in use
};
OrbRun run_orb_scatter(uint16_t watched) {
    SoundEffectProbe probe(watched);
    OrbRun run;
    EffectObject* o = scene_light(0, 16 * CELL, 16 * CELL);  // on a dirty slot: no height, no param
    while (o->flags && run.frames < 400) {
        const bool before = g_fx_orbs[0].active;
        g_frame_counter++;
        fx_kit_frame();
        run.frames++;
        run.sounds += probe.played();
        probe.clear();
        if (before || g_fx_orbs[0].active) {
            run.brightness.push_back(g_fx_orbs[0].brightness);
            run.height.push_back(g_fx_orbs[0].height);
        }
        for (const FxOrb& orb : g_fx_orbs)
            if (orb.active) run.last_orb_frame = run.frames;
    }
    return run;
}

TEST_F(Lights, OrbsGlowHoldRiseAndVanishWithEachSoundOncePerBatch) {
    const OrbRun run = run_orb_scatter(512);
    // Glows up in 8 frames to 48, holds 64, rises 32 frames to 240 and is gone.
    ASSERT_EQ(run.brightness.size(), 8u + 64u + 32u);
    for (int f = 0; f < 8; f++) EXPECT_EQ(run.brightness[f], 6 * (f + 1));
    for (int f = 8; f < 72; f++) EXPECT_EQ(run.brightness[f], 48);
    EXPECT_EQ(run.brightness.back(), 240);
    int32_t speed = 0;
    for (size_t f = 72; f < run.height.size(); f++) {
        EXPECT_GT(run.height[f] - run.height[f - 1], speed) << f;  // faster each frame
        speed = run.height[f] - run.height[f - 1];
    }
    EXPECT_FALSE(g_fx_orbs[0].active);
    EXPECT_EQ(run.sounds, 1);
    // The last orb (spawned 56 frames after the first) ends in one frame; the kind a frame later.
    EXPECT_EQ(run.frames, run.last_orb_frame + 2);
    EXPECT_EQ(run.frames, 1 + 56 + 104 + 1);

    SetUp();
    EXPECT_EQ(run_orb_scatter(513).sounds, 1);
}

TEST_F(Lights, FxRunOrbsAnswers1InTheFrameTheLastOrbEnds) {
    g_current_object = fx_kit_spawn(KIND_SCENE_LIGHTS);
    g_current_object->kind = 0;
    fx_clear_orbs();
    // Each call on fresh packet lists, as each frame has them.
    auto run = [] {
        plat_reset_frame_lists();
        return fx_run_orbs();
    };
    EXPECT_EQ(run(), 0);
    fx_spawn_orb_scatter(g_fx_orbs[3]);
    int frames = 0;
    while (run() == 1) frames++;
    EXPECT_EQ(frames, 8 + 64 + 32);
    EXPECT_EQ(fx_find_free_orb(), &g_fx_orbs[0]);
}

// Sub-kinds 6 and 7 together, as the scene starts them: the ring trail both step is advanced and
// drawn twice a frame, and the orbs inside rise without sound 513.
TEST_F(Lights, TheOrbsInsideTheRingRiseSilentlyAndTheTrailRunsTwiceAFrame) {
    for (const uint16_t watched : {513, 512}) {
        SCOPED_TRACE(watched);
        SetUp();
        g_party_actors[0].head.x = 20 * CELL;
        g_party_actors[0].head.z = 18 * CELL;
        SoundEffectProbe probe(watched);
        EffectObject* inner = scene_light(6, 0, 0);
        EffectObject* ring = scene_light(7, 0, 0);
        int sounds = 0, frames = 0, both = 0;
        while ((inner->flags || ring->flags) && frames < 400) {
            const bool two = inner->flags && inner->state == 1 && ring->flags && ring->state == 1;
            const std::vector<std::string> t = frame();
            frames++;
            if (two) {
                EXPECT_EQ(trace_count(t, "gouraud_quad"), 2 * 224);
                both++;
            }
            sounds += probe.played();
            probe.clear();
        }
        EXPECT_EQ(both, 40);
        EXPECT_EQ(inner->flags, 0);
        EXPECT_EQ(g_fx_ring_trail.x, 20 * CELL);  // the leader's point, not the scene's
        EXPECT_EQ(g_fx_ring_trail.height, 0x2000000);
        EXPECT_EQ(sounds, watched == 513 ? 0 : 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Rays, column, ring and dome

TEST_F(Lights, RaysFeedTheColumnTo400ThenItLiftsAway) {
    EffectObject* rays = scene_light(3, 16 * CELL, 16 * CELL);
    EffectObject* column = scene_light(4, 16 * CELL, 16 * CELL);
    frame();  // both first states
    ASSERT_EQ(g_fx_light_column_current, &g_fx_light_column);
    // Starts per 16-frame interval of the 95 feeding frames, counted as rays new in each frame,
    // and the rays in use while they ran (those of the frames before and the new ones).
    std::vector<int> started(6, 0);
    int most = 0;
    for (int f = 0; f < 95; f++) {
        int before = 0, fresh = 0;
        for (const FxRay& r : g_fx_rays) before += r.active;
        frame();
        for (const FxRay& r : g_fx_rays) fresh += r.active && r.timer == 15;
        started[std::min(f / 16, 5)] += fresh;
        most = std::max(most, before + fresh);
    }
    // Every attempt finds a free record: a ray lives 16 frames, so at most 63 are ever in use.
    EXPECT_EQ(started, (std::vector<int>{4, 8, 16, 32, 48, 60}));
    EXPECT_EQ(most, 63);
    EXPECT_EQ(g_fx_light_column.brightness, 2 * 168);
    for (int f = 0; f < 16; f++) frame();
    EXPECT_EQ(g_fx_light_column.brightness, 400);
    EXPECT_EQ(column->state, 3);
    // The column's colours stop at 255; its 32 draw-mode packets and 32 quads go by map row.
    int32_t h = g_fx_light_column.height;
    frame();
    EXPECT_EQ(g_fx_light_column.height - h, 0x1000000);  // 0x100 height units a frame
    EXPECT_EQ(trace_count(g_fx_kit.last_rows, "draw_mode"), 32);
    const std::vector<std::string> quads = trace_only(g_fx_kit.last_rows, "gouraud_quad");
    ASSERT_EQ(quads.size(), 32u);
    int brightest = 0;
    for (const std::string& q : quads) {
        int g0 = 0;
        ASSERT_EQ(std::sscanf(q.c_str(), "R%*d gouraud_quad semi rgb=%d", &g0), 1) << q;
        brightest = std::max(brightest, g0);
    }
    EXPECT_EQ(brightest, 255);
    int frames = 0;
    while (column->flags && frames < 40) {
        frame();
        frames++;
    }
    EXPECT_EQ(column->flags, 0);
    EXPECT_GE(g_fx_light_column.height, 0x10000000);
    EXPECT_EQ(rays->flags, 0);
}

TEST_F(Lights, AFullRayTableSkipsTheSpawn) {
    EffectObject* rays = scene_light(3, 16 * CELL, 16 * CELL);
    frame();
    for (FxRay& r : g_fx_rays) {
        r.active = 1;
        r.timer = 100;
    }
    const uint8_t a = static_cast<uint8_t>(rays->velocity_x);
    for (int f = 0; f < 4; f++) frame();  // one attempt among them (A & 3 = 0)
    for (const FxRay& r : g_fx_rays) EXPECT_EQ(r.timer, 96);
    EXPECT_EQ(rays->velocity_x, a - 4);
}

TEST_F(Lights, TheDomeDraws512QuadsAndTheRingTrail224) {
    g_party_actors[0].head.x = 20 * CELL;
    g_party_actors[0].head.z = 20 * CELL;
    EffectObject* dome = scene_light(8, 0, 0);
    frame();
    std::vector<std::string> t = frame();
    EXPECT_EQ(trace_count(t, "gouraud_quad"), 512);
    EXPECT_EQ(trace_count(t, "draw_mode"), 1);
    EXPECT_EQ(dome->x, 20 * CELL);
    // Every quad of the mesh joins vertices of the sphere, the poles' caps with a repeated one.
    EXPECT_EQ(g_fx_dome_mesh.quads[0][0], g_fx_dome_mesh.quads[0][1]);
    EXPECT_EQ(g_fx_dome_mesh.quads[511][2], 481);
    for (int i = 0; i < 118 && dome->flags; i++) frame();
    EXPECT_NE(dome->flags, 0);
    frame();
    EXPECT_EQ(dome->flags, 0);

    EffectObject* ring = scene_light(5, 20 * CELL, 20 * CELL);
    frame();
    const uint8_t first_rows = g_fx_ring_trail.brightness[7][0];
    t = frame();
    EXPECT_EQ(trace_count(t, "gouraud_quad"), 224);
    EXPECT_EQ(g_fx_ring_trail.tilt, 64);
    int frames = 2;
    while (ring->flags) {
        frame();
        frames++;
    }
    EXPECT_EQ(frames, 41);
    EXPECT_EQ(g_fx_ring_trail.tilt, 64 * 32);
    EXPECT_EQ(g_fx_ring_trail.brightness[7][0], first_rows);  // only row 0 is ever recomputed
}

TEST_F(Lights, ThePaletteBrighteningStepsFromMinus8ToMinus1) {
    // Area 85's row 6 read back: a red of 20 in the backup shows 20 + delta in the image.
    g_clut_backup[6][0] = 20;
    std::vector<int> deltas;
    EffectObject* o = scene_light(1, 0, 0);
    int frames = 0;
    while (o->flags && frames < 400) {
        g_clut_image[6][0] = 0xFFFF;
        frame();
        if (g_clut_image[6][0] != 0xFFFF) deltas.push_back(g_clut_image[6][0] - 20);
        frames++;
    }
    ASSERT_FALSE(deltas.empty());
    EXPECT_EQ(deltas.front(), -8);
    EXPECT_EQ(deltas.back(), -1);
    for (size_t i = 1; i < deltas.size(); i++)
        EXPECT_LE(deltas[i] - deltas[i - 1], 1);
    EXPECT_EQ(frames, 8 * 16);  // the step comes every 16th frame of the counter
}

// ---------------------------------------------------------------------------------------------
// The scene of story module 7 (light_kit_module7_scene) through the kit's pool runner.

TEST_F(Lights, TheModule7SceneRunsToItsEndAlsoWithSpeedsThatPassTheTarget) {
    for (const bool passing : {false, true}) {
        SCOPED_TRACE(passing);
        SetUp();
        g_party_actors[0].head.x = 37 * CELL;
        g_party_actors[0].head.z = 65 * CELL;
        std::vector<int> stuck;
        const int frames = light_kit_module7_scene([] { light_kit_frame(); }, passing, stuck);
        EXPECT_EQ(stuck, std::vector<int>{});
        EXPECT_LT(frames, 1200);
        for (const EffectObject& o : g_effect_objects) EXPECT_EQ(o.flags, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Kind 82

TEST_F(Lights, TheSceneOrbsRiseWithOneSoundAndTheRibbonRunsItsTwoPaths) {
    SoundEffectProbe probe(513);
    EffectObject* orbs = fx_kit_spawn(KIND_ORB_RIBBON);
    orbs->mode = 0;
    orbs->state = 0;
    orbs->x = 16 * CELL;
    orbs->z = 16 * CELL;
    orbs->height = 0;
    int frames = 0, sounds = 0;
    while (orbs->flags && frames < 400) {
        frame();
        frames++;
        sounds += probe.played();
        probe.clear();
    }
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(frames, 1 + 56 + 104 + 1);

    EffectObject* ribbon = fx_kit_spawn(KIND_ORB_RIBBON);
    ribbon->mode = 1;
    ribbon->state = 0;
    frames = 0;
    int drawn = 0;
    std::vector<int32_t> z;
    while (ribbon->flags && frames < 400) {
        const std::vector<std::string> t = frame();
        frames++;
        drawn += trace_count(t, "gouraud_triangle") == 16;
        z.push_back(ribbon->z);
        if (frames == 1) {
            EXPECT_EQ(g_fx_ribbon.nodes[0].x, 0x6B0000);
        }
    }
    EXPECT_EQ(frames, 1 + 32 + 16 + 32 + 128 + 8);
    EXPECT_EQ(drawn, frames);  // the caps in every frame, the last one too
    EXPECT_EQ(z[32], 0x460000 + 32 * CELL);
    EXPECT_EQ(z[32 + 16], 0x760000);  // the jump to the second path
    EXPECT_EQ(z.back(), 0x760000 - 32 * CELL);
    EXPECT_EQ(g_fx_ribbon.width, 0);
}

// ---------------------------------------------------------------------------------------------
// Kind 128

TEST_F(Lights, TheFlightRibbonGrowsOutOfAPointAndDrawsFor70Frames) {
    SoundEffectProbe probe(512);
    EffectObject* o = fx_kit_spawn(KIND_RIBBON_FLIGHT);
    o->mode = 0;
    std::vector<int> quads;  // per frame
    int sounds = 0;
    while (o->flags && quads.size() < 200) {
        const std::vector<std::string> t = frame();
        quads.push_back(trace_count(t, "gouraud_quad") + (trace_count(t, "gouraud_triangle") ? 1000 : 0));
        sounds += probe.played();
        probe.clear();
    }
    ASSERT_EQ(quads.size(), 1u + 70u + 4u + 1u);
    EXPECT_EQ(quads[0], 0);  // the start draws nothing
    for (int f = 1; f <= 70; f++) EXPECT_GE(quads[f], 1000) << f;
    for (size_t f = 71; f < quads.size(); f++) EXPECT_EQ(quads[f], 0) << f;
    // The head leaves the point a cell a frame: one more segment each frame.
    for (int f = 1; f <= 8; f++) EXPECT_EQ(quads[f], 1000 + 2 * (f - 1)) << f;
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(g_fx_flight_ribbon.width, 0);
    EXPECT_EQ(g_fx_flight_ribbon.nodes[0].x, 23 * CELL);
    EXPECT_EQ(g_fx_flight_ribbon.nodes[0].z, 37 * CELL);
}

// ---------------------------------------------------------------------------------------------
// The live-and-kind check

TEST_F(Lights, ASlotKeptByNumberIsReachedOnlyWhileItHoldsThatKind) {
    EffectObject* o = fx_kit_spawn(80);
    const uint8_t slot = static_cast<uint8_t>(o - g_effect_objects);
    EXPECT_EQ(fx_live_effect(slot, 80), o);
    EXPECT_EQ(fx_live_effect(slot, 81), nullptr);
    EXPECT_EQ(fx_live_effect(EFFECT_OBJECT_COUNT, 80), nullptr);
    EXPECT_EQ(fx_live_effect(255, 80), nullptr);
    o->flags = 0;
    EXPECT_EQ(fx_live_effect(slot, 80), nullptr);
    // Its slot taken by another kind since.
    EffectObject* other = fx_kit_spawn(81);
    ASSERT_EQ(other, o);
    EXPECT_EQ(fx_live_effect(slot, 80), nullptr);
}

}  // namespace
