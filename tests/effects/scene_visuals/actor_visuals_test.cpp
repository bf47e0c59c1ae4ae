// The ray and strip onto extra actors' model points (kinds 1, 16), the line chains (8), the star
// sigil (9) and the glow puffs (11), run through the real pool on dirty slots.
#include "scene_fixture.h"

#include <cmath>

#include "core/media/camera.h"
#include "effects/fx_draw.h"
#include "field/field.h"
#include "platform/frame_loop.h"
#include "support/builders/sound_bank_builder.h"

namespace {

using ActorVisuals = SceneVisuals;

VertXYZ projected(int32_t x, int32_t z, int32_t height) {
    sys_load_camera_view();
    return fx_project_point(x, z, height);
}

TEST_F(ActorVisuals, TheRayFallsFromTheTopOntoTheRaisedPointWithItsTextureScrollingUnderTheNarrowMask) {
    extra(2, 16 * CELL, 17 * CELL, 40 * CELL);
    EffectObject* o = fx_kit_spawn(1);
    o->mode = 0;
    o->carrier = 2;
    o->carrier_offset = 1;  // 100 model units up
    g_frame_counter = 0x2B;  // the next frame is 0x2C: (0x2C >> 2) is 11, 11 & 0x15 is 1
    light_kit_frame();
    EXPECT_EQ(o->mode, 1);
    light_kit_frame();
    ASSERT_EQ(o->mode, 1);
    g_frame_counter = 0x2B;
    light_kit_frame();
    const std::vector<std::string> r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NE(r[0].find("texture_window window=0,240,16,16"), std::string::npos) << r[0];
    EXPECT_NE(r[2].find("texture_window window=0,0,256,256"), std::string::npos) << r[2];
    ASSERT_NE(r[1].find("textured_quad raw rgb=128,128,128"), std::string::npos) << r[1];
    const VertXYZ p = projected(16 * CELL, 17 * CELL, (40 + 200) * CELL);
    const std::vector<TracedVertex> v = traced_vertices(r[1]);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].y, 0);
    EXPECT_NEAR(v[2].y, p.y, 0.01);
    EXPECT_NEAR(v[1].x - v[0].x, 16, 0.01);
    EXPECT_NEAR(v[2].x, p.x - 8, 0.01);
    EXPECT_EQ(v[0].v, 1u);
    EXPECT_EQ(v[2].v, (1u + static_cast<unsigned>(fx_screen_int(p.y))) & 255);
    EXPECT_EQ(v[1].u, 16u);
    // The object follows the actor and never ends by itself.
    EXPECT_EQ(o->height, 40 * CELL);
    for (int f = 0; f < 300; f++) light_kit_frame();
    EXPECT_EQ(o->flags, 1);
}

TEST_F(ActorVisuals, ARayFromLeftoverBytesStaysInsideTheFourActorsAndAnUnlistedPointDrawsNothing) {
    extra(1, 12 * CELL, 12 * CELL, 8 * CELL);
    EffectObject* o = fx_kit_spawn(1);
    o->mode = 0;  // work0 and work1 as the last object left them: 0xCDCDCDCD
    light_kit_frame();
    light_kit_frame();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(o->x, 12 * CELL);  // actor 0xCD modulo 4
    EXPECT_EQ(o->height, 8 * CELL);
    o->carrier_offset = 4;       // one past the area's four points
    light_kit_frame();
    EXPECT_TRUE(rows().empty());
    o->carrier_offset = 3;
    light_kit_frame();
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(ActorVisuals, TheStripRunsBetweenTwoActorsPointsLinkedAtTheFirst) {
    extra(0, 14 * CELL, 16 * CELL, 0);
    extra(3, 18 * CELL, 18 * CELL, 64 * CELL);
    EffectObject* o = fx_kit_spawn(16);
    o->velocity_x = 0;
    o->velocity_z = 2;
    o->carrier = 3;
    o->carrier_offset = 1;
    g_frame_counter = 0x2B;
    light_kit_frame();
    const std::vector<std::string> r = rows();
    ASSERT_EQ(r.size(), 3u);
    const VertXYZ a = projected(14 * CELL + 16 * 512, 16 * CELL, -80 * CELL);
    const VertXYZ b = projected(18 * CELL, 18 * CELL, (64 + 200) * CELL);
    const std::vector<TracedVertex> v = traced_vertices(r[1]);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].x, a.x - 8, 0.01);
    EXPECT_NEAR(v[0].y, a.y, 0.01);
    EXPECT_NEAR(v[3].x, b.x + 8, 0.01);
    EXPECT_NEAR(v[3].y, b.y, 0.01);
    EXPECT_EQ(v[2].v, (1u + static_cast<unsigned>(std::abs(fx_screen_int(b.y) - fx_screen_int(a.y)))) & 255);
    o->velocity_x = 4;  // no fifth actor
    light_kit_frame();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(o->flags, 1);
}

TEST_F(ActorVisuals, TheChainsReachTheActorInHalfCellsGrowASecondOnTwoAndEndOnFour) {
    g_field_actors[3].head.z = 18 * CELL;
    g_field_actors[3].head.height = 16 * CELL;
    EffectObject* o = fx_kit_spawn(8);
    o->mode = 0;
    o->kind = 3;
    light_kit_frame();
    EXPECT_EQ(o->layer, 5);
    light_kit_frame();
    std::vector<std::string> lines = trace_only(g_fx_kit.last_trace, "flat_line");
    // 15.5 to 18 cells: five half-cell segments, the last ending raised at the actor.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines_with(lines, "L5 flat_line rgb=192,192,192").size(), 5u);
    const VertXYZ end = projected(11 * CELL, 18 * CELL, 16 * CELL);
    const std::vector<TracedVertex> last = traced_vertices(lines[4]);
    EXPECT_NEAR(last[1].y, end.y, 0.01);
    g_script_scratch[2] = '2';
    light_kit_frame();
    light_kit_frame();
    lines = trace_only(g_fx_kit.last_trace, "flat_line");
    EXPECT_EQ(lines.size(), 8u);  // and 19.5 back to 18: three more
    EXPECT_EQ(lines_with(lines, "rgb=48,48,48").size(), 3u);
    g_script_scratch[2] = '4';
    EXPECT_EQ(frames_until_freed(o, 3), 2);
}

TEST_F(ActorVisuals, TheSigilSoundsOnItsChimesAndEndsAndSpinsItsDiscFor120Frames) {
    SoundEffectProbe chime(526);
    EffectObject* o = fx_kit_spawn(9);
    o->mode = 0;
    g_script_scratch[0] = 6;
    int chimes = 0, frames = 0;
    while (o->mode != 9 && frames < 200) {
        const uint8_t ray = o->mode;
        light_kit_frame();
        frames++;
        chimes += chime.played();
        chime.clear();
        if (ray == 4) {
            // D's turn: A to C drawn whole, D at its length, all semi-transparent on layer 1.
            EXPECT_EQ(lines_with(trace_only(g_fx_kit.last_trace, "gouraud_triangle"), "L1 gouraud_triangle semi")
                          .size(),
                      4u);
        }
    }
    // Start, ray B at 32, rays E, F and H at 16 and the ends of A to G.
    EXPECT_EQ(chimes, 12);
    EXPECT_EQ(frames, 1 + 12 + 10 + 6 + 12 * 5);
    EXPECT_EQ(g_script_scratch[0], 7);
    EXPECT_EQ(o->carrier_offset, 160);
    light_kit_frame();
    EXPECT_EQ(trace_count(g_fx_kit.last_trace, "gouraud_triangle"), 24);
    EXPECT_EQ(frames_until_freed(o, 200), 120);
}

TEST_F(ActorVisuals, ThePuffsFadeOnTheirMotionsAndAreDrawnOnlyWhileTheFieldIsDrawn) {
    struct Case {
        uint8_t motion;
        int frames;  // until freed
    };
    for (const Case c : {Case{1, 66}, Case{2, 34}, Case{3, 35}}) {
        SCOPED_TRACE(c.motion);
        SetUp();
        ObjectHead& a = extra(0, 16 * CELL, 16 * CELL, 0);
        a.screen_x = 100;
        a.screen_y = 150;
        EffectObject* o = fx_kit_spawn(11);
        o->mode = 0;
        o->behaviour_flags = c.motion;
        o->carrier_offset = 1;
        light_kit_frame();
        std::vector<std::string> q = trace_only(g_fx_kit.last_trace, "textured_quad");
        ASSERT_EQ(q.size(), 1u);
        EXPECT_NE(q[0].find("L3 textured_quad semi rgb=128,128,128"), std::string::npos) << q[0];
        const std::vector<TracedVertex> v = traced_vertices(q[0]);
        EXPECT_EQ(v[0].x, 112 - 16);
        EXPECT_EQ(v[0].y, 94 - 16);
        EXPECT_EQ(v[3].v, 80u);
        g_field_draw_flags = 0;
        light_kit_frame();
        EXPECT_EQ(trace_count(g_fx_kit.last_trace, "textured_quad"), 0);
        g_field_draw_flags = 0x1F;
        if (c.motion == 3) {
            light_kit_frame();
            // Raised from the model point 32 height units a frame.
            EXPECT_EQ(o->height, (200 + 32) * CELL);
            const VertXYZ p = projected(16 * CELL, 16 * CELL, o->height);
            EXPECT_NEAR(o->float_screen_y, p.y, 0.01);
        }
        EXPECT_EQ(frames_until_freed(o, 100) + (c.motion == 3 ? 3 : 2), c.frames);
    }
}

}  // namespace
