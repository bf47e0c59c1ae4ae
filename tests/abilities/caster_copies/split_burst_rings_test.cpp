// Split copies, the charge burst and the glow rings: copy 0 of 17 and 171 strikes only after the
// five others have gone; ability 20's white screen holds while a spark lives and fades in 16
// frames, and spark 7 alone marks; ability 21 marks when its copy's pose ends, rings or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "core/media/palettes.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"
#include "support/kits/field_kit.h"

namespace {

// Trace lines carry one leading character and then the frame number, so the parse starts at index
// 1 and std::stoi stops at the first non-digit. The first line holding the text wins, which makes
// this the earliest occurrence. A text that was not traced gives -1, lower than any real frame
// number.
int frame_of(const AbilityBench& b, const std::string& text) {
    for (const std::string& l : b.trace)
        if (l.find(text) != std::string::npos) return std::stoi(l.substr(1));
    return -1;
}

// Shared scene of these tests: member 0 as caster facing enemy 0, whose combatant id in the traces
// is 3. The pairs argument goes straight to the caster's pose; the glow ring tests pass 30 instead
// of 6.
struct Copies {
    AbilityBench b;
    explicit Copies(int pairs = 6) {
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 9);
        b.pose(g_party_actors[0].head, pairs);
        // A recognisable non-zero pattern in the backup row lets the final memcmp tell a real
        // restore from a row that merely stayed blank.
        for (uint16_t& c : g_clut_backup[ABL_WORK_ROW]) c = 0x1234;
    }
};

TEST(SplitCopies, CopyZeroStrikesOnlyAfterTheOtherFiveHaveEnded) {
    for (uint16_t ability : {17, 171}) {
        SCOPED_TRACE(ability);
        Copies c;
        c.b.start_launcher(43, 0, 3, ability);
        c.b.frame();
        // The pointers are taken once, while all six copies are live. They stay usable as
        // references to the task slots after a copy ends, whereas each later effects(33) call
        // lists just the copies still running.
        std::vector<BattleTask*> copies = c.b.effects(33);
        ASSERT_EQ(copies.size(), 6u);
        int last_other_end = -1;
        // The frame cap turns an action that never finishes into a failed assertion with a dump
        // instead of an endless loop.
        while (!(g_battle_flags & BF_ACTION_DONE) && c.b.frames_run < 600) {
            c.b.frame();
            // The negative check latches the first frame with a single copy left. That survivor
            // must be copies[0], with index 0 in its children field.
            if (last_other_end < 0 && c.b.effects(33).size() == 1) {
                last_other_end = c.b.frames_run;
                EXPECT_TRUE(copies[0]->head.flags & OBJ_ACTIVE);
                EXPECT_EQ(task_children(copies[0]->head), 0);
            }
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << c.b.dump();
        // Without this guard a value still at -1 would let the later comparison with the mark's
        // frame pass without proving any order.
        ASSERT_GT(last_other_end, 0);
        EXPECT_EQ(c.b.count("mark 3"), 1);
        // Strictly greater: a mark in the very frame the fifth other copy ends would fail.
        EXPECT_GT(frame_of(c.b, "mark 3"), last_other_end);
        EXPECT_LE(frame_of(c.b, "shown 0"), frame_of(c.b, "done"));
        EXPECT_EQ(std::memcmp(g_clut_image[ABL_WORK_ROW], g_clut_backup[ABL_WORK_ROW], sizeof g_clut_image[0]), 0)
            << "the work row is restored";
    }
}

// The white tile's grey in the frame's packets, or -1 without one.
int white_grey(const AbilityBench& b) {
    // The first packet that fits decides. The literal part of the format must match from the
    // packet's first character, so only a semi-transparent tile in L2 counts, and %u stops at the
    // comma, leaving the red component to stand for the grey.
    for (const std::string& p : b.packets) {
        unsigned g = 0;
        if (std::sscanf(p.c_str(), "L2 tile semi rgb=%u", &g) == 1) return static_cast<int>(g);
    }
    return -1;
}

TEST(ChargeBurst, TheWhiteHoldsWhileASparkLivesFadesInSixteenFramesAndSparkSevenMarks) {
    Copies c;
    c.b.sprite_set(0xC2800, 8);
    c.b.start_launcher(8, 0, 3, 20);
    std::vector<int> after_sparks;
    bool sparks_seen = false;
    int spark7_end = -1;
    BattleTask* spark7 = nullptr;
    while (!(g_battle_flags & BF_ACTION_DONE) && c.b.frames_run < 800) {
        // Sampled before the step so that the frame in which the last spark ends (live before,
        // none after) can be told from the fade frames that follow it (none before, none after).
        const bool live_before = !c.b.effects(46, 2).empty();
        c.b.frame();
        const std::vector<BattleTask*> sparks = c.b.effects(46, 2);
        // A finished spark drops out of the effects list, so spark 7 is remembered by pointer
        // while it is live and its end is read from the slot's active flag.
        for (BattleTask* s : sparks)
            if (task_children(s->head) == 7) spark7 = s;
        if (spark7 && spark7_end < 0 && !(spark7->head.flags & OBJ_ACTIVE)) spark7_end = c.b.frames_run;
        const int grey = white_grey(c.b);
        if (!sparks.empty()) {
            // The sparks come in the frame the white reaches full, drawn at 180 before the step.
            if (!sparks_seen) {
                EXPECT_EQ(sparks.size(), 8u);
                EXPECT_EQ(grey, 180);
            } else {
                // From the second spark frame on the tile must stay at full white, 240, however
                // many sparks are left.
                EXPECT_EQ(grey, 240) << c.b.frames_run;
            }
            sparks_seen = true;
        } else if (sparks_seen && !live_before) {
            // Frames without a white tile are skipped, so the list holds the drawn fade steps
            // alone and its length proves how long the fade lasts.
            if (grey >= 0) after_sparks.push_back(grey);
        } else if (sparks_seen) {
            EXPECT_EQ(grey, 240) << "the frame the last spark ends";
        }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << c.b.dump();
    std::vector<int> fade;
    // Sixteen steps of 15: 240, 225, 210 and so on down to 15. A fade that starts late, skips a
    // step or draws an extra one makes the vectors differ.
    for (int t = 16; t >= 1; t--) fade.push_back(15 * t);
    EXPECT_EQ(after_sparks, fade);
    EXPECT_EQ(c.b.count("mark 3"), 1);
    // The mark belongs to the same frame in which spark 7 is first seen inactive, whatever the
    // other sparks are doing.
    EXPECT_EQ(frame_of(c.b, "mark 3"), spark7_end);
    EXPECT_LE(frame_of(c.b, "shown 0"), frame_of(c.b, "done"));
}

TEST(ChargeBurst, WithoutTheChargingCopyTheLauncherSignalsAndMarksItself) {
    Copies c;
    // The slots are filled before the launch, so the launcher itself has to take one of the five
    // left over and nothing remains for the charging copy.
    c.b.fill_low_task_slots(BATTLE_TASK_COUNT - 5);  // the launcher and four after-images
    c.b.start_launcher(8, 0, 3, 20);
    ASSERT_TRUE(c.b.run_until_done(200)) << c.b.dump();
    EXPECT_EQ(c.b.count("mark 3"), 1);
    EXPECT_FALSE(g_party_actors[0].head.flags & OBJ_HIDDEN);
}

TEST(GlowRings, TheCopyMarksAtTheEndOfItsPoseWhileItsRingsStillGlow) {
    Copies c(30);
    c.b.start_launcher(33, 0, 3, 21);
    c.b.frame();
    BattleTask* copy = c.b.effects(9).empty() ? nullptr : c.b.effects(9)[0];
    ASSERT_NE(copy, nullptr);
    int pose_end = -1, rings_at_mark = -1, most_rings = 0, flash_frames = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && c.b.frames_run < 400) {
        // The sub state is read before the step and compared after it, which pins the change from
        // 2 to 3 to one frame. An inactive copy reads as -1 and cannot match.
        const int sub = (copy->head.flags & OBJ_ACTIVE) ? task_sub_state(copy->head) : -1;
        c.b.frame();
        most_rings = std::max(most_rings, static_cast<int>(task_children(copy->head)));
        if (sub == 2 && task_sub_state(copy->head) == 3) {
            pose_end = c.b.frames_run;
            // Counted in the frame the pose ends; a value above zero later proves that the mark
            // did not wait for the rings.
            rings_at_mark = abl_pool_live(g_abl_021_rings, ABL_021_RING_COUNT);
        }
        // Each matching packet adds one, so the expected 3 means a grey quad from the screen's top
        // left corner in three frames, one quad per frame.
        for (const std::string& p : c.b.packets)
            if (p.rfind("L1 gouraud_quad semi rgb=128,128,128 (0,0,", 0) == 0) flash_frames++;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << c.b.dump();
    EXPECT_EQ(most_rings, 12);
    EXPECT_EQ(frame_of(c.b, "mark 3"), pose_end);
    EXPECT_GT(rings_at_mark, 0);
    EXPECT_EQ(c.b.count("mark 3"), 1);
    EXPECT_EQ(flash_frames, 3);
    // The action may be done only once the ring pool is empty, although the mark came earlier.
    EXPECT_EQ(abl_pool_live(g_abl_021_rings, ABL_021_RING_COUNT), 0);
}

// A ring is a disc of 16 triangles and a halo of 16 quads in its map row, each after an additive
// mode; its colours follow its brightness c: centre (12c, 11c, 4c).
TEST(GlowRings, ARingDrawsItsDiscAndHaloInItsMapRow) {
    Copies c(30);
    c.b.start_launcher(33, 0, 3, 21);
    ASSERT_TRUE(c.b.run_until([] { return abl_pool_live(g_abl_021_rings, ABL_021_RING_COUNT) > 0; }, 100));
    // A live ring is not enough: the test waits for one in sub state 1, then runs one more frame
    // so that the packets examined come from a ring in that state.
    ASSERT_TRUE(c.b.run_until(
        [] {
            for (BattleTask& r : g_abl_021_rings)
                if ((r.head.flags & OBJ_ACTIVE) && task_sub_state(r.head) == 1) return true;
            return false;
        },
        20));
    c.b.frame();
    int triangles = 0, quads = 0, modes = 0;
    for (const std::string& p : c.b.packets) {
        if (p[0] != 'R') continue;
        // The colour picks out discs at c = 16 only: 12 x 16 = 192, 11 x 16 = 176 and 4 x 16 = 64.
        // Dimmer rings in the same frame are not counted.
        triangles += p.find("gouraud_triangle semi rgb=192,176,64") != std::string::npos;
        quads += p.find("gouraud_quad semi rgb=192,96,64") != std::string::npos;
        modes += p.find("draw_mode tpage=0x0035") != std::string::npos;
    }
    // Rings placed two at a time: a pair at full brightness (c = 16).
    EXPECT_EQ(triangles % 16, 0);
    EXPECT_GE(triangles, 16);
    EXPECT_EQ(quads, triangles);
    // Two modes for each counted ring: 32 triangles are two discs and need at least 4 modes. It is
    // a lower bound because modes are counted without regard to brightness, so dimmer rings add
    // theirs.
    EXPECT_GE(modes, 2 * triangles / 16);
}

}  // namespace
