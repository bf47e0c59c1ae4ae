// Ability 222: the falling mass over its shadow, eight dust squares and a tilt shake at the
// impact, then the lens flash (drawn twice a frame) with the targets' flinch, and the fade.
#include <gtest/gtest.h>

#include <string>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/actors/view.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 133;
// The second argument of effects() picks the part by its state: 0 is the falling sprite, 2 the
// dust squares, 3 the lens.
constexpr uint8_t MASS = 96;

struct Mass {
    AbilityBench b;
    Mass() {
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.sprite_set(0xE0000, 1);
        b.look_down_at(4, 6);
        b.watch_sounds();
    }
    int count_lines(const std::string& prefix) const {
        int n = 0;
        for (const std::string& l : b.packets) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST(FallingMass, TheTargetsFlinchWhenTheLensBeginsAndItIsDrawnTwiceEachFrame) {
    Mass m;
    m.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 222);
    int lens_from = -1, lens_frames = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && m.b.frames_run < 400) {
        m.b.frame();
        const auto lens = m.b.effects(MASS, 3);
        // A lens still in sub-state 0 has not begun, so its frames count neither for lens_from nor
        // for the drawing checks.
        if (lens.empty() || task_sub_state(lens[0]->head) == 0) continue;
        if (lens_from < 0) lens_from = m.b.frames_run;
        lens_frames++;
        EXPECT_EQ(m.count_lines("L2 draw_mode tpage=0x0035"), 2);
        // Each of the two drawings has 32 by 4 quads, so a frame holds 256.
        EXPECT_EQ(m.count_lines("L2 gouraud_quad semi"), 2 * 32 * 4);
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << m.b.dump();
    EXPECT_EQ(lens_from, 62);
    EXPECT_GT(lens_frames, 30);
    EXPECT_EQ(m.b.count("[62] condition 3 16"), 1) << m.b.dump();
    // Counted again without the frame number, so a second flinch in another frame would fail.
    EXPECT_EQ(m.b.count("condition 3 16"), 1);
    for (const char* s : {"[17] sound 256", "[32] sound 257", "[62] sound 258"}) EXPECT_EQ(m.b.count(s), 1) << s;
    EXPECT_EQ(m.b.count("mark 3"), 1);
    EXPECT_TRUE(m.b.run_until_idle(2));
    EXPECT_EQ(m.b.model_table_frame, -1);
}

TEST(FallingMass, TheImpactShakesTheTiltBackToItsRestAndThrowsEightDustSquares) {
    Mass m;
    // A start value away from the rest value tells the two apart: the impact adds 20 to it, giving
    // 320, but the shake ends at -682 and not at 300.
    g_view_tilt = 300;
    m.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 222);
    m.b.run_frames(32);
    EXPECT_EQ(g_view_tilt, 320);
    EXPECT_EQ(m.b.effects(MASS, 2).size(), 8u);
    m.b.frame();
    int dust = 0;
    for (const std::string& l : m.b.packets) dust += l[0] == 'R' && l.find(" textured_quad semi rgb=128,128,128") != std::string::npos;
    EXPECT_EQ(dust, 8);
    m.b.run_frames(7);
    EXPECT_EQ(g_view_tilt, -682);
    // A reference into the task slot, not a copy, so the last scale can still be read after the
    // active bit is cleared.
    ObjectHead& sprite = m.b.effects(MASS, 0)[0]->head;
    ASSERT_TRUE(m.b.run_until([&] { return !(sprite.flags & OBJ_ACTIVE) || task_sub_state(sprite) == 5; }, 100));
    // It widens by 0x1800 a frame for 8 frames while its colours go to black.
    m.b.frame();
    EXPECT_EQ(sprite.scale_x, 0x10000 + 0x1800);
    m.b.run_frames(7);
    EXPECT_FALSE(sprite.flags & OBJ_ACTIVE);
    // Eight steps of 0x1800 make 0xC000, so the width ends at 0x1C000, while the height keeps its
    // 0x10000.
    EXPECT_EQ(sprite.scale_x, 0x10000 + 8 * 0x1800);
    EXPECT_EQ(sprite.scale_y, 0x10000);
}

TEST(FallingMass, AChildThatWasNotMadeNeverKeepsTheLauncherWaiting) {
    Mass m;
    // Room for the launcher and its shadow only.
    m.b.fill_low_task_slots(46);
    m.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 222);
    m.b.frame();
    // Slots 0 to 45 are filled, so the launcher sits in slot 46. Its count holds the shadow alone;
    // if failed children were counted too, it would wait for them past the limit of 200 frames.
    EXPECT_EQ(task_children(g_battle_tasks[46].head), 1);
    ASSERT_TRUE(m.b.run_until_done(200)) << m.b.dump();
    EXPECT_EQ(m.b.count("mark 3"), 1);
    EXPECT_EQ(m.b.count("condition"), 0);  // no lens, no flinch
}

}  // namespace
