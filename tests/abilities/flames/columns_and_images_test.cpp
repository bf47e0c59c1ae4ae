// Abilities 143 to 146: the crackling column's timeline and its glows either side of the
// target, the flame owner that ends at exactly 0x80 with records missing, and the images that
// follow one another beside the target or every member of a side.
#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/flames/flames.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "support/kits/ability_bench.h"

namespace {

struct Side {
    AbilityBench b;
    Side() {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0);
        b.enemy(1);
        b.enemy(2);
        g_enemy_combatants[1].status |= STATUS_OUT;
        b.look_down_at(4, 9);
    }
};

TEST(CrackleColumn, MarksThirtySixFramesInAndLeavesItsScreenXSixteenLeft) {
    Side s;
    s.b.start_launcher(66, 0, 3, 143);
    s.b.frame();
    const auto columns = s.b.effects(53);
    ASSERT_EQ(columns.size(), 1u);
    ObjectHead& c = columns[0]->head;
    EXPECT_EQ(c.x, g_enemy_combatants[0].head.x);
    s.b.frame();
    int16_t sx = 0, sy = 0;
    abl_project_point(c.x, c.z, c.height, &sx, &sy);
    EXPECT_EQ(c.screen_x, sx - 16);
    ASSERT_TRUE(s.b.run_until_done(200)) << s.b.dump();
    const int start = s.b.frames_of("spawn").at(1);  // the launcher, then its column
    EXPECT_EQ(s.b.frames_of("condition 3 16").at(0), start + 4);
    EXPECT_EQ(s.b.frames_of("mark 3").at(0), start + 4 + 32);
}

TEST(CrackleColumn, TheCrackleLineDrawsCounterLessOneLinesAndNoneAtZero) {
    AbilityBench b;
    b.look_down_at(4, 9);
    BattleTask t{};
    t.head.flags = OBJ_ACTIVE;
    t.head.x = (4 << 16) + 0x8000;
    t.head.z = (9 << 16) + 0x8000;
    g_current_object = &t.head;
    for (uint8_t counter : {0, 1, 2, 16}) {
        SCOPED_TRACE(counter);
        task_counter(t.head) = counter;
        plat_reset_frame_lists();
        abl_set_current_matrix_yaw45();
        uint8_t* at = g_prim_cursor;
        abl_crackle_line_draw();
        plat_geo_pop_matrix();
        const long lines = counter > 0 ? counter - 1 : 0;
        EXPECT_EQ(g_prim_cursor - at, lines * static_cast<long>(sizeof(PrimDrawMode) + sizeof(PrimGouraudLine)));
    }
    g_current_object = nullptr;
}

TEST(FlameOwner, EndsAtExactly0x80AlsoWithFewerThanThreeFreeRecords) {
    for (int free_records : {3, 2, 1}) {
        SCOPED_TRACE(free_records);
        Side s;
        s.b.start_launcher(67, 0, 3, 144);
        s.b.frame();  // the launcher clears its pool and its flame owner takes what is free
        const auto owners = s.b.effects(54);
        ASSERT_EQ(owners.size(), 1u);
        ObjectHead& owner = owners[0]->head;
        // Give back the records the owner took and take all but `free_records` of the pool.
        for (BattleTask& r : g_abl_pool_144) r.head.flags = 0;
        for (int i = free_records; i < ABL_POOL_144_COUNT; i++) {
            g_abl_pool_144[i].head.flags = OBJ_ACTIVE;
            g_abl_pool_144[i].owner = OWNER_NONE;
            task_sub_state(g_abl_pool_144[i].head) = 200;  // no routine of its own
        }
        task_sub_state(owner) = 0;
        g_current_object = &owner;
        g_battle_task_owner = btl_owner_record(owners[0]->owner);
        abl_effect_054();
        g_current_object = nullptr;
        EXPECT_EQ(task_children(owner), free_records);
        ASSERT_TRUE(s.b.run_until_done(200)) << s.b.dump();
        EXPECT_EQ(s.b.count("mark 3"), 1);
        EXPECT_FALSE(owners[0]->head.flags & OBJ_ACTIVE);
    }
}

TEST(Images, TheyAppearFourFramesApartAndTheMarkFollowsTheLast) {
    Side s;
    s.b.start_launcher(149, 0, 3, 145);
    std::map<BattleTask*, int> shown, gone;
    while (!(g_battle_flags & BF_ACTION_DONE) && s.b.frames_run < 200) {
        s.b.frame();
        for (BattleTask* t : s.b.effects(108))
            if (task_sub_state(t->head) > 0 && !shown.count(t)) shown[t] = s.b.frames_run;
        for (auto& [t, at] : shown)
            if (!(t->head.flags & OBJ_ACTIVE) && !gone.count(t)) gone[t] = s.b.frames_run;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << s.b.dump();
    std::set<int> frames;
    int last = 0;
    for (auto& [t, at] : shown) {
        frames.insert(at);
        last = std::max(last, gone[t]);
    }
    EXPECT_EQ(frames, (std::set<int>{1, 5, 9}));
    const int mark = s.b.frames_of("mark 3").at(0);
    EXPECT_GE(mark + 1, last);
    EXPECT_EQ(s.b.count("mark 3"), 1);
    EXPECT_EQ(s.b.frames_of("condition 3 16").at(0), 1);  // in the launcher's own frame
}

// One image for each present combatant the code means, as the hit goes by: a group's present
// members, a single enemy or member alone.
TEST(Images, TheGroupVersionSkipsOutCombatantsAndASingleTargetIsThatCombatantAlone) {
    struct Case {
        uint8_t target;
        std::vector<int> ids;
    };
    for (const Case& c : {Case{0x40, {3, 5}}, Case{3, {3}}, Case{1, {1}}, Case{0x80, {0, 1}}}) {
        SCOPED_TRACE(c.target);
        Side s;
        s.b.start_launcher(150, 0, c.target, 146);
        s.b.frame();
        std::vector<int> ids, timers;
        for (BattleTask* t : s.b.effects(109)) {
            ids.push_back(task_parameter(t->head));
            timers.push_back(task_timer(t->head));
        }
        EXPECT_EQ(ids, c.ids);
        // 16 frames apart (each has already counted its first frame down).
        for (size_t k = 0; k < timers.size(); k++) EXPECT_EQ(timers[k], 16 * static_cast<int>(k)) << k;
        ASSERT_TRUE(s.b.run_until_done(300)) << s.b.dump();
        for (int id = 0; id < COMBATANT_COUNT; id++) {
            const bool meant = std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end();
            EXPECT_EQ(s.b.count("mark " + std::to_string(id)), meant ? 1 : 0) << id;
        }
    }
}

}  // namespace
