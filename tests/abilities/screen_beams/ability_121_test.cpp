// Ability 121: the beam of light with its jagged bolts, read from the packets each frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/magic/magic_fixture.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 122;
constexpr uint8_t BEAM = 90;
constexpr int BOLT_LINES = 47;

ObjectHead* beam(Bench& b) {
    const auto beams = b.effects(BEAM);
    return beams.empty() ? nullptr : &beams[0]->head;
}

bool semi(const PrimPacket& p) { return (p.code & PRIM_CODE_SEMI) != 0; }

// Layer 3's lines and quads of the frame just run, copied out of the packet buffer.
struct Frame {
    std::vector<PrimFlatLine> lines;
    std::vector<PrimGouraudQuad> quads;
};

Frame packets_of_frame() {
    Frame f;
    for (const Packet& p : magic::frame_packets()) {
        if (p.layer != 3) continue;
        if (p.kind() == PRIM_FLAT_LINE) f.lines.push_back(p.as<PrimFlatLine>());
        if (p.kind() == PRIM_GOURAUD_QUAD) f.quads.push_back(p.as<PrimGouraudQuad>());
    }
    return f;
}

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

// k pixels along the heading a, with the game's own sine and cosine.
Point along(Point p, int32_t a, int k) {
    return {p.x + ((plat_geo_sin(a) * k) >> 12), p.y + ((plat_geo_cos(a) * k) >> 12)};
}

Point at(const VertXYZ& v) { return {static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))}; }
Point at(const VertCXYZ& v) { return {static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))}; }

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The beam's run, each drawn frame (numbered as the trace numbers them) with the beam's bytes as
// they were when it drew.
struct BeamRun {
    struct Drawn {
        int frame;
        uint32_t frame_counter;
        uint8_t substate, stations[3];
        Point start;
        int32_t heading;
        Frame packets;
    };
    std::vector<Drawn> drawn;
};

BeamRun run_beam(Bench& b, uint8_t target) {
    BeamRun run;
    plat_rand_reset();
    b.start_launcher(LAUNCHER, 0, target, 121);
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 300) {
        const uint32_t counter = g_frame_counter;
        b.frame();
        ObjectHead* h = beam(b);
        if (!h || task_sub_state(*h) == 0) continue;
        run.drawn.push_back({b.frames_run, counter, task_sub_state(*h), {h->colour_r, h->colour_g, h->colour_b},
                             {h->screen_x, h->screen_y}, h->vertical_velocity, packets_of_frame()});
    }
    return run;
}

// Aimed in its fourth frame, it shoots out over 4 frames to 32 segments of 12 pixels, widens over
// 8 (the targets flinch at its end) and ends 94 frames after the start; the launcher marks the
// targets the frame after.
TEST(BeamOfLight, ShootsOutToItsFullLengthWidensAndIsMarkedTheFrameAfterItEnds) {
    Bench b;
    const BeamRun run = run_beam(b, 0x40);
    ASSERT_GE(run.drawn.size(), 5u);
    const int aimed = run.drawn.front().frame;
    EXPECT_EQ(aimed, 4);
    for (int k = 0; k <= 4; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(run.drawn[k].packets.quads.size(), 4u * 8 * k);
    }
    const BeamRun::Drawn& full = run.drawn[4];
    EXPECT_NEAR(distance(at(full.packets.quads[4 * 31].v2), full.start), 384, 24);
    EXPECT_EQ(b.frame_of("condition 3 16"), aimed + 4 + 8);
    EXPECT_EQ(b.frame_of("condition 4 16"), aimed + 4 + 8);
    const int freed = b.frame_of("free 1");
    EXPECT_EQ(freed, 94);
    EXPECT_EQ(run.drawn.back().frame, freed - 1);
    EXPECT_EQ(b.frame_of("mark 3"), freed + 1);
    EXPECT_EQ(b.frame_of("mark 4"), freed + 1);
    EXPECT_EQ(b.frame_of("done"), freed + 1);
    EXPECT_TRUE(b.run_until_idle(2));
}

// The beam starts at the caster's hand (its screen point moved by the offset of its dragon form and
// facing, also for a raised caster) and heads for the middle of the present targets.
TEST(BeamOfLight, StartsAtTheCastersHandAndHeadsForTheMiddleOfThePresentTargets) {
    struct Case {
        uint8_t form, facing;
        int hand_x, hand_y;
        bool second_enemy_out;
        int raise;  // height units
    };
    for (const Case& c : {Case{0, 0, 24, -1, false, 0}, Case{2, 1, 6, -48, false, 0}, Case{0, 2, -17, -7, true, 0},
                          Case{0, 3, 17, -7, false, 96}}) {
        SCOPED_TRACE(c.form * 10 + c.facing);
        Bench b;
        g_dragon_form = c.form;
        ObjectHead& caster = g_party_actors[0].head;
        caster.facing = c.facing;
        abl_add_height(caster.height, c.raise);
        if (c.second_enemy_out) *btl_combatant(4).status |= STATUS_OUT;
        int16_t cx = 0, cy = 0, tx = 0, ty = 0;
        abl_project_point(caster.x, caster.z, caster.height, &cx, &cy);
        const ObjectHead& enemy = *btl_combatant(3).head;
        const ObjectHead& other = *btl_combatant(4).head;
        if (c.second_enemy_out)
            abl_project_point(enemy.x, enemy.z, enemy.height, &tx, &ty);
        else
            abl_project_point(((enemy.x >> 9) + (other.x >> 9)) / 2 << 9, ((enemy.z >> 9) + (other.z >> 9)) / 2 << 9,
                              (enemy.height + other.height) / 2, &tx, &ty);
        const BeamRun run = run_beam(b, 0x40);
        ASSERT_FALSE(run.drawn.empty());
        const BeamRun::Drawn& d = run.drawn[5];
        EXPECT_EQ(d.start, (Point{cx + c.hand_x, cy + c.hand_y}));
        // Its middle line, stepped 12 pixels at a time on the heading toward the targets' point.
        const int32_t heading = plat_geo_atan2(static_cast<float>(tx - d.start.x), static_cast<float>(ty - d.start.y));
        Point centre = d.start;
        for (int i = 0; i < 32; i++) centre = along(centre, heading, 12);
        EXPECT_EQ(at(d.packets.quads[4 * 31].v2), centre);
    }
}

// The station of a bolt from its first point: the beam's middle line stepped 12 pixels (n + 1)
// times from the start, then 32 pixels to the side. -1 when it is at none of 0..15.
int station_of(const BeamRun::Drawn& d, const PrimFlatLine& first, int side) {
    const int32_t across = (d.heading + side * 1024) & 4095;
    Point base = d.start;
    for (int n = 0; n < 16; n++) {
        base = along(base, d.heading, 12);
        if (at(first.v[0]) == along(base, across, 32)) return n;
    }
    return -1;
}

// Three bolts leave each side at stations 3 or 4, 7 to 10 and 8 to 11 (+ side) and 3 or 4, 8 to
// 11 and 9 to 12 (- side); the choice changes only in frames whose counter is a multiple of 8,
// while the jagged shape is new every frame.
TEST(BeamOfLight, BoltStationsChangeEveryEighthFrameAndTheirShapeEveryFrame) {
    Bench b;
    const BeamRun run = run_beam(b, 0x40);
    const std::set<int> allowed[6] = {{3, 4}, {7, 8, 9, 10}, {8, 9, 10, 11}, {3, 4}, {8, 9, 10, 11}, {9, 10, 11, 12}};
    std::set<int> seen[6];
    int changes = 0, reshaped = 0, same_stations = 0;
    for (size_t f = 0; f < run.drawn.size(); f++) {
        const BeamRun::Drawn& d = run.drawn[f];
        SCOPED_TRACE(d.frame);
        ASSERT_EQ(d.packets.lines.size(), 6u * BOLT_LINES);
        for (int k = 0; k < 6; k++) {
            const int n = station_of(d, d.packets.lines[k * BOLT_LINES], k < 3 ? 1 : -1);
            EXPECT_TRUE(allowed[k].count(n)) << "bolt " << k << " at station " << n;
            seen[k].insert(n);
        }
        if (f == 0) continue;
        const BeamRun::Drawn& before = run.drawn[f - 1];
        if (std::memcmp(d.stations, before.stations, 3) != 0) {
            changes++;
            EXPECT_EQ(d.frame_counter & 7, 0u);
        } else {
            same_stations++;
            if (!(at(d.packets.lines[5].v[1]) == at(before.packets.lines[5].v[1]))) reshaped++;
        }
    }
    EXPECT_GE(changes, 5);
    EXPECT_GT(reshaped, same_stations * 3 / 4);
    for (int k = 0; k < 6; k++) EXPECT_GE(seen[k].size(), 2u) << "bolt " << k;
}

// With substep 0, before the bolts brighten and after they fade, the bolts are black, which adds
// nothing; while the beam holds they are (c, c, c / 3) for c of 5..12 x 16.
TEST(BeamOfLight, BoltsAreBlackUntilTheyBrightenAndAfterTheyFade) {
    Bench b;
    const BeamRun run = run_beam(b, 3);
    std::set<int> substates;
    for (const BeamRun::Drawn& d : run.drawn) {
        SCOPED_TRACE(d.frame);
        for (const PrimFlatLine& l : d.packets.lines) {
            EXPECT_TRUE(semi(l.head));
            const PrimPacket& p = l.head;
            if (d.substate <= 2 || d.substate == 6) {
                EXPECT_EQ(p.r | p.g | p.b, 0);
            } else if (d.substate == 4) {
                EXPECT_EQ(p.r % 16, 0);
                EXPECT_GE(p.r, 80);
                EXPECT_LE(p.r, 192);
                EXPECT_EQ(p.g, p.r);
                EXPECT_EQ(p.b, p.r / 3);
            }
        }
        substates.insert(d.substate);
    }
    EXPECT_EQ(substates, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

// Held at full width: the beam starts at a point and tapers out over four segments to inner half
// widths of 32 and outer ones of 48 (each segment end jittered by 0..3), white at the middle, red
// at the inner edge and dark at the outer one.
TEST(BeamOfLight, TapersOverItsFirstSegmentsAndEndsInAJitteringEdge) {
    Bench b;
    const BeamRun run = run_beam(b, 0x40);
    std::set<int> far_widths;
    int held = 0;
    for (const BeamRun::Drawn& d : run.drawn) {
        if (d.substate != 4) continue;
        held++;
        SCOPED_TRACE(d.frame);
        ASSERT_EQ(d.packets.quads.size(), 128u);
        for (int i = 1; i <= 32; i++) {
            for (int k = 0; k < 4; k++) {
                const PrimGouraudQuad& q = d.packets.quads[4 * (i - 1) + k];
                EXPECT_TRUE(semi(q.head));
                if (k >= 2) {
                    EXPECT_EQ(q.head.r, 240);
                    EXPECT_EQ(q.head.g, 60);
                    EXPECT_EQ(q.v3.r, 1);
                    EXPECT_EQ(q.v3.g, 1);
                    continue;
                }
                EXPECT_EQ(q.head.r, 240);
                EXPECT_EQ(q.head.g, 240);
                EXPECT_EQ(q.v1.r, 240);
                EXPECT_EQ(q.v1.g, 60);
                const double w_end = distance(at(q.v3), at(q.v2));
                if (i == 1) {
                    EXPECT_EQ(at(q.v0), at(q.v1));
                    EXPECT_GE(w_end, 7);
                    EXPECT_LE(w_end, 12);
                } else if (i >= 4) {
                    EXPECT_GE(w_end, 31);
                    EXPECT_LE(w_end, 36);
                }
            }
        }
        // The outer band of the last segment, from the middle line to its far corner.
        const double w = distance(at(d.packets.quads[4 * 31 + 2].v3), at(d.packets.quads[4 * 31].v2));
        EXPECT_GE(w, 47);
        EXPECT_LE(w, 52);
        far_widths.insert(static_cast<int>(std::lround(w)));
    }
    EXPECT_EQ(held, 46);
    EXPECT_GE(far_widths.size(), 3u);
}

// Without its beam (every task slot taken) the launcher gives the end itself: the targets still
// flinch in its first frame, are marked in the next and the action ends.
TEST(BeamOfLight, WithoutABeamTheTargetsStillFlinchAndAreMarked) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 0x40, 121);
    b.fill_task_pool();
    ASSERT_TRUE(b.run_until_done(4)) << b.dump();
    EXPECT_EQ(b.count("spawn"), 1) << b.dump();
    for (const char* id : {"3", "4"}) {
        EXPECT_EQ(b.frame_of(std::string("condition ") + id + " 16"), 1);
        EXPECT_EQ(b.frame_of(std::string("mark ") + id), 2);
    }
    EXPECT_TRUE(b.run_until_idle(2));
}

// The data file's colours: 1..15 and 33..47 translucent, 17..31 as they are, 0, 16 and 32 clear.
TEST(BeamOfLight, TakesTheDataFilesColoursWithTheFirstOfEachSixteenCleared) {
    Bench b;
    for (int i = 0; i < 64; i++) g_clut_backup[ABL_CLUT_ROW][i] = static_cast<uint16_t>(0x100 + i);
    for (int i = 0; i < 64; i++) g_clut_image[ABL_CLUT_ROW][i] = 0x7777;
    g_clut_dirty = 0;
    b.start_launcher(LAUNCHER, 0, 3, 121);
    b.frame();
    for (int i = 0; i < 64; i++) {
        SCOPED_TRACE(i);
        const uint16_t c = static_cast<uint16_t>(0x100 + i);
        uint16_t want = 0x7777;
        if (i == 0 || i == 16 || i == 32) want = 0;
        else if (i < 16 || (i > 32 && i < 48)) want = static_cast<uint16_t>(c | 0x8000);
        else if (i < 32) want = c;
        EXPECT_EQ(g_clut_image[ABL_CLUT_ROW][i], want);
    }
    EXPECT_EQ(g_clut_dirty, 1);
}

}  // namespace
