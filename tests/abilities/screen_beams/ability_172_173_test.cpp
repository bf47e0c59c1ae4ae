// Abilities 172 and 173: the homing spark ball with its trailing balls, and the twin bolts with
// their ribbon trails and burst sprites.
#include "abilities/screen_beams/ability_172_173.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "battle/actors/enemy_records.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"

namespace {

using magic::Bench;
using magic::frame_packets;
using magic::Packet;

constexpr uint8_t SPARK_LAUNCHER = 23;
constexpr uint8_t BOLT_LAUNCHER = 34;
constexpr uint8_t BALL = 81;
constexpr uint8_t BOLT = 24;
enum { LEAD = 0, TRAILING = 1 };
enum { FLYING_BOLT = 0, BURST = 1 };

struct SparkBench : Bench {
    SparkBench() { watch_sounds(); }
    ObjectHead* lead() {
        auto found = effects(BALL, LEAD);
        return found.empty() ? nullptr : &found[0]->head;
    }
    ObjectHead* trailing(int index) {
        for (BattleTask* t : effects(BALL, TRAILING))
            if (task_children(t->head) == index) return &t->head;
        return nullptr;
    }
};

struct BoltBench : Bench {
    BoltBench() { sprite_set(0xE0000, 4); }
    ObjectHead* bolt(int substep) {
        for (BattleTask* t : effects(BOLT, FLYING_BOLT))
            if (task_parameter(t->head) == substep) return &t->head;
        return nullptr;
    }
};

// The projectile put four cells from the target along x, its last heading `turn` off the heading
// it will have after one more step straight at the target.
void aim_with_turn(ObjectHead& o, int turn) {
    const ObjectHead& target = g_enemy_combatants[0].head;
    o.x = target.x + 0x40000;
    o.z = target.z;
    o.velocity_x = plat_geo_atan2(static_cast<float>(target.x - o.x), 0.0f) + turn;
}

struct TurnCase {
    int turn;
    bool arrived;
};

class HalfTurn : public testing::TestWithParam<TurnCase> {};

// A heading that turns by more than 1536 and less than 2560 in one frame was flown past the
// target; exactly 1536 or 2560 is no arrival, for the ball and for the bolt alike.
TEST_P(HalfTurn, ArrivalByTheTurnOfTheHeading) {
    const TurnCase& c = GetParam();
    {
        SparkBench b;
        b.start_launcher(SPARK_LAUNCHER, 0, 3, 172);
        ObjectHead* ball = nullptr;
        ASSERT_TRUE(b.run_until([&] { return (ball = b.lead()) && task_sub_state(*ball) == 1; }, 10));
        aim_with_turn(*ball, c.turn);
        b.frame();
        EXPECT_EQ(task_sub_state(*ball) == 2, c.arrived) << "ball";
    }
    {
        BoltBench b;
        b.start_launcher(BOLT_LAUNCHER, 0, 3, 173);
        ObjectHead* bolt = nullptr;
        ASSERT_TRUE(b.run_until([&] { return (bolt = b.bolt(1)) && task_sub_state(*bolt) == 1; }, 10));
        aim_with_turn(*bolt, c.turn);
        b.frame();
        EXPECT_EQ(task_sub_state(*bolt) == 2, c.arrived) << "bolt";
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, HalfTurn,
                         testing::Values(TurnCase{0, false}, TurnCase{1536, false}, TurnCase{1537, true},
                                         TurnCase{2048, true}, TurnCase{2559, true}, TurnCase{2560, false},
                                         TurnCase{-1537, true}, TurnCase{-2560, false}));

// Nine balls, the trailing ones keeping the lead's slot and starting a frame apart; one hit
// reaction on arrival, the three sounds, and the mark with the done bit once all have ended.
TEST(SparkBall, NineBallsOneHitReactionAndTheMarkAtTheEnd) {
    SparkBench b;
    b.start_launcher(SPARK_LAUNCHER, 0, 3, 172);
    b.frame();
    ObjectHead* lead = b.lead();
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(task_children(b.launcher()->head), 9);
    const auto lead_slot = static_cast<uint8_t>(reinterpret_cast<BattleTask*>(lead) - g_battle_tasks);
    ObjectHead* balls[8];
    int started[8];
    for (int i = 0; i < 8; i++) {
        ASSERT_NE(balls[i] = b.trailing(i), nullptr) << i;
        EXPECT_EQ(task_parameter(*balls[i]), lead_slot);
        started[i] = task_sub_state(*balls[i]) ? 0 : -1;
    }
    for (int f = 1; f < 10; f++) {
        b.frame();
        for (int i = 0; i < 8; i++)
            if (started[i] < 0 && task_sub_state(*balls[i]) != 0) started[i] = f;
    }
    for (int i = 0; i < 8; i++) EXPECT_EQ(started[i], i) << "ball " << i;
    ASSERT_TRUE(b.run_until_done(400)) << b.dump();
    EXPECT_EQ(b.count("condition 3 16"), 1);
    EXPECT_EQ(b.frame_of("mark 3"), b.frame_of("done"));
    for (const char* s : {"sound 256", "sound 257", "sound 258"}) EXPECT_EQ(b.count(s), 1) << s;
    EXPECT_LT(b.frame_of("sound 256"), b.frame_of("sound 257"));
    EXPECT_LT(b.frame_of("sound 257"), b.frame_of("sound 258"));
    EXPECT_TRUE(b.run_until_idle(5));
}

// A trailing ball is drawn in every sub-state from 1 on, its disc centre (5t, t, 8t) for index
// 0, so it fades visibly before it ends.
TEST(SparkBall, TrailingBallsAreDrawnUntilTheyEnd) {
    SparkBench b;
    b.start_launcher(SPARK_LAUNCHER, 0, 3, 172);
    b.frame();
    ObjectHead* first = b.trailing(0);
    ASSERT_NE(first, nullptr);
    bool drawn[3] = {};
    while ((first->flags & OBJ_ACTIVE) && b.frames_run < 300) {
        b.frame();
        if (!(first->flags & OBJ_ACTIVE) || task_category(*first) != TASK_EFFECT) break;
        const int s = task_sub_state(*first), t = task_timer(*first);
        if (t == 0) continue;  // every ball is black then
        int discs = 0;
        for (const Packet& p : of_kind(frame_packets(), PRIM_GOURAUD_TRIANGLE))
            discs += p.layer == 3 && p.p->r == static_cast<uint8_t>(5 * t) && p.p->g == t && p.p->b == static_cast<uint8_t>(8 * t);
        if (s >= 1 && s <= 2) {
            EXPECT_EQ(discs, 16) << "sub-state " << s << " timer " << t;
            drawn[s] = true;
        } else {
            EXPECT_EQ(discs, 0);
        }
    }
    EXPECT_TRUE(drawn[1] && drawn[2]);
}

// Without room for the lead no ball is made and the launcher ends at once; with room for the lead
// alone it waits for that one ball. The targets are marked either way.
TEST(SparkBall, BallsAreCountedAsTheyAreMade) {
    for (int room : {0, 1}) {
        SCOPED_TRACE(room);
        SparkBench b;
        b.start_launcher(SPARK_LAUNCHER, 0, 3, 172);
        b.fill_task_pool();
        for (int i = 0, freed = 0; i < BATTLE_TASK_COUNT && freed < room; i++)
            if (task_category(g_battle_tasks[i].head) != TASK_LAUNCHER) {
                g_battle_tasks[i].head.flags = 0;
                freed++;
            }
        b.frame();
        EXPECT_EQ(b.effects(BALL).size(), static_cast<size_t>(room));
        EXPECT_EQ(task_children(b.launcher()->head), room);
        ASSERT_TRUE(b.run_until_done(300)) << b.dump();
        EXPECT_EQ(b.count("mark 3"), 1);
        EXPECT_EQ(b.count("condition 3 16"), room);
    }
}

// The chains of lines about the flying ball: each line starts where the last ended, and a chain
// ends where its radius has fallen below 16 pixels.
TEST(SparkBall, BoltChainsAreJoinedAndEndInsideTheCore) {
    SparkBench b;
    b.start_launcher(SPARK_LAUNCHER, 0, 3, 172);
    ObjectHead* ball = nullptr;
    ASSERT_TRUE(b.run_until([&] { return (ball = b.lead()) && task_sub_state(*ball) == 1; }, 10));
    b.frame();
    ASSERT_EQ(task_sub_state(*ball), 1);
    int chains = 0;
    const PrimGouraudLine* last = nullptr;
    for (const Packet& p : frame_packets()) {
        if (p.kind() != PRIM_GOURAUD_LINE) {
            if (last) {
                chains++;
                const float dx = last->v1.x - ball->screen_x, dy = last->v1.y - ball->screen_y;
                EXPECT_LT(dx * dx + dy * dy, 17.0f * 17.0f);
            }
            last = nullptr;
            continue;
        }
        const auto& l = p.as<PrimGouraudLine>();
        EXPECT_EQ(p.layer, 3);
        EXPECT_TRUE(p.semi());
        if (last) {
            EXPECT_FLOAT_EQ(l.v0.x, last->v1.x);
            EXPECT_FLOAT_EQ(l.v0.y, last->v1.y);
        }
        last = &l;
    }
    EXPECT_EQ(chains, 5);
}

// A chain whose radius cannot fall (no jitter) keeps 16 pixels from the ball and still ends:
// the frame never hangs on it.
TEST(SparkBall, AChainThatNeverFallsStillEnds) {
    SparkBench b;
    b.start_launcher(SPARK_LAUNCHER, 0, 3, 172);
    ObjectHead* ball = nullptr;
    ASSERT_TRUE(b.run_until([&] { return (ball = b.lead()) && task_sub_state(*ball) == 1; }, 10));
    ObjectHead* const saved = g_current_object;
    g_current_object = ball;
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    abl_spark_bolt_draw(0, 0);
    plat_link_layers_into_ot();
    g_current_object = saved;
    const std::vector<Packet> lines = of_kind(frame_packets(), PRIM_GOURAUD_LINE);
    ASSERT_GT(lines.size(), 100u);
    EXPECT_LE(lines.size(), 4096u);
    for (const Packet& p : lines) {
        const auto& l = p.as<PrimGouraudLine>();
        const float dx = l.v1.x - ball->screen_x, dy = l.v1.y - ball->screen_y;
        EXPECT_NEAR(dx * dx + dy * dy, 256.0f, 64.0f);
    }
}

// Only the bolt of substep 0 starts the hit reaction; each bolt spawns its burst, which the
// launcher waits for too (2 + 2), and the burst's sprite is queued with the battle's model table
// back in place.
TEST(TwinBolts, OneHitReactionTwoBurstsAndTheMarkAtTheEnd) {
    BoltBench b;
    b.start_launcher(BOLT_LAUNCHER, 0, 3, 173);
    b.frame();
    EXPECT_EQ(task_children(b.launcher()->head), 2);
    size_t most_bursts = 0;
    int most_children = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 300) {
        b.frame();
        most_bursts = std::max(most_bursts, b.effects(BOLT, BURST).size());
        if (b.launcher()) most_children = std::max<int>(most_children, task_children(b.launcher()->head));
    }
    EXPECT_EQ(most_bursts, 2u);
    EXPECT_EQ(most_children, 4);
    EXPECT_EQ(b.count("condition 3 16"), 1);
    EXPECT_EQ(b.frame_of("mark 3"), b.frame_of("done"));
    EXPECT_EQ(b.model_table_frame, -1);
    EXPECT_TRUE(b.run_until_idle(5));
}

// The bolt of substep 0 alone still ends; the one of substep 1 makes no hit reaction.
TEST(TwinBolts, TheThinBoltAloneStartsNoHitReaction) {
    BoltBench b;
    b.start_launcher(BOLT_LAUNCHER, 0, 3, 173);
    b.frame();
    ObjectHead* glow = b.bolt(0);
    ASSERT_NE(glow, nullptr);
    glow->flags = 0;
    task_children(b.launcher()->head)--;
    ASSERT_TRUE(b.run_until_done(300)) << b.dump();
    EXPECT_EQ(b.count("condition 3 16"), 0);
    EXPECT_EQ(b.count("mark 3"), 1);
}

// Where the bolts start from their caster: enemies face 0 (no turn), party members 2 (half a
// turn); the offset ahead and the rise by caster.
TEST(TwinBolts, TheBoltsStartWhereTheirCasterHoldsThem) {
    struct Case {
        int seen;  // -1: a party caster
        uint8_t facing;
        int32_t dx, dheight;
    };
    const Case cases[] = {
        {-1, 2, -0x4000, 192 << 16}, {97, 0, 0x38000, 0}, {108, 0, 0x30000, 128 << 16},
        {108, 2, -0x20000, 128 << 16}, {7, 0, 0x10000, 128 << 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seen);
        SCOPED_TRACE(c.facing);
        BoltBench b;
        b.enemy(1).seen_index = static_cast<uint8_t>(c.seen < 0 ? 0 : c.seen);
        g_enemy_combatants[1].head.facing = c.facing;
        g_enemy_combatants[1].head.height = 40 << 16;
        const uint8_t caster = c.seen < 0 ? 0 : 4;
        b.start_launcher(BOLT_LAUNCHER, caster, c.seen < 0 ? 3 : 0, 173);
        const ObjectHead& from = c.seen < 0 ? g_party_actors[0].head : g_enemy_combatants[1].head;
        ObjectHead* bolt = nullptr;
        ASSERT_TRUE(b.run_until([&] { return (bolt = b.bolt(0)) && task_sub_state(*bolt) == 1; }, 5));
        EXPECT_EQ(bolt->x - from.x, c.dx);
        EXPECT_EQ(bolt->z, from.z);
        EXPECT_EQ(bolt->height - from.height, c.dheight);
    }
}

// In flight the glow ribbon is two half-ribbons (dark edge, bright centre line) and the thin one a
// single ribbon over the same points, each between draw modes 0x35 and 0x15 in layer 3; once the
// bolts shrink their trails empty from the front until nothing is drawn.
TEST(TwinBolts, TrailsAreDrawnAsRibbonsAndShrinkAway) {
    BoltBench b;
    b.start_launcher(BOLT_LAUNCHER, 0, 3, 173);
    ObjectHead* glow = nullptr;
    ASSERT_TRUE(b.run_until([&] { return (glow = b.bolt(0)) && task_counter(*glow) == 4; }, 10));
    ASSERT_EQ(task_sub_state(*glow), 1);
    std::vector<std::string> seen;
    for (const Packet& p : frame_packets()) {
        if (p.layer != 3) continue;
        if (p.kind() == PRIM_DRAW_MODE) seen.push_back("mode " + std::to_string(p.mode_word()));
        if (p.kind() != PRIM_GOURAUD_QUAD) continue;
        const auto& q = p.as<PrimGouraudQuad>();
        seen.push_back("quad " + std::to_string(q.head.r) + "," + std::to_string(q.head.b) + " " + std::to_string(q.v2.r) +
                       "," + std::to_string(q.v2.b));
    }
    const std::vector<std::string> expected = {
        "mode 53", "quad 1,1 97,97", "quad 1,1 85,85", "quad 1,1 73,73",     // glow, + side
        "quad 1,1 129,129", "quad 1,1 113,113", "quad 1,1 97,97",            // glow, - side
        "mode 21", "mode 53", "quad 97,1 97,1", "quad 85,1 85,1", "quad 73,1 73,1", "mode 21",  // thin
    };
    EXPECT_EQ(seen, expected);
    ASSERT_TRUE(b.run_until([&] { return task_sub_state(*glow) == 3; }, 100));
    int quads = 1;
    for (int f = 0; f < 8 && (glow->flags & OBJ_ACTIVE); f++) {
        const int before = quads;
        b.frame();
        quads = static_cast<int>(of_kind(frame_packets(), PRIM_GOURAUD_QUAD).size());
        if (f > 0) {
            EXPECT_LE(quads, before);
        }
    }
    EXPECT_FALSE(glow->flags & OBJ_ACTIVE);
}

// The burst: its sprite queued while it opens and plays, a flash of 8 triangles in layer 3 every
// frame, and the owner's count down by one at its end.
TEST(TwinBolts, BurstsQueueTheirSpriteOverAFlash) {
    BoltBench b;
    b.start_launcher(BOLT_LAUNCHER, 0, 3, 173);
    ObjectHead* burst = nullptr;
    ASSERT_TRUE(b.run_until([&] { return !b.effects(BOLT, BURST).empty(); }, 100)) << b.dump();
    burst = &b.effects(BOLT, BURST)[0]->head;
    int queued = 0, frames = 0;
    while ((burst->flags & OBJ_ACTIVE) && task_category(*burst) == TASK_EFFECT && frames < 100) {
        const uint8_t before = task_sub_state(*burst);
        g_sprite_count = 0;
        b.frame();
        frames++;
        if (!(burst->flags & OBJ_ACTIVE)) break;
        int flash = 0;
        for (const Packet& p : of_kind(frame_packets(), PRIM_GOURAUD_TRIANGLE))
            flash += p.layer == 3 && p.p->r == static_cast<uint8_t>(6 * task_timer(*burst));
        EXPECT_GE(flash, 8);
        const bool shown = task_sub_state(*burst) < 3;
        queued += shown;
        bool listed = false;
        for (int i = 0; i < g_sprite_count; i++) listed |= g_sprite_list[i] == burst;
        EXPECT_EQ(listed, shown) << "sub-state " << int(before);
    }
    EXPECT_GE(queued, 4);  // four frames opening, then the animation
    EXPECT_EQ(b.model_table_frame, -1);
}

}  // namespace
