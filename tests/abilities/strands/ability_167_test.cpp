// Ability 167: the helix ribbons, their sparks and the ground glow.
#include <gtest/gtest.h>

#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/magic/magic_fixture.h"
#include "abilities/strands/strands.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 91;
constexpr uint8_t TASK = 71;

std::vector<BattleTask*> helices(const Bench& b) {
    std::vector<BattleTask*> out;
    for (BattleTask* t : b.effects(TASK))
        if (task_state(t->head) == 1) out.push_back(t);
    return out;
}

// Four ribbons set off together at phases 0, 8, 16 and 24 and four more 40 frames later; the
// target brightens over frames 17..24 and is marked once the ground glow has gone.
TEST(Helix, RibbonsStartInTwoWavesAndTheMarkFollowsTheGlow) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 167);
    const int start = b.frames_run + 1;
    b.frame();
    const std::vector<BattleTask*> ribbons = helices(b);
    ASSERT_EQ(ribbons.size(), 8u);
    std::vector<int> began(8, -1), phase(8, -1);
    std::vector<int> red;
    int glow_gone = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < start + 300) {
        b.frame();
        for (int k = 0; k < 8; k++)
            if (began[k] < 0 && task_sub_state(ribbons[k]->head) == 1) {
                began[k] = b.frames_run - start + 1;
                phase[k] = task_children(ribbons[k]->head);
            }
        const BattleTask* l = b.launcher();
        const uint8_t slot = l ? task_counter(const_cast<ObjectHead&>(l->head)) : PALETTE_EFFECT_COUNT;
        red.push_back(slot < PALETTE_EFFECT_COUNT ? g_palette_effects[slot].red : 0);
        if (glow_gone < 0 && b.effects(TASK).empty() && b.frames_run > start + 60) glow_gone = b.frames_run;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(began[k], k < 4 ? 17 : 57) << k;
        EXPECT_EQ(phase[k], (k & 3) * 8) << k;
    }
    EXPECT_EQ(red[15], 0);
    for (int f = 1; f <= 8; f++) EXPECT_EQ(red[15 + f], f) << "frame " << 16 + f;
    const std::vector<int> mark = b.frames_of("mark 3");
    ASSERT_EQ(mark.size(), 1u);
    EXPECT_GE(mark[0], glow_gone);
    EXPECT_EQ(b.live_palette_slots(), 0);
}

// Point 0 stands at -12 x timer; further points trail outward and lower.
TEST(Helix, HelixPoints) {
    struct Case {
        uint8_t phase, timer;
        int j;
        AblHelixPoint p;
    };
    for (const Case& c : {Case{8, 10, 0, {172, 0, -120}}, Case{8, 10, 8, {0, 188, -24}}, Case{0, 20, 0, {0, 152, -240}}}) {
        const AblHelixPoint p = abl_helix_point(c.phase, c.timer, c.j);
        EXPECT_EQ(p.x, c.p.x);
        EXPECT_EQ(p.y, c.p.y);
        EXPECT_EQ(p.height, c.p.height);
    }
}

// At timer 16 the glow's disc is (80, 80, 80) at the centre and (80, 40, 1) at the rim.
TEST(Helix, TheGroundGlowReachesEighty) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 167);
    b.frame();
    BattleTask* glow = b.effects(TASK)[0];
    ASSERT_EQ(task_state(glow->head), 0);
    ASSERT_TRUE(b.run_until([&] { return task_timer(glow->head) == 16; }, 20));
    b.frame();
    int full = 0;
    for (const Packet& p : magic::of_kind(magic::frame_packets(), PRIM_GOURAUD_TRIANGLE)) {
        const auto& t = p.as<PrimGouraudTriangle>();
        if (p.layer == 5 && t.head.r == 80 && t.v1.r == 80 && t.v1.g == 40 && t.v1.b == 1) full++;
    }
    EXPECT_EQ(full, 16);
}

// Early in the rise the first sparks would lie below the ground: they are drawn on it. A ribbon
// of length 0 or 1 and a trail below timer 2 add nothing.
TEST(Helix, SparksStayOnTheGroundAndShortPiecesDrawNothing) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 167);
    b.frame();
    ObjectHead& h = helices(b)[0]->head;
    ObjectHead* was = g_current_object;
    g_current_object = &h;
    task_sub_state(h) = 1;
    task_timer(h) = 2;
    task_counter(h) = 2;
    abl_set_current_matrix();
    uint8_t* before = g_prim_cursor;
    abl_helix_sparks_draw(2);
    ASSERT_EQ(g_prim_cursor - before, static_cast<long>(sizeof(PrimDrawMode) + sizeof(PrimTile1)));
    const auto* tile = reinterpret_cast<const PrimTile1*>(before + sizeof(PrimDrawMode));
    const AblHelixPoint p = abl_helix_point(task_children(h), 2, 1);
    const SVector ground = abl_vec(p.x, p.y, 0);
    float expect[3];
    int32_t dq = 0;
    plat_geo_project(&ground, expect, &dq);
    EXPECT_FLOAT_EQ(tile->x, expect[0]);
    EXPECT_FLOAT_EQ(tile->y, expect[1]);
    for (uint8_t length : {0, 1}) {
        task_counter(h) = length;
        before = g_prim_cursor;
        abl_helix_ribbon_draw();
        EXPECT_EQ(g_prim_cursor, before) << int(length);
    }
    for (uint8_t timer : {0, 1}) {
        task_timer(h) = timer;
        before = g_prim_cursor;
        abl_helix_sparks_draw(3);
        EXPECT_EQ(g_prim_cursor, before) << int(timer);
    }
    plat_geo_pop_matrix();
    g_current_object = was;
}

}  // namespace
