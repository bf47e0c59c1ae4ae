// Ability 169: the party image, the members' turns and the rising bubbles.
#include <gtest/gtest.h>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "abilities/pictures/pictures.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 97;
constexpr uint8_t TURN = 8;

// The image's grey (8 x timer), -1 when it is not drawn.
int image_grey() {
    for (const Packet& p : magic::of_kind(magic::frame_packets(), PRIM_TEXTURED_QUAD)) {
        const auto& q = p.as<PrimTexturedQuad>();
        if (q.v[3].x - q.v[0].x == 112 && q.v[3].y - q.v[0].y == 96) return q.head.r;
    }
    return -1;
}

// Without the party bit nothing is spawned: the image fades in over 16 frames and out over 16,
// and the launcher ends marking no one.
TEST(PartyImage, WithoutThePartyBitTheImageFadesInAndOutAndNobodyIsMarked) {
    for (uint8_t target : {uint8_t{3}, uint8_t{0x40}}) {
        Bench b;
        b.start_launcher(LAUNCHER, 3, target, 169);
        std::vector<int> greys;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 100) {
            b.frame();
            EXPECT_TRUE(b.effects(TURN).empty());
            greys.push_back(image_grey());
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE);
        std::vector<int> expected;
        for (int t = 0; t <= 16; t++) expected.push_back(8 * t);
        for (int t = 15; t >= 0; t--) expected.push_back(8 * t);
        expected.push_back(-1);  // the frame it ends in
        EXPECT_EQ(greys, expected) << "target " << int(target);
        EXPECT_EQ(b.count("mark"), 0);
    }
}

// The members take their turns 40 frames apart; each brightens 8 frames, dims 8 once at most four
// of its bubbles are left, and only a member out of action at the end of its turn is marked.
TEST(PartyImage, MembersTakeTurnsAndOnlyThoseOutAreMarked) {
    Bench b;
    *btl_combatant(1).status |= STATUS_OUT;
    b.start_launcher(LAUNCHER, 3, 0x80, 169);
    ASSERT_TRUE(b.run_until([&] { return b.effects(TURN).size() == 2; }, 40));
    int took_slot[2] = {-1, -1};
    ObjectHead* turns[2] = {&b.effects(TURN)[0]->head, &b.effects(TURN)[1]->head};
    if (task_parameter(*turns[0]) != 0) std::swap(turns[0], turns[1]);
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
        b.frame();
        for (int m = 0; m < 2; m++)
            if (took_slot[m] < 0 && (turns[m]->flags & OBJ_ACTIVE) && task_sub_state(*turns[m]) == 1) {
                took_slot[m] = b.frames_run;
                EXPECT_EQ(task_children(*turns[m]), 24);
            }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    // 40 frames apart, give or take the frame the task order puts between two new tasks.
    EXPECT_NEAR(took_slot[1] - took_slot[0], 40, 1);
    EXPECT_EQ(b.count("mark 0"), 0);
    EXPECT_EQ(b.count("mark 1"), 1);
    EXPECT_EQ(b.live_palette_slots(), 0);
}

struct TakenCase {
    int free_records;
    bool palettes_taken;
};

class MemberTurn : public testing::TestWithParam<TakenCase> {};

// With too few pool records the missing bubbles are skipped and not counted; with every palette
// slot taken nothing is written, and the turn keeps its timing: 8 frames up, 8 down.
TEST_P(MemberTurn, MissingBubblesAndSlotsChangeNothingButThemselves) {
    const TakenCase& c = GetParam();
    Bench b;
    g_party_actors[1].head.flags = 0;
    b.start_launcher(LAUNCHER, 3, 0x80, 169);
    b.frame();
    for (int i = c.free_records; i < ABL_169_POOL_COUNT; i++) {
        g_abl_pool_169[i].head.flags = OBJ_ACTIVE;
        task_sub_state(g_abl_pool_169[i].head) = 200;
    }
    if (c.palettes_taken) b.fill_palette_slots();
    ASSERT_TRUE(b.run_until([&] { return !b.effects(TURN).empty(); }, 40));
    ObjectHead& turn = b.effects(TURN)[0]->head;
    ASSERT_TRUE(b.run_until([&] { return task_sub_state(turn) == 1; }, 10));
    EXPECT_EQ(task_children(turn), std::min(c.free_records, 24));
    int entered[6] = {};
    while ((turn.flags & OBJ_ACTIVE) && b.frames_run < 400) {
        const int sub = task_sub_state(turn);
        b.frame();
        if ((turn.flags & OBJ_ACTIVE) && task_sub_state(turn) != sub) entered[task_sub_state(turn)] = b.frames_run;
    }
    EXPECT_EQ(entered[3] - entered[2], 8);
    EXPECT_EQ(entered[5] - entered[4], 8);
    for (int i = c.free_records; i < ABL_169_POOL_COUNT; i++) g_abl_pool_169[i].head.flags = 0;
    if (c.palettes_taken) {
        for (const PaletteEffectSlot& s : g_palette_effects) EXPECT_EQ(s.red | s.green | s.blue, 0);
    }
    ASSERT_TRUE(b.run_until_done(100)) << b.dump();
}

INSTANTIATE_TEST_SUITE_P(Taken, MemberTurn,
                         testing::Values(TakenCase{80, false}, TakenCase{10, false}, TakenCase{0, false},
                                         TakenCase{80, true}));

}  // namespace
