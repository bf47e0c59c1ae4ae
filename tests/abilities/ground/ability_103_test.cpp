// Ability 103: the dome closes over the target and gives the condition in its fifth frame, two
// stars rise beside it a frame apart, a dark patch spreads under it; the mark when all four end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "core/media/palettes.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 57;
constexpr uint8_t PART = 45;

struct Dome {
    AbilityBench b;
    Dome() {
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.look_down_at(3, 6);
    }
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& l : b.packets) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST(Dome, TheConditionComesInTheDomesFifthFrameBeforeTheMarkWhateverTheOthersDo) {
    for (bool others_gone : {false, true}) {
        SCOPED_TRACE(others_gone);
        Dome d;
        d.b.start_launcher(LAUNCHER, 0, 3, 103);
        d.b.frame();
        ASSERT_EQ(d.b.effects(PART).size(), 4u);
        if (others_gone) {
            // The patch and the stars end at once.
            for (int state : {1, 2})
                for (BattleTask* t : d.b.effects(PART, state)) {
                    t->head.flags = 0;
                    task_children(g_battle_tasks[0].head)--;
                }
        }
        ASSERT_TRUE(d.b.run_until_done(200)) << d.b.dump();
        // The launcher starts in frame 1; the dome opens from frame 2 and gives the condition in
        // its fifth opening frame, 5 frames after the start.
        EXPECT_EQ(d.b.frames_of("condition 3 16"), std::vector<int>{6});
        EXPECT_EQ(d.b.count("mark 3"), 1);
        EXPECT_GT(d.b.frames_of("mark 3").front(), 6);
        // The launcher ends in the frame after the mark.
        EXPECT_EQ(d.b.frames_of("done").front(), d.b.frames_of("mark 3").front() + 1);
    }
}

TEST(Dome, WithoutADomeTheConditionComesAtOnce) {
    Dome d;
    d.b.start_launcher(LAUNCHER, 0, 3, 103);
    d.b.fill_task_pool();
    ASSERT_TRUE(d.b.run_until_done(5)) << d.b.dump();
    EXPECT_EQ(d.b.frames_of("condition 3 16"), std::vector<int>{1});
    EXPECT_EQ(d.b.count("mark 3"), 1);
}

TEST(Dome, TheStarsStartAFrameApartAndRiseOnTheScreen) {
    Dome d;
    d.b.start_launcher(LAUNCHER, 0, 3, 103);
    int started[2] = {-1, -1};
    std::vector<int> rise[2];
    while (!(g_battle_flags & BF_ACTION_DONE) && d.b.frames_run < 200) {
        d.b.frame();
        for (BattleTask* t : d.b.effects(PART, 1)) {
            const int i = task_children(t->head) & 1;
            if (started[i] < 0 && task_sub_state(t->head) == 1) started[i] = d.b.frames_run;
            if (task_sub_state(t->head) >= 2) rise[i].push_back(t->head.screen_y);
        }
    }
    EXPECT_EQ(started[1] - started[0], 1);
    for (const std::vector<int>& r : rise) {
        ASSERT_GT(r.size(), 20u);
        EXPECT_LT(r.back(), r.front());
    }
}

TEST(Dome, ItDrawsEightTexturedRingsTwoStarsAndTheDarkPatch) {
    Dome d;
    for (int c = 0; c < 256; c++) g_clut_backup[26][c] = static_cast<uint16_t>(c + 1);
    d.b.start_launcher(LAUNCHER, 0, 3, 103);
    d.b.run_frames(10);
    EXPECT_EQ(g_clut_image[26][0], 0);
    EXPECT_EQ(g_clut_image[26][1], 2 | 0x8000);
    EXPECT_EQ(g_clut_image[26][16], 0);
    EXPECT_EQ(g_clut_image[26][31], 32 | 0x8000);
    int dome = 0, stars = 0;
    for (const std::string& l : d.b.packets) {
        if (l[0] != 'R' || l.find("gouraud_textured_quad semi") == std::string::npos) continue;
        // Stars have texels from (1, 1) and grey never equal on all channels.
        if (l.find("uv=1,1") != std::string::npos)
            stars++;
        else
            dome++;
    }
    EXPECT_EQ(dome, 8 * 32);
    EXPECT_EQ(stars, 2);
    // The patch at counter 16: centre (96, 128, 128), 16 triangles between its modes.
    EXPECT_EQ(d.count("L5 gouraud_triangle semi rgb=96,128,128"), 16);
    EXPECT_EQ(d.count("L5 draw_mode tpage=0x0055"), 1);
}

}  // namespace
