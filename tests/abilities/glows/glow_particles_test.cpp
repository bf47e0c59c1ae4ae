// The glow-particle modules: launchers 44, 45 and 113 round the target, 47 and 114 one task per
// present combatant the target code means.
#include <gtest/gtest.h>

#include <algorithm>

#include "abilities/glows/glows.h"
#include "abilities/magic/magic_fixture.h"
#include "battle/actors/enemy_records.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"

namespace {

using magic::Bench;
using magic::Packet;

struct PoolOf {
    AblGlowParticle* pool;
    int count;
};

int in_use(PoolOf p) {
    int n = 0;
    for (int i = 0; i < p.count; i++) n += p.pool[i].flags & 1;
    return n;
}

int last_delay(PoolOf p) {
    int d = 0;
    for (int i = 0; i < p.count; i++)
        if ((p.pool[i].flags & 1) && p.pool[i].substate == 0 && p.pool[i].brightness > d) d = p.pool[i].brightness;
    return d;
}

struct SelfContained {
    uint8_t launcher;
    uint16_t ability;
    PoolOf pool;
    int particles, last_delay;
};

TEST(GlowParticles, TheSelfContainedLaunchersStartTheirGroupsGlowTheTargetAndMarkItAtTheEnd) {
    const SelfContained cases[] = {
        {44, 32, {g_abl_glow_pool_032, ABL_GLOW_POOL_SMALL}, 30, 36},
        {45, 33, {g_abl_glow_pool_033, ABL_GLOW_POOL_SMALL}, 60, 57},
        {113, 72, {g_abl_glow_pool_072, ABL_GLOW_POOL_SMALL}, 60, 71},
    };
    for (const SelfContained& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.launcher));
        Bench b;
        b.start_launcher(c.launcher, 0, 3, c.ability);
        // The particles run after the launcher's state from its first frame on: the first group
        // of four (delay 1) is already off, the last has its delay less one frame to go.
        b.frame();
        EXPECT_EQ(in_use(c.pool), c.particles);
        EXPECT_EQ(task_children(b.launcher()->head), c.particles);
        EXPECT_EQ(last_delay(c.pool), c.last_delay - 1);
        int first_group = 0;
        for (int i = 0; i < c.pool.count; i++) first_group += (c.pool.pool[i].flags & 1) && c.pool.pool[i].substate == 1;
        EXPECT_EQ(first_group, 4);
        // The target's glow starts 8 frames in and rises 8 frames.
        b.run_frames(8);
        const ObjectHead* target = &g_enemy_combatants[0].head;
        const PaletteEffectSlot* glow = nullptr;
        for (const PaletteEffectSlot& s : g_palette_effects)
            if ((s.flags & PFX_IN_USE) && s.owner == target) glow = &s;
        ASSERT_NE(glow, nullptr);
        b.run_frames(10);
        EXPECT_EQ(glow->red, 8);
        ASSERT_TRUE(b.run_until_done(600)) << b.dump();
        EXPECT_EQ(b.count("mark 3"), 1);
        EXPECT_EQ(in_use(c.pool), 0);
        EXPECT_EQ(b.live_palette_slots(), 0);
    }
}

// A particle in flight is a disc of 8 triangles; its four spokes and four rays only while its
// phase is not a multiple of 4; one still waiting draws nothing.
TEST(GlowParticles, SpokesShowThreeFramesOutOfFourAndNeverBeforeLaunch) {
    Bench b;
    b.start_launcher(45, 0, 3, 33);
    bool saw_waiting = false, saw_dark_phase = false;
    for (int f = 0; f < 40; f++) {
        b.frame();
        int flying = 0, spoked = 0;
        for (const AblGlowParticle& p : g_abl_glow_pool_033) {
            if (!(p.flags & 1)) continue;
            if (p.substate == 0) {
                saw_waiting = true;
                continue;
            }
            flying++;
            if (p.phase & 3) spoked++;
            else saw_dark_phase = true;
        }
        const std::vector<Packet> all = magic::frame_packets();
        EXPECT_EQ(static_cast<int>(magic::of_kind(all, PRIM_GOURAUD_TRIANGLE).size()), 8 * flying) << f;
        EXPECT_EQ(static_cast<int>(magic::of_kind(all, PRIM_GOURAUD_LINE).size()), 4 * spoked) << f;
        EXPECT_EQ(static_cast<int>(magic::of_kind(all, PRIM_GOURAUD_POLYLINE3).size()), 4 * spoked) << f;
    }
    EXPECT_TRUE(saw_waiting);
    EXPECT_TRUE(saw_dark_phase);
}

// A launched particle stands at its launch offset above the target's screen point and fades in
// the target's colour table of its variant.
TEST(GlowParticles, ALaunchedParticleSwaysAboutItsOffsetAndIsColouredByItsVariant) {
    Bench b;
    b.start_launcher(113, 0, 3, 72);
    b.run_frames(3);
    const AblGlowParticle& p = g_abl_glow_pool_072[0];
    ASSERT_EQ(p.substate, 1);
    const ObjectHead& l = b.launcher()->head;
    // Index 0's offset is (8, 56), moved right and up by up to 7.
    EXPECT_GE(p.base_x, l.screen_x + 8);
    EXPECT_LE(p.base_x, l.screen_x + 15);
    EXPECT_LE(p.screen_y, l.screen_y - 56 + 2 * p.drift);
    EXPECT_GE(p.screen_y, l.screen_y - 63);
    EXPECT_LE(std::abs(p.screen_x - p.base_x), 24);
    static const uint8_t k_variant2[4][3] = {{14, 14, 7}, {10, 14, 7}, {7, 14, 7}, {12, 14, 7}};
    const std::vector<Packet> tri = magic::of_kind(magic::frame_packets(), PRIM_GOURAUD_TRIANGLE);
    ASSERT_FALSE(tri.empty());
    bool found = false;
    for (const Packet& t : tri) {
        const auto& g = t.as<PrimGouraudTriangle>();
        if (g.v0.x != p.screen_x || g.v0.y != p.screen_y) continue;
        found = true;
        EXPECT_EQ(g.head.r, k_variant2[p.colour][0] * p.brightness);
        EXPECT_EQ(g.head.g, k_variant2[p.colour][1] * p.brightness);
        EXPECT_EQ(g.v1.r, p.brightness);
        EXPECT_TRUE(t.semi());
    }
    EXPECT_TRUE(found);
}

// The trace lines that mark combatant `id` (not one whose id only begins with its digits).
int marks(const AbilityBench& b, int id) {
    const std::string mark = "mark " + std::to_string(id);
    int n = 0;
    for (const std::string& l : b.trace)
        n += l.size() >= mark.size() && l.compare(l.size() - mark.size(), mark.size(), mark) == 0;
    return n;
}

struct SideCase {
    uint8_t launcher, type;
    uint8_t target;
    std::vector<uint8_t> ids;
};

// One task for each present combatant the code means, as the hit goes by: a single enemy or
// member alone, a side's present members, everybody for 0xC0. The k-th task starts after
// 1 + 28 k frames, takes its combatant's glow 8 frames later and marks it (and nobody else) at its
// end.
TEST(GlowParticles, PerCombatantLaunchersPlayOnTheCombatantsTheCodeMeansOneTaskEvery28Frames) {
    const SideCase cases[] = {
        {47, 38, 3, {3}},
        {47, 38, 0xC0, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}},
        {114, 36, 0x40, {3, 4, 5, 6, 7, 8, 9, 10}},
        {114, 36, 1, {1}},
        {114, 36, 6, {6}},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.launcher) + " target " + std::to_string(c.target));
        Bench b;
        for (int s = 2; s < 8; s++) b.enemy(s);
        b.watch_sounds();
        b.start_launcher(c.launcher, 0, c.target, c.launcher == 47 ? 73 : 74);
        b.frame();
        std::vector<BattleTask*> tasks = b.effects(c.type);
        ASSERT_EQ(tasks.size(), c.ids.size());
        const int spawned = b.frames_run;
        const BattleTask* launcher = b.launcher();
        for (size_t k = 0; k < tasks.size(); k++) EXPECT_EQ(task_parameter(tasks[k]->head), c.ids[k]);
        EXPECT_EQ(b.count("sound 256"), 1);
        // Frames at which each task starts (sub-state 1) and takes its glow (sub-state 2); a task
        // in a slot after the launcher's has its first count in the frame it was spawned.
        std::vector<int> started(tasks.size(), -1), glowing(tasks.size(), -1), peak(tasks.size(), 0);
        auto look = [&] {
            for (size_t k = 0; k < tasks.size(); k++) {
                const uint8_t sub = task_sub_state(tasks[k]->head);
                if (started[k] < 0 && sub >= 1) {
                    started[k] = b.frames_run;
                    // It stands at its combatant, where its particles are drawn.
                    EXPECT_EQ(tasks[k]->head.x, btl_combatant_head(c.ids[k])->x) << k;
                    EXPECT_EQ(tasks[k]->head.z, btl_combatant_head(c.ids[k])->z) << k;
                }
                if (glowing[k] < 0 && sub >= 2) glowing[k] = b.frames_run;
                for (const PaletteEffectSlot& s : g_palette_effects)
                    if ((s.flags & PFX_IN_USE) && s.owner == btl_combatant_head(c.ids[k]) && s.red > peak[k]) peak[k] = s.red;
            }
        };
        look();
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 900) {
            b.frame();
            look();
        }
        for (size_t k = 0; k < tasks.size(); k++) {
            const int early = tasks[k] > launcher ? 1 : 0;
            EXPECT_EQ(started[k], spawned + 1 + 28 * static_cast<int>(k) - early) << k;
            EXPECT_EQ(glowing[k] - started[k], 8) << k;
            EXPECT_EQ(peak[k], 8) << k;  // its own slot rises 8 steps
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
        for (int id = 0; id < COMBATANT_COUNT; id++) {
            const bool meant = std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end();
            EXPECT_EQ(marks(b, id), meant ? 1 : 0) << id;
        }
        EXPECT_EQ(b.live_palette_slots(), 0);
    }
}

// Eight enemies' tasks each get their twenty particles from the 160 records.
TEST(GlowParticles, EightEnemiesEachGetTwentyParticles) {
    Bench b;
    for (int s = 2; s < 8; s++) b.enemy(s);
    b.start_launcher(114, 0, 0x40, 74);
    b.frame();
    std::vector<int> counted;
    std::vector<BattleTask*> tasks = b.effects(36);
    ASSERT_EQ(tasks.size(), 8u);
    std::vector<bool> seen(8);
    for (int f = 0; f < 240; f++) {
        for (size_t k = 0; k < 8; k++)
            if (!seen[k] && task_sub_state(tasks[k]->head) == 1) {
                seen[k] = true;
                counted.push_back(task_children(tasks[k]->head));
            }
        b.frame();
    }
    EXPECT_EQ(counted, std::vector<int>(8, 20));
}

// With every combatant of the side out nothing is spawned and the launcher ends on its next
// frame; launcher 47 also waits for a combatant still in its hit reaction.
TEST(GlowParticles, AnEmptySideEndsAtOnceAnd47WaitsForReactions) {
    for (uint8_t launcher : {47, 114}) {
        SCOPED_TRACE(launcher);
        Bench b;
        g_enemy_combatants[0].status |= STATUS_OUT;
        g_enemy_combatants[1].status |= STATUS_OUT;
        g_party_actors[0].head.mode = 6;
        b.start_launcher(launcher, 0, 0x40, launcher == 47 ? 73 : 74);
        b.run_frames(2);
        EXPECT_TRUE(b.effects(launcher == 47 ? 38 : 36).empty());
        EXPECT_EQ(static_cast<bool>(g_battle_flags & BF_ACTION_DONE), launcher == 114);
        g_party_actors[0].head.mode = 0;
        b.frame();
        EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
        EXPECT_EQ(abl_count_reacting_combatants(), 0);
    }
}

// A full pool answers 255 and the spawner skips the particle; the first free record is taken.
TEST(GlowParticles, AllocationTakesTheFirstFreeRecordAndAnswers255WhenFull) {
    AblGlowParticle pool[4] = {};
    for (AblGlowParticle& p : pool) p.flags = 1;
    EXPECT_EQ(abl_glow_particle_alloc(pool, 4), 255);
    pool[2].flags = 0;
    pool[3].flags = 0;
    EXPECT_EQ(abl_glow_particle_alloc(pool, 4), 2);
    EXPECT_EQ(pool[2].flags & 1, 1);
    EXPECT_EQ(abl_glow_particle_alloc(pool, 4), 3);
}

}  // namespace
