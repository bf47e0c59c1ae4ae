// Abilities 213 and 218: the flares mark their targets one by one, 16 frames apart, with or
// without palette slots; the ground wave throws every enemy it passes into its hit reaction once,
// never the actor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abilities/rules/rules.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"

namespace {

void at_cells(ObjectHead& h, double x, double z) {
    h.x = static_cast<int32_t>(x * 65536);
    h.z = static_cast<int32_t>(z * 65536);
}

TEST(Flares, TwoTargetsAreMarkedSixteenFramesApartAlsoWithoutPaletteSlots) {
    for (bool slots_taken : {false, true}) {
        AbilityBench b;
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.sprite_set(0xE0000, 16);
        if (slots_taken) b.fill_palette_slots();
        ASSERT_TRUE(b.start_launcher(148, 0, 0x40, 213));
        ASSERT_TRUE(b.run_until_done(600)) << b.dump();
        const std::vector<int> first = b.frames_of("mark 3"), second = b.frames_of("mark 4");
        ASSERT_EQ(first.size(), 1u) << b.dump();
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(second[0] - first[0], 16) << (slots_taken ? "slots taken" : "slots free");
        // 16 frames up and 16 down from the flare's start in frame 1.
        EXPECT_EQ(first[0], 33);
        EXPECT_EQ(b.count("mark 0"), 0);
        EXPECT_TRUE(b.run_until_idle(60));
        EXPECT_EQ(b.live_palette_slots(), 0);
        if (slots_taken) {
            for (const PaletteEffectSlot& s : g_palette_effects) EXPECT_EQ(s.red | s.green | s.blue, 0);
        }
    }
}

TEST(Flares, ASingleTargetFlaresAlone) {
    AbilityBench b;
    b.member(0, 0);
    b.member(1, 1);
    b.enemy(0);
    b.enemy(1);
    b.sprite_set(0xE0000, 16);
    ASSERT_TRUE(b.start_launcher(148, 0, 4, 213));
    ASSERT_TRUE(b.run_until_done(600)) << b.dump();
    EXPECT_EQ(b.frames_of("mark ").size(), 1u) << b.dump();
    EXPECT_EQ(b.count("mark 4"), 1);
}

TEST(RingWave, NeverHitsTheActorAndHitsEachEnemyOnce) {
    AbilityBench b;
    b.member(0, 0);
    for (int k = 0; k < 4; k++) b.enemy(k);
    // The actor is enemy 0; enemies 1 and 2 within the twelve cells the wave reaches, 3 past them.
    at_cells(g_enemy_combatants[0].head, 10.5, 10.5);
    at_cells(g_enemy_combatants[1].head, 12.5, 10.5);
    at_cells(g_enemy_combatants[2].head, 10.5, 20.5);
    at_cells(g_enemy_combatants[3].head, 30.5, 30.5);
    b.look_down_at(10, 10);
    ASSERT_TRUE(b.start_launcher(142, 3, 0x40, 218));
    b.run_frames(10);
    // Eight bands of 32 segments, each a draw mode and a quad in grey 16 x 8 at the map rows.
    int quads = 0, modes = 0;
    for (const std::string& line : b.packets) {
        if (line[0] != 'R') continue;
        quads += line.find("textured_quad semi rgb=128,128,128") != std::string::npos;
        modes += line.find("draw_mode") != std::string::npos;
    }
    EXPECT_EQ(quads, 256) << b.dump();
    EXPECT_EQ(modes, 256);
    ASSERT_TRUE(b.run_until_done(600)) << b.dump();
    EXPECT_EQ(b.count("condition 3 "), 0) << b.dump();
    EXPECT_EQ(b.count("condition 4 16"), 1);
    EXPECT_EQ(b.count("condition 5 16"), 1);
    EXPECT_EQ(b.count("condition 6 "), 0);
    // The nearer enemy is reached first.
    EXPECT_LT(b.frames_of("condition 4 16")[0], b.frames_of("condition 5 16")[0]);
    EXPECT_EQ(g_abl_218_hit[0], 0);
    EXPECT_EQ(g_abl_218_hit[1], 255);
}

}  // namespace
