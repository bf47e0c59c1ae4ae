// Ability 81: the cast, the emitter, its marker and the homing sparks.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "abilities/pictures/pictures.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 85;
constexpr uint8_t EMITTER = 66;

ObjectHead* emitter(Bench& b) {
    const auto found = b.effects(EMITTER, 0);
    return found.empty() ? nullptr : &found[0]->head;
}

// Every spark's weave phase is the emitter's frame count at its birth, so a later spark weaves
// with a later phase; the heading follows sin(((phase + age) & 63) x 64) x 300 >> 12 about the
// heading to the marker at its birth.
TEST(HomingSparks, EachSparkWeavesFromThePhaseOfItsBirth) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 0x40, 81);
    ASSERT_TRUE(b.run_until([&] { return emitter(b) != nullptr; }, 100)) << b.dump();
    EXPECT_EQ(task_children(b.launcher()->head), 1);
    std::vector<int> phases;
    int last_phase[ABL_081_POOL_COUNT];
    std::fill(std::begin(last_phase), std::end(last_phase), -1);
    while (emitter(b) && task_sub_state(*emitter(b)) < 2 && b.frames_run < 400) {
        b.frame();
        ObjectHead* e = emitter(b);
        for (int i = 0; i < ABL_081_POOL_COUNT; i++) {
            ObjectHead& s = g_abl_081_pool[i].head;
            // A record taken again holds a later phase.
            if (!(s.flags & OBJ_ACTIVE) || last_phase[i] == task_children(s) || !e) continue;
            last_phase[i] = task_children(s);
            EXPECT_EQ(task_children(s) + 1, task_timer(*e)) << "the emitter's count at the spark's birth";
            phases.push_back(task_children(s));
        }
    }
    ASSERT_GE(phases.size(), 30u);
    for (size_t i = 1; i < phases.size(); i++) EXPECT_EQ(phases[i] - phases[i - 1], 4);
    // One spark's heading in its weave.
    BattleTask* spark = nullptr;
    for (BattleTask& t : g_abl_081_pool)
        if ((t.head.flags & OBJ_ACTIVE) && task_sub_state(t.head) == 1) spark = &t;
    ASSERT_TRUE(spark);
    b.frame();
    if (task_sub_state(spark->head) == 1) {
        ObjectHead& s = spark->head;
        const int age = task_timer(s) - 1;
        EXPECT_EQ(s.velocity_x, ((plat_geo_sin(((task_children(s) + age) & 63) * 64) * 300) >> 12) + s.vertical_velocity);
    }
    ASSERT_TRUE(b.run_until_done(600)) << b.dump();
    EXPECT_EQ(b.count("mark 64"), 0);
    EXPECT_TRUE(b.run_until_idle(3)) << "the marker frees itself once the done bit is set";
}

// With every pool record taken no spark is made; the emitter still ends after its 129 frames.
TEST(HomingSparks, AFullPoolSkipsSparksAndTheEmitterStillEnds) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 81);
    b.frame();  // the launcher clears the pool
    for (BattleTask& t : g_abl_081_pool) {
        t.head.flags = OBJ_ACTIVE;
        task_sub_state(t.head) = 200;  // runs the no-op
    }
    ASSERT_TRUE(b.run_until([&] { return emitter(b) != nullptr; }, 100));
    EXPECT_EQ(task_children(*emitter(b)), 0);
    const int start = b.frames_run;
    ASSERT_TRUE(b.run_until_done(400)) << b.dump();
    EXPECT_GE(b.frames_run - start, 129);
    EXPECT_EQ(b.count("mark 3"), 1);
    for (BattleTask& t : g_abl_081_pool) t.head.flags = 0;
}

// No marker (its slot taken): no spark is made and the emitter ends at once.
TEST(HomingSparks, NoSparksWithoutAMarker) {
    Bench b;
    b.fill_low_task_slots(BATTLE_TASK_COUNT - 2);
    b.start_launcher(LAUNCHER, 0, 3, 81);
    ASSERT_TRUE(b.run_until_done(300)) << b.dump();
    EXPECT_EQ(abl_pool_live(g_abl_081_pool, ABL_081_POOL_COUNT), 0);
    EXPECT_EQ(b.count("mark 3"), 1);
}

}  // namespace
