// Abilities 100 and 101: crescents that home on the target (100) or hover over the target group
// and flare out one after another over a dark disc (101).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/party/party_actor.h"
#include "platform/geometry.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER_100 = 13, LAUNCHER_101 = 26;
constexpr uint8_t CRESCENT_100 = 10, CRESCENT_101 = 27;

struct Crescents {
    AbilityBench b;
    Crescents() {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0);
        b.enemy(1);
        b.look_down_at(4, 9);
    }
    // Crescent tasks by their index byte (param for 100, substep for 101), in slot order.
    std::vector<BattleTask*> crescents(uint8_t type) const { return b.effects(type); }
};

uint8_t index_of(BattleTask* t, uint8_t type) {
    return type == CRESCENT_100 ? task_children(t->head) : task_parameter(t->head);
}

// Frames (as the bench stamps them) at which each crescent first reached `substate`.
std::vector<int> entries(Crescents& c, uint8_t type, uint8_t substate, int budget) {
    std::vector<int> at(16, -1);
    for (int f = 0; f < budget && !(g_battle_flags & BF_ACTION_DONE); f++) {
        c.b.frame();
        for (BattleTask* t : c.crescents(type)) {
            const uint8_t i = index_of(t, type);
            if (i < 16 && at[i] < 0 && task_sub_state(t->head) == substate) at[i] = c.b.frames_run;
        }
    }
    return at;
}

TEST(HomingCrescents, TheyLeaveTwoFramesApartAndTheFirstArrivalGivesTheConditionOnce) {
    Crescents c;
    c.b.start_launcher(LAUNCHER_100, 0, 3, 100);
    // The frame each crescent first moves away from the caster.
    const ObjectHead caster = g_party_actors[0].head;
    std::vector<int> left(8, -1), arrived(8, -1);
    while (!(g_battle_flags & BF_ACTION_DONE) && c.b.frames_run < 400) {
        c.b.frame();
        for (BattleTask* t : c.crescents(CRESCENT_100)) {
            const uint8_t i = task_children(t->head);
            if (left[i] < 0 && task_sub_state(t->head) >= 1 && (t->head.x != caster.x || t->head.z != caster.z))
                left[i] = c.b.frames_run - 1;
            if (arrived[i] < 0 && task_sub_state(t->head) == 3) arrived[i] = c.b.frames_run;
        }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << c.b.dump();
    for (int i = 0; i < 8; i++) EXPECT_EQ(left[i], 2 * i + 1) << i;
    int first = 1 << 30;
    for (int a : arrived) {
        ASSERT_GE(a, 0);
        first = std::min(first, a);
    }
    EXPECT_EQ(c.b.count("condition 3 16"), 1);
    // The launcher runs before its crescents: it sees the arrival in the next frame.
    EXPECT_EQ(c.b.frames_of("condition 3 16").front(), first + 1);
    // The mark follows the last crescent's end.
    const std::vector<int> frees = c.b.frames_of("free");
    EXPECT_EQ(c.b.frames_of("mark 3").front(), frees[frees.size() - 2] + 1);
    EXPECT_EQ(c.b.count("mark 3"), 1);
}

TEST(HomingCrescents, AHeadingThatSwingsByAQuarterToThreeQuartersOfATurnCountsAsArrived) {
    struct Case {
        int32_t swing;
        bool arrives;
    };
    for (Case k : {Case{512, false}, Case{1024, false}, Case{1025, true}, Case{2048, true}, Case{3071, true},
                   Case{3072, false}, Case{3584, false}}) {
        SCOPED_TRACE(k.swing);
        Crescents c;
        c.b.start_launcher(LAUNCHER_100, 0, 3, 100);
        // Crescent 0 starts at once and homes from its fifth frame.
        c.b.run_frames(6);
        BattleTask* first = nullptr;
        for (BattleTask* t : c.crescents(CRESCENT_100))
            if (task_children(t->head) == 0) first = t;
        ASSERT_NE(first, nullptr);
        ObjectHead& h = first->head;
        ASSERT_EQ(task_sub_state(h), 2);
        // The target moved far off along the last heading turned by the swing (less the spiral's
        // offset, which the next heading adds again).
        const int32_t dir = (h.vertical_velocity - 64 * h.carrier + k.swing) & 0xFFF;
        ObjectHead& target = g_enemy_combatants[0].head;
        target.x = h.x + plat_geo_cos(dir) * 128;
        target.z = h.z + plat_geo_sin(dir) * 128;
        const uint8_t arrivals = task_timer(g_battle_tasks[0].head);
        c.b.frame();
        EXPECT_EQ(task_sub_state(h) == 3, k.arrives);
        EXPECT_EQ(task_timer(g_battle_tasks[0].head) - arrivals, k.arrives ? 1 : 0);
    }
}

TEST(HomingCrescents, WithoutACrescentTheConditionComesAtOnce) {
    Crescents c;
    c.b.start_launcher(LAUNCHER_100, 0, 3, 100);
    c.b.fill_task_pool();
    ASSERT_TRUE(c.b.run_until_done(5)) << c.b.dump();
    EXPECT_EQ(c.b.frames_of("condition 3 16"), std::vector<int>{2});
    EXPECT_EQ(c.b.count("mark 3"), 1);
}

TEST(HomingCrescents, ACrescentIsDrawnRaisedAdditivelyOverItsSubtractiveShadow) {
    Crescents c;
    c.b.start_launcher(LAUNCHER_100, 0, 3, 100);
    c.b.run_frames(2);
    // Crescent 0 only: 31 quads at its row after an additive mode, 31 on layer 5 between the
    // subtractive and the closing mode.
    int row_quads = 0, row_modes = 0, shadow_quads = 0;
    for (const std::string& l : c.b.packets) {
        if (l[0] == 'R') {
            row_quads += l.find("gouraud_quad semi") != std::string::npos;
            row_modes += l.find("draw_mode tpage=0x0035") != std::string::npos;
        }
        shadow_quads += l.rfind("L5 gouraud_quad semi", 0) == 0;
    }
    EXPECT_EQ(row_quads, 31);
    EXPECT_EQ(row_modes, 1);
    EXPECT_EQ(shadow_quads, 31);
    std::vector<std::string> modes;
    for (const std::string& l : c.b.packets)
        if (l.rfind("L5 draw_mode", 0) == 0) modes.push_back(l.substr(0, 25));
    EXPECT_EQ(modes, (std::vector<std::string>{"L5 draw_mode tpage=0x0055", "L5 draw_mode tpage=0x0015"}));
}

TEST(HoveringCrescents, TheDiscGrowsSixteenFramesBeforeTheConditionAndTheFlareRipples) {
    Crescents c;
    c.b.start_launcher(LAUNCHER_101, 0, TARGET_ENEMIES, 101);
    const std::vector<int> flares = entries(c, CRESCENT_101, 3, 400);
    ASSERT_TRUE(c.b.run_until_done(300)) << c.b.dump();
    // The start in frame 1, the disc's 16 frames of growth, the condition in the 16th.
    EXPECT_EQ(c.b.frames_of("condition 3 16"), std::vector<int>{17});
    for (int i = 0; i < 16; i++) ASSERT_GE(flares[i], 0) << i;
    // Groups of four start 12 frames apart; within a group each holds 4 frames longer.
    for (int i = 1; i < 16; i++) EXPECT_EQ(flares[i] - flares[i - 1], (i % 4) ? 4 : 16) << i;
    const std::vector<int> frees = c.b.frames_of("free");
    EXPECT_EQ(c.b.frames_of("mark").back(), frees[frees.size() - 2] + 1);
}

TEST(HoveringCrescents, TheDarkDiscIsEightSubtractiveTrianglesUnderTheGroup) {
    Crescents c;
    c.b.start_launcher(LAUNCHER_101, 0, TARGET_ENEMIES, 101);
    c.b.run_frames(9);  // the disc at counter 8
    int triangles = 0;
    for (const std::string& l : c.b.packets) triangles += l.rfind("L5 gouraud_triangle semi rgb=48,48,48", 0) == 0;
    EXPECT_EQ(triangles, 8);
    const ObjectHead& l = g_battle_tasks[0].head;
    EXPECT_EQ(l.x, (static_cast<int32_t>((g_enemy_combatants[0].head.x >> 9) + (g_enemy_combatants[1].head.x >> 9)) / 2) << 9);
}

}  // namespace
