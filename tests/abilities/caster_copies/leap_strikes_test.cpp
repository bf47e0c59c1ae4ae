// The leap strikes and the light ball: the stamping copy's rise, fall and three stamps onto a
// target standing higher than the caster, the shadow leap marking as it lands with its disc on
// the ground under it, and the ball's ten steps, 72 quads a frame and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"
#include "support/kits/field_kit.h"

namespace {

constexpr int32_t CASTER_HEIGHT = 64;
constexpr int32_t TARGET_HEIGHT = 160;

int frame_of(const AbilityBench& b, const std::string& text, int nth = 0) {
    for (const std::string& l : b.trace)
        if (l.find(text) != std::string::npos && nth-- == 0) return std::stoi(l.substr(1));
    return -1;
}

// The caster in a pose of `pairs` frames, standing lower than its target.
struct Leap {
    AbilityBench b;
    explicit Leap(int pairs = 4) {
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 9);
        ObjectHead& caster = g_party_actors[0].head;
        b.pose(caster, pairs, 2);
        caster.height = CASTER_HEIGHT << 16;
        g_enemy_combatants[0].head.height = TARGET_HEIGHT << 16;
        b.battle.watch_sound(0x203);
    }
    BattleTask* copy(uint8_t type) {
        const auto found = b.effects(type);
        return found.empty() ? nullptr : found[0];
    }
};

// Per frame: the copy's sub-state before the frame and its height (whole units) after it.
struct Step {
    int sub;
    int height;
};

std::vector<Step> run_copy(Leap& l, uint8_t type) {
    std::vector<Step> steps;
    l.b.frame();
    BattleTask* copy = l.copy(type);
    if (!copy) return steps;
    while ((copy->head.flags & OBJ_ACTIVE) && l.b.frames_run < 600) {
        const int sub = task_sub_state(copy->head);
        l.b.frame();
        steps.push_back({sub, copy->head.height >> 16});
    }
    return steps;
}

TEST(StampingLeap, RisesFallsOntoTheHigherTargetStampsThreeTimesAndMarksOnce) {
    Leap l;
    l.b.start_launcher(1, 0, 3, 1);
    const std::vector<Step> steps = run_copy(l, 73);
    std::vector<int> rise, fall;
    for (const Step& s : steps) {
        if (s.sub == 2) rise.push_back(s.height);
        if (s.sub == 3) fall.push_back(s.height);
    }
    ASSERT_EQ(rise.size(), 32u);
    EXPECT_EQ(rise.front(), CASTER_HEIGHT + 248);
    // The top of the leap over the target: 3968 up, with the target's height difference taken.
    EXPECT_EQ(rise.back(), TARGET_HEIGHT + 3968);
    ASSERT_EQ(fall.size(), 31u);
    EXPECT_EQ(fall.back(), TARGET_HEIGHT);
    ASSERT_TRUE(l.b.run_until_done(60)) << l.b.dump();
    // The landing, then three stamps, then the single mark.
    EXPECT_EQ(l.b.count("sound 515"), 4);
    EXPECT_EQ(l.b.count("mark 3"), 1);
    EXPECT_GT(frame_of(l.b, "mark 3"), frame_of(l.b, "sound 515", 3));
    EXPECT_EQ(l.b.count("condition 3 16"), 1);
    EXPECT_LT(frame_of(l.b, "shown 0"), frame_of(l.b, "done") + 1);
    EXPECT_EQ(frame_of(l.b, "hidden 0"), 1);  // trace stamps count frames from 1
}

TEST(ShadowLeap, MarksTheMomentItLandsAndKeepsItsDiscOnTheGroundUnderIt) {
    Leap l;
    l.b.start_launcher(105, 0, 3, 160);
    l.b.frame();
    BattleTask* copy = l.copy(79);
    ASSERT_NE(copy, nullptr);
    ObjectHead& h = copy->head;
    const ObjectHead& target = g_enemy_combatants[0].head;
    int mark_frame = -1, landing_frame = -1;
    std::vector<float> depths[2];  // the disc's centre depth over the caster's place, over the target
    while ((h.flags & OBJ_ACTIVE) && l.b.frames_run < 400) {
        const int sub = task_sub_state(h);
        l.b.frame();
        if (sub == 2 && task_sub_state(h) == 3) {
            landing_frame = l.b.frames_run;
            EXPECT_EQ(h.height, target.height);
            EXPECT_EQ(h.x, target.x);
            EXPECT_EQ(h.z, target.z);
        }
        for (const std::string& p : l.b.packets) {
            if (p.rfind("L5 gouraud_triangle", 0) != 0) continue;
            float x = 0, y = 0, z = 0;
            ASSERT_EQ(std::sscanf(p.c_str() + p.find('('), "(%f,%f,%f)", &x, &y, &z), 3) << p;
            if (sub == 1) depths[0].push_back(z * 16384);
            if (sub == 2) depths[1].push_back(z * 16384);
            break;
        }
    }
    mark_frame = frame_of(l.b, "mark 3");
    EXPECT_EQ(mark_frame, landing_frame);
    EXPECT_EQ(l.b.count("mark 3"), 1);
    // Looking straight down from 4500 units, a disc on a raised height is nearer.
    ASSERT_FALSE(depths[0].empty());
    ASSERT_FALSE(depths[1].empty());
    EXPECT_NEAR(depths[0].front(), 4500 - CASTER_HEIGHT / 2, 1);
    EXPECT_NEAR(depths[1].back(), 4500 - TARGET_HEIGHT / 2, 1);
    ASSERT_TRUE(l.b.run_until_done(60)) << l.b.dump();
    EXPECT_FALSE(g_party_actors[0].head.flags & OBJ_HIDDEN);
}

// The 16 triangles of the disc come between its subtracting and its usual draw mode on layer 5.
TEST(ShadowLeap, TheDiscIsSixteenTrianglesBetweenTheSubtractAndTheUsualMode) {
    Leap l;
    l.b.start_launcher(105, 0, 3, 160);
    l.b.run_frames(3);
    std::vector<std::string> layer5;
    for (const std::string& p : l.b.packets)
        if (p.rfind("L5 ", 0) == 0) layer5.push_back(p);
    ASSERT_EQ(layer5.size(), 18u);
    EXPECT_NE(layer5.front().find("draw_mode tpage=0x0055"), std::string::npos);
    EXPECT_NE(layer5.back().find("draw_mode tpage=0x0015"), std::string::npos);
    for (size_t i = 1; i + 1 < layer5.size(); i++) EXPECT_NE(layer5[i].find("gouraud_triangle semi"), std::string::npos);
}

// The ball from member 0's screen place (40, 180) to the target's (260, 60): 22 and -12 a step.
TEST(LightBall, TenEqualStepsSeventyTwoQuadsAFrameAndTheLauncherEndsAFrameBeforeTheBall) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    g_party_actors[0].head.screen_x = 40;
    g_party_actors[0].head.screen_y = 180;
    g_enemy_combatants[0].head.screen_x = 260;
    g_enemy_combatants[0].head.screen_y = 60;
    b.start_launcher(2, 0, 3, 0);
    std::vector<int> xs, ys, quads;
    int done_frame = -1, brightest_upper = 0, brightest_lower = 0;
    BattleTask* ball = nullptr;
    for (int f = 0; f < 60; f++) {
        b.frame();
        if (!ball)
            for (BattleTask& t : g_battle_tasks)
                if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_ENEMY_FX) ball = &t;
        if (done_frame < 0 && (g_battle_flags & BF_ACTION_DONE)) done_frame = b.frames_run - 1;
        int n = 0;
        for (const std::string& p : b.packets) {
            if (p.rfind("L1 gouraud_quad semi", 0) != 0) continue;
            n++;
            unsigned r[4] = {}, g[4] = {}, bl[4] = {};
            ASSERT_EQ(std::sscanf(p.c_str(), "L1 gouraud_quad semi rgb=%u,%u,%u", &r[0], &g[0], &bl[0]), 3);
            size_t at = p.find("rgb=", p.find('('));
            for (int v = 1; v < 4 && at != std::string::npos; v++, at = p.find("rgb=", at + 1))
                ASSERT_EQ(std::sscanf(p.c_str() + at, "rgb=%u,%u,%u", &r[v], &g[v], &bl[v]), 3);
            for (int v = 0; v < 4; v++) {
                EXPECT_EQ(r[v], g[v]);
                EXPECT_EQ(bl[v], 0u);
            }
            // Quads alternate: the upper half, then its mirror below.
            int& brightest = (n % 2 == 1) ? brightest_upper : brightest_lower;
            brightest = std::max<int>(brightest, static_cast<int>(*std::max_element(r, r + 4)));
        }
        quads.push_back(n);
        if (ball && (ball->head.flags & OBJ_ACTIVE) && task_state(ball->head) == 0) {
            xs.push_back(ball->head.velocity_x >> 16);
            ys.push_back(ball->head.velocity_z >> 16);
        }
    }
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(xs.size(), 9u);  // the tenth step is the last of the flight
    for (size_t i = 0; i < xs.size(); i++) {
        EXPECT_EQ(xs[i], 40 + 22 * static_cast<int>(i + 1));
        EXPECT_EQ(ys[i], 180 - 12 * static_cast<int>(i + 1));
    }
    EXPECT_EQ(ball->head.velocity_x >> 16, 260);
    EXPECT_EQ(ball->head.velocity_z >> 16, 60);
    EXPECT_EQ(done_frame, 40);
    // The ball is drawn from its first frame through the launcher's last, then gone.
    for (int f = 0; f <= 40; f++) EXPECT_EQ(quads[static_cast<size_t>(f)], 72) << f;
    EXPECT_EQ(quads[41], 0);
    EXPECT_FALSE(ball->head.flags & OBJ_ACTIVE);
    EXPECT_EQ(b.count("mark"), 0);
    // Lit from above: the upper half is bright, its mirror below darker, nothing wrapped past 255.
    EXPECT_GE(brightest_upper, 240);
    EXPECT_LT(brightest_lower, brightest_upper);
}

TEST(LightBall, WithoutRoomForTheBallTheLauncherEndsAtOnce) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.start_launcher(2, 0, 3, 0);
    b.fill_task_pool();
    ASSERT_TRUE(b.run_until_done(3)) << b.dump();
}

}  // namespace
