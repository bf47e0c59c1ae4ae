// The rising helices (kinds 116, 147), the upright ring (127), the dark disc (153) and the burst
// behind field actor 2 (120), read from the packets they link by map row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/media/camera.h"
#include "effects/bursts/bursts.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_lights.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/effects_kit.h"
#include "support/kits/light_kit.h"
#include "burst_test_steps.h"

namespace {

using namespace bursts_test;

// Spawns one effect, runs it until it clears its flags, and checks the packets of every frame that
// draws. The map-row packets are in g_fx_kit.last_rows, while light_kit_frame() returns a separate
// list. Expected corners come from projected(), which takes a world point through the current
// camera, so the tests compare screen positions and not only packet counts. The test of kind 120
// also hangs hooks on the kit to read an actor's depth key at two moments of the same frame.
class RingsAndDiscs : public ::testing::Test {
protected:
    void SetUp() override {
        light_kit_reset();
        FieldMapBuilder m(64, 64);
        m.flat(16, 16, 24);
        fx_kit_load_map(m);
        fx_claim_effect_scratch(0);
        std::memset(g_effect_scratch, 0xCD, 4096);
    }
    // The kit is a global that outlives the test, so hooks left in place would go on queueing
    // actor 2 in the tests that follow.
    void TearDown() override {
        g_fx_kit.queue_hook = nullptr;
        g_fx_kit.capture_hook = nullptr;
    }
};

// Loads the camera view on each call, so the result belongs to the camera as it stands then,
// whatever the last frame left loaded.
Point projected(int32_t x, int32_t z, int32_t h) {
    sys_load_camera_view();
    const VertXYZ v = fx_project_point(x, z, h);
    return {v.x, v.y};
}

// ---------------------------------------------------------------------------------------------
// Kinds 116 and 147

TEST_F(RingsAndDiscs, TheHelicesClimbFromTheirRaisedFootAndThinWithoutDrawingTheirLastFrame) {
    struct Case {
        uint8_t kind;
        uint16_t sound;
        int grey;
    };
    for (const Case& c : {Case{116, 519, 128}, Case{147, 520, 192}}) {
        SCOPED_TRACE(c.kind);
        SetUp();
        // Marks a record that belongs to another effect. Kind 147 frees it when it starts; kind
        // 116 has to leave the 9 alone.
        fx_drift_puffs()[3].owner = 9;  // a drifting smoke's puff
        SoundEffectProbe sound(c.sound);
        const int32_t foot = 0x2000000;
        EffectObject* o = spawn_at(c.kind, 16 * CELL, 16 * CELL, foot);
        light_kit_frame();
        EXPECT_TRUE(sound.played());
        EXPECT_EQ(fx_drift_puffs()[3].owner, c.kind == 147 ? 0 : 9);

        std::vector<size_t> steps;
        // Mode 1 is the climb. The quad count is kept for each of its frames, while the geometry
        // is compared in the first one only, where the band is still at the foot.
        for (int f = 0; o->mode == 1; f++) {
            light_kit_frame();
            const std::vector<std::string> q = trace_only(g_fx_kit.last_rows, "textured_quad");
            steps.push_back(q.size());
            if (f > 0) continue;
            // The first edge stands on the foot a sixteenth of a turn back, and so does the lower
            // edge one turn (256 units) up, the band being 256 wide.
            const int32_t a = -512;
            // A full cosine is 4096, and 4096 * 32 = 0x20000, so the helix has a radius of two
            // cells.
            const Point p = projected(16 * CELL + plat_geo_cos(a) * 32, 16 * CELL + plat_geo_sin(a) * 32, foot);
            int on_foot = 0;
            for (const std::string& l : q) {
                const std::vector<Point> v = points_of(l);
                on_foot += std::fabs(v[0].x - p.x) < 0.01 && std::fabs(v[0].y - p.y) < 0.01;
            }
            EXPECT_EQ(on_foot, 2);
            EXPECT_EQ(q[0].find("semi"), std::string::npos);
            EXPECT_EQ(field_of(q[0], "rgb="), c.grey);
            EXPECT_NE(q[0].find("clut=" + hex_word(plat_clut_word(0, 485)) + " tpage=" +
                                hex_word(plat_texture_page_word(1, 0, 448, 256))),
                      std::string::npos);
            EXPECT_NE(q[0].find("uv=31,255) ("), std::string::npos);
        }
        ASSERT_EQ(steps.size(), 64u);
        EXPECT_EQ(steps[0], 32u);
        // From 32 quads to 144 in seven frames fits 16 more a frame; after that the count is at
        // its full height.
        EXPECT_EQ(steps[7], 144u);
        EXPECT_EQ(steps[63], 144u);

        // Thinning: the loop still runs from the foot to 256 above the top, the band 16 narrower
        // each frame down to 16 units, and nothing in the frame it ends.
        int thin = 0;
        while (o->flags) {
            light_kit_frame();
            // Counted before the checks, so the first pass expects 0x1000000 - 0x100000 =
            // 0xF00000. The 15th reaches 0x100000, and the 16th ends the object without narrowing
            // the band again.
            thin++;
            EXPECT_EQ(trace_count(g_fx_kit.last_rows, "textured_quad"), o->flags ? 144 : 0);
            if (o->flags) {
                EXPECT_EQ(fx_band_length(*o), 0x1000000u - 0x100000u * thin);
            }
        }
        EXPECT_EQ(thin, 16);
        EXPECT_EQ(fx_band_length(*o), 0x100000u);
    }
}

// ---------------------------------------------------------------------------------------------
// Kind 127

TEST_F(RingsAndDiscs, TheRingGrowsForFortyFramesInTheUprightPlaneAlongZ) {
    SoundEffectProbe sound(518);
    EffectObject* o = spawn_at(127, 16 * CELL, 20 * CELL, 0x4000000);
    light_kit_frame();
    EXPECT_TRUE(sound.played());
    int frames = 0;
    std::vector<std::string> last;
    while (o->flags) {
        const std::vector<std::string> t = light_kit_frame();
        // Frames that link nothing to the map rows are not counted, so the 40 are drawn frames and
        // not the object's whole life.
        if (!g_fx_kit.last_rows.empty()) {
            frames++;
            EXPECT_EQ(trace_count(g_fx_kit.last_rows, "gouraud_quad"), 32);
            EXPECT_EQ(trace_count(g_fx_kit.last_rows, "draw_mode"), 32);
            // The returned list holds a single draw-mode packet of its own, apart from the 32
            // among the map rows.
            EXPECT_EQ(trace_count(t, "draw_mode"), 1);
            last = trace_only(g_fx_kit.last_rows, "gouraud_quad");
        }
    }
    EXPECT_EQ(frames, 40);
    // Angle 0 of the last frame: inner edge 2496 units out along z, lit; the outer one cell on, dark.
    const std::vector<Point> v = points_of(last[31]);
    // 4096 * 2496 >> 4 is 0x9C000, or 9.75 cells; the outer edge below comes to 0xAC000, 10.75
    // cells.
    const Point inner = projected(16 * CELL, 20 * CELL + (4096 * 2496 >> 4), 0x4000000);
    const Point outer = projected(16 * CELL, 20 * CELL + (4096 * 2752 >> 4), 0x4000000);
    EXPECT_NEAR(v[2].x, inner.x, 0.01);
    EXPECT_NEAR(v[2].y, inner.y, 0.01);
    EXPECT_NEAR(v[3].y, outer.y, 0.01);
    EXPECT_NE(last[31].find("rgb=128,128,128"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Kind 153

TEST_F(RingsAndDiscs, TheDarkDiscLiesACellBeforeTheObjectOnTheGroundThereAndEndsWithItsSound) {
    SoundEffectProbe sound(527);
    const int32_t ground = fx_ground_word(16 * CELL, 16 * CELL);
    // With ground at 0, a vertical_velocity that was never set could pass the check below.
    ASSERT_NE(ground, 0);
    EffectObject* o = spawn_at(153, 17 * CELL, 17 * CELL, 0x6000000);  // high above its own ground
    light_kit_frame();
    // The disc does not move, and its velocity fields hold its centre instead: x, z and the ground
    // height there. Code that treats them as speeds would throw the object across the map.
    EXPECT_EQ(o->velocity_x, 16 * CELL);
    EXPECT_EQ(o->velocity_z, 16 * CELL);
    EXPECT_EQ(o->vertical_velocity, ground);
    const Point centre = projected(16 * CELL, 16 * CELL, ground);
    int frames = 0;
    while (o->flags) {
        // Cleared before every frame, so played() speaks for this frame alone and the sound is
        // pinned to the tenth drawn one.
        sound.clear();
        light_kit_frame();
        if (g_fx_kit.last_rows.empty()) continue;
        frames++;
        const std::vector<std::string> tri = trace_only(g_fx_kit.last_rows, "flat_triangle");
        ASSERT_EQ(tri.size(), 16u);
        EXPECT_EQ(trace_count(g_fx_kit.last_rows, "draw_mode"), 16);
        const std::vector<Point> v = points_of(tri[5]);
        EXPECT_NEAR(v[0].x, centre.x, 0.01);
        EXPECT_NEAR(v[0].y, centre.y, 0.01);
        EXPECT_EQ(sound.played(), frames == 10);
    }
    EXPECT_EQ(frames, 10);
    // The offset gains 0x1199 for each drawn frame, 0xAFFA after ten.
    EXPECT_EQ(o->carrier_offset, 10 * 0x1199);
}

// ---------------------------------------------------------------------------------------------
// Kind 120

uint16_t g_key_queued, g_key_in_pass;

TEST_F(RingsAndDiscs, TheBurstKeepsItsFirstCentreAndRaisesActor2ForEachFramesPassOnly) {
    FieldActor& a = g_field_actors[2];
    a.head.flags = OBJ_ACTIVE;
    a.head.x = 14 * CELL;
    a.head.z = 12 * CELL;
    a.head.height = 0x400000;
    a.head.model_id = KIT_OTHER_MODEL;
    a.head.layer = 6;
    // fld_set_animation() is given no object, so the current one has to be set first.
    g_current_object = &a.head;
    fld_set_animation(0);
    // Queues the actor anew each frame and notes the key it gets, before the effect can raise it.
    // The capture hook below reads the same field during the pass.
    g_fx_kit.queue_hook = [] {
        g_current_object = &g_field_actors[2].head;
        fld_queue_sprite();
        g_key_queued = g_field_actors[2].head.depth_key;
    };
    g_fx_kit.capture_hook = [] { g_key_in_pass = g_field_actors[2].head.depth_key; };
    // A frame without the effect: both keys must agree here, or the difference measured later
    // would prove nothing. It also gives the actor's screen position, copied before the actor
    // walks.
    light_kit_frame();
    ASSERT_EQ(g_key_in_pass, g_key_queued);
    const int16_t sx = a.head.screen_x, sy = a.head.screen_y;

    EffectObject* o = spawn_at(120, a.head.x, a.head.z, 0);
    light_kit_frame();  // the centre taken
    std::vector<int> rx;
    int frames = 0;
    while (o->flags) {
        a.head.x += 0x1000;      // the actor walks on,
        g_view_pos_x += 16;      // and the camera with it
        light_kit_frame();
        if (!o->flags) break;
        frames++;
        // The key is 16 bits wide, so the expected sum is cut to 16 bits as well.
        EXPECT_EQ(g_key_in_pass, static_cast<uint16_t>(g_key_queued + 0xF00)) << frames;
        const std::vector<std::string> tri = trace_only(g_fx_kit.last_rows, "flat_triangle");
        ASSERT_EQ(tri.size(), 32u);
        const std::vector<Point> v = points_of(tri[0]);
        EXPECT_EQ(v[0].x, sx);
        EXPECT_EQ(v[0].y, sy);
        rx.push_back(static_cast<int>(v[1].x) - sx);
        // Neighbours alternate red and white, swapping every four frames.
        const bool white_first = ((g_frame_counter >> 2) & 1) == 0;
        EXPECT_NE(tri[0].find(white_first ? "rgb=255,255,255" : "rgb=255,0,0"), std::string::npos);
        EXPECT_NE(tri[1].find(white_first ? "rgb=255,0,0" : "rgb=255,255,255"), std::string::npos);
    }
    EXPECT_EQ(frames, 80);
    EXPECT_EQ(rx[0], 15);
    // The radius fits 15 pixels a frame: 15 in the first, 20 * 15 = 300 in the twentieth, then
    // held to the 80th.
    EXPECT_EQ(rx[19], 300);
    EXPECT_EQ(rx.back(), 300);
    // The frame after it ended: the key as the queue made it.
    light_kit_frame();
    EXPECT_EQ(g_key_in_pass, g_key_queued);
}

}  // namespace
