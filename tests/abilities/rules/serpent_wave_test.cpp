// Abilities 66 and 67: the serpent's curse and its wrap signal, the wave's mark before the
// agility change on the whole target side, and 67's species copy.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/rules/ability_record.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"

namespace {

// Runs abilities 66 and 67 through their launchers against two party members (targets 0 and 1) and
// three enemies (targets 3 to 5). Marks and conditions are read from the bench's frame trace,
// captions and the species copy from the live effect tasks, and agility changes from the combatant
// records. The last test reads the packets of a single frame instead, chosen by the wave task's
// timer.
struct Bench {
    AbilityBench b;
    Bench() {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0);
        b.enemy(1);
        b.enemy(2);
        b.look_down_at(4, 9);
    }
};

TEST(Serpent, CurseAtFrame24MarkOnTheSerpentsSignal) {
    Bench s;
    ASSERT_TRUE(s.b.start_launcher(17, 0, 3, 66));
    ASSERT_TRUE(s.b.run_until_done(600)) << s.b.dump();
    const std::vector<int> curse = s.b.frames_of("condition 3 32");
    ASSERT_EQ(curse.size(), 1u) << s.b.dump();
    EXPECT_EQ(curse[0], 25) << "24 frames after the start frame (trace frame 1)";
    // The serpent glides 16 frames, widens 64, narrows 48 and vanishes in 32: the mark follows
    // its end, not the rings' (which run 128 frames from the curse).
    const std::vector<int> mark = s.b.frames_of("mark 3");
    ASSERT_EQ(mark.size(), 1u);
    // The serpent's stages add up to 16 + 64 + 48 + 32 = 160 frames, while the rings would end
    // near 25 + 128 = 153. The lower bound therefore rules out a mark that follows the rings.
    EXPECT_GE(mark[0], 160);
    EXPECT_LE(mark[0], 163);
    EXPECT_TRUE(s.b.run_until_idle(200));
}

TEST(Serpent, WithoutItsSerpentTheLauncherStillFinishes) {
    Bench s;
    ASSERT_TRUE(s.b.start_launcher(17, 0, 3, 66));
    // Filled only after the launcher has its own task, so that what it asks for later finds no
    // room. The limit of 60 frames is far below the usual 160, so waiting out the serpent's normal
    // length would fail.
    s.b.fill_task_pool();
    ASSERT_TRUE(s.b.run_until_done(60)) << s.b.dump();
    EXPECT_EQ(s.b.count("mark 3"), 1);
}

TEST(Wave, MarksThenChangesAgilityOnEveryLiveCombatantOfTheSide) {
    // The whole enemy side, then one enemy of it: both must reach the same combatants.
    for (uint8_t target : {static_cast<uint8_t>(0x40), static_cast<uint8_t>(4)}) {
        Bench s;
        g_enemy_combatants[2].status |= STATUS_OUT;
        s.b.battle.ability(67).power = 3;
        ASSERT_TRUE(s.b.start_launcher(18, 0, target, 67));
        std::map<BattleTask*, bool> seen;
        std::vector<uint8_t> captions;
        int first_caption = -1;
        ASSERT_TRUE(s.b.run_until(
            [&] {
                for (BattleTask* t : s.b.effects(72)) {
                    // The effect list is read again every frame, so a caption that stays up would
                    // be counted many times. The lookup inserts false for a new task, which lets
                    // each one through once.
                    if (seen[t]) continue;
                    seen[t] = true;
                    captions.push_back(task_parameter(t->head));
                    if (first_caption < 0) first_caption = s.b.frames_run;
                }
                return (g_battle_flags & BF_ACTION_DONE) != 0;
            },
            900))
            << s.b.dump();
        const std::vector<int> marks = s.b.frames_of("mark ");
        ASSERT_FALSE(marks.empty());
        EXPECT_GT(first_caption, marks[0]) << "the change follows the mark";
        ASSERT_EQ(captions.size(), 2u) << "enemies 3 and 4; 5 is out";
        for (int k = 0; k < 2; k++) {
            // Either outcome passes as long as caption and record agree: 5 with a changed
            // modifier, 8 with an unchanged one. Pairing by k also requires the captions to come
            // up in enemy order.
            const bool changed = g_enemy_combatants[k].modifiers[2] != 0;
            EXPECT_EQ(captions[k], changed ? 5 : 8) << "caption " << k;
        }
        EXPECT_EQ(g_enemy_combatants[2].modifiers[2], 0);
        for (int m = 0; m < 2; m++) EXPECT_EQ(g_party_actors[m].stat_modifiers[2], 0) << "the other side";
    }
}

TEST(Wave, SpeciesCopyOnlyInAFormationBattleForAnEnemyCasterOfSpecies41) {
    struct Case {
        uint8_t formation, caster, species;
        bool copy;
    };
    // The first case meets all three conditions and each of the others breaks just one: the
    // formation, the species, then the caster's side.
    for (const Case& c : {Case{1, 3, 41, true}, Case{0, 3, 41, false}, Case{1, 3, 40, false}, Case{1, 0, 41, false}}) {
        Bench s;
        g_battle_formation = c.formation;
        // Set on enemy 0 even when member 0 casts, so the last case shows that the species of a
        // bystander does not count.
        g_enemy_combatants[0].species = c.species;
        ASSERT_TRUE(s.b.start_launcher(18, c.caster, c.caster == 0 ? 0x40 : 0x80, 67));
        s.b.frame();
        EXPECT_EQ(s.b.effects(19, 3).size(), c.copy ? 1u : 0u) << int(c.formation) << " " << int(c.species);
        ASSERT_TRUE(s.b.run_until_done(900));
        EXPECT_TRUE(s.b.run_until_idle(30)) << "the copy ends with the action";
        g_battle_formation = 0;
    }
}

}  // namespace

namespace {

// Vertex greys (v0..v3) of the wave's quads in the last frame, in drawing order.
std::vector<std::vector<int>> wave_quads(const AbilityBench& b) {
    std::vector<std::vector<int>> out;
    for (const std::string& line : b.packets) {
        // Searching from position 0 only makes this a test for the line's prefix.
        if (line.rfind("L2 gouraud_textured_quad", 0) != 0) continue;
        std::vector<int> greys;
        for (size_t at = line.find("rgb="); at != std::string::npos; at = line.find("rgb=", at + 1))
            greys.push_back(std::stoi(line.substr(at + 4)));
        out.push_back(greys);
    }
    return out;
}

TEST(Wave, BandBrightnessRisesAtTheNearEndAndFallsOverTheLastSevenQuads) {
    Bench s;
    ASSERT_TRUE(s.b.start_launcher(18, 0, 0x40, 67));
    BattleTask* wave = nullptr;
    ASSERT_TRUE(s.b.run_until(
        [&] {
            // The task is looked up once and kept; the run then stops at timer 40, the T of the
            // brightness rule below, where 39 quads are drawn.
            if (!wave && !s.b.effects(19, 0).empty()) wave = s.b.effects(19, 0).front();
            return wave && task_timer(wave->head) == 40;
        },
        100));
    const std::vector<std::vector<int>> quads = wave_quads(s.b);
    ASSERT_EQ(quads.size(), 39u) << s.b.dump();
    // quad i (from 1): near end (G / 16) x (i + 1) and x i; past T - 8 each quad takes G / 8 of
    // the grey left by the one before.
    struct Expect {
        int i, front, back;
    };
    // With G = 128 the first quad gets 8 x 2 = 16 and 8 x 1 = 8. In the tail the division drops
    // fractions: quad 35 starts from 112, so 112 / 8 = 14 gives 14 x 5 = 70 and 14 x 6 = 84. Quad
    // 39 starts from 9, and 9 / 8 = 1 leaves 1 and 2.
    for (const Expect& e : {Expect{1, 16, 8}, Expect{15, 128, 120}, Expect{16, 128, 128}, Expect{32, 128, 128},
                            Expect{33, 112, 128}, Expect{34, 96, 112}, Expect{35, 70, 84}, Expect{38, 6, 9}, Expect{39, 1, 2}}) {
        // The quads are numbered from 1 but stored from 0; vertices 0 and 1 share the front grey,
        // 2 and 3 the back one.
        const std::vector<int>& q = quads[e.i - 1];
        ASSERT_EQ(q.size(), 4u) << "quad " << e.i;
        EXPECT_EQ(q[0], e.front) << "quad " << e.i;
        EXPECT_EQ(q[1], e.front) << "quad " << e.i;
        EXPECT_EQ(q[2], e.back) << "quad " << e.i;
        EXPECT_EQ(q[3], e.back) << "quad " << e.i;
    }
}

}  // namespace
