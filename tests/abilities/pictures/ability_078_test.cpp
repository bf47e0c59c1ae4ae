// Abilities 78 and 182: the lantern, the sphere and their hand-shake on the launcher's param.
#include <gtest/gtest.h>

#include <map>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/magic/magic_fixture.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 15;
constexpr uint8_t SHAPE = 13;

ObjectHead* role(Bench& b, int state) {
    const auto found = b.effects(SHAPE, state);
    return found.empty() ? nullptr : &found[0]->head;
}

// The flat quads of the frame in map rows: the sphere's (its colour has g == b) and the lantern's.
std::vector<const PrimFlatQuad*> sphere_quads() {
    std::vector<const PrimFlatQuad*> out;
    for (const Packet& p : magic::of_kind(magic::frame_packets(), PRIM_FLAT_QUAD)) {
        const auto& q = p.as<PrimFlatQuad>();
        if (q.head.r > q.head.g && q.head.g == q.head.b) out.push_back(&q);
    }
    return out;
}

TEST(LanternAndSphere, TheHandShakeRunsFromTurnToShrinkAndOnlyThenEndsTheLauncher) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 78);
    b.frame();
    ObjectHead* lantern = role(b, 0);
    ObjectHead* sphere = role(b, 1);
    ASSERT_TRUE(lantern && sphere);
    // The sphere's owner is the lantern, its launcher a task reference.
    EXPECT_EQ(btl_owner_record(b.effects(SHAPE, 1)[0]->owner), lantern);
    EXPECT_EQ(btl_owner_record(sphere->sprite_data), &b.launcher()->head);
    std::map<int, int> frames_in;  // lantern sub-state -> frames
    int sphere_fade_frames = 0, param_one = -1, param_two = -1;
    while (b.launcher() && b.frames_run < 1200) {
        const uint8_t lantern_sub = role(b, 0) ? task_sub_state(*role(b, 0)) : 255;
        ObjectHead* s = role(b, 1);
        const bool sphere_fading = s && task_sub_state(*s) == 5;
        const int c = sphere_fading ? task_counter(*s) : 0;
        b.frame();
        frames_in[lantern_sub]++;
        if (b.launcher() && task_children(b.launcher()->head) == 1 && param_one < 0) param_one = b.frames_run;
        if (b.launcher() && task_children(b.launcher()->head) == 2 && param_two < 0) param_two = b.frames_run;
        if (!sphere_fading) continue;
        sphere_fade_frames++;
        const auto quads = sphere_quads();
        ASSERT_FALSE(quads.empty());
        EXPECT_EQ(quads[0]->head.r, 129 - 16 * c);
        EXPECT_EQ(quads[0]->head.g, 17 - 2 * c);
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_LE(frames_in[2], 64) << "the spin points at the target within one turn";
    EXPECT_EQ(frames_in[6], 12) << "the lantern shrinks over 12 frames";
    EXPECT_EQ(sphere_fade_frames, 8) << "the sphere fades over 8 frames";
    EXPECT_LT(param_one, param_two);
    EXPECT_EQ(b.count("mark 3"), 1);
    // The done bit came with the lantern's 255, after the shrink.
    EXPECT_EQ(b.frame_of("done"), b.frames_run);
    EXPECT_TRUE(b.run_until_idle(2));
}

// While it flies the sphere is red, 128 sphere quads (8 bands of 16) each after its own mode;
// the lantern is 16 quads and 12 outlines sorted into its row.
TEST(LanternAndSphere, TheShapesAreDrawnAsTheirBandsAndCaps) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 78);
    ASSERT_TRUE(b.run_until([&] { return role(b, 1) && task_sub_state(*role(b, 1)) == 2; }, 300)) << b.dump();
    b.frame();
    const auto sphere = sphere_quads();
    EXPECT_EQ(sphere.size(), 128u);
    for (const PrimFlatQuad* q : sphere) {
        EXPECT_EQ(q->head.r, 128);
        EXPECT_EQ(q->head.g, 16);
    }
    int lantern_quads = 0, outlines = 0;
    for (const Packet& p : magic::frame_packets()) {
        if (p.kind() == PRIM_FLAT_QUAD && p.as<PrimFlatQuad>().head.b >= 128) lantern_quads++;
        if (p.kind() == PRIM_FLAT_POLYLINE4) {
            outlines++;
            EXPECT_EQ(p.as<PrimFlatPolyline4>().head.b, 192);
        }
    }
    EXPECT_EQ(lantern_quads, 16);
    EXPECT_EQ(outlines, 12);
}

// Without a sphere (one free slot: the lantern's) the lantern does not wait for the 2.
TEST(LanternAndSphere, ALanternWithoutItsSphereStillEndsTheLauncher) {
    Bench b;
    b.fill_low_task_slots(BATTLE_TASK_COUNT - 2);
    b.start_launcher(LAUNCHER, 0, 3, 78);
    b.frame();
    ASSERT_TRUE(role(b, 0));
    EXPECT_FALSE(role(b, 1));
    ASSERT_TRUE(b.run_until_done(400)) << b.dump();
    EXPECT_EQ(b.count("mark 3"), 1);
}

}  // namespace
