// Launchers 28, 48 and 29: the curtain task's signals and the ground glow that outlives them,
// the light columns at each present combatant (and a task short of sparks still ending), and
// the dome whose ring phases drift from cast to cast.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/blessings/blessings.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"

namespace {

// Answers null once the launcher has ended, which can happen while its children still run, so
// callers have to test the result.
ObjectHead* launcher() {
    for (BattleTask& t : g_battle_tasks)
        if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_LAUNCHER) return &t.head;
    return nullptr;
}

TEST(RingCurtains, TheSignalsDriveTheGlowAndTheGroundGlowEnds16FramesAfterTheSecond) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.look_down_at(4, 6);
    b.start_launcher(28, 0, 3, 86);
    std::vector<int> signals;  // frame of each new launcher param
    int last_param = 0, glow_end = -1, peak = 0;
    while (b.frames_run < 600) {
        b.frame();
        if (ObjectHead* h = launcher()) {
            // The child count serves as a signal here, so only its changes are noted, each with
            // its frame. It starts at 0 and is expected to go through 1, 2 and 255.
            if (task_children(*h) != last_param) signals.push_back(b.frames_run);
            last_param = task_children(*h);
        }
        for (const PaletteEffectSlot& s : g_palette_effects)
            if ((s.flags & PFX_IN_USE) && s.owner == &g_enemy_combatants[0].head) peak = std::max<int>(peak, s.red);
        // The first frame without the glow task is kept. The first two frames are passed over so
        // that the time before the task exists is not taken for its end.
        if (glow_end < 0 && b.frames_run > 2 && b.effects(29, 0).empty()) glow_end = b.frames_run;
        // Both conditions are needed because the ground glow and the action end separately.
        // Stopping at the done flag alone could leave glow_end unset.
        if (g_battle_flags & BF_ACTION_DONE && glow_end >= 0) break;
    }
    // This has to stop the test on failure, since the checks below index the second and third
    // signals.
    ASSERT_EQ(signals.size(), 3u) << b.dump();  // 1, 2, 255
    // The glow runs before the curtain task: it sees the signal a frame later, then fades 16.
    EXPECT_EQ(glow_end - signals[1], 1 + 16);
    EXPECT_EQ(peak, 17);
    EXPECT_EQ(b.frames_of("mark 3"), b.frames_of("done"));
    EXPECT_GE(b.frames_of("done").at(0), signals[2]);
    EXPECT_TRUE(b.run_until_idle(30));
    // The tint on the target must have given its palette slot back by the time the bench is idle.
    EXPECT_EQ(b.live_palette_slots(), 0);
}

TEST(RingCurtains, TwoPiecesInEightStayFlatAndTheOthersAreGreenCurtains) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.look_down_at(4, 6);
    b.start_launcher(28, 0, 3, 86);
    b.run_frames(40);  // the ring is past its spread and raising the curtains
    int flat = 0, curtains = 0;
    for (const std::string& l : b.packets) {
        // Searching backwards from position 0 makes this a test of how the line begins, so only
        // quads in layer 5 whose first corner is 1,1,1 count as flat. Curtains are found in any
        // layer by a second, green corner.
        if (l.rfind("L5 gouraud_quad semi rgb=1,1,1", 0) == 0) flat++;
        if (l.find("gouraud_quad semi rgb=1,1,1") != std::string::npos && l.find("32,192,32") != std::string::npos)
            curtains++;
    }
    // The ring has 16 + 48 = 64 quads, and two in eight of 64 is 16.
    EXPECT_EQ(flat, 16);
    EXPECT_EQ(curtains, 48);
}

// Enemy slot 1 is left empty on purpose of the checks: a delay worked out from the slot then
// differs from one worked out from a running count. The enemy in slot 2 also has a height and a
// screen_height byte of its own, so that both can be found in the column's height.
struct Columns {
    AbilityBench b;
    Columns() {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0, 0);
        b.enemy(2, 1);
        b.battle.enemy_data(0, 1, 50).screen_height = 0;
        b.battle.enemy_data(1, 2, 50).screen_height = 40;
        g_enemy_combatants[2].head.height = 64 << 16;
        b.look_down_at(4, 8);
    }
};

TEST(LightColumns, OneTaskPerPresentCombatantByItsSlotRaisedByTheEnemysByte) {
    {
        Columns c;
        c.b.start_launcher(48, 0, TARGET_ENEMIES, 87);
        c.b.frame();
        std::vector<int> delays, heights;
        for (BattleTask* t : c.b.effects(39)) {
            delays.push_back(task_timer(t->head));
            heights.push_back(t->head.height >> 16);
        }
        // The delay is 8 frames per slot plus 1: slot 0 gives 1 and slot 2 gives 17. Counting only
        // the enemies present would give 9 for the second.
        EXPECT_EQ(delays, (std::vector<int>{1, 17}));
        // Each column starts 128 above its combatant, with the enemy's byte added: 0 + 128 + 0 for
        // the first and 64 + 128 + 40 = 232 for the second.
        EXPECT_EQ(heights, (std::vector<int>{128, 64 + 128 + 40}));
        ASSERT_TRUE(c.b.run_until_done(900)) << c.b.dump();
        EXPECT_EQ(c.b.count("mark"), 2);
        EXPECT_TRUE(c.b.run_until_idle(30));
    }
    {
        Columns c;
        g_party_actors[1].head.height = 32 << 16;
        // The caster is now enemy 0 and the targets are members, so only their own height is added
        // to the 128: member 1 gives 160.
        c.b.start_launcher(48, 3, TARGET_PARTY, 87);  // members 0 and 1, no byte of theirs
        c.b.frame();
        std::vector<int> heights;
        for (BattleTask* t : c.b.effects(39)) heights.push_back(t->head.height >> 16);
        EXPECT_EQ(heights, (std::vector<int>{128, 32 + 128}));
    }
    {
        Columns c;
        // Target 5 is enemy slot 5 - 3 = 2. Its delay stays 17 even though it is the only column,
        // because the slot sets it.
        c.b.start_launcher(48, 0, 5, 87);  // one enemy (slot 2): its column alone, by its slot
        c.b.frame();
        const std::vector<BattleTask*> tasks = c.b.effects(39);
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(task_timer(tasks[0]->head), 17);
        EXPECT_EQ(tasks[0]->head.x, g_enemy_combatants[2].head.x);
        EXPECT_EQ(tasks[0]->head.z, g_enemy_combatants[2].head.z);
    }
}

TEST(LightColumns, ColumnsRiseFromEachPresentCombatantForTheirTime) {
    Columns c;
    c.b.start_launcher(48, 0, TARGET_PARTY, 87);  // members 0 and 1
    int most = 0, frames_with_columns = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && c.b.frames_run < 900) {
        c.b.frame();
        int levels = 0;
        for (const std::string& l : c.b.packets) levels += l.find("gouraud_textured_quad semi") != std::string::npos;
        // The highest count over the whole run is kept, since the columns start at different times
        // and only overlap for part of it.
        most = std::max(most, levels);
        frames_with_columns += levels > 0;
    }
    // Two columns of eight levels at each of two combatants.
    EXPECT_EQ(most, 32);
    EXPECT_GT(frames_with_columns, 128);
}

TEST(LightColumns, ATaskShortOfSparksWaitsOnlyForThoseItTook) {
    Columns c;
    // The launcher is pushed behind four filled slots, which are then released. Its children land
    // in those lower slots, already passed in this frame, so they exist without having run. That
    // gives the test time to empty the spark pool before they ask for records.
    c.b.fill_low_task_slots(4);
    c.b.start_launcher(48, 0, TARGET_PARTY, 87);  // members 0 and 1
    c.b.release_task_fills();
    c.b.frame();  // the column tasks are made in slots the frame has passed
    ASSERT_EQ(c.b.effects(39).size(), 2u);
    // Three records left for the first task; none for the second.
    for (int i = 3; i < ABL_087_POOL_COUNT; i++) {
        g_abl_087_pool[i].head.flags = OBJ_ACTIVE;
        task_state(g_abl_087_pool[i].head) = 9;
    }
    ASSERT_TRUE(c.b.run_until_done(900)) << c.b.dump();
    EXPECT_EQ(c.b.count("mark 0"), 1);
    EXPECT_EQ(c.b.count("mark 1"), 1);
    // The test took these records by hand, so it also has to release them before it waits for the
    // bench to become idle.
    for (BattleTask& t : g_abl_087_pool) t.head.flags = 0;
    EXPECT_TRUE(c.b.run_until_idle(30));
}

// Casts the dome and runs until its task reaches sub state 1, then answers a copy of the six
// phases, because the globals go on drifting. If the dome never gets there within 600 frames, the
// answer is all zeros.
std::array<int32_t, 6> phases_at_first_dome(AbilityBench& b) {
    b.start_launcher(29, 0, 3, 30);
    while (b.frames_run < 600) {
        b.frame();
        for (BattleTask* t : b.effects(32, 1))
            if (task_sub_state(t->head) == 1) {
                std::array<int32_t, 6> q;
                for (int k = 0; k < 6; k++) q[k] = g_abl_030_ring_phases[k];
                return q;
            }
    }
    return {};
}

TEST(Dome, TheRingPhasesDriftOnEveryDrawnFrameAndCarryIntoTheNextCast) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.look_down_at(4, 6);
    const std::array<int32_t, 6> first = phases_at_first_dome(b);
    int drawn = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
        b.frame();
        int quads = 0;
        for (const std::string& l : b.packets) quads += l.find("flat_quad semi") != std::string::npos;
        if (quads) {
            // Six rings of 64 quads make 384. A frame with some quads but not all of them would be
            // an error, so each drawn frame is checked in full.
            EXPECT_EQ(quads, 6 * 64);
            drawn++;
        }
    }
    const std::array<int32_t, 6> after = {g_abl_030_ring_phases[0], g_abl_030_ring_phases[1], g_abl_030_ring_phases[2],
                                          g_abl_030_ring_phases[3], g_abl_030_ring_phases[4], g_abl_030_ring_phases[5]};
    // Even rings gain 1 and odd rings lose 1 on each drawn frame, so 40 drawn frames would give
    // +40 and -40. The frame in which the phases were first read has already drifted and is not
    // counted in drawn.
    for (int k = 0; k < 6; k++) EXPECT_EQ(after[k] - first[k], (k & 1 ? -1 : 1) * drawn) << k;
    AbilityBench again;
    again.member(0, 0);
    again.enemy(0);
    // A fresh bench does not reset the phases, so the second cast reaches the same point of the
    // dome with different values.
    EXPECT_NE(phases_at_first_dome(again), first);
}

TEST(Dome, TheTargetIsTintedWhileTheDomeStandsAndTheChangeFollowsBothChildren) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    // The power is the amount of the change, which is how the loop recognises the change: modifier
    // 2 reaching 3.
    b.battle.ability(30).power = 3;
    b.start_launcher(29, 0, 3, 30);
    int deepest = 0, blend_frames = 0, change_frame = -1, last_child = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
        b.frame();
        for (const PaletteEffectSlot& s : g_palette_effects)
            if ((s.flags & PFX_IN_USE) && s.owner == &g_enemy_combatants[0].head) {
                deepest = std::min<int>(deepest, s.red);
                EXPECT_EQ(s.blue, 0);
            }
        blend_frames += g_enemy_combatants[0].head.blend_mode == 1;
        // Overwritten on each frame that still has a child of either kind, so it ends as the last
        // such frame. change_frame is the opposite and keeps the first.
        if (!b.effects(32).empty()) last_child = b.frames_run;
        if (change_frame < 0 && g_enemy_combatants[0].modifiers[2] == 3) change_frame = b.frames_run;
    }
    EXPECT_EQ(deepest, -8);
    EXPECT_GT(blend_frames, 32);
    // The blend mode is lent to the target for the time of the dome and must be back at 0, or the
    // enemy would stay see-through.
    EXPECT_EQ(g_enemy_combatants[0].head.blend_mode, 0);
    // The last child ends the frame after it was last seen; the change comes the frame after.
    EXPECT_EQ(change_frame, last_child + 2);
    // The ability changes a stat and deals no hit, so no target may be marked.
    EXPECT_EQ(b.count("mark"), 0);
}

}  // namespace
