// Abilities 94 and 95: the petal rings and the whirl over a single target.
#include <gtest/gtest.h>

#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "abilities/strands/strands.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t PETALS = 20;
constexpr uint8_t WHIRL = 22;

int frame_of(const Bench& b, const std::string& text) {
    const std::vector<int> f = b.frames_of(text);
    return f.size() == 1 ? f[0] : -1;
}

// 0x20 in the effect's first frame, the mark 65 frames later; the petals are six rings of eight
// triangles and the halo a fan of 32 until the petals are done.
TEST(Petals, TheConditionComesAtOnceAndTheMarkSixtyFiveFramesLater) {
    Bench b;
    b.start_launcher(PETALS, 0, 3, 94);
    const int start = b.frames_run;
    b.frame();
    b.frame();
    EXPECT_EQ(magic::of_kind(magic::frame_packets(), PRIM_GOURAUD_TRIANGLE).size(), 6u * 8 + 32);
    ASSERT_TRUE(b.run_until_done(200)) << b.dump();
    const int hit = frame_of(b, "condition 3 32"), mark = frame_of(b, "mark 3");
    ASSERT_GT(hit, start) << b.dump();
    EXPECT_LE(hit - start, 2);
    EXPECT_EQ(mark - hit, 65);
    EXPECT_EQ(b.live_palette_slots(), 0);
}

// Without its effect the launcher is not left waiting for a 255 nobody writes; a group code names
// no single record and still ends.
TEST(Petals, WithoutItsEffectOrWithAGroupCodeTheLauncherStillEnds) {
    {
        Bench b;
        b.start_launcher(PETALS, 0, 3, 94);
        b.fill_task_pool();
        ASSERT_TRUE(b.run_until_done(5)) << b.dump();
        EXPECT_EQ(b.count("mark 3"), 1);
    }
    for (uint8_t code : {0x40, 0x80, 0xC0}) {
        Bench b;
        b.start_launcher(PETALS, 0, code, 94);
        EXPECT_TRUE(b.run_until_done(200)) << int(code);
        EXPECT_TRUE(b.run_until_idle(5));
    }
}

// 0x200 thirteen frames after the start; the launcher marks and ends without its sparks, which fly
// on about 16 frames at their own copy of its position; a spark on the ground stops spreading.
TEST(Whirl, TheLauncherEndsBeforeItsSparksAndAGroundedSparkStopsSpreading) {
    Bench b;
    b.start_launcher(WHIRL, 0, 3, 95);
    const int start = b.frames_run;
    b.frame();
    const ObjectHead& target = *btl_combatant_head(3);
    const std::vector<BattleTask*> sparks = b.effects(23);
    ASSERT_EQ(sparks.size(), 12u);
    BattleTask* low = sparks[0];
    uint8_t grounded = 0;
    bool kept = true;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < start + 200) {
        b.frame();
        if (!(low->head.flags & OBJ_ACTIVE)) continue;
        if (grounded == 0) grounded = task_counter(low->head);
        else kept = kept && task_counter(low->head) == grounded;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_NE(grounded, 0) << "the lowest spark never reached the ground";
    EXPECT_TRUE(kept);
    EXPECT_EQ(frame_of(b, "condition 3 512") - (start + 1), 13) << "counted from the start frame";
    EXPECT_EQ(frame_of(b, "mark 3"), frame_of(b, "done"));
    const std::vector<BattleTask*> left = b.effects(23);
    ASSERT_FALSE(left.empty()) << "the sparks did not outlive the launcher";
    for (BattleTask* s : left) EXPECT_EQ(s->head.x, target.x);
    const int done = b.frames_run;
    ASSERT_TRUE(b.run_until_idle(40));
    EXPECT_NEAR(b.frames_run - done, 16, 2);
}

// The whirl's levels light from the bottom as it rises: at timer T level n has lines when
// T > 7 n and faces when T > 8 n, eight of each a lit level.
TEST(Whirl, LevelsLightFromTheBottom) {
    Bench b;
    b.start_launcher(WHIRL, 0, 3, 95);
    ASSERT_TRUE(b.run_until([&] { return b.launcher() && task_state(b.launcher()->head) == 2 && task_timer(b.launcher()->head) == 20; }, 40));
    b.frame();
    const int t = 20;  // the whirl is drawn before the timer moves on
    int lines = 0, faces = 0;
    for (int n = 0; n < 6; n++) {
        lines += t > 7 * n ? 8 : 0;
        faces += t > 8 * n ? 8 : 0;
    }
    const std::vector<Packet> all = magic::frame_packets();
    EXPECT_EQ(static_cast<int>(magic::of_kind(all, PRIM_GOURAUD_POLYLINE4).size()), lines);
    EXPECT_EQ(static_cast<int>(magic::of_kind(all, PRIM_GOURAUD_QUAD).size()), faces);
    EXPECT_EQ(magic::of_kind(all, PRIM_GOURAUD_TRIANGLE).size(), 16u) << "the ground glow";
    for (int8_t j : g_abl_095_jitter) EXPECT_LE(j < 0 ? -j : j, 15);
}

}  // namespace
