// Abilities 93 and 195: the glows, the pillars and the afflicted group.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "abilities/strands/strands.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 103;

int live_pillars() {
    int n = 0;
    for (BattleTask& t : g_abl_093_pool) n += (t.head.flags & OBJ_ACTIVE) && task_state(t.head) == 1;
    return n;
}

// Only odd pillars sound, in turn 257, 258, 259; the group darkens and takes 0x10 sixteen frames
// after the start, and is marked once every pillar has ended and the first glows have died.
TEST(Pillars, OddPillarsSoundAndTheGroupIsMarkedAfterTheLastPillar) {
    Bench b;
    b.watch_sounds();
    b.start_launcher(LAUNCHER, 0, 0x40, 93);
    const int start = b.frames_run;
    int last_pillar = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
        b.frame();
        if (last_pillar < 0 && b.frames_run > start + 30 && live_pillars() == 0) last_pillar = b.frames_run;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    std::vector<int> sounds;
    for (const std::string& line : b.trace)
        for (int id : {257, 258, 259})
            if (line.find("sound " + std::to_string(id)) != std::string::npos) sounds.push_back(id);
    EXPECT_EQ(sounds, (std::vector<int>{257, 258, 259, 257, 258, 259, 257, 258}));
    std::vector<int> pillar_sounds;
    for (int id : {257, 258, 259})
        for (int f : b.frames_of("sound " + std::to_string(id))) pillar_sounds.push_back(f);
    std::sort(pillar_sounds.begin(), pillar_sounds.end());
    ASSERT_EQ(pillar_sounds.size(), 8u);
    for (size_t i = 1; i < pillar_sounds.size(); i++) EXPECT_EQ(pillar_sounds[i] - pillar_sounds[i - 1], 16);
    for (int id : {3, 4}) {
        const std::vector<int> hit = b.frames_of("condition " + std::to_string(id) + " 16");
        ASSERT_EQ(hit.size(), 1u) << b.dump();
        EXPECT_EQ(hit[0] - start, 16);
        const std::vector<int> marked = b.frames_of("mark " + std::to_string(id));
        ASSERT_EQ(marked.size(), 1u);
        EXPECT_GE(marked[0], last_pillar + 15) << "marked before the glows died";
    }
    EXPECT_TRUE(b.run_until_idle(40));
    EXPECT_EQ(abl_pool_live(g_abl_093_pool, ABL_093_POOL_COUNT), 0);
    EXPECT_EQ(b.live_palette_slots(), 0);
}

// The centre is the mean of the present members of the group; one present member is its own
// centre; with nobody present the launcher stays where it started.
TEST(Pillars, TheCentreIsTheMeanOfThePresentMembers) {
    struct Case {
        uint8_t target;
        std::vector<int> out;
    };
    for (const Case& c : {Case{0x40, {}}, Case{0x40, {4}}, Case{0xC0, {}}, Case{0x80, {1}}, Case{0x40, {3, 4}},
                          Case{0x04, {}}}) {
        Bench b;
        b.enemy(0).head.height = 5 << 16;
        for (int id : c.out) *btl_combatant(id).status |= STATUS_OUT;
        b.start_launcher(LAUNCHER, 0, c.target, 93);
        ObjectHead& launcher = b.launcher()->head;
        const int32_t x0 = launcher.x, z0 = launcher.z, h0 = launcher.height;
        b.frame();
        std::vector<const ObjectHead*> present;
        const AblGroup group = abl_strands_group();
        for (int id = group.first; id <= group.last; id++)
            if (!btl_combatant_is_out(id)) present.push_back(btl_combatant_head(id));
        SCOPED_TRACE(testing::Message() << "target " << int(c.target) << " present " << present.size());
        if (present.empty()) {
            EXPECT_EQ(launcher.x, x0);
            EXPECT_EQ(launcher.z, z0);
            EXPECT_EQ(launcher.height, h0);
        } else {
            int64_t sx = 0, sh = 0;
            for (const ObjectHead* h : present) {
                sx += (h->x >> 9) - 16384;
                sh += h->height;
            }
            const int64_t n = static_cast<int64_t>(present.size());
            EXPECT_EQ(launcher.x, static_cast<int32_t>((sx / n + 16384) << 9));
            EXPECT_EQ(launcher.height, sh / n);
            if (present.size() == 1) {
                EXPECT_EQ(launcher.x >> 9, present[0]->x >> 9);
                EXPECT_EQ(launcher.z >> 9, present[0]->z >> 9);
            }
        }
        EXPECT_EQ(b.effects(77).size(), present.size());
        ASSERT_TRUE(b.run_until_done(400)) << b.dump();
    }
}

// A pillar is two screen quads standing on its screen point: the body H high and 2 W wide, and
// the cap 16 above it fading to black at the top, both at brightness 8 x param.
TEST(Pillars, APillarIsABodyAndACapOnItsScreenPoint) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 0x40, 93);
    BattleTask& first = g_abl_093_pool[8];
    ASSERT_TRUE(b.run_until([&] { return task_state(first.head) == 1 && task_sub_state(first.head) == 3; }, 200));
    const ObjectHead& p = first.head;
    const std::vector<Packet> quads = magic::of_kind(magic::frame_packets(), PRIM_GOURAUD_TEXTURED_QUAD);
    const PrimGouraudTexturedQuad* body = nullptr;
    const PrimGouraudTexturedQuad* cap = nullptr;
    for (const Packet& q : quads) {
        const auto& g = q.as<PrimGouraudTexturedQuad>();
        if (g.v0.x != p.screen_x - task_counter(const_cast<ObjectHead&>(p))) continue;
        (g.v0.v == 64 ? body : cap) = &g;
    }
    ASSERT_TRUE(body && cap);
    const int h = task_timer(const_cast<ObjectHead&>(p)), w = task_counter(const_cast<ObjectHead&>(p));
    const int grey = 8 * task_children(const_cast<ObjectHead&>(p));
    EXPECT_EQ(body->v0.y, p.screen_y - h);
    EXPECT_EQ(body->v3.x, p.screen_x + w);
    EXPECT_EQ(body->v3.y, p.screen_y);
    EXPECT_EQ(body->v3.v, 255);
    EXPECT_EQ(body->head.r, grey);
    EXPECT_EQ(cap->v0.y, p.screen_y - h - 16);
    EXPECT_EQ(cap->head.r, 1);
    EXPECT_EQ(cap->v3.r, grey);
    EXPECT_EQ(body->v1.word, plat_texture_page_word(1, 1, 832, 256));
    // Sixteen triangles and sixteen quads a shown ground glow.
    int glows = 0;
    for (BattleTask& t : g_abl_093_pool) glows += (t.head.flags & OBJ_ACTIVE) && task_state(t.head) == 0 && task_sub_state(t.head) != 0;
    EXPECT_EQ(glows, 8);
    EXPECT_EQ(magic::of_kind(magic::frame_packets(), PRIM_GOURAUD_TRIANGLE).size(), 16u * glows);
    EXPECT_EQ(magic::of_kind(magic::frame_packets(), PRIM_GOURAUD_QUAD).size(), 16u * glows);
}

// A single code covers that combatant alone, not the other side's group.
TEST(Pillars, ASingleCodeAfflictsAndMarksThatCombatantOnly) {
    for (uint8_t launcher : {uint8_t{103}, uint8_t{19}}) {
        Bench b;
        b.start_launcher(launcher, 0, 4, launcher == 103 ? 93 : 97);
        ASSERT_TRUE(b.run_until_done(400)) << b.dump();
        EXPECT_EQ(b.count("mark 4"), 1);
        EXPECT_EQ(b.count("condition 4 16"), 1);
        EXPECT_EQ(b.count("mark"), 1) << b.dump();
        EXPECT_EQ(b.count("condition"), 1);
    }
}

}  // namespace
