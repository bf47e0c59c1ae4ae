// Ability 13: four swings of the arcs, each bursting into sparks of the module's own pool; one
// mark after the fourth, then the stat change of a target still in action.
#include "abilities/ability_013.h"

#include <gtest/gtest.h>

#include <string>

#include "abilities/ability_framework.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/combatants.h"
#include "support/kits/ability_bench.h"

namespace {

// Plays the effect on enemy 0, which is combatant 3, and judges it by the packets of each frame,
// the bench's trace and the target's own record. A fixture sets the scene and the ability's
// numbers before the launcher starts. The later cases disturb a run: the target drops out, or one
// of the two pools is short of room.
constexpr uint8_t LAUNCHER = 50;

struct Arcs {
    AbilityBench b;
    Arcs() {
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 9);
        b.battle.ability(13).element_flags = 0;  // never resisted
        // The power comes back as the stat change: modifiers[1] is expected to end at 5.
        b.battle.ability(13).power = 5;
        b.battle.watch_sound(0x100);
        b.start_launcher(LAUNCHER, 0, 3, 13);
    }
    // Null while no arc is live, so fetch it again after stepping frames.
    BattleTask* arc() {
        const auto arcs = b.effects(41);
        return arcs.empty() ? nullptr : arcs[0];
    }
};

int frame_of(const std::string& line) { return std::stoi(line.substr(1)); }

TEST(SlashArcs, FourSwingsOneMarkAfterTheLastAndTheStatChange) {
    Arcs a;
    int ribbon_quads = 0, sparks_drawn = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && a.b.frames_run < 600) {
        a.b.frame();
        int quads = 0;
        for (const std::string& l : a.b.packets) {
            if (l[0] != 'R') continue;
            quads += l.find("gouraud_quad semi rgb=1,1,1") != std::string::npos;
            sparks_drawn += l.find("flat_triangle semi") != std::string::npos;
        }
        // Keeps the fullest frame's count, not a sum: 2 * 16 = 32 quads at once.
        if (a.arc()) ribbon_quads = std::max(ribbon_quads, quads);
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << a.b.dump();
    EXPECT_EQ(ribbon_quads, 2 * 16);
    EXPECT_GT(sparks_drawn, 0);
    EXPECT_EQ(a.b.count("sound 256"), 4);
    EXPECT_EQ(a.b.count("condition 3 16"), 1);  // at the first swing
    ASSERT_EQ(a.b.count("mark 3"), 1);
    int last_swing = -1, mark = -1;
    // Later matches overwrite earlier ones, so last_swing ends as the frame of the fourth swing.
    for (const std::string& l : a.b.trace) {
        if (l.find("sound 256") != std::string::npos) last_swing = frame_of(l);
        if (l.find("mark 3") != std::string::npos) mark = frame_of(l);
    }
    EXPECT_GT(mark, last_swing);
    EXPECT_EQ(g_enemy_combatants[0].modifiers[1], 5);
    EXPECT_EQ(a.b.count(" 1.72"), 1);
    EXPECT_EQ(abl_pool_live(g_abl_013_sparks, ABL_013_SPARK_COUNT), 0);
}

TEST(SlashArcs, ATargetOutOfActionAtTheEndKeepsItsStat) {
    Arcs a;
    // Dropping out this late still stops the stat change, so the status has to be read after this
    // point, not at launch.
    ASSERT_TRUE(a.b.run_until([] { return (g_enemy_combatants[0].condition & 0x40) != 0; }, 600));
    g_enemy_combatants[0].status |= STATUS_OUT;
    ASSERT_TRUE(a.b.run_until_done(200)) << a.b.dump();
    EXPECT_EQ(g_enemy_combatants[0].modifiers[1], 0);
    EXPECT_EQ(a.b.count(" 1.72"), 0);
}

TEST(SlashArcs, AFullSparkPoolGivesFewerSparksAndTheSameEnd) {
    Arcs a;
    a.b.frame();
    // Records taken by someone else: they wait 255 frames and are nobody's children.
    for (int i = 0; i < ABL_013_SPARK_COUNT - 4; i++) {
        g_abl_013_sparks[i] = BattleTask{};
        g_abl_013_sparks[i].head.flags = OBJ_ACTIVE;
    }
    ASSERT_TRUE(a.b.run_until([&] { return a.b.count("sound 256") == 1; }, 100));
    // Four records were left free, so the first swing gets four sparks; the filler records don't
    // count as the arc's children.
    EXPECT_EQ(task_children(a.arc()->head), 4);
    ASSERT_TRUE(a.b.run_until_done(600)) << a.b.dump();
    EXPECT_EQ(a.b.count("mark 3"), 1);
    EXPECT_EQ(a.b.count("sound 256"), 4);
}

TEST(SlashArcs, WithoutTheArcTheLauncherEndsAtOnce) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.start_launcher(LAUNCHER, 0, 3, 13);
    // Filled after the launcher is started but before its first frame, so it is the arc that finds
    // no room.
    b.fill_task_pool();
    ASSERT_TRUE(b.run_until_done(10)) << b.dump();
}

}  // namespace
