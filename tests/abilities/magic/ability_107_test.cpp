// Abilities 107 and 209: the ball on a string.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "abilities/magic/magic_fixture.h"
#include "field/party/party_actor.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t BALL = 25;

int ball_state(Bench& b) {
    const auto balls = b.effects(BALL);
    return balls.empty() ? -1 : task_state(balls[0]->head);
}

// Ball quads and cone triangles are semi-transparent and red while the ball fades in or out and
// opaque while it swings; the string is semi-transparent throughout.
TEST(BallOnAString, FadesAreTranslucentRedTheSwingOpaqueAndTheMarkComesAfter225Frames) {
    Bench b;
    b.start_launcher(24, 0, 3, 107);
    std::set<int> states;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
        b.frame();
        const int state = ball_state(b);
        if (state < 0) continue;
        states.insert(state);
        const std::vector<Packet> all = magic::frame_packets();
        const auto strings = magic::of_kind(all, PRIM_GOURAUD_POLYLINE3);
        ASSERT_EQ(strings.size(), 1u);
        EXPECT_TRUE(strings[0].semi());
        const auto quads = magic::of_kind(all, PRIM_FLAT_QUAD);
        const auto cone = magic::of_kind(all, PRIM_FLAT_TRIANGLE);
        ASSERT_EQ(quads.size(), 48u);
        ASSERT_EQ(cone.size(), 11u);
        const uint8_t bright = static_cast<uint8_t>(6 * task_counter(b.effects(BALL)[0]->head));
        for (const auto* group : {&quads, &cone})
            for (const Packet& p : *group) {
                SCOPED_TRACE(state);
                EXPECT_EQ(p.semi(), state != 2);
                if (state == 2) {
                    EXPECT_EQ(p.p->r, 192);
                } else {
                    EXPECT_EQ(p.p->r, bright);
                    EXPECT_EQ(p.p->g, 1);
                    EXPECT_EQ(p.p->b, 1);
                }
            }
    }
    EXPECT_EQ(states, (std::set<int>{1, 2, 3}));
    const int mark = b.frame_of("mark 3");
    EXPECT_GE(mark, 224);
    EXPECT_LE(mark, 228);
    EXPECT_TRUE(b.run_until_idle(2));
}

struct Spread {
    std::set<int> xs, ys;
};

// Screen positions of the shadow's centre and of the trail's corners over the swing.
void watch_swing(uint8_t facing, Spread& shadow, Spread& trail, Spread& ball) {
    Bench b;
    g_party_actors[0].head.facing = facing;
    b.start_launcher(24, 0, 3, 107);
    for (int i = 0; i < 120; i++) {
        b.frame();
        const std::vector<Packet> all = magic::frame_packets();
        for (const Packet& p : magic::of_kind(all, PRIM_GOURAUD_TRIANGLE)) {
            const auto& t = p.as<PrimGouraudTriangle>();
            shadow.xs.insert(static_cast<int>(std::lround(t.v0.x)));
            shadow.ys.insert(static_cast<int>(std::lround(t.v0.y)));
        }
        for (const Packet& p : magic::of_kind(all, PRIM_GOURAUD_QUAD)) {
            const auto& q = p.as<PrimGouraudQuad>();
            for (float x : {q.v0.x, q.v1.x, q.v2.x, q.v3.x}) trail.xs.insert(static_cast<int>(std::lround(x)));
            for (float y : {q.v0.y, q.v1.y, q.v2.y, q.v3.y}) trail.ys.insert(static_cast<int>(std::lround(y)));
        }
        for (const Packet& p : magic::of_kind(all, PRIM_FLAT_QUAD)) {
            ball.xs.insert(static_cast<int>(std::lround(p.as<PrimFlatQuad>().v[0].x)));
            ball.ys.insert(static_cast<int>(std::lround(p.as<PrimFlatQuad>().v[0].y)));
        }
    }
}

// Seen from straight above: an even facing swings the ball up and down the screen, its trail
// and shadow with it; an odd facing turns all three a quarter, across the screen.
TEST(BallOnAString, AnOddFacingSwingsAboutTheOtherAxisWithTrailAndShadowTurnedAQuarter) {
    Spread shadow_even, trail_even, ball_even, shadow_odd, trail_odd, ball_odd;
    watch_swing(2, shadow_even, trail_even, ball_even);
    watch_swing(1, shadow_odd, trail_odd, ball_odd);
    // Across the swing only the perspective of the different heights moves a point at all.
    auto span = [](const std::set<int>& v) { return *v.rbegin() - *v.begin(); };
    EXPECT_LE(span(shadow_even.xs), 1);
    EXPECT_GT(span(shadow_even.ys), 20);
    EXPECT_LE(span(shadow_odd.ys), 1);
    EXPECT_GT(span(shadow_odd.xs), 20);
    EXPECT_LE(span(trail_even.xs), 2);
    EXPECT_GT(span(trail_even.ys), 20);
    EXPECT_LE(span(trail_odd.ys), 2);
    EXPECT_GT(span(trail_odd.xs), 20);
    // The ball's own points spread along the swing much more than across it.
    EXPECT_GT(ball_even.ys.size(), 2 * ball_even.xs.size());
    EXPECT_GT(ball_odd.xs.size(), 2 * ball_odd.ys.size());
}

}  // namespace
