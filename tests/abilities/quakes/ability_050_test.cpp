// Abilities 50 and 51: ten ground bursts in a wedge before the caster, the same in all but their
// colours; the first makes the targets flinch, once.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/actors/view.h"
#include "platform/random.h"
#include "support/kits/ability_bench.h"

namespace {

// Plays the ten-burst abilities on a bench and checks them from two records: the event trace,
// whose lines begin with the frame number in brackets, and a copy of each frame's packets. Wedge
// sets the scene and its run() plays to the done flag; the free run() wraps one such play and
// hands back both records, so that two abilities can be compared line by line. The wedge test
// steps the bench itself, because it reads the bursts while they are alive.
constexpr uint8_t LAUNCHER = 31;
constexpr uint8_t BURST = 4;

struct Wedge {
    AbilityBench b;
    std::vector<std::vector<std::string>> frames;
    Wedge() {
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.look_down_at(5, 9);
        b.watch_sounds();
        g_view_target_x = 5 * 0x10000;
        g_view_target_z = 9 * 0x10000;
        // Both abilities have to draw the same random numbers, or their records would differ in
        // more than colour.
        plat_rand_reset();
    }
    void run(uint16_t ability, uint8_t caster, uint8_t target) {
        b.start_launcher(LAUNCHER, caster, target, ability);
        // The limit of 200 frames ends a play whose done flag never comes, so callers check the
        // flag afterwards.
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 200) {
            b.frame();
            frames.push_back(b.packets);
        }
    }
};

// A packet line without its colours.
std::string shape(std::string line) {
    // Each pass erases the tag it found, so the loop ends after the last one: "quad rgb=1,20,3 uv"
    // keeps only "quad" and "uv" with the spaces around the tag.
    for (size_t at; (at = line.find("rgb=")) != std::string::npos;) {
        size_t end = at + 4;
        while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == ',')) end++;
        line.erase(at, end - at);
    }
    return line;
}

struct Played {
    std::vector<std::string> trace;
    std::vector<std::vector<std::string>> frames;
};

Played run(uint16_t ability) {
    Wedge w;
    w.run(ability, 0, 3);
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this function has
    // to return one.
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
    return {w.b.trace, w.frames};
}

TEST(GroundBursts, FiftyAndFiftyOneDifferOnlyInTheirColours) {
    const Played cyan = run(50), violet = run(51);
    EXPECT_EQ(cyan.trace, violet.trace);
    ASSERT_EQ(cyan.frames.size(), violet.frames.size());
    int differing = 0;
    for (size_t f = 0; f < cyan.frames.size(); f++) {
        ASSERT_EQ(cyan.frames[f].size(), violet.frames[f].size()) << f;
        for (size_t i = 0; i < cyan.frames[f].size(); i++) {
            EXPECT_EQ(shape(cyan.frames[f][i]), shape(violet.frames[f][i]));
            differing += cyan.frames[f][i] != violet.frames[f][i];
        }
    }
    EXPECT_GT(differing, 0);
    // Each of fan, ring and dots gets its own additive mode.
    int modes = 0, tiles = 0;
    for (const std::string& l : cyan.frames[10]) {
        modes += l.find(" draw_mode tpage=0x0035") != std::string::npos;
        tiles += l.find(" tile1 semi") != std::string::npos;
    }
    EXPECT_GT(tiles, 0);
    // Three modes for each tile1 line: two such lines in the frame call for six modes.
    EXPECT_EQ(modes, 3 * tiles);
}

TEST(GroundBursts, TheFirstBurstMakesTheTargetsFlinchOnceAndTheSoundsFollowTheTimer) {
    Wedge w;
    w.run(50, 0, 3);
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << w.b.dump();
    EXPECT_EQ(w.b.count("condition 3 16"), 1);
    EXPECT_EQ(w.b.count("[1] condition 3 16"), 1) << w.b.dump();
    for (const char* s : {"[1] sound 256", "[10] sound 257", "[18] sound 258", "[26] sound 257"})
        EXPECT_EQ(w.b.count(s), 1) << s << "\n" << w.b.dump();
    // The total rules out any sound besides the four above.
    EXPECT_EQ(w.b.count("sound"), 4);
    EXPECT_EQ(w.b.count("mark 3"), 1);
}

TEST(GroundBursts, TheWedgeOpensAlongTheCastersFacing) {
    // Offsets from the view target by burst, before the turn.
    const int32_t offsets[10][2] = {{0x10000, 0},        {0x20000, 0x8000},  {0x20000, -0x8000}, {0x30000, 0x10000},
                                    {0x30000, 0},        {0x30000, -0x10000}, {0x40000, 0x20000}, {0x40000, 0x10000},
                                    {0x40000, -0x10000}, {0x40000, -0x20000}};
    // The enemy caster facing each quadrant.
        for (uint8_t facing : {0, 1, 2, 3}) {
        SCOPED_TRACE(static_cast<int>(facing));
        Wedge w;
        g_enemy_combatants[1].head.facing = facing;
        w.b.start_launcher(LAUNCHER, 4, 0, 50);
        // By frame 27 the tenth burst has started and the first has not yet ended.
        w.b.run_frames(27);
        const std::vector<BattleTask*> bursts = w.b.effects(BURST);
        ASSERT_EQ(bursts.size(), 10u);
        for (BattleTask* t : bursts) {
            const ObjectHead& h = t->head;
            const int32_t ox = offsets[h.parameter][0], oz = offsets[h.parameter][1];
            // One quarter turn for each step of facing: burst 1 at (0x20000, 0x8000) goes to
            // (-0x8000, 0x20000) for facing 1 and to (0x8000, -0x20000) for facing 3.
            const int32_t turned[4][2] = {{ox, oz}, {-oz, ox}, {-ox, -oz}, {oz, -ox}};
            EXPECT_EQ(h.x - g_view_target_x, turned[facing][0]) << int(h.parameter);
            EXPECT_EQ(h.z - g_view_target_z, turned[facing][1]) << int(h.parameter);
        }
    }
}

}  // namespace
