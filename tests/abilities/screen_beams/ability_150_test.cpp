// Ability 150: the vortex beam's timeline, its motes, the tube along +x with its far side culled
// and the spiral ribbon, all in layer 1.
#include "abilities/screen_beams/ability_150.h"

#include <gtest/gtest.h>

#include <vector>

#include "abilities/magic/magic_fixture.h"
#include "core/media/camera.h"
#include "field/actors/view.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"

namespace {

using magic::Bench;
using magic::frame_packets;
using magic::Packet;

constexpr uint8_t LAUNCHER = 72;

struct VortexBench : Bench {
    VortexBench() { watch_sounds(); }
    // This frame's layer-1 packets of one kind.
    std::vector<Packet> layer1(uint8_t kind) {
        std::vector<Packet> out;
        for (const Packet& p : of_kind(frame_packets(), kind))
            if (p.layer == 1) out.push_back(p);
        return out;
    }
    bool run_to_state(int state, int budget) {
        return run_until([&] { return launcher_state() == state; }, budget);
    }
};

// Where a map point lands on the screen under the camera the launcher draws with.
VertXYZ screen_of(int32_t x, int32_t z, int32_t height) {
    plat_geo_push_matrix();
    sys_load_camera_view();
    const int32_t position[3] = {x, z, height};
    VertXYZ v{};
    sys_project_world_point(position, &v);
    plat_geo_pop_matrix();
    return v;
}

// Sixty frames of gathering, the last motes finishing, four opening, 120 spinning with the mark
// at their end, four closing; the three sounds at the starts of gathering, spinning and closing.
TEST(VortexBeam, TheTimeline) {
    VortexBench b;
    b.start_launcher(LAUNCHER, 0, 0x40, 150);
    std::vector<int> entered(7, -1);
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
        b.frame();
        const int s = b.launcher_state();
        if (s >= 0 && entered[s] < 0) entered[s] = b.frames_run;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_EQ(entered[1], 1);
    EXPECT_EQ(entered[2] - entered[1], 60);
    // The mote added in gathering's last frame lives 8 frames: 7 more, then one frame finds none.
    EXPECT_EQ(entered[3] - entered[2], 8);
    EXPECT_EQ(entered[4] - entered[3], 4);
    EXPECT_EQ(entered[5] - entered[4], 120);
    EXPECT_EQ(entered[6] - entered[5], 4);
    EXPECT_EQ(b.frame_of("mark 3"), entered[5]);
    EXPECT_EQ(b.frame_of("mark 4"), entered[5]);
    EXPECT_EQ(b.frame_of("sound 256"), 1);
    EXPECT_EQ(b.frame_of("sound 257"), entered[4]);
    EXPECT_EQ(b.frame_of("sound 258"), entered[5]);
    EXPECT_EQ(b.frame_of("done"), entered[6] + 1);
    EXPECT_EQ(b.count(" 1."), 0) << "the launcher spawns no effect";
}

// One mote more each frame up to eight, each a disc of 16 triangles, red at its centre and black
// at its rim, every vertex at the centre's depth; motes go on being drawn after gathering until
// the last has finished.
TEST(VortexBeam, MotesGatherEightAtATime) {
    VortexBench b;
    b.start_launcher(LAUNCHER, 0, 3, 150);
    b.frame();  // the start
    for (int f = 1; f <= 10; f++) {
        b.frame();
        const std::vector<Packet> tris = b.layer1(PRIM_GOURAUD_TRIANGLE);
        EXPECT_EQ(tris.size(), 16u * std::min(f, 8)) << "frame " << f;
        for (const Packet& p : tris) {
            const auto& t = p.as<PrimGouraudTriangle>();
            EXPECT_TRUE(p.semi());
            EXPECT_EQ(t.head.r, 128);
            EXPECT_EQ(t.head.g | t.head.b | t.v1.r | t.v2.r, 0);
            EXPECT_EQ(t.v1.z, t.v0.z);
            EXPECT_EQ(t.v2.z, t.v0.z);
        }
    }
    ASSERT_TRUE(b.run_to_state(2, 60));
    b.frame();
    EXPECT_EQ(b.layer1(PRIM_GOURAUD_TRIANGLE).size(), 16u * 7);
}

// The field camera straight down on the point (x, z).
void camera_down_on(int32_t x, int32_t z) {
    g_view_angles = SVector{0, 0, 0, 0};
    g_view_pos_x = 2 * (16384 - (x >> 9));
    g_view_pos_z = 2 * (16384 - (z >> 9));
    g_view_height = 0;
    g_view_offset_x = g_view_offset_y = 0;
    g_view_distance_offset = 0;
}

// Whatever way the caster faces, the tube starts 1.25 cells beyond its x and runs sixteen cells
// along +x, quad k between azimuths 256k and 256(k + 1) of radius A; seen from above only the
// quads of its near side, which wind negatively, are drawn.
TEST(VortexBeam, TheTubeRunsAlongXAndItsFarSideIsCulled) {
    for (uint8_t facing = 0; facing < 4; facing++) {
        SCOPED_TRACE(facing);
        VortexBench b;
        ObjectHead& caster = g_party_actors[0].head;
        caster.facing = facing;
        caster.height = 24 << 16;
        camera_down_on(caster.x + 0x90000, caster.z);
        b.start_launcher(LAUNCHER, 0, 3, 150);
        ASSERT_TRUE(b.run_to_state(4, 200));
        const int radius = (g_frame_counter & 1) ? 272 : 256;
        b.frame();
        const int32_t near_x = caster.x + 0x14000, far_x = near_x + (16 << 16);
        const int32_t centre_h = caster.height + (704 << 16);
        std::vector<std::vector<VertXYZ>> facing_us;
        for (int k = 0; k < 16; k++) {
            std::vector<VertXYZ> v;
            for (int a : {256 * k, 256 * (k + 1)})
                for (int32_t x : {near_x, far_x}) {
                    const int32_t z = caster.z + ((plat_geo_cos(a) * radius) >> 4);
                    v.push_back(screen_of(x, z, centre_h + plat_geo_sin(a) * radius * 16));
                }
            if (sys_winding_cross2d(&v[0].x, &v[1].x, &v[2].x) < 0) facing_us.push_back(v);
        }
        ASSERT_GE(facing_us.size(), 6u);
        ASSERT_LE(facing_us.size(), 10u);
        const std::vector<Packet> quads = b.layer1(PRIM_FLAT_QUAD);
        ASSERT_EQ(quads.size(), facing_us.size());
        for (size_t i = 0; i < quads.size(); i++) {
            const auto& q = quads[i].as<PrimFlatQuad>();
            EXPECT_EQ(q.head.r, 128);
            EXPECT_TRUE(quads[i].semi());
            for (int j = 0; j < 4; j++) {
                EXPECT_FLOAT_EQ(q.v[j].x, facing_us[i][j].x) << i << " " << j;
                EXPECT_FLOAT_EQ(q.v[j].y, facing_us[i][j].y) << i << " " << j;
            }
        }
    }
}

// While spinning the tube's radius follows the frame counter (256 even, 272 odd) and the
// spiral's stays at 384; each frame draws the spiral's 128 steps as two band quads and a line.
TEST(VortexBeam, SpinningAlternatesTheTubeRadius) {
    VortexBench b;
    b.start_launcher(LAUNCHER, 0, 3, 150);
    ASSERT_TRUE(b.run_to_state(4, 200));
    for (int f = 0; f < 6; f++) {
        const uint32_t counter = g_frame_counter;
        b.frame();
        EXPECT_EQ(g_abl_vortex_150.tube_radius, (counter & 1) ? 272 : 256);
        EXPECT_EQ(g_abl_vortex_150.spiral_radius, 384);
        const std::vector<Packet> bands = b.layer1(PRIM_GOURAUD_QUAD);
        ASSERT_EQ(bands.size(), 256u);
        ASSERT_EQ(b.layer1(PRIM_FLAT_LINE).size(), 128u);
        // The first band: black back edge, yellow centre line; the second the other way round.
        const auto& a = bands[0].as<PrimGouraudQuad>();
        const auto& c = bands[1].as<PrimGouraudQuad>();
        EXPECT_EQ(a.head.r | a.v2.r, 0);
        EXPECT_EQ(a.v1.r, 64);
        EXPECT_EQ(a.v3.g, 64);
        EXPECT_EQ(c.head.r, 64);
        EXPECT_EQ(c.v1.r | c.v3.r, 0);
    }
    // The draw mode comes first in the layer, with the additive page word at (704, 256).
    const std::vector<Packet> all = frame_packets();
    for (const Packet& p : all)
        if (p.layer == 1) {
            ASSERT_EQ(p.kind(), PRIM_DRAW_MODE);
            EXPECT_EQ(p.mode_word(), plat_texture_page_word(0, 1, 704, 256));
            break;
        }
}

}  // namespace
