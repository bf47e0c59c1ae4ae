// The phantom strikes of effect type 35: in the rush, the dive (both of its rows) and the hop the
// lead copy alone marks, once; enemy casters' copies skip the wait for their own animation; in
// the dive copies 1 and 2 end below the target's height and the lead comes home last.
#include <gtest/gtest.h>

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

constexpr uint8_t TYPE = 35;

int frame_of(const AbilityBench& b, const std::string& text) {
    for (const std::string& l : b.trace)
        if (l.find(text) != std::string::npos) return std::stoi(l.substr(1));
    return -1;
}

// Member 0 and enemy slot 0 (id 3), each in a pose of `pairs` frames; the target stands raised.
struct Phantoms {
    AbilityBench b;
    explicit Phantoms(int pairs = 12) {
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 9);
        b.pose(g_party_actors[0].head, pairs);
        b.pose(g_enemy_combatants[0].head, pairs);
        g_enemy_combatants[0].head.height = 96 << 16;
    }
    // The copy of `state` whose param is `index`, or null.
    BattleTask* copy(int state, int index = 0) {
        for (BattleTask* t : b.effects(TYPE, state))
            if (task_children(t->head) == index) return t;
        return nullptr;
    }
};

struct LeadCase {
    uint8_t launcher;
    uint16_t ability;
    int state;          // the lead copy's
    int marking_step;   // the lead's sub-state that marks
};

TEST(PhantomStrikes, TheLeadCopyAloneMarksOncePerCast) {
    const LeadCase cases[] = {{4, 15, 0, 2}, {58, 16, 2, 3}, {7, 0, 2, 3}, {55, 14, 3, 2}};
    for (const LeadCase& c : cases) {
        SCOPED_TRACE(c.launcher);
        Phantoms p;
        p.b.start_launcher(c.launcher, 0, 3, c.ability);
        p.b.frame();
        BattleTask* lead = p.copy(c.state);
        ASSERT_NE(lead, nullptr);
        int left_marking_step = -1;
        while (!(g_battle_flags & BF_ACTION_DONE) && p.b.frames_run < 600) {
            const bool was = (lead->head.flags & OBJ_ACTIVE) && task_sub_state(lead->head) == c.marking_step;
            p.b.frame();
            if (was && task_sub_state(lead->head) != c.marking_step) left_marking_step = p.b.frames_run;
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << p.b.dump();
        EXPECT_EQ(p.b.count("mark 3"), 1);
        EXPECT_EQ(frame_of(p.b, "mark 3"), left_marking_step);
        EXPECT_FALSE(g_party_actors[0].head.flags & OBJ_HIDDEN);
        EXPECT_TRUE(p.b.run_until_idle(200));
    }
}

TEST(PhantomStrikes, WithoutTheLeadCopyTheLauncherMarksSoTheBlowLands) {
    Phantoms p;
    p.b.fill_low_task_slots(BATTLE_TASK_COUNT - 4);  // the launcher, then room for three after-images
    p.b.start_launcher(4, 0, 3, 15);
    ASSERT_TRUE(p.b.run_until_done(300)) << p.b.dump();
    EXPECT_EQ(p.b.count("mark 3"), 1);
    EXPECT_EQ(frame_of(p.b, "mark 3"), 1);
    EXPECT_TRUE(p.copy(0) == nullptr);
}

// The rush's copies wait for the caster's animation (12 frames) only when the caster is a member.
TEST(PhantomStrikes, EnemyCastersCopiesSkipTheirAnimationWaits) {
    for (uint8_t caster : {0, 3}) {
        SCOPED_TRACE(caster);
        Phantoms p;
        p.b.member(1, 1);
        p.b.start_launcher(4, caster, caster == 0 ? 3 : 1, 15);
        int waiting = 0;
        while (!(g_battle_flags & BF_ACTION_DONE) && p.b.frames_run < 600) {
            p.b.frame();
            for (BattleTask* t : p.b.effects(TYPE)) waiting += task_sub_state(t->head) == 1;
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << p.b.dump();
        if (caster == 0) {
            EXPECT_GE(waiting, 5 * 10);
        } else {
            EXPECT_EQ(waiting, 0);
        }
    }
}

TEST(PhantomStrikes, InTheDiveCopiesOneAndTwoEndBelowTheTargetAndTheLeadReturnsLast) {
    Phantoms p;
    p.b.start_launcher(58, 0, 3, 16);
    p.b.frame();
    BattleTask* copies[3] = {p.copy(2, 0), p.copy(2, 1), p.copy(2, 2)};
    for (BattleTask* c : copies) ASSERT_NE(c, nullptr);
    int ended[3] = {-1, -1, -1}, height_at_end[3] = {};
    bool lead_home = false;
    const ObjectHead& caster = g_party_actors[0].head;
    while (ended[0] < 0 && p.b.frames_run < 600) {
        p.b.frame();
        for (int k = 0; k < 3; k++) {
            if (ended[k] >= 0 || (copies[k]->head.flags & OBJ_ACTIVE)) continue;
            ended[k] = p.b.frames_run;
            height_at_end[k] = copies[k]->head.height;
        }
        if (task_sub_state(copies[0]->head) == 6)
            lead_home = copies[0]->head.x == caster.x && copies[0]->head.z == caster.z;
    }
    const int32_t target = g_enemy_combatants[0].head.height;
    for (int k = 1; k < 3; k++) {
        EXPECT_LT(height_at_end[k], target) << k;
        EXPECT_LT(ended[k], ended[0]) << k;
    }
    EXPECT_LT(ended[1], ended[2]);
    EXPECT_EQ(height_at_end[0], caster.height) << "the lead is back at the caster's place";
    EXPECT_TRUE(lead_home);
    ASSERT_TRUE(p.b.run_until_done(10)) << p.b.dump();
}

// The hop's shadow lies under the copy: 8 triangles between the subtracting and the usual mode.
TEST(PhantomStrikes, TheHopCopysShadowIsEightTrianglesOnLayerFive) {
    Phantoms p;
    p.b.start_launcher(55, 0, 3, 14);
    p.b.run_frames(3);
    std::vector<std::string> layer5;
    for (const std::string& l : p.b.packets)
        if (l.rfind("L5 ", 0) == 0) layer5.push_back(l);
    ASSERT_EQ(layer5.size(), 10u);
    EXPECT_NE(layer5.front().find("draw_mode tpage=0x0055"), std::string::npos);
    EXPECT_NE(layer5[1].find("gouraud_triangle semi rgb=128,128,128"), std::string::npos);
    EXPECT_NE(layer5.back().find("draw_mode tpage=0x0015"), std::string::npos);
}

}  // namespace
