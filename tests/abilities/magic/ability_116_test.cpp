// Ability 116: the shower of streaks.
#include "abilities/magic/ability_116.h"

#include <gtest/gtest.h>

#include <cstring>

#include "abilities/magic/magic_fixture.h"
#include "field/party/party_actor.h"
#include "support/kits/field_kit.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 59;

int live_streaks() {
    int n = 0;
    for (const AblStreakRecord& s : g_abl116_streaks) n += s.in_use;
    return n;
}

// Member 0's animation 1 in the battle's model table: `pairs` pairs of `frames` frames each.
void caster_animation(int pairs, uint8_t frames = 1) {
    ObjectDataBuilder set;
    KitSequence s;
    for (int i = 0; i < pairs; i++) s.pairs.push_back({frames, 0});
    s.frames.push_back(kit_frame({{5, -8, -8, 0, 0}}));
    set.model(0) = {s, s};
    const KitBytes b = set.bytes();
    std::memcpy(g_data_image + DATA_MODEL_TABLE, b.data(), b.size());
    ObjectHead& h = g_party_actors[0].head;
    h.draw_flags = 0;
    h.model_id = 0;
}

TEST(Streaks, EightAFrameFillTheRecordsExactlyNeverMoreAndTheMarkComesWhenTheShowerStops) {
    Bench b;
    caster_animation(3);
    b.start_launcher(LAUNCHER, 0, 3, 116);
    int most = 0, shower_start = -1, full_frames = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
        b.frame();
        const int drawn = static_cast<int>(magic::of_kind(magic::frame_packets(), PRIM_GOURAUD_QUAD).size());
        most = std::max(most, drawn);
        if (drawn && shower_start < 0) shower_start = b.frames_run;
        full_frames += drawn == ABL_116_STREAK_COUNT;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    // Full from the shower's 16th frame to its last: each frame's eight take the places of the
    // eight that died in the frame before.
    EXPECT_EQ(most, ABL_116_STREAK_COUNT);
    EXPECT_EQ(full_frames, 120 - 15);
    // The caster's three frames, then 120 frames of shower; the mark in the last of them.
    EXPECT_EQ(b.frame_of("mark 3"), shower_start + 119);
    // The last streaks die 16 frames on; the launcher ends in that frame, finding them live.
    EXPECT_EQ(b.frame_of("done"), b.frame_of("mark 3") + 16);
    EXPECT_EQ(live_streaks(), 0);
    EXPECT_TRUE(b.run_until_idle(2));
}

// Each streak is one translucent quad on layer 3 after an additive mode, its head in black or
// half-bright channels and its tail black.
TEST(Streaks, EachStreakIsATranslucentQuadFromItsColouredHeadToABlackTail) {
    Bench b;
    caster_animation(1);
    b.start_launcher(LAUNCHER, 0, 3, 116);
    ASSERT_TRUE(b.run_until([] { return live_streaks() >= 40; }, 100));
    const std::vector<Packet> all = magic::frame_packets();
    std::vector<Packet> layer3;
    for (const Packet& p : all)
        if (p.layer == 3) layer3.push_back(p);
    ASSERT_FALSE(layer3.empty());
    EXPECT_EQ(layer3[0].mode_word(), plat_texture_page_word(0, 1, 704, 256));
    const auto quads = magic::of_kind(layer3, PRIM_GOURAUD_QUAD);
    EXPECT_GE(static_cast<int>(quads.size()), live_streaks());  // drawn before the oldest died
    for (const Packet& p : quads) {
        const auto& q = p.as<PrimGouraudQuad>();
        EXPECT_TRUE(p.semi());
        for (uint8_t c : {q.head.r, q.head.g, q.head.b, q.v1.r}) EXPECT_TRUE(c == 0 || c == 128);
        EXPECT_EQ(q.v2.r | q.v2.g | q.v2.b | q.v3.r | q.v3.g | q.v3.b, 0);
        EXPECT_EQ(q.head.r, q.v1.r);
    }
}

// A streak is simply not started while every record is live.
TEST(Streaks, NoStreakStartsWhileEveryRecordIsLive) {
    Bench b;
    caster_animation(1);
    b.start_launcher(LAUNCHER, 0, 3, 116);
    ASSERT_TRUE(b.run_until([&] { return b.launcher_state() == 2; }, 50));
    for (AblStreakRecord& s : g_abl116_streaks) {
        s.in_use = 1;
        s.life = 200;
        s.head_r = 7;
    }
    b.run_frames(5);
    for (const AblStreakRecord& s : g_abl116_streaks) EXPECT_EQ(s.head_r, 7);
    EXPECT_EQ(magic::of_kind(magic::frame_packets(), PRIM_GOURAUD_QUAD).size(), 128u);
}

// Bounded: an animation of four poses held 127 frames each outlasts the run.
TEST(Streaks, ACasterWhoseAnimationDoesNotEndKeepsTheLauncherWaiting) {
    Bench b;
    caster_animation(4, 127);
    b.start_launcher(LAUNCHER, 0, 3, 116);
    b.run_frames(300);
    EXPECT_EQ(b.launcher_state(), 1);
    EXPECT_EQ(live_streaks(), 0);
    EXPECT_FALSE(g_battle_flags & BF_ACTION_DONE);
}

}  // namespace
