// Ability 57: the caster's pose, a tremor of three phases through the view's vertical offset,
// then 32 rocks one every second frame, each dropping three times at random spots before the
// caster; the launcher waits for all of them and the tremor puts the view back after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/actors/view.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 84;
constexpr uint8_t ROCK = 65;

struct Shower {
    AbilityBench b;
    Shower() {
        b.member(0, 0);
        b.enemy(0);
        b.sprite_set(0xE0000, 1);
        b.look_down_at(4, 9);
        b.watch_sounds();
        g_view_offset_y = 0;
    }
    ObjectHead& launcher() { return g_battle_tasks[0].head; }
};

TEST(RockShower, TheTremorSwingsTheViewInThreePhasesThenTheRocksFall) {
    Shower s;
    task_sub_state2(s.launcher()) = 5;  // what the slot's last user left
    s.b.start_launcher(LAUNCHER, 0, 3, 57);
    std::vector<int16_t> offsets;
    for (int f = 0; f < 11; f++) {
        s.b.frame();
        offsets.push_back(g_view_offset_y);
    }
    EXPECT_EQ(offsets, (std::vector<int16_t>{0, 0, -2, -4, -6, -6, -4, -2, 0, 0, -2}));
    EXPECT_EQ(g_party_actors[0].head.animation, 3);
    for (const char* at : {"[2] sound 256", "[2] sound 257", "[2] sound 258"}) EXPECT_EQ(s.b.count(at), 1) << at;
    s.b.run_frames(40 - 11);
    EXPECT_EQ(s.b.frames_of("sound 256"), (std::vector<int>{2, 12, 26, 40}));
    EXPECT_EQ(task_sub_state(s.launcher()), 2);
    EXPECT_TRUE(s.b.effects(ROCK, 0).empty());
    ASSERT_TRUE(s.b.run_until_done(400)) << s.b.dump();
    const std::vector<int> rocks = s.b.frames_of(" 1.65");
    ASSERT_EQ(rocks.size(), 1u + 32u);  // the tremor, then the rocks
    for (size_t i = 2; i < rocks.size(); i++) EXPECT_EQ(rocks[i] - rocks[i - 1], 2);
    EXPECT_EQ(s.b.count("mark 3"), 1);
    EXPECT_TRUE(s.b.run_until_idle(2));
    EXPECT_EQ(g_view_offset_y, 0);
    EXPECT_EQ(s.b.model_table_frame, -1);
}

TEST(RockShower, WithThePoolFullForAWhileTheRocksComeLaterAndTheLauncherWaitsForAll) {
    Shower s;
    s.b.start_launcher(LAUNCHER, 0, 3, 57);
    ASSERT_TRUE(s.b.run_until([&] { return !s.b.effects(ROCK, 0).empty() && s.b.effects(ROCK, 0).size() >= 5; }, 100));
    s.b.fill_task_pool();
    const int full_from = s.b.frames_run;
    s.b.run_frames(20);
    s.b.release_task_fills();
    ASSERT_TRUE(s.b.run_until_done(600)) << s.b.dump();
    std::vector<int> spawned = s.b.frames_of(" 1.65");
    spawned.erase(spawned.begin());  // the tremor
    ASSERT_EQ(spawned.size(), 32u);
    for (int f : spawned) EXPECT_FALSE(f > full_from && f <= full_from + 20) << f;
    EXPECT_GT(spawned.back(), full_from + 20);
    // Done only after every rock has ended: no rock is left when the done bit comes.
    const int done = s.b.frames_of("done").front();
    EXPECT_TRUE(s.b.effects(ROCK, 0).empty());
    EXPECT_EQ(s.b.frames_of("mark 3"), std::vector<int>{done});
}

TEST(RockShower, EachLandingMovesTheRockToANewSpotBeforeTheCasterAndARockEndsAfterItsThird) {
    Shower s;
    // The slots' last users faced odd: the first spread stays the same.
    for (BattleTask& t : g_battle_tasks) t.head.facing = 1;
    plat_rand_reset();
    s.b.start_launcher(LAUNCHER, 0, 3, 57);
    const ObjectHead& caster = g_party_actors[0].head;
    struct Track {
        bool alive = false;
        int landings = 0;
        int32_t height = 0;
    } track[BATTLE_TASK_COUNT];
    int ended = 0;
    auto cells = [](int32_t d) { return d / 0x10000; };
    while (!(g_battle_flags & BF_ACTION_DONE) && s.b.frames_run < 600) {
        s.b.frame();
        for (int i = 0; i < BATTLE_TASK_COUNT; i++) {
            ObjectHead& h = g_battle_tasks[i].head;
            Track& k = track[i];
            const bool rock = (h.flags & OBJ_ACTIVE) && task_category(h) == TASK_EFFECT && task_type(h) == ROCK &&
                              task_state(h) == 0;
            if (!rock) {
                if (k.alive) {
                    EXPECT_EQ(k.landings, 3) << "slot " << i;
                    ended++;
                }
                k = Track{};
                continue;
            }
            const int32_t dx = h.x - caster.x, dz = h.z - caster.z;
            EXPECT_EQ(dx % 0x10000, 0);
            EXPECT_EQ(dz % 0x10000, 0);
            if (!k.alive) {
                k.alive = true;
                EXPECT_GE(cells(dx), -3);
                EXPECT_LE(cells(dx), 2);
                EXPECT_GE(cells(dz), 2);
                EXPECT_LE(cells(dz), 7);
            } else if (h.height > k.height) {
                k.landings++;
                EXPECT_GE(cells(dx), 2);
                EXPECT_LE(cells(dx), 7);
                EXPECT_GE(cells(dz), -3);
                EXPECT_LE(cells(dz), 2);
            }
            k.height = h.height;
        }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << s.b.dump();
    s.b.frame();
    EXPECT_EQ(ended, 32);
}

TEST(RockShower, TheViewOffsetIsBackAtZeroTheFrameAfterTheLauncherEndsInAnyPhase) {
    // The launcher cut off in the tremor's first, second and third phase and in the shower.
    for (int cut : {5, 15, 30, 60}) {
        SCOPED_TRACE(cut);
        Shower s;
        s.b.start_launcher(LAUNCHER, 0, 3, 57);
        s.b.run_frames(cut);
        s.launcher().flags = 0;
        s.b.frame();
        EXPECT_EQ(g_view_offset_y, 0);
        s.b.frame();
        EXPECT_TRUE(s.b.effects(ROCK, 1).empty());
    }
    // The tremor in a slot before the launcher's sees it gone a frame later.
    Shower s;
    s.b.fill_low_task_slots(1);
    s.b.start_launcher(LAUNCHER, 0, 3, 57);
    s.b.release_task_fills();
    s.b.run_frames(2);
    ASSERT_EQ(s.b.effects(ROCK, 1).size(), 1u);
    ASSERT_EQ(s.b.effects(ROCK, 1)[0], &g_battle_tasks[0]);
    ASSERT_TRUE(s.b.run_until_done(600));
    s.b.frame();
    EXPECT_EQ(g_view_offset_y, 0);
    EXPECT_TRUE(s.b.run_until_idle(2));
}

TEST(RockShower, WithNoRoomAtAllTheLauncherCountsTheTremorItselfGivesUpTheRocksAndShakesNothing) {
    Shower s;
    g_view_offset_y = 5;  // a story effect's
    s.b.start_launcher(LAUNCHER, 0, 3, 57);
    s.b.fill_task_pool();
    ASSERT_TRUE(s.b.run_until_done(300)) << s.b.dump();
    const int done = s.b.frames_of("done").front();
    // The pose, the tremor's 38 frames, 32 tries every second frame.
    EXPECT_GE(done, 2 + 38 + 64);
    EXPECT_LE(done, 2 + 38 + 64 + 8);
    EXPECT_EQ(g_view_offset_y, 5);
    EXPECT_EQ(s.b.count("mark 3"), 1);
    EXPECT_EQ(s.b.live_tasks(), 0);
}

}  // namespace
