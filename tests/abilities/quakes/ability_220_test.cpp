// Abilities 220 and 221: the summoned sprite's three quakes: 16 dust squares at each short one
// and every 8 frames of the long one, the map rebuilt from its start, the camera shaken and put
// back before the sprite fades; the targets flinch 56 frames after the launch.
#include "abilities/quakes/ability_220.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "abilities/ability_framework.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/actors/view.h"
#include "platform/frame_loop.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t SPRITE = 97;

// Fixture with a caster, two enemies and the view on cell 5, 8. The pool and the view variables
// are globals that outlive a test, so they are set again here: records left active would be
// counted by live() and take room from the squares.
struct Quake {
    AbilityBench b;
    Quake() {
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.sprite_set(0xE0000, 1);
        b.look_down_at(5, 8);
        abl_pool_clear(g_abl_pool_220, ABL_220_POOL_SIZE);
        g_view_target_x = 5 * 0x10000;
        g_view_target_z = 8 * 0x10000;
        g_map_redraw = 0;
    }
    // Null before the sprite is made and after it has ended, so callers test the pointer.
    ObjectHead* sprite() {
        const auto s = b.effects(SPRITE);
        return s.empty() ? nullptr : &s[0]->head;
    }
    int live() const { return abl_pool_live(g_abl_pool_220, ABL_220_POOL_SIZE); }
};

// One frame in which at least one free record became active. frame_counter is the value from
// before that frame ran; sprite_step is the sprite's sub-state after it, or -1 if there was no
// sprite.
struct Burst {
    int frame;
    int squares;
    uint32_t frame_counter;
    int sprite_step;
};

// Runs the effect to its end and lists the frames in which squares were taken.
std::vector<Burst> run(Quake& q, uint8_t launcher, uint16_t ability, int spare = ABL_220_POOL_SIZE) {
    q.b.start_launcher(launcher, 0, TARGET_ENEMIES, ability);
    q.b.frame();
    // With spare 4, records 0 to ABL_220_POOL_SIZE - 5 are marked as taken and the last four stay
    // free; with the default spare the loop body does not run.
    for (int i = 0; i < ABL_220_POOL_SIZE - spare; i++) {
        g_abl_pool_220[i].head.flags = OBJ_ACTIVE;
        task_sub_state(g_abl_pool_220[i].head) = 9;
    }
    std::vector<Burst> bursts;
    bool in_use[ABL_220_POOL_SIZE];
    // The limit of 600 frames ends the loop even if the launcher hangs, so callers check
    // BF_ACTION_DONE before they use the bursts.
    while (!(g_battle_flags & BF_ACTION_DONE) && q.b.frames_run < 600) {
        // A square counts as taken if its record is free here and active after the frame; a record
        // freed and taken again within one frame is not seen.
        for (int i = 0; i < ABL_220_POOL_SIZE; i++) in_use[i] = g_abl_pool_220[i].head.flags & OBJ_ACTIVE;
        const uint32_t counter = g_frame_counter;
        q.b.frame();
        int taken = 0;
        for (int i = 0; i < ABL_220_POOL_SIZE; i++)
            taken += !in_use[i] && (g_abl_pool_220[i].head.flags & OBJ_ACTIVE);
        ObjectHead* s = q.sprite();
        if (taken) bursts.push_back({q.b.frames_run, taken, counter, s ? task_sub_state(*s) : -1});
    }
    return bursts;
}

TEST(SummonedQuake, SixteenSquaresAtEachShortQuakeAndEveryEighthFrameOfTheLongOne) {
    for (auto [launcher, ability] : {std::pair<uint8_t, uint16_t>{136, 220}, {146, 221}}) {
        SCOPED_TRACE(ability);
        Quake q;
        const std::vector<Burst> bursts = run(q, launcher, ability);
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << q.b.dump();
        // With the counter stepping once a frame, 92 frames in a row hold 11 or 12 values
        // divisible by 8, depending on where they start, so this is a minimum.
        ASSERT_GE(bursts.size(), 2u + 11u);
        // Two short quakes 12 frames apart, then the long one's 92 frames.
        EXPECT_EQ(bursts[1].frame - bursts[0].frame, 12);
        for (size_t i = 0; i < bursts.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(bursts[i].squares, 16);
            if (i >= 2) {
                EXPECT_EQ(bursts[i].frame_counter & 7, 0u);
                EXPECT_GE(bursts[i].sprite_step, 4);
                EXPECT_LE(bursts[i].sprite_step, 5);
                // Counted from the first burst of the long quake, a twelfth comes 88 frames later
                // and passes, while a thirteenth at 96 would fail.
                EXPECT_LT(bursts[i].frame - bursts[2].frame, 92);
            }
        }
        EXPECT_EQ(q.b.count("mark"), 2);
        EXPECT_EQ(q.live(), 0);
        EXPECT_EQ(g_view_offset_x, 0);
        EXPECT_EQ(q.b.model_table_frame, -1);
    }
}

TEST(SummonedQuake, WithThePoolNearlyFullFewerSquaresAreThrownAndTheLauncherStillEnds) {
    Quake q;
    const std::vector<Burst> bursts = run(q, 136, 220, 4);
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << q.b.dump();
    ASSERT_FALSE(bursts.empty());
    EXPECT_EQ(bursts[0].squares, 4);
    for (const Burst& b : bursts) EXPECT_LE(b.squares, 4);
    EXPECT_EQ(q.live(), ABL_220_POOL_SIZE - 4);  // only the records that never end
}

TEST(SummonedQuake, TheTargetsFlinchFiftySixFramesAfterTheLaunchAndTheMapIsRebuiltFromTheLongQuake) {
    Quake q;
    q.b.start_launcher(136, 0, TARGET_ENEMIES, 220);
    int long_from = -1, fade_from = -1;
    int16_t most_offset = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && q.b.frames_run < 600) {
        q.b.frame();
        ObjectHead* s = q.sprite();
        if (!s) continue;
        most_offset = std::max(most_offset, g_view_offset_x);
        if (long_from < 0 && task_sub_state(*s) == 4) {
            long_from = q.b.frames_run;
            EXPECT_EQ(g_map_redraw, 93);
        }
        if (fade_from < 0 && task_sub_state(*s) >= 6) {
            fade_from = q.b.frames_run;
            EXPECT_EQ(g_view_offset_x, 0);
        }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << q.b.dump();
    EXPECT_EQ(q.b.count("[57] condition"), 2) << q.b.dump();  // frame 1 plus 56
    // If step 4 was not seen, long_from is still -1 and the g_map_redraw check in the loop did not
    // run; this line catches that, and the next one does the same for the fade.
    EXPECT_GT(long_from, 0);
    EXPECT_GT(fade_from, long_from);
    EXPECT_EQ(most_offset, 16);
}

TEST(SummonedQuake, TheSquaresSpreadFromOneAndAHalfCellsOutAlongTheGround) {
    Quake q;
    q.b.start_launcher(136, 0, TARGET_ENEMIES, 220);
    ASSERT_TRUE(q.b.run_until([&] { return q.live() > 0; }, 100));
    q.b.frame();  // taken by the sprite, first run by the launcher a frame later
    const ObjectHead& launcher = g_battle_tasks[0].head;
    int squares = 0;
    for (const BattleTask& r : g_abl_pool_220) {
        if (!(r.head.flags & OBJ_ACTIVE)) continue;
        // 64 bits are needed for the squares: one and a half cells are 98304 units, and 98304
        // squared is about 9.7 thousand million, past the 32-bit range.
        const int64_t dx = r.head.x - launcher.x, dz = r.head.z - launcher.z;
        EXPECT_NEAR(std::sqrt(static_cast<double>(dx * dx + dz * dz)), 1.5 * 0x10000, 0x10000 / 100);
        squares++;
    }
    EXPECT_EQ(squares, 16);
    int drawn = 0;
    for (const std::string& l : q.b.packets) drawn += l[0] == 'R' && l.find(" textured_quad semi rgb=96,96,96") != std::string::npos;
    EXPECT_EQ(drawn, 16);
}

}  // namespace
