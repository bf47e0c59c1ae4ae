// Abilities 26 and 42: the star flare; its length falls by 12 a frame at the end and stops at 0.
#include <gtest/gtest.h>

#include <string>

#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 81;

int lines(const AbilityBench& b, const std::string& start) {
    int n = 0;
    for (const std::string& l : b.packets) n += l.rfind(start, 0) == 0;
    return n;
}

TEST(StarFlare, TheFlareShrinksToNothingWithoutWrappingAndTheTargetIsMarked) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.look_down_at(4, 12);
    b.start_launcher(LAUNCHER, 0, 3, 42);
    ASSERT_TRUE(b.run_until([&] { return !b.effects(62).empty() && task_sub_state(b.effects(62)[0]->head) == 4; }, 100));
    ObjectHead& flare = b.effects(62)[0]->head;
    // A length that 12 does not divide: the last step stops at 0.
    task_timer(flare) = 100;
    int steps = 0;
    while (flare.flags & OBJ_ACTIVE) {
        const int before = task_timer(flare);
        b.frame();
        if (!(flare.flags & OBJ_ACTIVE)) break;
        EXPECT_EQ(task_timer(flare), before > 12 ? before - 12 : 0);
        steps++;
        // The disc, three flare lines either way and three sets of four rays.
        EXPECT_EQ(lines(b, "L3 gouraud_triangle semi"), 16);
        EXPECT_EQ(lines(b, "L3 gouraud_line semi"), 6 + 12);
    }
    EXPECT_GT(steps, 0);
    ASSERT_TRUE(b.run_until_done(5)) << b.dump();
    EXPECT_EQ(b.count("mark 3"), 1);
}

}  // namespace
