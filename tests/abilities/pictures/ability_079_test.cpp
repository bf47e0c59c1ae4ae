// Abilities 79 and 183: the ring columns and their ground discs.
#include <gtest/gtest.h>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 52;
constexpr uint8_t PART = 43;

ObjectHead* role(Bench& b, int state) {
    const auto found = b.effects(PART, state);
    return found.empty() ? nullptr : &found[0]->head;
}

// The target column comes down 64 a frame from 1024 above the target (a quarter cell toward
// smaller x and z) in 16 frames; the caster column starts 16 frames later over the caster.
TEST(RingColumns, TheColumnsComeDownInSixteenFramesTheCasterSixteenLater) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 79);
    b.frame();
    ObjectHead* target_column = role(b, 0);
    ObjectHead* caster_column = role(b, 1);
    ASSERT_TRUE(target_column && caster_column);
    EXPECT_EQ(task_children(b.launcher()->head), 4);
    const ObjectHead& target = *g_battle_target_record;
    EXPECT_EQ(target_column->x, target.x - 0x4000);
    EXPECT_EQ(target_column->z, target.z - 0x4000);
    EXPECT_EQ(target_column->height, target.height + (1024 << 16));
    const int down = b.frames_run;
    int caster_start = -1;
    while (task_sub_state(*target_column) != 2 && b.frames_run < 40) {
        b.frame();
        if (caster_start < 0 && task_sub_state(*caster_column) == 1) {
            caster_start = b.frames_run;
            EXPECT_EQ(caster_column->height, g_action_actor_record->height + (1024 << 16));
        }
    }
    EXPECT_EQ(b.frames_run - down, 16);
    EXPECT_EQ(target_column->height, target.height);
    // Its timer of 16 runs out in its 16th frame, the target column's last frame coming down.
    EXPECT_EQ(caster_start - down, 15);
    EXPECT_EQ(caster_column->x, g_action_actor_record->x - 0x4000);
}

// Each column is 24 bands of 8 opaque quads linked at its map row, after mode 0x15.
TEST(RingColumns, AColumnIsTwentyFourBandsOfEightQuads) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 79);
    ASSERT_TRUE(b.run_until([&] { return role(b, 0) && task_sub_state(*role(b, 0)) == 2; }, 40));
    int quads = 0;
    for (const Packet& p : magic::frame_packets())
        if (p.kind() == PRIM_GOURAUD_QUAD && p.layer < 0) {
            quads++;
            EXPECT_FALSE(p.semi());
        }
    const int columns = (role(b, 0) && task_sub_state(*role(b, 0))) + (role(b, 1) && task_sub_state(*role(b, 1)));
    EXPECT_EQ(quads, 24 * 8 * columns);
}

// In the target column's pulse the rings up to its timer are full (brightness A, colour
// (c, c / 3, c / 2)) and those above it thin (brightness B), each by its phase (counter + i) & 15.
TEST(RingColumns, RingsAboveTheTimerAreThinWhileTheTargetColumnPulses) {
    static const uint8_t k_full[16] = {96, 128, 160, 192, 192, 160, 128, 96, 64, 32, 16, 8, 8, 16, 32, 64};
    static const uint8_t k_thin[16] = {64, 32, 16, 8, 8, 16, 32, 64, 64, 32, 16, 8, 8, 16, 32, 64};
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 79);
    b.frame();
    // The target column alone draws into the map rows.
    role(b, 1)->flags = 0;
    task_children(b.launcher()->head)--;
    ObjectHead& column = *role(b, 0);
    ASSERT_TRUE(b.run_until([&] { return task_sub_state(column) == 2 && task_timer(column) >= 8; }, 60));
    b.frame();
    const int timer = task_timer(column), counter = task_counter(column);
    std::vector<const PrimGouraudQuad*> quads;
    for (const Packet& p : magic::frame_packets())
        if (p.kind() == PRIM_GOURAUD_QUAD && p.layer < 0) quads.push_back(&p.as<PrimGouraudQuad>());
    ASSERT_EQ(quads.size(), 24u * 8u);
    for (int i = 1; i <= 24; i++) {
        const int f = (counter + i) & 15;
        const int c = i > timer ? k_thin[f] : k_full[f];
        const PrimGouraudQuad& q = *quads[(i - 1) * 8];
        EXPECT_EQ(q.head.r, c) << "ring " << i << " timer " << timer;
        EXPECT_EQ(q.head.g, c / 3);
        EXPECT_EQ(q.v1.b, c / 2);
    }
}

// The discs end after the columns: the caster disc starts shrinking when the count first reads 3
// (one column done), the target disc when it reads 2.
TEST(RingColumns, TheDiscsShrinkOnTheirCues) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 79);
    b.frame();
    ObjectHead* discs[2] = {role(b, 2), role(b, 3)};
    ASSERT_TRUE(discs[0] && discs[1]);
    int count_at_shrink[2] = {-1, -1}, shrink[2] = {-1, -1};
    while (b.launcher() && b.frames_run < 600) {
        b.frame();
        const int count = b.launcher() ? task_children(b.launcher()->head) : -1;
        for (int d = 0; d < 2; d++)
            if (shrink[d] < 0 && (discs[d]->flags & OBJ_ACTIVE) && task_sub_state(*discs[d]) == 3) {
                shrink[d] = b.frames_run;
                count_at_shrink[d] = count;
            }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_EQ(count_at_shrink[1], 3);
    EXPECT_EQ(count_at_shrink[0], 2);
    EXPECT_LT(shrink[1], shrink[0]);
    EXPECT_EQ(b.count("mark 3"), 1);
}

}  // namespace
