// Ability 129: the beams onto the present party members and the rising motes.
#include <gtest/gtest.h>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "abilities/pictures/pictures.h"
#include "field/party/party_actor.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 145;
constexpr uint8_t BEAM = 106;

// On the enemy group nothing comes down: no beam, no mote, no flinch, and still the marks.
TEST(DescendingBeams, OnTheEnemiesNothingComesDownButTheTargetsAreMarked) {
    Bench b;
    b.start_launcher(LAUNCHER, 3, 0x40, 129);
    int beams = 0, motes = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 100) {
        b.frame();
        beams += static_cast<int>(b.effects(BEAM).size());
        motes += abl_pool_live(g_abl_pool_129, ABL_129_POOL_COUNT);
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE);
    EXPECT_LE(b.frames_run, 3);
    EXPECT_EQ(beams + motes, 0);
    EXPECT_EQ(b.count("condition"), 0);
    EXPECT_EQ(b.count("mark 3"), 1);
    EXPECT_EQ(b.count("mark 4"), 1);
}

struct BeamCase {
    uint8_t caster;
    bool second_member;
};

class BeamStart : public testing::TestWithParam<BeamCase> {};

// One beam a present member; each starts a cell toward smaller x and 864 up from the caster's own
// record, whatever its side, and comes down in 16 segments of 4 quads on layer 2.
TEST_P(BeamStart, OneBeamAPresentMemberFromAboveTheCaster) {
    const BeamCase& c = GetParam();
    Bench b;
    if (!c.second_member) g_party_actors[1].head.flags = 0;
    b.start_launcher(LAUNCHER, c.caster, 0x80, 129);
    b.frame();
    ASSERT_EQ(b.effects(BEAM).size(), c.second_member ? 2u : 1u);
    ObjectHead& beam = b.effects(BEAM)[0]->head;
    ASSERT_TRUE(b.run_until([&] { return task_sub_state(beam) == 2; }, 100)) << b.dump();
    const ObjectHead& caster = *g_action_actor_record;
    int16_t sx = 0, sy = 0;
    abl_project_point(caster.x - 0x10000, caster.z, caster.height + 0x3600000, &sx, &sy);
    EXPECT_EQ(beam.screen_x, sx);
    EXPECT_EQ(beam.screen_y, sy);
    b.frame();
    int quads = 0;
    for (const Packet& p : magic::frame_packets()) quads += p.kind() == PRIM_GOURAUD_QUAD && p.layer == 2;
    EXPECT_EQ(quads, 4 * 16 * static_cast<int>(b.effects(BEAM).size()));
    EXPECT_EQ(b.frame_of("condition 0 16"), 57);
    ASSERT_TRUE(b.run_until_done(600)) << b.dump();
    EXPECT_EQ(b.count("mark 0"), 1);
}

INSTANTIATE_TEST_SUITE_P(Casters, BeamStart,
                         testing::Values(BeamCase{3, true}, BeamCase{3, false}, BeamCase{0, true}));

}  // namespace
