// Abilities 122 (the ribbon beam), 123 (the spark stream) and 124 (the lightning bolts).
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "abilities/screen_beams/beam_records.h"
#include "abilities/screen_beams/beam_start.h"
#include "battle/actors/enemy_records.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "platform/geometry.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER_122 = 74, LAUNCHER_123 = 76, LAUNCHER_124 = 124;

BattleTask* ribbon(const Bench& b) {
    const std::vector<BattleTask*> r = b.effects(56);
    return r.empty() ? nullptr : r.front();
}

std::vector<Packet> layer3(uint8_t kind) {
    std::vector<Packet> out;
    for (const Packet& p : magic::frame_packets())
        if (p.layer == 3 && p.kind() == kind) out.push_back(p);
    return out;
}

// The screen point of a combatant's head.
AblScreenPoint screen_of(const ObjectHead& h) {
    AblScreenPoint s{};
    abl_project_point(h.x, h.z, h.height, &s.x, &s.y);
    return s;
}

int32_t heading(AblScreenPoint from, AblScreenPoint to) {
    return plat_geo_atan2(static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y));
}

// 122: 4 frames of delay, 8 of growth to 25 segments, 16 of widening (the flinch at their end),
// 96 of holding and 16 of fading; the divisor runs 17 down to 1 and back; the launcher marks and
// ends in the frame after the 255.
TEST(RibbonBeam, RunsItsScheduleAndEndsTheFrameAfterItsSignal) {
    Bench b;
    b.watch_sounds();
    b.start_launcher(LAUNCHER_122, 0, 3, 122);
    std::vector<int> divisors;
    int full_length_frame = -1, signal_frame = -1;
    b.frame();
    // Read through the slot, whose bytes outlive the task's last frame.
    BattleTask* r = ribbon(b);
    ASSERT_NE(r, nullptr);
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 300) {
        b.frame();
        BattleTask* l = b.launcher();
        if (l && task_children(l->head) == 255 && signal_frame < 0) signal_frame = b.frames_run;
        if (task_sub_state(r->head) == 0 && task_timer(r->head) != 136) continue;
        if (task_counter(r->head) == 25 && full_length_frame < 0) full_length_frame = b.frames_run;
        if (divisors.empty() || divisors.back() != task_children(r->head)) divisors.push_back(task_children(r->head));
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_EQ(b.frame_of("sound 256"), 4);
    EXPECT_EQ(full_length_frame, 12);
    EXPECT_EQ(b.frame_of("condition 3 16"), 28);
    EXPECT_EQ(signal_frame, 140);
    EXPECT_EQ(b.frame_of("mark 3"), 141);
    EXPECT_EQ(b.frame_of("done"), 141);
    std::vector<int> expected;
    for (int d = 17; d >= 1; d--) expected.push_back(d);
    for (int d = 2; d <= 17; d++) expected.push_back(d);
    EXPECT_EQ(divisors, expected);
    // Row 26 as the module takes it: palettes 0 and 2 translucent, palette 1 as it came.
    EXPECT_EQ(g_clut_image[ABL_CLUT_ROW][0] | g_clut_image[ABL_CLUT_ROW][16] | g_clut_image[ABL_CLUT_ROW][32], 0);
    EXPECT_EQ(g_clut_image[ABL_CLUT_ROW][5], g_clut_backup[ABL_CLUT_ROW][5] | 0x8000);
    EXPECT_EQ(g_clut_image[ABL_CLUT_ROW][40], g_clut_backup[ABL_CLUT_ROW][40] | 0x8000);
    EXPECT_EQ(g_clut_image[ABL_CLUT_ROW][20], g_clut_backup[ABL_CLUT_ROW][20]);
}

// Without their ribbon the launchers of 120 and 122 give its signals themselves: the condition
// still comes and the targets are still marked.
TEST(RibbonBeam, WithoutARibbonTheBlowStillLands) {
    for (auto [launcher, ability] : {std::pair<uint8_t, uint16_t>{16, 120}, {LAUNCHER_122, 122}}) {
        SCOPED_TRACE(ability);
        Bench b;
        b.start_launcher(launcher, 0, 0x40, ability);
        b.fill_task_pool();
        ASSERT_TRUE(b.run_until_done(10)) << b.dump();
        EXPECT_EQ(b.count("condition 3 16"), 1);
        EXPECT_EQ(b.count("mark 3"), 1);
        EXPECT_EQ(b.count("mark 4"), 1);
    }
}

// The glow, then the textured core, each between an additive and an average draw mode: two
// quads a segment per pass; the core's texture rows scroll 8 a segment and 240 a frame.
TEST(RibbonBeam, DrawsAGlowUnderATexturedCore) {
    Bench b;
    b.start_launcher(LAUNCHER_122, 0, 3, 122);
    b.run_frames(20);
    BattleTask* r = ribbon(b);
    ASSERT_NE(r, nullptr);
    const int t = task_timer(r->head), d = task_children(r->head);
    ASSERT_EQ(task_counter(r->head), 25);
    std::vector<Packet> all = magic::frame_packets();
    std::vector<uint16_t> order;
    for (const Packet& p : all) {
        if (p.layer != 3) continue;
        if (p.kind() == PRIM_DRAW_MODE) order.push_back(p.mode_word());
        else if (order.empty() || order.back() != p.kind()) order.push_back(p.kind());
    }
    EXPECT_EQ(order, (std::vector<uint16_t>{53, PRIM_GOURAUD_QUAD, 21, 53, PRIM_GOURAUD_TEXTURED_QUAD, 21}));
    const std::vector<Packet> glow = layer3(PRIM_GOURAUD_QUAD), core = layer3(PRIM_GOURAUD_TEXTURED_QUAD);
    ASSERT_EQ(glow.size(), 50u);
    ASSERT_EQ(core.size(), 50u);
    const auto& g = glow[0].as<PrimGouraudQuad>();
    EXPECT_EQ(g.head.r, 128);
    EXPECT_EQ(g.head.g, 64);
    EXPECT_EQ(g.v1.r, 1);
    // The first segment starts at the hand.
    EXPECT_EQ(g.v0.x, r->head.screen_x);
    EXPECT_EQ(g.v0.y, r->head.screen_y);
    for (int i = 1; i <= 25; i += 12) {
        const auto& q = core[2 * (i - 1)].as<PrimGouraudTexturedQuad>();
        EXPECT_EQ(q.v0.v, static_cast<uint8_t>((t * 30 + i) * 8));
        EXPECT_EQ(q.v2.v, static_cast<uint8_t>((t * 30 + i + 1) * 8));
        EXPECT_EQ(q.v0.u, 64);
        EXPECT_EQ(q.v1.u, 128);
        EXPECT_EQ(q.head.r, 128);
        EXPECT_EQ(q.v1.r, 16);
        EXPECT_EQ(q.v1.word, plat_texture_page_word(0, 1, 896, 256));
        EXPECT_EQ(q.v0.word, plat_clut_word(0, 506));
        // The core's near half width at segment i: the swing is at most 2.
        const double w = std::hypot(q.v1.x - q.v0.x, q.v1.y - q.v0.y);
        EXPECT_NEAR(w, (9 * i - 5) / d + 1, 2.0 / d + 1.5);
    }
    const auto& minus = core[1].as<PrimGouraudTexturedQuad>();
    EXPECT_EQ(minus.v0.u, 0);
    EXPECT_EQ(minus.v1.u, 64);
    EXPECT_TRUE(core[0].semi());
}

struct StartCase {
    uint8_t launcher;
    uint16_t ability;
    uint8_t caster;
    uint8_t facing;
    uint8_t form;
    int dx, dy;  // the hand offset expected
};

// A party caster starts at its form's hand, an enemy caster of 122 and 123 at the fixed hand of
// its facing, of 124 at the form's.
TEST(BeamStart, TheHandByFormOrByTheEnemysFacing) {
    const StartCase cases[] = {
        {LAUNCHER_122, 122, 0, 0, 0, 24, -1},  {LAUNCHER_122, 122, 0, 2, 3, -53, -35},
        {LAUNCHER_122, 122, 3, 0, 0, 41, -13}, {LAUNCHER_122, 122, 3, 1, 0, -41, -13},
        {LAUNCHER_122, 122, 3, 2, 0, -38, -38}, {LAUNCHER_122, 122, 3, 3, 0, 38, -38},
        {LAUNCHER_123, 123, 3, 6, 0, 38, -38},  {LAUNCHER_123, 123, 1, 1, 1, -51, -11},
        {LAUNCHER_124, 124, 1, 3, 14, 30, -23}, {LAUNCHER_124, 124, 3, 0, 0, 24, -1},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "launcher " << int(c.launcher) << " caster " << int(c.caster) << " facing "
                                        << int(c.facing));
        Bench b;
        g_dragon_form = c.form;
        ObjectHead* caster = btl_combatant_head(c.caster);
        caster->facing = c.facing;
        caster->height = 0x200000;  // raised: the hand is where the caster stands
        b.start_launcher(c.launcher, c.caster, c.caster < 3 ? 0x40 : 0x80, c.ability);
        b.run_frames(c.launcher == LAUNCHER_122 ? 4 : 1);
        const ObjectHead& beam = c.launcher == LAUNCHER_122 ? ribbon(b)->head : b.launcher()->head;
        const AblScreenPoint at = screen_of(*caster);
        EXPECT_EQ(beam.screen_x, at.x + c.dx);
        EXPECT_EQ(beam.screen_y, at.y + c.dy);
        g_dragon_form = 0;
    }
}

// A group target is aimed at through the middle of its members that are present.
TEST(BeamStart, AGroupIsAimedAtThroughItsPresentMembers) {
    for (uint8_t launcher : {LAUNCHER_122, LAUNCHER_123}) {
        SCOPED_TRACE(int(launcher));
        Bench b;
        b.enemy(2);
        g_enemy_combatants[2].head.z += 4 * 0x10000;
        g_enemy_combatants[1].status |= STATUS_OUT;
        b.start_launcher(launcher, 0, 0x40, launcher == LAUNCHER_122 ? 122 : 123);
        b.run_frames(launcher == LAUNCHER_122 ? 4 : 1);
        ObjectHead mid = g_enemy_combatants[0].head;
        mid.x = (((g_enemy_combatants[0].head.x >> 9) + (g_enemy_combatants[2].head.x >> 9)) / 2) << 9;
        mid.z = (((g_enemy_combatants[0].head.z >> 9) + (g_enemy_combatants[2].head.z >> 9)) / 2) << 9;
        const ObjectHead& beam = launcher == LAUNCHER_122 ? ribbon(b)->head : b.launcher()->head;
        EXPECT_EQ(beam.vertical_velocity, heading({beam.screen_x, beam.screen_y}, screen_of(mid)));
    }
}

// A beam cast on one enemy is drawn toward that enemy (not the middle of a side) and hits it
// alone.
TEST(BeamStart, ASingleEnemyIsAimedAtAndHitAlone) {
    Bench b;
    b.enemy(2);
    g_enemy_combatants[1].head.z += 3 * 0x10000;  // off the line of the others
    b.start_launcher(LAUNCHER_122, 0, 4, 122);
    b.run_frames(20);
    BattleTask* r = ribbon(b);
    ASSERT_NE(r, nullptr);
    const AblScreenPoint from{r->head.screen_x, r->head.screen_y}, to = screen_of(g_enemy_combatants[1].head);
    EXPECT_EQ(r->head.vertical_velocity, heading(from, to));
    // The glow's segments run from the hand toward the target.
    const std::vector<Packet> glow = layer3(PRIM_GOURAUD_QUAD);
    ASSERT_EQ(glow.size(), 50u);
    const auto& first = glow.front().as<PrimGouraudQuad>();
    const auto& last = glow.back().as<PrimGouraudQuad>();
    const double drawn = std::atan2((last.v2.y + last.v3.y) / 2.0 - first.v0.y, (last.v2.x + last.v3.x) / 2.0 - first.v0.x);
    const double aimed = std::atan2(double(to.y - from.y), double(to.x - from.x));
    EXPECT_NEAR(drawn, aimed, 0.1);
    ASSERT_TRUE(b.run_until_done(300)) << b.dump();
    EXPECT_EQ(b.count("mark 4"), 1);
    EXPECT_EQ(b.count("mark 3") + b.count("mark 5") + b.count("mark 0") + b.count("mark 1"), 0);
}

// 123: the flinch in the first frame; sparks leave in groups of four every 3 frames; the
// launcher ends in the frame after the last spark is freed.
TEST(SparkStream, SparksLeaveInFoursAndTheLauncherEndsAfterTheLast) {
    Bench b;
    b.watch_sounds();
    b.start_launcher(LAUNCHER_123, 0, 3, 123);
    std::vector<int> left(ABL_POOL_123_COUNT, -1);
    int last_free = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
        b.frame();
        for (int k = 0; k < ABL_POOL_123_COUNT; k++) {
            ObjectHead& s = g_abl_pool_123[k].head;
            if (left[k] < 0 && (s.flags & OBJ_ACTIVE) && task_sub_state(s) != 0) left[k] = b.frames_run;
        }
        if (abl_pool_live(g_abl_pool_123, ABL_POOL_123_COUNT) == 0 && last_free < 0) last_free = b.frames_run;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_EQ(b.frame_of("condition 3 16"), 1);
    EXPECT_EQ(b.frame_of("sound 258"), 1);
    for (int k = 0; k < ABL_POOL_123_COUNT; k++) EXPECT_EQ(left[k], (k >> 2) * 3 + 1) << k;
    EXPECT_EQ(b.frame_of("done"), last_free + 1);
    EXPECT_EQ(b.count("mark 3"), 1);
}

// A spark draws a star of 6 triangles and a halo of 6 quads while it flies on the screen; off the
// screen it flies on undrawn.
TEST(SparkStream, SparksOffTheScreenMoveOnUndrawn) {
    Bench b;
    b.start_launcher(LAUNCHER_123, 0, 3, 123);
    b.run_frames(6);
    auto flying = [] {
        std::vector<ObjectHead*> out;
        for (BattleTask& t : g_abl_pool_123)
            if ((t.head.flags & OBJ_ACTIVE) && task_sub_state(t.head) == 1 && task_timer(t.head) > 1) out.push_back(&t.head);
        return out;
    };
    ASSERT_FALSE(flying().empty());
    int centres = 0;
    for (const Packet& p : layer3(PRIM_GOURAUD_TRIANGLE)) centres += p.p->b == 192 && p.p->r == 1;
    int on_screen = 0;
    for (ObjectHead* s : flying()) on_screen += s->screen_x >= 1 && s->screen_x < 320 && s->screen_y >= 1 && s->screen_y < 240;
    EXPECT_EQ(centres, 6 * on_screen);
    std::vector<int> xs;
    for (ObjectHead* s : flying()) {
        s->screen_x = static_cast<int16_t>(s->screen_x + 400);
        xs.push_back(s->screen_x);
    }
    const std::vector<ObjectHead*> moved = flying();
    b.frame();
    centres = 0;
    for (const Packet& p : layer3(PRIM_GOURAUD_TRIANGLE)) centres += p.p->b == 192 && p.p->r == 1;
    EXPECT_EQ(centres, 0);
    bool any_moved = false;
    for (size_t i = 0; i < moved.size(); i++) any_moved |= moved[i]->screen_x != xs[i];
    EXPECT_TRUE(any_moved);
}

// 124: bolts every 4 frames, the flinch 8 frames in; the hand glow fades over 16 frames once at
// most two children are left; the launcher ends when the count reaches 0.
TEST(LightningBolts, BoltsEveryFourFramesAndTheGlowFadesAtTheEnd) {
    Bench b;
    b.start_launcher(LAUNCHER_124, 0, 3, 124);
    std::vector<int> left(32, -1);
    int fade_start = -1, faded = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
        const int children_before = b.launcher() ? task_children(b.launcher()->head) : 0;
        b.frame();
        for (int k = 0; k < 32; k++) {
            ObjectHead& s = g_abl_pool_124[k].head;
            if (left[k] < 0 && task_state(s) == 0 && (s.flags & OBJ_ACTIVE) && task_sub_state(s) != 0)
                left[k] = b.frames_run;
        }
        BattleTask* l = b.launcher();
        if (!l) continue;
        if (fade_start < 0 && task_counter(l->head) < 16) {
            fade_start = b.frames_run;
            EXPECT_LE(children_before, 2);
        }
        if (faded < 0 && task_counter(l->head) == 0) faded = b.frames_run;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    for (int k = 0; k < 32; k++) EXPECT_EQ(left[k], 4 * k + 1) << k;
    EXPECT_EQ(b.frame_of("condition 3 16"), 9);
    ASSERT_GT(fade_start, 125);
    EXPECT_EQ(faded, fade_start + 15);
    EXPECT_GT(b.frame_of("done"), faded);
    EXPECT_EQ(b.count("mark 3"), 1);
    EXPECT_EQ(abl_pool_live(g_abl_pool_124, ABL_POOL_124_COUNT), 0);
}

// Four quads a segment, the tip's vertices dark; rings shed at the tips of growing bolts, each a
// disc of 8 triangles and a ring of 8 quads.
TEST(LightningBolts, BoltsAreFourQuadsASegmentAndShedRingsAtTheirTips) {
    Bench b;
    b.start_launcher(LAUNCHER_124, 0, 3, 124);
    int rings_seen = 0;
    for (int f = 0; f < 60; f++) {
        b.frame();
        int segments = 0, rings = 0;
        for (BattleTask& t : g_abl_pool_124) {
            if (!(t.head.flags & OBJ_ACTIVE) || task_sub_state(t.head) == 0) continue;
            if (task_state(t.head) == 0) segments += task_counter(t.head);
            else rings++;
        }
        rings_seen += rings;
        EXPECT_EQ(layer3(PRIM_GOURAUD_QUAD).size(), static_cast<size_t>(4 * segments + 8 * rings)) << f;
        EXPECT_EQ(layer3(PRIM_GOURAUD_TRIANGLE).size(), static_cast<size_t>(8 + 8 * rings)) << f;
    }
    EXPECT_GT(rings_seen, 0);
    // Bolt 0 alone: its last segment's far vertices are (1, 1, 1).
    Bench one;
    one.start_launcher(LAUNCHER_124, 0, 3, 124);
    one.run_frames(10);
    const std::vector<Packet> quads = layer3(PRIM_GOURAUD_QUAD);
    ObjectHead& bolt = g_abl_pool_124[0].head;
    ASSERT_EQ(task_sub_state(bolt), 2);
    const auto& last_core = quads[4 * (task_counter(bolt) - 1)].as<PrimGouraudQuad>();
    EXPECT_EQ(last_core.v2.r, 1);
    EXPECT_EQ(last_core.v3.b, 1);
    EXPECT_EQ(last_core.head.r, 15 * 16);
    EXPECT_EQ(last_core.v1.b, 15 * 16);
    EXPECT_EQ(last_core.v1.g, 4 * 16);
}

// A bolt whose length is 0 draws nothing and sheds no ring, even on a phase that would.
TEST(LightningBolts, ABoltOfLengthZeroDrawsNothing) {
    Bench b;
    b.start_launcher(LAUNCHER_124, 0, 3, 124);
    b.run_frames(2);
    ObjectHead& bolt = g_abl_pool_124[0].head;
    ASSERT_EQ(task_sub_state(bolt), 1);
    // Its growth wraps to 0 this frame, on a phase that sheds a ring.
    task_counter(bolt) = 252;
    task_children(bolt) = 3;
    const uint8_t children = task_children(b.launcher()->head);
    b.frame();
    EXPECT_EQ(task_counter(bolt), 0);
    EXPECT_TRUE(layer3(PRIM_GOURAUD_QUAD).empty());
    EXPECT_EQ(task_children(b.launcher()->head), children);
}

}  // namespace
