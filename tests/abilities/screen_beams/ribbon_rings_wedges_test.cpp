// Ability 120: the ribbon with its two signals, the caster's sprites, the rings round every enemy
// and the wedges under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "abilities/magic/magic_fixture.h"
#include "abilities/screen_beams/beam_records.h"
#include "battle/actors/enemy_records.h"
#include "battle/rules/combatants.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER_120 = 16;

struct Bench120 : Bench {
    Bench120() { sprite_set(0xE0000, 4, 6); }
    // State-1 tasks of type 15 by the role in their param.
    std::vector<BattleTask*> role(uint8_t r) const {
        std::vector<BattleTask*> out;
        for (BattleTask* t : effects(15, 1))
            if (task_children(t->head) == r) out.push_back(t);
        return out;
    }
};

int count_kind(int layer, uint8_t kind) {
    int n = 0;
    for (const Packet& p : magic::frame_packets()) n += p.layer == layer && p.kind() == kind;
    return n;
}

// The ribbon gives 1 after 12 frames (the rings and wedges start the frame after), the condition
// comes at frame 28 and the 255 at frame 140; the launcher marks in the frame after. The divisor
// never falls below 1.
TEST(Ribbon120, SignalsOneAndThenTheEnd) {
    Bench120 b;
    b.start_launcher(LAUNCHER_120, 0, 0x40, 120);
    int one = -1, end = -1, rings = -1, smallest = 255;
    b.frame();
    BattleTask* ribbon = b.effects(15, 0).at(0);
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 300) {
        b.frame();
        const BattleTask* l = b.launcher();
        if (l && one < 0 && task_children(const_cast<ObjectHead&>(l->head)) == 1) one = b.frames_run;
        if (l && end < 0 && task_children(const_cast<ObjectHead&>(l->head)) == 255) end = b.frames_run;
        if (rings < 0 && !b.role(2).empty()) rings = b.frames_run;
        if ((ribbon->head.flags & OBJ_ACTIVE) && task_sub_state(ribbon->head) >= 2)
            smallest = std::min<int>(smallest, task_children(ribbon->head));
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_EQ(one, 12);
    EXPECT_EQ(rings, 13);
    EXPECT_EQ(b.frame_of("condition 3 16"), 28);
    EXPECT_EQ(b.frame_of("condition 4 16"), 28);
    EXPECT_EQ(end, 140);
    EXPECT_EQ(b.frame_of("mark 3"), 141);
    EXPECT_EQ(b.frame_of("done"), 141);
    EXPECT_EQ(smallest, 1);
    EXPECT_TRUE(b.run_until_idle(200));
}

// The ribbon: one textured quad a side and segment, between an additive and an average mode,
// centre grey 12 x brightness, edges grey brightness.
TEST(Ribbon120, DrawsOneTexturedPass) {
    Bench120 b;
    b.start_launcher(LAUNCHER_120, 0, 3, 120);
    b.run_frames(12);
    BattleTask* ribbon = b.effects(15, 0).at(0);
    ASSERT_EQ(task_counter(ribbon->head), 25);
    std::vector<const PrimGouraudTexturedQuad*> quads;
    for (const Packet& p : magic::frame_packets())
        if (p.layer == 3 && p.kind() == PRIM_GOURAUD_TEXTURED_QUAD) quads.push_back(&p.as<PrimGouraudTexturedQuad>());
    ASSERT_EQ(quads.size(), 50u);
    EXPECT_EQ(quads[0]->head.r, 12 * 16);
    EXPECT_EQ(quads[0]->v1.r, 16);
    EXPECT_EQ(quads[0]->v0.x, ribbon->head.screen_x);
    EXPECT_EQ(quads[0]->v1.word, plat_texture_page_word(0, 1, 896, 256));
    // Widths at divisor 17 are 4i / 17 + 1 give or take the swing: the first segment is 1 pixel.
    const float dx = quads[0]->v1.x - quads[0]->v0.x, dy = quads[0]->v1.y - quads[0]->v0.y;
    EXPECT_LE(dx * dx + dy * dy, 2.0f);
}

struct SpriteCase {
    uint8_t facing;
    int sprites;
    uint8_t layer, animation, mirror;
};

// Facings 0 and 1 get both caster sprites, 2 and 3 only the first, in front on layer 4 with the
// back view, mirrored by the opposite rule; the sprites are the caster's and are queued.
TEST(Ribbon120, TheCasterSpritesByFacing) {
    const SpriteCase cases[] = {{0, 2, 3, 0, 0}, {1, 2, 3, 0, 1}, {2, 1, 4, 3, 1}, {3, 1, 4, 3, 0}};
    for (const SpriteCase& c : cases) {
        SCOPED_TRACE(int(c.facing));
        Bench120 b;
        g_party_actors[0].head.facing = c.facing;
        b.start_launcher(LAUNCHER_120, 0, 3, 120);
        g_sprite_count = 0;
        b.frame();
        const std::vector<BattleTask*> first = b.role(0), second = b.role(1);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(static_cast<int>(first.size() + second.size()), c.sprites);
        const ObjectHead& s = first[0]->head;
        EXPECT_EQ(s.layer, c.layer);
        EXPECT_EQ(s.animation, c.animation);
        EXPECT_EQ(s.variant, c.mirror);
        EXPECT_EQ(first[0]->owner, static_cast<uint32_t>(OWNER_PARTY + 0));
        EXPECT_EQ(s.colour_table, 0xA1);
        if (!second.empty()) {
            EXPECT_EQ(second[0]->head.animation, 1);
        }
        b.frame();
        bool queued = false;
        for (int i = 0; i < g_sprite_count; i++) queued |= g_sprite_list[i] == &first[0]->head;
        EXPECT_TRUE(queued);
    }
}

// Rings at three places round every enemy that is not out, one quad per started ring; a wedge
// under each, after its subtractive mode on layer 5.
TEST(Ribbon120, RingsAndWedgesOnlyForEnemiesThatAreIn) {
    for (int present : {2, 1}) {
        SCOPED_TRACE(present);
        Bench120 b;
        if (present == 1) g_enemy_combatants[1].status |= STATUS_OUT;
        b.start_launcher(LAUNCHER_120, 0, 0x40, 120);
        b.run_frames(13 + 10);
        BattleTask* rings = b.role(2).at(0);
        int expected_rings = 0;
        for (int j = 0; j < 6; j++)
            if (3 * j < task_timer(rings->head) - 1 && g_abl120_ring_age[j] - 1 < 16) expected_rings++;
        ASSERT_GT(expected_rings, 0);
        EXPECT_EQ(count_kind(3, PRIM_TEXTURED_QUAD), 3 * present * expected_rings);
        EXPECT_EQ(count_kind(5, PRIM_GOURAUD_TRIANGLE), present);
        int subtract = 0;
        // The wedge spreads from grey 10 x timer + 1 at the enemy to (1, 1, 1) at its rim.
        const int grey = 10 * (task_timer(b.role(3).at(0)->head) - 1) + 1;
        for (const Packet& p : magic::frame_packets()) {
            if (p.layer != 5) continue;
            if (p.kind() == PRIM_DRAW_MODE) subtract += p.mode_word() == 213;
            if (p.kind() != PRIM_GOURAUD_TRIANGLE) continue;
            const auto& t = p.as<PrimGouraudTriangle>();
            EXPECT_TRUE(p.semi());
            EXPECT_EQ(t.head.r, grey);
            EXPECT_EQ(t.v1.r, 1);
            EXPECT_EQ(t.v2.g, 1);
        }
        EXPECT_EQ(subtract, present);
    }
}

// With no enemy in, the ring and wedge tasks draw nothing and still end on their time.
TEST(Ribbon120, WithNoEnemyInTheRingsAndWedgesStillRunTheirTime) {
    std::vector<int> ends[2];
    for (int none : {0, 1}) {
        Bench120 b;
        if (none)
            for (int slot = 0; slot < 2; slot++) g_enemy_combatants[slot].status |= STATUS_OUT;
        b.start_launcher(LAUNCHER_120, 0, 3, 120);
        b.run_frames(13);
        BattleTask* rings = b.role(2).at(0);
        BattleTask* wedges = b.role(3).at(0);
        int drawn = 0, ring_end = -1, wedge_end = -1;
        for (int f = 0; f < 130; f++) {
            b.frame();
            drawn += count_kind(3, PRIM_TEXTURED_QUAD) + count_kind(5, PRIM_GOURAUD_TRIANGLE);
            if (ring_end < 0 && !(rings->head.flags & OBJ_ACTIVE)) ring_end = b.frames_run;
            if (wedge_end < 0 && !(wedges->head.flags & OBJ_ACTIVE)) wedge_end = b.frames_run;
        }
        if (none) EXPECT_EQ(drawn, 0);
        else EXPECT_GT(drawn, 0);
        ends[none] = {ring_end, wedge_end};
    }
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(ends[0][0], 13 + 112);
    EXPECT_EQ(ends[0][1], 13 + 112);
}

// A ring's quad: its texels, colour grey 97 - 6 x age and the rings' colour table; the ages wrap
// while the rings repeat and run out afterwards.
TEST(Ribbon120, RingsRepeatThenRunOut) {
    Bench120 b;
    b.start_launcher(LAUNCHER_120, 0, 3, 120);
    b.run_frames(13 + 40);
    bool dim_quad = false;
    for (const Packet& p : magic::frame_packets()) {
        if (p.layer != 3 || p.kind() != PRIM_TEXTURED_QUAD) continue;
        const auto& q = p.as<PrimTexturedQuad>();
        EXPECT_TRUE(p.semi());
        EXPECT_EQ(q.v[0].word, plat_clut_word(32, 506));
        EXPECT_EQ(q.v[1].word, plat_texture_page_word(0, 1, 832, 256));
        EXPECT_EQ(q.v[0].u, 8);
        EXPECT_EQ(q.v[3].v, 96);
        EXPECT_EQ((97 - q.head.r) % 6, 0);
        dim_quad |= q.head.r < 97 - 6 * 8;
    }
    EXPECT_TRUE(dim_quad);
    for (uint8_t age : g_abl120_ring_age) EXPECT_LT(age, 16);
    BattleTask* rings = b.role(2).at(0);
    b.run_frames(112 - 40);
    EXPECT_FALSE(rings->head.flags & OBJ_ACTIVE);
    for (uint8_t age : g_abl120_ring_age) EXPECT_GE(age, 16) << "every ring has run out by frame 112";
}

}  // namespace
