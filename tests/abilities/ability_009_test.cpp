// Ability 9: the caster's copy casts; only then do the three glows light up, and the launcher
// waits 8 frames after lighting them however soon they end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/party/party_actor.h"
#include "platform/packets.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 51;

int frame_of(const AbilityBench& b, const std::string& text) {
    for (const std::string& l : b.trace)
        if (l.find(text) != std::string::npos) return std::stoi(l.substr(1));
    return -1;
}

TEST(TargetGlows, TheGlowsLightAfterTheCopysCastWithTheCasterShownAgain) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.look_down_at(4, 9);
    b.start_launcher(LAUNCHER, 0, 3, 9);
    int copy_frames = 0, glow_packets = 0;
    char glow[80];
    std::snprintf(glow, sizeof glow, "textured_quad semi rgb=20,0,18 clut=0x%04X tpage=0x%04X",
                  plat_clut_word(32, 506), plat_texture_page_word(0, 1, 832, 256));
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
        b.frame();
        for (const std::string& l : b.packets) glow_packets += l[0] == 'R' && l.find(glow) != std::string::npos;
        if (!b.effects(42, 1).empty()) {
            copy_frames++;
            EXPECT_TRUE(b.effects(42, 0).empty()) << "a glow while the copy casts, frame " << b.frames_run;
            EXPECT_TRUE(g_party_actors[0].head.flags & OBJ_HIDDEN);
        }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_GT(copy_frames, 8);  // the cast, then 8 frames more
    EXPECT_EQ(b.count(" 1.42"), 1 + 3);
    // Each glow passes brightness 2 (20, 0, 18) once rising and once fading, in its map row.
    EXPECT_EQ(glow_packets, 6);
    // The glows are lit in the frame the caster is shown again.
    EXPECT_EQ(frame_of(b, "shown 0"), frame_of(b, "hidden 0") + copy_frames);
    EXPECT_EQ(b.count("mark 3"), 1);
    EXPECT_TRUE(g_battle_flags & BF_NO_HIT_SPARK);
    EXPECT_TRUE(b.run_until_idle(10));
}

TEST(TargetGlows, WithoutGlowsTheLauncherStillWaitsItsEightFrames) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.start_launcher(LAUNCHER, 0, 3, 9);
    b.frame();
    ASSERT_EQ(b.effects(42, 1).size(), 1u);
    b.fill_task_pool();  // no room for the glows
    ASSERT_TRUE(b.run_until_done(400)) << b.dump();
    // Shown and glows refused at F, 8 frames of waiting, the count read at F + 9, done at F + 10.
    EXPECT_EQ(frame_of(b, "done"), frame_of(b, "shown 0") + 10) << b.dump();
    EXPECT_EQ(b.count("mark 3"), 1);
}

}  // namespace
