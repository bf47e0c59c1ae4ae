// Ability 126: the orbs, the ground ring, the pillar and the spark records.
#include <gtest/gtest.h>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "abilities/pictures/pictures.h"

namespace {

using magic::Bench;

constexpr uint8_t LAUNCHER = 127;
constexpr uint8_t PART = 78;
enum { RING = 0, PILLAR = 1, ORB = 2 };

int live_sparks() {
    int n = 0;
    for (const AbilitySpark& s : g_abl_sparks_126) n += s.flags & 1;
    return n;
}

ObjectHead* orb(Bench& b, int k) {
    for (BattleTask* t : b.effects(PART, ORB))
        if (task_children(t->head) == k) return &t->head;
    return nullptr;
}

struct TurnCase {
    int turn;
    bool stops;
};

class OrbOvershoot : public testing::TestWithParam<TurnCase> {};

// An orb outside the square whose heading to the centre turns by 1537..2559 in a frame has
// passed the centre and stops; a smaller or larger turn flies on.
TEST_P(OrbOvershoot, AnOrbStopsWhenItsHeadingFlips) {
    const TurnCase& c = GetParam();
    Bench b;
    b.start_launcher(LAUNCHER, 0, 0x40, 126);
    ObjectHead* o = nullptr;
    ASSERT_TRUE(b.run_until([&] { return (o = orb(b, 3)) && task_sub_state(*o) == 1; }, 20));
    const ObjectHead& launcher = b.launcher()->head;
    o->x = launcher.x + 0x40000;
    o->z = launcher.z;
    o->velocity_x = plat_geo_atan2(launcher.x - o->x, launcher.z - o->z) + c.turn;
    b.frame();
    EXPECT_EQ(task_sub_state(*o) != 1, c.stops);
}

INSTANTIATE_TEST_SUITE_P(Turns, OrbOvershoot,
                         testing::Values(TurnCase{0, false}, TurnCase{1530, false}, TurnCase{1545, true},
                                         TurnCase{2048, true}, TurnCase{2550, true}, TurnCase{2570, false},
                                         TurnCase{-2048, true}));

// Orb 0 held back: the others arrive and end without starting anything; orb 0 alone starts the
// ring, the pillar and 64 sparks and the one flinch; the ring fades once it is the only child.
TEST(OrbsAndRing, OnlyOrbZeroStartsTheRingPillarAndSparks) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 0x40, 126);
    b.frame();
    ObjectHead* first = orb(b, 0);
    ASSERT_TRUE(first);
    task_sub_state(*first) = 0;
    task_timer(*first) = 120;
    ASSERT_TRUE(b.run_until([&] { return b.effects(PART, ORB).size() == 1; }, 200)) << b.dump();
    EXPECT_TRUE(b.effects(PART, RING).empty());
    EXPECT_EQ(live_sparks(), 0);
    EXPECT_EQ(b.count("condition"), 0);
    ASSERT_TRUE(b.run_until([&] { return !b.effects(PART, RING).empty(); }, 300)) << b.dump();
    b.frame();
    EXPECT_EQ(b.effects(PART, PILLAR).size(), 1u);
    EXPECT_EQ(live_sparks(), 64);
    EXPECT_EQ(b.count("condition 3 16"), 1);
    ObjectHead& ring = b.effects(PART, RING)[0]->head;
    ASSERT_TRUE(b.run_until([&] { return task_sub_state(ring) == 3; }, 400)) << b.dump();
    EXPECT_EQ(task_children(b.launcher()->head), 1);
    EXPECT_EQ(live_sparks(), 0);
    EXPECT_TRUE(b.effects(PART, PILLAR).empty());
    const int fade = b.frames_run;
    ASSERT_TRUE(b.run_until_done(100));
    // 16 frames of fading; the launcher, which runs first, sees the ring gone in the next.
    EXPECT_EQ(b.frame_of("done") - fade, 17);
}

// A spark is its own record: 48 frames after its delay, 8 units out plus its ring, rising; drawn as
// a textured quad of the page at (832, 256) at its own screen point.
TEST(OrbsAndRing, SparksRiseAsTheirOwnRecords) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 126);
    ASSERT_TRUE(b.run_until([] { return live_sparks() > 0; }, 300)) << b.dump();
    AbilitySpark& s = g_abl_sparks_126[0];
    ASSERT_TRUE(b.run_until([&] { return s.sub_state == 1; }, 80));
    EXPECT_EQ(s.radius, (s.index >> 4) * 8 + 8);
    EXPECT_EQ(s.height, b.launcher()->head.height + 0x800000);
    const int start = b.frames_run;
    const int32_t h0 = s.height;
    ASSERT_TRUE(b.run_until([&] { return !(s.flags & 1); }, 80));
    EXPECT_EQ(b.frames_run - start, 48);
    EXPECT_GT(s.height, h0);
    EXPECT_EQ(g_abl_spark_current, nullptr);
}

}  // namespace
