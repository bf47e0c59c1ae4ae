// Item 32's effect: the caster's double, the colour wash and the flash.
#include <gtest/gtest.h>

#include <cstring>

#include "abilities/magic/magic_fixture.h"
#include "battle/actors/enemy_records.h"
#include "battle/rules/combatants.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 119;
constexpr uint8_t TYPE = 87;

struct Watched {
    int wash_end = -1, flash_start = -1, flash_end = -1, double_end = -1, double_queued = 0;
};

Watched watch(Bench& b, uint8_t caster) {
    Watched r;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
        g_sprite_count = 0;
        b.frame();
        const bool wash = !b.effects(TYPE, 1).empty(), dbl = !b.effects(TYPE, 0).empty();
        const auto flash = b.effects(TYPE, 2);
        if (!wash && r.wash_end < 0) r.wash_end = b.frames_run;
        if (!flash.empty() && task_sub_state(flash[0]->head) != 0 && r.flash_start < 0) r.flash_start = b.frames_run;
        if (flash.empty() && r.flash_end < 0) r.flash_end = b.frames_run;
        if (!dbl && r.double_end < 0) r.double_end = b.frames_run;
        if (dbl) {
            for (int i = 0; i < g_sprite_count; i++) r.double_queued += g_sprite_list[i] == &b.effects(TYPE, 0)[0]->head;
            EXPECT_EQ(b.effects(TYPE, 0)[0]->head.x, btl_combatant_head(caster)->x);
        }
    }
    return r;
}

// The wash fades in over 16 frames, holds 60 and fades out over 16; the flash then rises over 8
// and falls over 8; the double lets go a frame later and the targets are marked in the next.
TEST(ItemDouble, WashThenFlashThenTheDoubleAndTheCasterShownTurnedAsTheTargetsAreMarked) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 32);
    const Watched r = watch(b, 0);
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_EQ(b.frame_of("hidden 0"), 1);
    EXPECT_EQ(r.wash_end, 1 + 16 + 60 + 16);
    EXPECT_EQ(r.flash_start, r.wash_end);
    EXPECT_EQ(r.flash_end, r.flash_start + 16);
    // The double lets the launcher go in the next frame; the launcher, which runs first, marks
    // in the one after, as the double frees its slot.
    EXPECT_EQ(b.frame_of("mark 3"), r.flash_end + 2);
    EXPECT_EQ(r.double_end, r.flash_end + 2);
    EXPECT_EQ(b.frame_of("shown 0"), b.frame_of("mark 3"));
    EXPECT_EQ(r.double_queued, r.double_end - 1);
    // Turned back to the facing pose.
    EXPECT_EQ(g_party_actors[0].head.animation, (g_party_actors[0].head.facing & 7) + 4);
    EXPECT_TRUE(b.run_until_idle(2));
}

// An enemy's double is a copy of the enemy; the enemy is hidden and shown again, turned by its
// own animation table, the same way.
TEST(ItemDouble, UsedByAnEnemyTheEnemyIsHiddenCopiedAndShownAgainTurned) {
    Bench b;
    EnemyCombatant& e = g_enemy_combatants[0];
    constexpr uint32_t TABLE = 0xB8000;
    std::memset(g_data_image + TABLE, 7, 12);
    e.animation_table = TABLE;
    e.head.animation = 3;
    b.start_launcher(LAUNCHER, 3, 0, 32);
    b.frame();
    const auto dbl = b.effects(TYPE, 0);
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(dbl[0]->head.z, e.head.z);
    EXPECT_EQ(dbl[0]->head.model_id, e.head.model_id);
    EXPECT_EQ(dbl[0]->head.layer, 2);
    EXPECT_EQ(b.frame_of("hidden 3"), 1);
    const Watched r = watch(b, 3);
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_EQ(b.frame_of("shown 3"), b.frame_of("mark 0"));
    EXPECT_EQ(e.head.animation, 7);
    EXPECT_GT(r.double_queued, 100);
}

// The wash is one screen quad subtracted on layer 3, its corners in shimmering levels of the
// brightness; the flash one grey quad added.
TEST(ItemDouble, TheWashSubtractsAShimmeringScreenQuadAndTheFlashAddsAGreyOne) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 32);
    ASSERT_TRUE(b.run_until([&] { return !b.effects(TYPE, 1).empty() && task_sub_state(b.effects(TYPE, 1)[0]->head) == 2; }, 100));
    std::vector<Packet> layer3;
    for (const Packet& p : magic::frame_packets())
        if (p.layer == 3) layer3.push_back(p);
    ASSERT_EQ(layer3.size(), 3u);
    EXPECT_EQ(layer3[0].mode_word(), 85);
    EXPECT_EQ(layer3[2].mode_word(), 21);
    const auto& q = layer3[1].as<PrimGouraudQuad>();
    EXPECT_TRUE(layer3[1].semi());
    EXPECT_EQ(q.v3.x, 319);
    EXPECT_EQ(q.v3.y, 239);
    // Each level is (wave + 8) x 16 with the wave within +-6.
    for (uint8_t c : {q.head.r, q.v1.g, q.v2.b, q.v3.r}) {
        EXPECT_EQ(c % 16, 0);
        EXPECT_GE(c, 2 * 16);
        EXPECT_LE(c, 14 * 16);
    }
    ASSERT_TRUE(b.run_until([&] { return !b.effects(TYPE, 2).empty() && task_timer(b.effects(TYPE, 2)[0]->head) == 16; }, 200));
    std::vector<Packet> flash;
    for (const Packet& p : magic::frame_packets())
        if (p.layer == 3 && p.kind() == PRIM_FLAT_QUAD) flash.push_back(p);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash[0].p->r, 240);
}

}  // namespace
