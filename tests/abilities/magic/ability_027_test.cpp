// Abilities 27, 108 and 210: the diamonds' flight and their spiral.
#include <gtest/gtest.h>

#include <vector>

#include "abilities/magic/magic_fixture.h"
#include "battle/actors/enemy_records.h"
#include "field/party/party_actor.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t DIAMONDS = 26;

// The diamonds' state after each frame until they are gone.
std::vector<int> diamond_states(Bench& b, int budget = 400) {
    std::vector<int> states;
    while (!(g_battle_flags & BF_ACTION_DONE) && budget-- > 0) {
        b.frame();
        const auto d = b.effects(DIAMONDS);
        states.push_back(d.empty() ? -1 : task_state(d[0]->head));
    }
    return states;
}

int first_frame_in(const std::vector<int>& states, int state) {
    for (size_t i = 0; i < states.size(); i++)
        if (states[i] == state) return static_cast<int>(i);
    return -1;
}

// The destination is two cells in front of the target; here that is the caster's own spot.
TEST(Diamonds, AFlightThatStartsAtItsDestinationEndsInItsFirstFrameAndTheSpinWaitsFor32) {
    Bench b;
    EnemyCombatant& target = g_enemy_combatants[0];
    target.head.facing = 0;
    target.head.x = g_party_actors[0].head.x - 0x20000;
    target.head.z = g_party_actors[0].head.z;
    b.start_launcher(25, 0, 3, 108);
    const std::vector<int> states = diamond_states(b);
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[0], 1);  // spawned and set off in the launcher's first frame
    EXPECT_EQ(states[1], 2);  // arrived
    EXPECT_EQ(first_frame_in(states, 3), 32);
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
    // Unwinding 16 frames, holding to 96, fading to 128; marked once the diamonds have signalled.
    EXPECT_EQ(first_frame_in(states, 4), 32 + 16);
    EXPECT_EQ(first_frame_in(states, 5), 32 + 16 + 96);
    const int gone = first_frame_in(states, -1);
    EXPECT_EQ(gone, 32 + 16 + 96 + 32);
    EXPECT_EQ(b.frame_of("mark 3"), gone + 2);
}

TEST(Diamonds, AFarTargetTakesAFlightOfManyFrames) {
    Bench b;
    b.start_launcher(25, 0, 3, 108);
    const std::vector<int> states = diamond_states(b);
    EXPECT_GT(first_frame_in(states, 2), 8);
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
}

// Two diamonds after their additive modes each frame; the spiral's lines are opaque after the
// average mode until the fade, then translucent after the additive one.
TEST(Diamonds, TwoDiamondsAFrameAndASpiralOfTimerLinesTranslucentOnlyInTheFade) {
    Bench b;
    b.start_launcher(25, 0, 3, 108);
    int spiral_frames = 0, fade_frames = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
        b.frame();
        const auto d = b.effects(DIAMONDS);
        if (d.empty()) continue;
        ObjectHead& h = d[0]->head;
        const std::vector<Packet> all = magic::frame_packets();
        const auto quads = magic::of_kind(all, PRIM_GOURAUD_QUAD);
        ASSERT_EQ(quads.size(), 2u);
        const auto lines = magic::of_kind(all, PRIM_FLAT_LINE);
        ASSERT_EQ(static_cast<int>(lines.size()), task_timer(h));
        const bool fading = task_state(h) == 5;
        for (size_t i = 0; i < all.size(); i++) {
            if (all[i].kind() != PRIM_FLAT_LINE) continue;
            EXPECT_EQ(all[i].semi(), fading);
            EXPECT_EQ(all[i - 1].mode_word(), fading ? 53 : 21);
        }
        if (!lines.empty()) spiral_frames++;
        if (fading) fade_frames++;
    }
    EXPECT_GT(spiral_frames, 100);
    EXPECT_EQ(fade_frames, 32);
}

}  // namespace
