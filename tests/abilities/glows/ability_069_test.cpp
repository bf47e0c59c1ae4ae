// Ability 69: the target sights, the glows over the combatants open to the effect and their bars.
#include <gtest/gtest.h>

#include <functional>

#include "abilities/glows/glows.h"
#include "abilities/magic/magic_fixture.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 75;

// Every combatant closed to the effect unless a case opens it.
void close_all() {
    for (int id = 0; id < COMBATANT_COUNT; id++) btl_combatant(id).stats->wisdom = 50;
}

std::vector<uint8_t> glow_ids(const AbilityBench& b) {
    std::vector<uint8_t> ids;
    for (BattleTask* t : b.effects(57, 2)) ids.push_back(task_children(t->head));
    return ids;
}

TEST(TargetSights, WithNobodyOpenTheLeadingSightClosesOnceTheOthersHaveGone) {
    Bench b;
    close_all();
    b.watch_sounds();
    b.start_launcher(LAUNCHER, 0, 3, 69);
    b.frame();
    EXPECT_EQ(b.effects(57, 0).size(), 3u);
    EXPECT_EQ(b.effects(57, 1).size(), 3u);
    ASSERT_TRUE(b.run_until_done(200)) << b.dump();
    EXPECT_EQ(b.count("spawn"), 7);  // the launcher and its six sights
    EXPECT_EQ(b.count("sound 258"), 0);
    // It locks 16 frames after it arrives and closes at once, in 12 frames.
    const int arrived = b.frame_of("sound 259"), closing = b.frame_of("sound 257");
    EXPECT_EQ(closing, arrived + 17);
    EXPECT_EQ(b.frame_of("done"), b.frame_of("mark 3"));
    EXPECT_GE(b.frame_of("done"), closing + 12);
    EXPECT_LE(b.frame_of("done"), closing + 13);
}

struct OpenCase {
    const char* what;
    std::function<void()> open;
    std::vector<uint8_t> glows;
};

// Caster 0 against target 3; enemies 3..6 present.
TEST(TargetSights, GlowsGoToEveryoneOpenButTheCasterAndTheTarget) {
    const OpenCase cases[] = {
        {"low wisdom", [] { for (int id : {0, 1, 3, 4}) btl_combatant(id).stats->wisdom = 1; }, {4, 1}},
        {"status 0x20", [] { *btl_combatant(5).status |= 0x20; *btl_combatant(3).status |= 0x20; }, {5}},
        {"flag 0x4000", [] { *btl_combatant(6).flags |= 0x4000; *btl_combatant(0).flags |= 0x4000; }, {6}},
        {"changed form", [] { *btl_combatant(1).flags |= 1; *btl_combatant(4).flags |= 1; }, {1}},
        {"out of action", [] { btl_combatant(4).stats->wisdom = 0; *btl_combatant(4).status |= STATUS_OUT; }, {}},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.enemy(2);
        b.enemy(3);
        close_all();
        c.open();
        b.watch_sounds();
        b.start_launcher(LAUNCHER, 0, 3, 69);
        std::vector<uint8_t> seen;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
            b.frame();
            if (seen.empty()) seen = glow_ids(b);
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
        EXPECT_EQ(seen, c.glows);
        EXPECT_EQ(b.count("sound 258"), c.glows.empty() ? 0 : 1);
        EXPECT_EQ(b.live_palette_slots(), 0);
    }
}

// A glow rises 16 frames and falls 16 with a slot of its own or without one: the same frames.
TEST(TargetSights, AGlowWithoutAPaletteSlotKeepsItsTime) {
    int done[2] = {};
    for (int full = 0; full < 2; full++) {
        Bench b;
        close_all();
        btl_combatant(4).stats->wisdom = 0;
        if (full) b.fill_palette_slots();
        b.start_launcher(LAUNCHER, 0, 3, 69);
        int peak = -1;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
            b.frame();
            for (const PaletteEffectSlot& s : g_palette_effects)
                if (!full && (s.flags & PFX_IN_USE) && s.owner == &g_enemy_combatants[1].head && s.red > peak) peak = s.red;
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
        if (!full) EXPECT_EQ(peak, 16);
        else
            for (const PaletteEffectSlot& s : g_palette_effects) EXPECT_EQ(s.red | s.green | s.blue, 0);
        done[full] = b.frames_run;
    }
    EXPECT_EQ(done[0], done[1]);
}

struct BarCase {
    uint8_t character;  // member id, 9 past the table
    uint8_t facing;
    uint8_t height;
};

TEST(TargetSights, BarHeightsGoByMemberIdAndFacingOrByTheEnemysScreenHeight) {
    const BarCase cases[] = {
        {0, 0, 24}, {1, 1, 32}, {1, 2, 28}, {7, 3, 32}, {8, 2, 38}, {2, 0, 52}, {9, 0, 24}, {200, 3, 24},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.character) + " facing " + std::to_string(c.facing));
        Bench b;
        g_party_actors[1].character.character_id = c.character;
        g_party_actors[1].head.facing = c.facing;
        EXPECT_EQ(abl_069_bar_height(1), c.height);
    }
    for (uint8_t h : {0, 30, 135}) {
        Bench b;
        b.enemy(2, 3);
        const_cast<EnemyData*>(btl_enemy_data(3))->screen_height = h;
        EXPECT_EQ(abl_069_bar_height(5), h);
    }
}

// The bar: a draw mode and a textured quad on layer 2, 48 pixels wide and counter high, standing
// 12 + the bar height above the combatant's screen point and 32 to its left.
TEST(TargetSights, TheBarGrowsOverTheGlowingCombatant) {
    Bench b;
    close_all();
    btl_combatant(1).stats->wisdom = 0;
    g_party_actors[1].character.character_id = 2;
    g_party_actors[1].head.facing = 2;
    b.start_launcher(LAUNCHER, 0, 3, 69);
    const PrimTexturedQuad* bar = nullptr;
    std::vector<float> heights;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
        b.frame();
        for (const Packet& p : magic::frame_packets())
            if (p.layer == 2 && p.kind() == PRIM_TEXTURED_QUAD) {
                bar = &p.as<PrimTexturedQuad>();
                heights.push_back(bar->v[2].y - bar->v[0].y);
                const ObjectHead& m = g_party_actors[1].head;
                EXPECT_EQ(bar->v[0].x, m.screen_x - 32);
                EXPECT_EQ(bar->v[0].y, m.screen_y - 12 - 52);
                EXPECT_EQ(bar->v[1].x - bar->v[0].x, 48);
                EXPECT_EQ(bar->v[2].v - bar->v[0].v, bar->v[2].y - bar->v[0].y);
                EXPECT_EQ(bar->v[0].word, plat_clut_word(32, 506));
                EXPECT_EQ(bar->v[1].word, plat_texture_page_word(0, 0, 896, 256));
            }
    }
    ASSERT_EQ(heights.size(), 20u);
    EXPECT_EQ(heights.front(), 4);
    EXPECT_EQ(heights[4], 20);
    EXPECT_EQ(heights.back(), 24);
}

// The sights: a dashed ring of 32 lines and four arms of three triangles; the leading one
// also shows its cross once locked on.
TEST(TargetSights, SightsAreDashedRingsWithArmsAndTheLeadingOneHasACross) {
    Bench b;
    close_all();
    b.start_launcher(LAUNCHER, 0, 3, 69);
    b.run_frames(5);
    std::vector<Packet> all = magic::frame_packets();
    int lines = 0, triangles = 0;
    for (const Packet& p : all) {
        if (p.layer != 3) continue;
        lines += p.kind() == PRIM_FLAT_LINE;
        triangles += p.kind() == PRIM_GOURAUD_TRIANGLE;
    }
    EXPECT_EQ(lines, 6 * 32);
    EXPECT_EQ(triangles, 6 * 12);
    // Locked on and closing: only the leading sight is left.
    b.run_frames(27);
    all = magic::frame_packets();
    lines = 0;
    for (const Packet& p : all) lines += p.layer == 3 && p.kind() == PRIM_FLAT_LINE;
    EXPECT_EQ(lines, 32 + 2);
}

}  // namespace
